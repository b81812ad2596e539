// Calendar: a Chinese perpetual calendar. Shows the main window on today's month with
// the day-information window docked beside it.
#include "ui/main/FontSource.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calendar"));
    installSongtiSubstitutes();

    frmMain window;
    // Start-up runs inside the event loop, so a close during the font listing ends the
    // loop as any close does.
    QTimer::singleShot(0, &window, &frmMain::Load);
    app.exec();
    return 0;
}
