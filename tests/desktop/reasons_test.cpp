// The system's and Qt's English reasons said in Chinese, with their detail kept.
#include "reasons/Reasons.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>

// Feeds English error texts to chineseReason and compares the Chinese that comes back. The _data
// slots fill tables, and Qt Test runs the slot of the same name once per row. The messages table
// holds fixed texts, while the other tests take theirs from strerror and from QFile at run time,
// so a change of wording there shows up as a failure.
class ReasonsTest : public QObject {
    Q_OBJECT
private slots:
    // The application object adopts the environment's locale before this runs; going back to "C"
    // keeps strerror's texts English, whatever the machine's language.
    void initTestCase() { std::setlocale(LC_ALL, "C"); }
    void messages_data();
    void messages();
    void cLibraryTexts_data();
    void cLibraryTexts();
    void qtFileErrors();
};

void ReasonsTest::messages_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("said");
    const auto row = [](const char* name, const char* given, const char* said) {
        QTest::newRow(name) << QString::fromUtf8(given) << QString::fromUtf8(said);
    };
    row("in a message", "无法打开 /tmp/a.ics：No such file or directory",
        "无法打开 /tmp/a.ics：文件或文件夹不存在");
    row("permission", "Permission denied", "没有权限");
    row("disk full", "No space left on device", "磁盘已满");
    row("refused", "Connection refused", "连接被拒绝");
    row("timeout", "Socket operation timed out", "连接超时");
    // The host moves from the middle of the English sentence to the end of the Chinese one.
    row("host named", "Host dav.example.invalid not found", "找不到主机 dav.example.invalid");
    row("host unnamed", "Host not found", "找不到主机");
    row("server's status",
        "Error transferring https://h.example/2027.json - server replied: Not Found",
        "传输 https://h.example/2027.json 时出错，服务器答复：未找到");
    // The same words become 未找到 in the row above, where they follow "server replied:".
    row("status words elsewhere stay", "Not Found", "Not Found");
    row("handshake with its certificate",
        "SSL handshake failed: The issuer certificate of a locally looked up certificate could not "
        "be found",
        "安全连接（TLS）失败：证书的颁发者不在系统信任的证书中");
    row("self-signed", "The certificate is self-signed, and untrusted", "证书是自签名的，不受信任");
    // Two errors joined by a line break: each is translated and the break stays.
    row("expired and the wrong host",
        "The certificate has expired\nThe host name did not match any of the valid hosts for this "
        "certificate",
        "证书已过期\n证书与主机名不符");
    // Text already translated passes through unchanged, so a second pass does no harm.
    row("already Chinese", "同步失败：连接被拒绝", "同步失败：连接被拒绝");
    row("unknown kept", "Something else went wrong", "Something else went wrong");
    row("empty", "", "");
}

void ReasonsTest::messages() {
    QFETCH(QString, given);
    QFETCH(QString, said);
    QCOMPARE(chineseReason(given), said);
}

// The C library's own words for these codes are the ones the text table knows: a reason
// read from strerror comes out as the code's.
void ReasonsTest::cLibraryTexts_data() {
    QTest::addColumn<int>("code");
    for (int code : {ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EISDIR, ENOTDIR, EEXIST,
                     ENAMETOOLONG, EMFILE, EIO, ECONNREFUSED, ETIMEDOUT})
        QTest::newRow(std::strerror(code)) << code;
}

void ReasonsTest::cLibraryTexts() {
    QFETCH(int, code);
    const QString english = QString::fromLocal8Bit(std::strerror(code));
    QCOMPARE(chineseReason(english), systemReason(code));
    // The comparison above would also hold if both sides gave the same English text; a first
    // letter such as 'N' (0x4e) fails here.
    QVERIFY(systemReason(code).front().unicode() > 0x2e80);
}

// What QFile says of a missing file and of a folder opened for writing.
void ReasonsTest::qtFileErrors() {
    QTemporaryDir dir;
    // The folder "none" is never made, so the open fails.
    QFile missing(dir.filePath(QStringLiteral("none/a.ics")));
    QVERIFY(!missing.open(QIODevice::ReadOnly));
    QCOMPARE(chineseReason(missing.errorString()), QStringLiteral("文件或文件夹不存在"));
    // The folder exists, so the failure comes from its being a folder, not from a missing path.
    QFile folder(dir.path());
    QVERIFY(!folder.open(QIODevice::WriteOnly));
    QCOMPARE(chineseReason(folder.errorString()), QStringLiteral("这是一个文件夹"));
}

QTEST_GUILESS_MAIN(ReasonsTest)
#include "reasons_test.moc"
