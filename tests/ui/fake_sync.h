// The test double of the sync executable (fake-sync.py) in a folder of its own: the test
// writes the replies, the double logs what it was given.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Lets a test script the answers of an external command and inspect how it was run, through two
// files in a temporary folder. The constructor copies the script there and writes an empty
// replies.json; each reply() rewrites that file whole from replies_, so a reply has to be set
// before the call it is meant for. calls() reads calls.jsonl afresh each time and callsOf()
// filters the result. accountJson() and accountsJson() build output text that can be handed to
// reply().
struct FakeSyncCall {
    QStringList args;
    QString stdinText;
    bool overlap = false;
    qint64 pid = 0;
};

class FakeSync {
public:
    FakeSync() {
        program_ = dir_.filePath(QStringLiteral("chengxing-calendar-sync"));
        QFile::copy(QStringLiteral(FAKE_SYNC_SCRIPT), program_);
        // setPermissions replaces the whole set, so reading and writing are listed along with the
        // execute bit that lets the copy be started as a program.
        QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        save();
    }

    const QString& program() const { return program_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A second reply to the same command replaces the first; replies to other commands stay.
    void reply(const QString& command, int status, const QString& out = {}, const QString& err = {},
               double sleepSeconds = 0) {
        replies_[command] = QJsonObject{
            {"status", status}, {"stdout", out}, {"stderr", err}, {"sleep", sleepSeconds}};
        save();
    }

    QList<FakeSyncCall> calls() const {
        QList<FakeSyncCall> calls;
        QFile log(dir_.filePath(QStringLiteral("calls.jsonl")));
        // No log yet means no call yet: an empty list, not a failure.
        if (!log.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            // A line that does not parse becomes an empty object and so a call without arguments,
            // which callsOf() passes over.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            FakeSyncCall call;
            for (const QJsonValue& a : o.value("args").toArray())
                call.args << a.toString();
            call.stdinText = o.value("stdin").toString();
            call.overlap = o.value("overlap").toBool();
            call.pid = o.value("pid").toInteger();
            calls << call;
        }
        return calls;
    }

    // The calls of one command.
    QList<FakeSyncCall> callsOf(const QString& command) const {
        QList<FakeSyncCall> matching;
        for (const FakeSyncCall& call : calls())
            if (!call.args.isEmpty() && call.args.first() == command)
                matching << call;
        return matching;
    }

private:
    void save() {
        // Replaced whole: a call starting meanwhile reads the old replies or the new.
        QSaveFile file(dir_.filePath(QStringLiteral("replies.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(replies_).toJson());
        // Only commit() puts the new file in place; a QSaveFile destroyed without it leaves the
        // old one.
        QVERIFY(file.commit());
    }

    // The folder goes with this object, so the object must outlive each run of program().
    QTemporaryDir dir_;
    QString program_;
    QJsonObject replies_;
};

// One account as `accounts` lists it.
inline QString accountJson(const QString& id, bool needsPassword, const QString& lastSync = {},
                           const QString& lastError = {}) {
    const QJsonObject account{
        {"id", id},
        {"url", "https://dav.example.com/" + id + "/"},
        {"user", "user-" + id},
        {"calendars", QJsonArray{QJsonObject{
                          {"href", "/" + id + "/home/"}, {"name", "家"}, {"colour", "#3366cc"}}}},
        {"default", "/" + id + "/home/"},
        {"lastSync", lastSync},
        {"lastError", lastError},
        {"needsPassword", needsPassword}};
    return QString::fromUtf8(QJsonDocument(account).toJson(QJsonDocument::Compact));
}

inline QString accountsJson(const QStringList& accounts) {
    // The items are joined as they are, so each must already be JSON; no accounts give "[]".
    return "[" + accounts.join(",") + "]";
}
