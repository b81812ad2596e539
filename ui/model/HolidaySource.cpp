#include "HolidaySource.h"

#include "HolidayWording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {
const QString kFileName = QStringLiteral("holidays.txt");
}

HolidaySource::HolidaySource() : schedule_(holidays::Schedule::builtIn()) {}

QString HolidaySource::userFilePath() {
    const QString found = QStandardPaths::locate(QStandardPaths::AppDataLocation, kFileName);
    if (!found.isEmpty())
        return found;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(kFileName);
}

HolidaySource HolidaySource::load(const QString& userFile, FILE* problemLog) {
    HolidaySource source;
    // Only a regular file: a directory, a device or a pipe is no extension (a pipe
    // could block start-up).
    QFile file(userFile);
    if (userFile.isEmpty() || !QFileInfo(userFile).isFile() || !file.open(QIODevice::ReadOnly))
        return source;
    // One byte past the bound lets the parser see, and say, that the file is too big.
    const QByteArray text = file.read(qint64(holidays::kMaxTextBytes) + 1);
    const holidays::Schedule user = holidays::Schedule::parse(
        std::string_view(text.constData(), std::size_t(text.size())),
        QDir::toNativeSeparators(userFile).toStdString(), nullptr);
    if (problemLog) {
        for (const holidays::Problem& p : user.problems())
            std::fprintf(problemLog, "%s\n", problemLine(p).toUtf8().constData());
        std::fflush(problemLog);
    }
    source.schedule_.overlay(user);
    return source;
}

HolidaySource HolidaySource::loadDefault() { return load(userFilePath(), stderr); }

QString problemLine(const holidays::Problem& problem) {
    return QString::fromStdString(problem.file) + u':' + QString::number(problem.line) +
           QStringLiteral(": ") + problemText(problem);
}
