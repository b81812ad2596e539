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
    // Only a regular file is read: a directory, a device or a pipe is no extension (a
    // pipe could block start-up), and is reported once as the bad lines are.
    const QFileInfo info(userFile);
    const std::string shownName = QDir::toNativeSeparators(userFile).toStdString();
    QFile file(userFile);
    holidays::Schedule user;
    if (userFile.isEmpty() || !info.exists())
        return source;
    if (!info.isFile()) {
        user.addProblem({shownName, 0, holidays::ProblemKind::NotAFile, 0, 0});
    } else if (!file.open(QIODevice::ReadOnly)) {
        return source;
    } else {
        // One byte past the bound lets the parser see, and say, that the file is too big.
        const QByteArray text = file.read(qint64(holidays::kMaxTextBytes) + 1);
        user = holidays::Schedule::parse(std::string_view(text.constData(), std::size_t(text.size())),
                                         shownName, nullptr);
    }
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
    // Line 0 is the file as a whole.
    const QString where = problem.line > 0 ? u':' + QString::number(problem.line) : QString();
    return QString::fromStdString(problem.file) + where + QStringLiteral(": ") + problemText(problem);
}
