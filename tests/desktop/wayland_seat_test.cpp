// The text-input protocol asked of Qt on a Wayland compositor without a seat.
#include "ui/WaylandSeat.h"

#include <QTemporaryDir>
#include <QTest>

// Checks as plain function calls which text-input protocol is picked from a compositor's list of
// globals and the user's own setting. Qt Test runs protocol() once per row of protocol_data(),
// pairing them by name; the last test needs a socket path instead of rows.
class WaylandSeatTest : public QObject {
    Q_OBJECT
private slots:
    void protocol_data();
    void protocol();
    void anUnreachableCompositorHasNoGlobals();
};

void WaylandSeatTest::protocol_data() {
    QTest::addColumn<QByteArrayList>("globals");
    QTest::addColumn<QByteArray>("userValue");
    QTest::addColumn<QByteArray>("protocol"); // empty: left to Qt

    // What headless weston announces (no wl_seat, text input v1).
    const QByteArrayList weston = {"wl_compositor", "wl_shm", "wl_output", "zwp_input_panel_v1",
                                   "zwp_text_input_manager_v1", "xdg_wm_base"};
    QTest::newRow("headless weston: a protocol it lacks")
        << weston << QByteArray() << QByteArray("zwp_text_input_v2");
    // Same globals as the row above plus wl_seat, so the seat alone turns the answer from
    // zwp_text_input_v2 to empty.
    QTest::newRow("a seat: Qt's own choice") << (weston + QByteArrayList{"wl_seat"}) << QByteArray()
                                            << QByteArray();
    QTest::newRow("the user's own value stays")
        << weston << QByteArray("zwp_text_input_v1") << QByteArray();
    // With v1 and v2 both on offer, the only known protocol still lacking is
    // qt_text_input_method_v1.
    QTest::newRow("v1 and v2 offered: Qt's own protocol")
        << QByteArrayList{"zwp_text_input_manager_v1", "zwp_text_input_manager_v2"} << QByteArray()
        << QByteArray("qt_text_input_method_v1");
    QTest::newRow("every known one offered: nothing to ask for")
        << QByteArrayList{"zwp_text_input_manager_v1", "zwp_text_input_manager_v2",
                          "qt_text_input_method_manager_v1"}
        << QByteArray() << QByteArray();
}

void WaylandSeatTest::protocol() {
    QFETCH(QByteArrayList, globals);
    QFETCH(QByteArray, userValue);
    QFETCH(QByteArray, protocol);
    QCOMPARE(textInputProtocolWithoutSeat(globals, userValue), protocol);
}

void WaylandSeatTest::anUnreachableCompositorHasNoGlobals() {
    QTemporaryDir runtime;
    // An invalid QTemporaryDir gives an empty filePath(), so the socket name would no longer point
    // into a fresh, empty directory.
    QVERIFY(runtime.isValid());
    const QByteArray socket = QFile::encodeName(runtime.filePath(QStringLiteral("no-compositor")));
    QVERIFY(!waylandGlobals(socket).has_value());
}

// Creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(WaylandSeatTest)
#include "wayland_seat_test.moc"
