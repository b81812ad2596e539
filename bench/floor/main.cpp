// The floor for showing what Calendar shows, done the plainest way on the same Qt: a bare
// QCalendarWidget and, in a window of the information window's size, a QPlainTextEdit
// that is given the selected day's whole text (the same text with the same holiday
// schedule and distance from today, in the same 宋体 face) each time the selection
// changes. Its title names the selected date, like the bare program's, so a script can
// tell when a burst of keys has been handled.
//
// Usage: floor_calendar [--size WIDTHxHEIGHT]: the calendar's window at that size (the
// main window's of the program it is measured against), else at the widget's own.
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/FontSource.h"
#include "ui/model/HolidaySource.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QSize size;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--size") == 0 &&
            std::sscanf(argv[i + 1], "%dx%d", &size.rwidth(), &size.rheight()) != 2) {
            std::fprintf(stderr, "floor_calendar: --size WIDTHxHEIGHT\n");
            return 2;
        }
    installSongtiSubstitutes();
    installChineseSansSubstitute();
    const TextCollections texts = loadTextCollections();
    const HolidaySource holidays = HolidaySource::loadDefault();
    const QDate today = QDate::currentDate();

    QCalendarWidget calendar;
    if (size.isValid())
        calendar.resize(size);
    // Only its size and font are borrowed from the information window.
    const frmInfo sized;
    QPlainTextEdit text;
    text.setReadOnly(true);
    text.setFont(sized.Text1()->font());
    text.resize(sized.size());
    text.setWindowTitle(QStringLiteral("day text"));

    const auto showSelected = [&] {
        const QDate date = calendar.selectedDate();
        // Line breaks as the box takes them, as the information window gives them.
        text.setPlainText(composeDayInfo(date.year(), date.month(), date.day(), texts,
                                         &holidays.schedule(), today)
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        calendar.setWindowTitle(date.toString(Qt::ISODate));
    };
    QObject::connect(&calendar, &QCalendarWidget::selectionChanged, &calendar, showSelected);
    showSelected();
    text.show();
    calendar.show();
    calendar.activateWindow();
    calendar.setFocus();
    return app.exec();
}
