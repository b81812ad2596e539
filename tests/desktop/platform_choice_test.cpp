// The window-system platform asked for, from what the session offers and which plugins
// are installed.
#include "ui/PlatformChoice.h"

#include <QTest>

// Follows the way from a session to Qt's command line. sessionDisplaysOf collects the environment
// variables and arguments, choosePlatform turns them into a platform or a failure text, and
// PlatformArguments puts the chosen platform among the arguments. The table hands its values
// straight to choosePlatform, so its rows do not depend on the session the tests run in. The last
// test looks at the plugins that are really installed.
class PlatformChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void theCommandLineIsRead();
    void theChosenPlatformGoesOnTheCommandLine();
    void theInstalledPluginsAreFound();
};

void PlatformChoiceTest::choice_data() {
    QTest::addColumn<QByteArray>("qpa");      // QT_QPA_PLATFORM
    QTest::addColumn<QByteArray>("argument"); // -platform
    QTest::addColumn<QByteArray>("wayland");  // WAYLAND_DISPLAY
    QTest::addColumn<QByteArray>("session");  // XDG_SESSION_TYPE
    QTest::addColumn<QByteArray>("x11");      // DISPLAY
    QTest::addColumn<bool>("waylandPlugin");  // qt6-wayland installed
    QTest::addColumn<QByteArray>("platform"); // asked for; empty: Qt's own
    QTest::addColumn<bool>("fails");

    const QByteArray none;
    // An empty platform without a failure leaves the choice to Qt; an installed Wayland plugin
    // does not change that.
    QTest::newRow("X11 session") << none << none << none << QByteArray("x11") << QByteArray(":0")
                                 << true << none << false;
    QTest::newRow("X11, nothing said")
        << none << none << none << none << QByteArray(":0") << true << none << false;
    // With both displays there, xcb is asked for, so the window goes through XWayland.
    QTest::newRow("GNOME Wayland with XWayland")
        << none << none << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray(":0")
        << true << QByteArray("xcb") << false;
    QTest::newRow("Wayland display and XWayland, no session type")
        << none << none << QByteArray("wayland-1") << none << QByteArray(":1") << true
        << QByteArray("xcb") << false;
    // The session type is matched in either letter case and is enough without WAYLAND_DISPLAY. The
    // missing Wayland plugin does not matter, since xcb is chosen.
    QTest::newRow("Wayland session type and XWayland, no socket named")
        << none << none << none << QByteArray("Wayland") << QByteArray(":0") << false
        << QByteArray("xcb") << false;
    QTest::newRow("Wayland only") << none << none << QByteArray("wayland-0")
                                  << QByteArray("wayland") << none << true << QByteArray("wayland")
                                  << false;
    // WAYLAND_DISPLAY alone is enough, and its value need not look like wayland-0.
    QTest::newRow("Wayland only, no session type")
        << none << none << QByteArray("calendar-test") << none << none << true
        << QByteArray("wayland") << false;
    // Without DISPLAY there is no xcb to fall back on, so this is a failure and not another
    // choice.
    QTest::newRow("Wayland only without the plugin")
        << none << none << QByteArray("wayland-0") << QByteArray("wayland") << none << false << none
        << true;
    // The user's own choice gives an empty platform: Qt reads QT_QPA_PLATFORM itself, so nothing
    // has to be added.
    QTest::newRow("user's wayland on a Wayland session with XWayland")
        << QByteArray("wayland") << none << QByteArray("wayland-0") << QByteArray("wayland")
        << QByteArray(":0") << true << none << false;
    // For a platform the user names, only the plugin is checked: this passes although DISPLAY is
    // not set.
    QTest::newRow("user's xcb on Wayland only")
        << QByteArray("xcb") << none << QByteArray("wayland-0") << none << none << true << none
        << false;
    QTest::newRow("user's wayland without the plugin")
        << QByteArray("wayland") << none << none << none << QByteArray(":0") << false << none
        << true;
    // The list is separated by semicolons, and one installed entry is enough.
    QTest::newRow("user's list, one of them installed")
        << QByteArray("wayland;xcb") << none << none << none << QByteArray(":0") << false << none
        << false;
    // What follows the colon is options; only offscreen is looked up among the plugins.
    QTest::newRow("user's platform with options")
        << QByteArray("offscreen:fontengine=freetype") << none << QByteArray("wayland-0") << none
        << QByteArray(":0") << false << none << false;
    QTest::newRow("user's unknown platform")
        << QByteArray("waylnd") << none << none << none << QByteArray(":0") << true << none << true;
    // The misspelt variable would fail by itself, as in the row before; the argument takes its
    // place.
    QTest::newRow("-platform over QT_QPA_PLATFORM")
        << QByteArray("waylnd") << QByteArray("xcb") << QByteArray("wayland-0") << none << none
        << false << none << false;
    // DISPLAY is set and xcb would work, but the user's choice is not replaced by another one.
    QTest::newRow("-platform wayland without the plugin")
        << none << QByteArray("wayland") << QByteArray("wayland-0") << none << QByteArray(":0")
        << false << none << true;
    // A console: nothing to open a window on, said instead of Qt's abort.
    QTest::newRow("no display at all") << none << none << none << none << none << true << none << true;
    QTest::newRow("tty session") << none << none << none << QByteArray("tty") << none << true << none
                                 << true;
    QTest::newRow("X11 session type, DISPLAY unset")
        << none << none << none << QByteArray("x11") << none << true << none << true;
    // offscreen opens no window on a display, so having none is no failure here.
    QTest::newRow("no display but the user's offscreen")
        << QByteArray("offscreen") << none << none << none << none << false << none << false;
    // Set but empty, unlike the unset variable of the other rows; it must not be looked up as a
    // platform's name.
    QTest::newRow("empty QT_QPA_PLATFORM counts as unset")
        << QByteArray("") << none << QByteArray("wayland-0") << none << QByteArray(":0") << true
        << QByteArray("xcb") << false;
}

