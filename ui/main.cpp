// Calendar: a Chinese perpetual calendar. Shows the main window on today's month with
// the day-information window docked beside it.
#include "ui/main/FontSource.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Names the settings file's place (QSettings' standard location for the platform).
    QApplication::setOrganizationName(QStringLiteral("Calendar"));
    QApplication::setApplicationName(QStringLiteral("Calendar"));
    installSongtiSubstitutes();

    // Qt's own texts (context menus, dialog buttons) in the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    frmMain::Services services;
    services.settings = std::make_shared<QSettings>();
    frmMain window(services);
    // Start-up runs inside the event loop, so a close during the font listing ends the
    // loop as any close does.
    QTimer::singleShot(0, &window, &frmMain::Load);
    app.exec();
    return 0;
}
