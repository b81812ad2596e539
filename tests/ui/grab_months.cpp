// Offscreen grabs of both windows on a fixed today (14 February 2024): February,
// September and October 2024 and June 2023 at the default size and enlarged (↗), one
// PNG per window and month, to compare a change of the drawing code pixel for pixel.
// A second argument names an agenda folder whose events the windows show.
// Built with the tests, not run by ctest: grab_months OUTPUT_DIRECTORY [AGENDA_DIRECTORY]
#include "ui/main/FontSource.h"
#include "ui/main/frmMain.h"
#include "ui/model/Clock.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

struct Shown {
    int year, month, day;
};
constexpr Shown kMonths[] = {{2024, 2, 14}, {2024, 9, 17}, {2024, 10, 1}, {2023, 6, 22}};

bool save(QWidget* window, const QString& path) {
    if (window->grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: grab_months OUTPUT_DIRECTORY [AGENDA_DIRECTORY]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    installSongtiSubstitutes(); // as the program does at start
    installChineseSansSubstitute();

    frmMain::Services services;
    services.clock = std::make_shared<FixedClock>(QDate(2024, 2, 14));
    if (argc == 3)
        services.agendaDirectory = QString::fromLocal8Bit(argv[2]);
    frmMain window(services);
    window.Load();
    QTest::qWait(50); // the agenda is read after the first paint
    auto* enlarge = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    if (!enlarge) {
        std::fprintf(stderr, "no Command1\n");
        return 1;
    }

    bool ok = true;
    for (const char* size : {"default", "enlarged"}) {
        if (QByteArrayView(size) == "enlarged") {
            enlarge->click();
            QTest::qWait(400); // the settle timer docks and centres the pair
        }
        for (const Shown& shown : kMonths) {
            window.showDate(shown.year, shown.month, shown.day);
            QTest::qWait(50);
            const QString stem = QStringLiteral("%1-%2-%3")
                                     .arg(shown.year)
                                     .arg(shown.month, 2, 10, QLatin1Char('0'))
                                     .arg(QLatin1StringView(size));
            ok &= save(&window, out.filePath(stem + QStringLiteral("-main.png")));
            ok &= save(window.info(), out.filePath(stem + QStringLiteral("-info.png")));
        }
    }
    return ok ? 0 : 1;
}
