// Calendar: a Chinese perpetual calendar. Shows the main window on today's month with
// the day-information window docked beside it.
#include "agenda/store/EventStore.h"
#include "ui/CommandLine.h"
#include "ui/DisplayEnvironment.h"
#include "ui/PlatformChoice.h"
#include "ui/WaylandSeat.h"
#include "ui/SingleInstance.h"
#include "ui/main/FontSource.h"
#include "ui/main/PictureBox.h"
#include "ui/main/ReminderNotifier.h"
#include "ui/main/frmMain.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/SyncRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
// A running instance that does not answer (stopped, hung) is neither replaced by a second
// copy nor passed over in silence.
void reportSilentInstance() {
    const QString text = QStringLiteral("澄星万年历已在运行，但没有响应。请结束它再重新启动。");
    std::fprintf(stderr, "chengxing-calendar：%s\n", text.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("澄星万年历"), text, QMessageBox::Ok);
    box.exec();
}

// Runs `then` once, after the widget's first paint (or after a while, should it never be
// painted, as when it starts hidden): work that can wait is kept off the first sight of
// the window.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* widget, std::function<void()> then) : QObject(widget), then_(std::move(then)) {
        widget->installEventFilter(this);
        QTimer::singleShot(3000, this, &AfterFirstPaint::run);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        }
        return false;
    }

private:
    void run() {
        if (then_)
            std::exchange(then_, nullptr)();
        deleteLater();  // and with it the timer that waits for a paint that did not come
    }
    std::function<void()> then_;
};


// The command line as given, in the system's encoding.
QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The locale of Qt's own texts: the user's Chinese (Traditional where it is), else
// Simplified Chinese.
QLocale qtTextsLocale(const QLocale& user) {
    return user.language() == QLocale::Chinese ? user : QLocale(QLocale::Chinese, QLocale::China);
}

void say(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
}
}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = readCommandLine(argumentsOf(argc, argv));
    switch (line.action) {
    case CommandLine::Action::Refused:
        say(stderr, QStringLiteral("chengxing-calendar：%1（用法见 chengxing-calendar --help）\n")
                        .arg(line.refusal));
        return kExitUsage;
    case CommandLine::Action::Help:
        say(stdout, helpText());
        return kExitDone;
    case CommandLine::Action::Version:
        say(stdout, versionText() + QLatin1Char('\n'));
        return kExitDone;
    case CommandLine::Action::Commands: {
        QCoreApplication app(argc, argv);
        // The program's own names, which place the agenda's folder.
        QCoreApplication::setOrganizationName(QStringLiteral("Calendar"));
        QCoreApplication::setApplicationName(QStringLiteral("Calendar"));
        return runCommandSteps(line.steps);
    }
    case CommandLine::Action::Windows:
        break;
    }
    for (const QString& warning : boundDisplayEnvironment())
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    // The plugins are looked for only when the choice needs to know.
    const PlatformChoice platform =
        choosePlatform(sessionDisplaysOf(argc, argv), [&argv](const QByteArray& key) {
            static const QByteArrayList keys =
                installedPlatformKeys(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath());
            return keys.contains(key.toLower());
        });
    if (!platform.failure.isEmpty()) {
        say(stderr, QStringLiteral("chengxing-calendar：%1\n").arg(platform.failure));
        return kExitFailed;
    }
    avoidTextInputWithoutSeat(platform.platform.isEmpty() ? qgetenv("QT_QPA_PLATFORM")
                                                          : platform.platform);
    PlatformArguments arguments(argc, argv, platform.platform);
    QApplication app(arguments.argc(), arguments.argv());
    // Names the settings file's place (QSettings' standard location for the platform).
    QApplication::setOrganizationName(QStringLiteral("Calendar"));
    QApplication::setApplicationName(QStringLiteral("Calendar"));
    QApplication::setApplicationVersion(QStringLiteral(CALENDAR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(CALENDAR_APP_ID));
    // The window icon in the sizes title bars, task lists and window switchers draw; the
    // window system is handed every size an icon has when each window is made, and the
    // larger renderings are what desktops take from the installed icon theme.
    QIcon icon;
    for (int side : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(side));
    QApplication::setWindowIcon(icon);
    // Qt's own texts (dialog buttons, file dialogs, context menus, also those of the
    // message about an instance that does not answer) in Chinese as the program's own are,
    // whatever the locale: in C.UTF-8 they would be English under Chinese labels.
    QTranslator qtTexts;
    if (qtTexts.load(qtTextsLocale(QLocale()), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    else
        std::fprintf(stderr, "chengxing-calendar：找不到 Qt 的中文翻译（Debian 软件包 qt6-translations-l10n），"
                             "对话框按钮将显示为英文\n");

    SingleInstance instance(instanceServerName(QStringLiteral(CALENDAR_APP_ID)));
    switch (instance.claim()) {
    case SingleInstance::Claim::HandedOver:
        return 0;  // the running instance comes to the front instead
    case SingleInstance::Claim::NotAnswering:
        reportSilentInstance();
        return 1;
    case SingleInstance::Claim::Alone:
        say(stderr, QStringLiteral("chengxing-calendar：%1；不检查是否已有一个在运行\n").arg(instance.failure()));
        break;
    case SingleInstance::Claim::Running:
        break;
    }
    installSongtiSubstitutes();
    installChineseSansSubstitute();

    frmMain::Services services;
    services.settings = std::make_shared<QSettings>();
    services.agendaDirectory = EventStore::defaultDirectory();
    services.syncProgram = SyncRunner::installedProgram();
    frmMain window(services);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                     [&window] { bringToFront(window); });
    endProgramOnClose(window);
    // Start-up runs inside the event loop, so a close during the font listing ends the
    // loop as any close does.
    QTimer::singleShot(0, &window, &frmMain::Load);
    // The reminders start once the month is seen, from the agenda's events, and follow every
    // change of them. They never look at an agenda not read yet: that look would count the
    // reminders missed meanwhile as seen.
    ReminderNotifier notifier(QStringLiteral(CALENDAR_APP_ID));
    std::unique_ptr<ReminderService> reminders;
    AgendaBook* book = window.agenda();
    new AfterFirstPaint(window.grid(), [&reminders, &notifier, book] {
        reminders = std::make_unique<ReminderService>(FiredReminders::defaultFile());
        ReminderService* service = reminders.get();
        QObject::connect(service, &ReminderService::remind, &notifier, &ReminderNotifier::show);
        QObject::connect(book, &AgendaBook::changed, service, [service, book] { service->setEvents(book->events()); });
        if (book->revision() > 0)
            service->setEvents(book->events());
        else  // a window never painted has not read the agenda: read it now
            QTimer::singleShot(0, book, [book] {
                if (book->revision() == 0)
                    book->reload();
            });
    });
    app.exec();
    return 0;
}
