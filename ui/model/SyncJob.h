// One run of the sync executable: started with its arguments and what goes on its
// standard input, answered by a signal when it ends. Never waits in the event loop's
// place, so a slow server cannot freeze a window.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class SyncJob : public QObject {
    Q_OBJECT
public:
    struct Result {
        int exitStatus = -1; // -1: did not start, crashed or was cancelled
        QByteArray output;
        QByteArray errors;
        bool cancelled = false;
    };

    explicit SyncJob(QObject* parent = nullptr);
    ~SyncJob() override;

    // Starts `program` unless a run is going; `input` is written to its stdin, which is
    // then closed (the executable reads passwords until the end of its input).
    bool start(const QString& program, const QStringList& arguments, const QByteArray& input = {});
    // Ends the run at once; finished() then tells it was cancelled.
    void cancel();
    bool running() const;

signals:
    void finished(const SyncJob::Result& result);

private:
    void end(int exitStatus);

    QProcess* process_ = nullptr;
    QByteArray input_;
    bool cancelled_ = false;
};
