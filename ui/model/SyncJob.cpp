#include "ui/model/SyncJob.h"

SyncJob::SyncJob(QObject* parent) : QObject(parent) {}

SyncJob::~SyncJob() {
    // A run still going at exit is stopped: the executable journals its state, so the next
    // run completes what this one left.
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
    input_.fill('\0');
}

bool SyncJob::running() const {
    return process_ != nullptr;
}

bool SyncJob::start(const QString& program, const QStringList& arguments, const QByteArray& input) {
    if (process_ || program.isEmpty())
        return false;
    cancelled_ = false;
    input_ = input;
    QProcess* process = new QProcess(this);
    process_ = process;
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process_, &QProcess::started, this, [this, process] {
        if (process != process_)
            return;
        if (!input_.isEmpty())
            process_->write(input_);
        input_.fill('\0');
        input_.clear();
        process_->closeWriteChannel();
    });
    // The ends are taken up from the event loop, never from inside QProcess: a start that
    // fails at once (no descriptors left) reports it from within start(), and the
    // listener of finished() may start the next run on this job straight away.
    connect(process_, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus how) {
                if (process == process_)
                    end(how == QProcess::NormalExit && !cancelled_ ? code : -1);
            },
            Qt::QueuedConnection);
    connect(process_, &QProcess::errorOccurred, this,
            [this, process](QProcess::ProcessError error) {
                // Only a failed start never reaches finished().
                if (error == QProcess::FailedToStart && process == process_)
                    end(-1);
            },
            Qt::QueuedConnection);
    process_->start(program, arguments, QIODevice::ReadWrite);
    return true;
}

void SyncJob::cancel() {
    if (!process_)
        return;
    cancelled_ = true;
    process_->kill();
}

void SyncJob::end(int exitStatus) {
    if (!process_)
        return;
    Result result;
    result.exitStatus = exitStatus;
    result.output = process_->readAllStandardOutput();
    result.errors = process_->readAllStandardError();
    result.cancelled = cancelled_;
    if (process_->error() == QProcess::FailedToStart)
        result.errors = process_->errorString().toUtf8();
    process_->deleteLater();
    process_ = nullptr;
    input_.fill('\0');
    input_.clear();
    emit finished(result);
}
