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
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process_, &QProcess::started, this, [this] {
        if (!input_.isEmpty())
            process_->write(input_);
        input_.fill('\0');
        input_.clear();
        process_->closeWriteChannel();
    });
    connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus how) {
        end(how == QProcess::NormalExit && !cancelled_ ? code : -1);
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start never reaches finished().
        if (error == QProcess::FailedToStart)
            end(-1);
    });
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
