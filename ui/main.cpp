// Calendar: a Chinese perpetual calendar. Shows the main window on today's month with
// the day-information window docked beside it.
#include "ui/AgendaCommand.h"
#include "ui/SingleInstance.h"
#include "ui/main/FontSource.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

int main(int argc, char* argv[]) {
    if (std::optional<int> status = runAgendaCommand(argc, argv))
        return *status;  // --import / --export: no windows
    QApplication app(argc, argv);
    // Names the settings file's place (QSettings' standard location for the platform).
    QApplication::setOrganizationName(QStringLiteral("Calendar"));
    QApplication::setApplicationName(QStringLiteral("Calendar"));
    QApplication::setApplicationVersion(QStringLiteral(CALENDAR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(CALENDAR_APP_ID));
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(side));
    QApplication::setWindowIcon(icon);
    SingleInstance instance(instanceServerName(QStringLiteral(CALENDAR_APP_ID)));
    if (!instance.claim())
        return 0;  // the running instance comes to the front instead
    installSongtiSubstitutes();
    installChineseSansSubstitute();

    // Qt's own texts (context menus, dialog buttons) in the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    frmMain::Services services;
    services.settings = std::make_shared<QSettings>();
    frmMain window(services);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&window] { bringToFront(window); });
    // Start-up runs inside the event loop, so a close during the font listing ends the
    // loop as any close does.
    QTimer::singleShot(0, &window, &frmMain::Load);
    app.exec();
    return 0;
}
