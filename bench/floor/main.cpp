// The floor for showing what Calendar shows, done the plainest way on the same Qt: a bare
// QCalendarWidget and, in a window of the information window's size, a QPlainTextEdit
// that is given the selected day's whole text (the same text with the same holiday
// schedule and distance from today, in the same 宋体 face) each time the selection
// changes. Its title names the selected date, like the bare program's, so a script can
// tell when a burst of keys has been handled.
//
// Usage: floor_calendar [--size WIDTHxHEIGHT] [--text-size WIDTHxHEIGHT]: the calendar's
// and the text's windows at the sizes of the main and the information windows of the
// program measured against it (the information window is docked at the main window's
// height, so it shows more lines than at its own size), else at the widgets' own.
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/FontSource.h"
#include "ui/model/HolidaySource.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstring>
#include <utility>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QSize size, textSize;
    for (int i = 1; i + 1 < argc; ++i)
        for (const auto& [option, wanted] : {std::pair<const char*, QSize*>{"--size", &size},
                                             std::pair<const char*, QSize*>{"--text-size", &textSize}})
            if (std::strcmp(argv[i], option) == 0 &&
                std::sscanf(argv[i + 1], "%dx%d", &wanted->rwidth(), &wanted->rheight()) != 2) {
                std::fprintf(stderr, "floor_calendar: %s WIDTHxHEIGHT\n", option);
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
    text.resize(textSize.isValid() ? textSize : sized.size());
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
