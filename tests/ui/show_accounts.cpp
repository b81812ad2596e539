// The accounts dialog in a state worth looking at, for screenshots under a real window
// manager: an account that synced and one that failed, the calendars of a plain-http
// server found. Not a test of its own; it prints "ready" once the calendars are in and
// runs until it is closed. Usage: show_accounts [certificate]
#include "fake_sync.h"

#include "ui/main/AccountsDialog.h"
#include "ui/model/SyncRunner.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTranslator qtTexts; // the dialog buttons as the program shows them
    if (qtTexts.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    const bool certificate = argc > 1 && QByteArray(argv[1]) == "certificate";
    FakeSync fake;
    const QString yesterday = QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate);
    fake.reply("accounts", 0,
               accountsJson({accountJson("a1", false, yesterday),
                             accountJson("a2", true, "", "无法连接服务器 dav.example.com")}));
    fake.reply("discover", certificate ? 3 : 0,
               "{\"url\": \"http://192.168.1.2:5232/xiaoming/\", \"principal\": \"/xiaoming/\","
               " \"home\": \"/xiaoming/\", \"insecure\": true, \"calendars\": ["
               "{\"href\": \"/xiaoming/home/\", \"name\": \"家庭\", \"colour\": \"#3366cc\"},"
               "{\"href\": \"/xiaoming/work/\", \"name\": \"工作\", \"colour\": \"#cc3300\"},"
               "{\"href\": \"/xiaoming/birthdays/\", \"name\": \"农历生日\", \"colour\": \"\","
               " \"lunar\": false}]}",
               certificate ? "证书的名称是 other.example.com，不是 192.168.1.2" : "");
    SyncRunner runner(fake.program());
    AccountsDialog dialog(runner);
    dialog.show();
    dialog.findChild<QLineEdit*>("serverAddress")
        ->setText(certificate ? "https://192.168.1.2:5232/" : "http://192.168.1.2:5232/");
    dialog.findChild<QLineEdit*>("userName")->setText("xiaoming");
    dialog.findChild<QLineEdit*>("password")->setText("not shown");
    QTimer::singleShot(500, &dialog, [&] {
        dialog.findChild<QPushButton*>("findCalendars")->click();
        auto* ready = new QTimer(&dialog);
        QObject::connect(ready, &QTimer::timeout, &dialog, [&, ready] {
            if (dialog.busy())
                return;
            ready->stop();
            std::printf("ready\n");
            std::fflush(stdout);
        });
        ready->start(100);
    });
    return app.exec();
}
