/*
 * Turns the schedule's facts into the Chinese texts the program shows. Each function switches on
 * the fact's kind without a default label, so a compiler that warns about unhandled enumerators
 * can point at a kind added without a text; until it gets one, the return after the switch answers
 * with an empty string.
 */
#include "HolidayWording.h"

QString arrangementText(const holidays::Arrangement& arrangement) {
    const QString holiday = QString::fromStdString(arrangement.holiday);
    switch (arrangement.kind) {
    case holidays::DayKind::Off:
        return holiday + QStringLiteral("假期（休）");
    case holidays::DayKind::Work:
        return holiday + QStringLiteral("调休上班（班）");
    case holidays::DayKind::None:
        break;
    }
    return {};
}

QString problemText(const holidays::Problem& problem) {
    using holidays::ProblemKind;
    switch (problem.kind) {
    case ProblemKind::LineTooLong:
        return QStringLiteral("行太长");
    case ProblemKind::NotUtf8:
        return QStringLiteral("不是 UTF-8 文本");
    case ProblemKind::BadDate:
        return QStringLiteral("日期无效");
    case ProblemKind::Unreadable:
        return QStringLiteral("无法识别，应为“2024-02-10 休 春节”");
    case ProblemKind::ControlCharacter:
        return QStringLiteral("含有控制字符");
    case ProblemKind::MissingField:
        return QStringLiteral("缺少标记或假日名称");
    case ProblemKind::BadMark:
        return QStringLiteral("标记不是“休”或“班”");
    case ProblemKind::DuplicateDate:
        return QStringLiteral("日期与第 %1 行重复").arg(problem.number);
    case ProblemKind::MoreUnlisted:
        return QStringLiteral("另有 %1 行有误，未列出").arg(problem.number);
    case ProblemKind::TooBig:
        // The shift divides the byte bound by 1048576 and drops the remainder, so 3145728 bytes
        // would read as 3 MB.
        return QStringLiteral("文件超过 %1 MB，其后内容未读取").arg(holidays::kMaxTextBytes >> 20);
    case ProblemKind::NotAFile:
        return QStringLiteral("不是普通文件，未读取");
    }
    return {};
}