void PlatformChoiceTest::choice() {
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, x11);
    QFETCH(bool, waylandPlugin);
    QFETCH(QByteArray, platform);
    QFETCH(bool, fails);
    // Takes the place of the real plugin list, so the rows give the same result whether or not
    // qt6-wayland is installed.
    const auto installed = [waylandPlugin](const QByteArray& key) {
        return key == "xcb" || key == "offscreen" || (waylandPlugin && key == "wayland");
    };
    // The fields are filled by position and are all byte arrays: two of them swapped would still
    // compile.
    const PlatformChoice choice = choosePlatform({qpa, argument, wayland, session, x11}, installed);
    QCOMPARE(choice.platform, platform);
    QCOMPARE(!choice.failure.isEmpty(), fails);
    // A missing Wayland plugin names the package that brings it.
    if (fails && (wayland == "wayland-0" || qpa == "wayland" || argument == "wayland"))
        QVERIFY2(choice.failure.contains(QStringLiteral("qt6-wayland")),
                 qPrintable(choice.failure));
}

void PlatformChoiceTest::theCommandLineIsRead() {
    // These change the process's real environment and stay set for the test functions that run
    // after this one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("WAYLAND_DISPLAY", "w-1");
    // Removed explicitly, because the session the tests run in may have set it.
    qunsetenv("XDG_SESSION_TYPE");
    qputenv("DISPLAY", ":7");
    // One dash or two are both accepted, and the later value wins. The last -platform has nothing
    // after it: argc is 6, and the nullptr behind it is not an argument.
    const char* argv[] = {"chengxing-calendar", "-platform", "xcb", "--platform", "wayland",
                          "-platform",          nullptr};
    const SessionDisplays session = sessionDisplaysOf(6, argv);
    QCOMPARE(session.qpaPlatform, QByteArray("offscreen"));
    QCOMPARE(session.platformArgument, QByteArray("wayland")); // the last whole one
    QCOMPARE(session.waylandDisplay, QByteArray("w-1"));
    QCOMPARE(session.sessionType, QByteArray());
    QCOMPARE(session.x11Display, QByteArray(":7"));
    // X11's -display names the display over DISPLAY.
    const char* withDisplay[] = {"chengxing-calendar", "-display", ":9", nullptr};
    // DISPLAY is still :7 from above, so :9 can only come from the argument.
    QCOMPARE(sessionDisplaysOf(3, withDisplay).x11Display, QByteArray(":9"));
}

void PlatformChoiceTest::theChosenPlatformGoesOnTheCommandLine() {
    // Arrays rather than literals, because argv holds pointers to writable characters.
    char program[] = "chengxing-calendar";
    char option[] = "--sync";
    char* argv[] = {program, option, nullptr};
    PlatformArguments chosen(2, argv, "xcb");
    QCOMPARE(chosen.argc(), 4);
    // The pair goes right after the program's name, ahead of the user's own arguments, which keep
    // their order.
    const QByteArrayList expected{"chengxing-calendar", "-platform", "xcb", "--sync"};
    for (int i = 0; i < chosen.argc(); ++i)
        QCOMPARE(QByteArray(chosen.argv()[i]), expected[i]);
    // As for main, the entry at argc is a null pointer; code that walks argv may stop there
    // instead of counting.
    QCOMPARE(chosen.argv()[4], nullptr);
    // An empty platform, the answer when the choice is left to Qt, adds nothing.
    PlatformArguments unchanged(2, argv, {});
    QCOMPARE(unchanged.argc(), 2);
    QCOMPARE(QByteArray(unchanged.argv()[1]), QByteArray("--sync"));
    QCOMPARE(unchanged.argv()[2], nullptr);
}

void PlatformChoiceTest::theInstalledPluginsAreFound() {
    // Qt's own xcb and offscreen plugins come with qt6-base; keys are read from metadata.
    const QByteArrayList keys = installedPlatformKeys({});
    QVERIFY2(keys.contains("xcb") && keys.contains("offscreen"), keys.join(' ').constData());
    // A list that claimed to hold anything asked for would pass the check above, but not this one.
    QVERIFY(!keys.contains("no-such-platform"));
}

// Starts without a GUI application, so the tests run with no display and no platform plugin
// loaded.
QTEST_GUILESS_MAIN(PlatformChoiceTest)
#include "platform_choice_test.moc"
