// Writes offscreen grabs of both windows for a few months, at the default size and
// enlarged, so two builds can be compared pixel for pixel. Not a test of its own: run it
// before and after a change and compare the directories.
//
//   QT_QPA_PLATFORM=offscreen LANG=zh_CN.UTF-8 grab_months OUTPUT_DIRECTORY
#include "ui/info/frmInfo.h"
#include "ui/main/Clock.h"
#include "ui/main/FontSource.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>
#include <QTextStream>

#include <memory>

namespace {

// Lets the window settle: the font listing, the settle timer and any late layout.
void settle() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget* widget, const QString& path) {
    return widget->grab().toImage().save(path);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: grab_months OUTPUT_DIRECTORY\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    installSongtiSubstitutes();
    installChineseSansSubstitute();

    frmMain::Services services;
    services.clock = std::make_shared<FixedClock>(QDate(2024, 2, 14));
    services.webAddresses = frmMain::WebAddresses{};
    frmMain window(services);
    window.Load();
    settle();

    // Days of each month with something to show: today, a festival, a holiday week.
    const QDate days[] = {QDate(2024, 2, 14), QDate(2024, 9, 17), QDate(2024, 10, 1),
                          QDate(2023, 6, 22)};
    auto* command1 = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    bool ok = command1 != nullptr;
    for (const char* size : {"default", "enlarged"}) {
        for (const QDate& day : days) {
            window.showDate(day.year(), day.month(), day.day());
            settle();
            const QString stem = QStringLiteral("%1-%2").arg(day.toString(Qt::ISODate),
                                                             QLatin1StringView(size));
            ok &= save(&window, out.filePath(stem + QStringLiteral("-main.png")));
            ok &= save(window.info(), out.filePath(stem + QStringLiteral("-info.png")));
        }
        if (command1) {
            command1->click();
            settle();
        }
    }
    window.close();
    return ok ? 0 : 1;
}
