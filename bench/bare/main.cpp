// The floor for any Qt Widgets calendar: a bare QCalendarWidget on the same Qt, run side
// by side with Calendar. Its title names the selected date so a script can tell when a
// burst of keys has been handled.
#include <QApplication>
#include <QCalendarWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCalendarWidget calendar;
    const auto showSelected = [&calendar] {
        calendar.setWindowTitle(calendar.selectedDate().toString(Qt::ISODate));
    };
    QObject::connect(&calendar, &QCalendarWidget::selectionChanged, &calendar, showSelected);
    showSelected();
    calendar.show();
    calendar.setFocus();
    return app.exec();
}
