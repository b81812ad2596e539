// The floor for showing what Calendar shows, done the plainest way on the same Qt: a bare
// QCalendarWidget and, in a window of the information window's size, a QPlainTextEdit
// that is given the selected day's whole text (the same text, in the same 宋体 face)
// each time the selection changes. Its title names the selected date, like the bare
// program's, so a script can tell when a burst of keys has been handled.
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/FontSource.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPlainTextEdit>


int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installSongtiSubstitutes();
    installChineseSansSubstitute();
    const TextCollections texts = loadTextCollections();

    QCalendarWidget calendar;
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
        text.setPlainText(composeDayInfo(date.year(), date.month(), date.day(), texts)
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
