/*
 * Turns the program's arguments into an ordered list of steps, runs such a list, and builds the
 * help and version texts. readCommandLine parses the arguments with QCommandLineParser and answers
 * with one action: open the windows, show help or version, run steps, or refuse with a Chinese
 * message. Reading a line runs none of its steps, so a mistake in a late option is found before an
 * earlier one has touched a file. runCommandSteps then takes the accepted steps and calls the
 * import, export, sync and holiday functions in the order given. One option table serves the
 * parser, the refusal messages and the help.
 */
#include "ui/CommandLine.h"

#include "ui/AgendaCommand.h"
#include "ui/SyncCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace {

const QString kProgram = QStringLiteral("chengxing-calendar");

// One row of the option table. An empty valueName makes the parser treat the option as a switch,
// and takesValue relies on the same convention.
struct OptionText {
    QStringList names;
    QString valueName; // empty: a switch
    QString description;
    // The parser is not told of it, so such an argument arrives as a positional one and
    // readCommandLine has to match it to its option.
    QString optionalValue = {}; // a switch's optional argument, as the help shows it
};

// The options in the order the help lists them.
const std::vector<OptionText>& optionTexts() {
    // A new row is parsed and listed in the help at once, but it has no effect until stepsOf
    // handles its name.
    static const std::vector<OptionText> texts{
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("显示本帮助并退出")},
        {{QStringLiteral("v"), QStringLiteral("version")}, {}, QStringLiteral("显示版本并退出")},
        {{QStringLiteral("import")},
         QStringLiteral("文件"),
         QStringLiteral("把 iCalendar 文件（.ics）中的日程导入；文件为 - 时从标准输入读")},
        {{QStringLiteral("export")},
         QStringLiteral("文件"),
         QStringLiteral("把全部日程导出到一个 iCalendar 文件")},
        {{QStringLiteral("rfc7529")},
         {},
         QStringLiteral("与 --export 一起用：农历日程写成 RFC 7529 规则（RSCALE=CHINESE），"
                        "供能展开它的程序；不加时写成逐年日期，各种日历程序都能读")},
        {{QStringLiteral("sync")}, {}, QStringLiteral("与所有 CalDAV 账户同步一次")},
        {{QStringLiteral("allow-emptied")},
         {},
         QStringLiteral("与 --sync 一起用：一个日历被清空或大部分日程将被删除时，也照样同步删除")},
        {{QStringLiteral("add-account")},
         QStringLiteral("地址"),
         QStringLiteral("添加 CalDAV 账户（与 --user 一起用；密码从标准输入读，或在终端上询问）")},
        {{QStringLiteral("user")},
         QStringLiteral("用户名"),
         QStringLiteral("--add-account 的用户名")},
        {{QStringLiteral("calendar")},
         QStringLiteral("HREF"),
         QStringLiteral("--add-account：只同步这个日历（可重复）")},
        {{QStringLiteral("default")},
         QStringLiteral("HREF"),
         QStringLiteral("--add-account：新日程存入的日历")},
        {{QStringLiteral("update-holidays")},
         {},
         QStringLiteral("下载今年（11 月起也有明年）的放假安排，存入自己的 holidays.txt；"
                        "给出 https 地址时从那里下载，否则用设置中的地址"),
         QStringLiteral("[地址]")},
    };
    return texts;
}

// Qt's own options of a window program, passed on to it: their values must not be taken
// for ours, nor they for unknown options.
const QStringList& qtValueOptions() {
    static const QStringList names{QStringLiteral("platform"),
                                   QStringLiteral("platformpluginpath"),
                                   QStringLiteral("platformtheme"),
                                   QStringLiteral("plugin"),
                                   QStringLiteral("qwindowgeometry"),
                                   QStringLiteral("qwindowicon"),
                                   QStringLiteral("qwindowtitle"),
                                   QStringLiteral("session"),
                                   QStringLiteral("display"),
                                   QStringLiteral("geometry"),
                                   QStringLiteral("style"),
                                   QStringLiteral("stylesheet"),
                                   QStringLiteral("name"),
                                   QStringLiteral("title")};
    return names;
}
// Kept apart from the options with values: registered with a value, a switch would swallow the
// argument that follows it.
const QStringList& qtSwitches() {
    static const QStringList names{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("sync-x11")};
    return names;
}

// Columns counted as a terminal shows them: CJK characters take two.
int columns(const QString& text) {
    // For example, "  --import 文件" is 11 narrow characters and 2 wide ones, so 15 columns, though
    // its size() is 13.
    int width = 0;
    for (QChar c : text)
        width += c.unicode() >= 0x2e80 ? 2 : 1;
    return width;
}

QString shownName(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Takes the name without dashes. An unknown name gives false, and so does update-holidays, whose
// address is not a value to the parser.
bool takesValue(const QString& name) {
    if (qtValueOptions().contains(name))
        return true;
    for (const OptionText& text : optionTexts())
        if (text.names.contains(name))
            return !text.valueName.isEmpty();
    return false;
}

// Why the parser refused the line, in Chinese (its own texts are English).
QString refusalOf(const QCommandLineParser& parser, const QStringList& arguments) {
    // Has to come first: takesValue is false for an unknown name, so "--foo=1" would otherwise be
    // reported as an option that takes no value.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("未知的选项 %1").arg(shownName(parser.unknownOptionNames().front()));
    // A value is missing only where the line ends after an option that takes one.
    const QString last = arguments.size() > 1 ? arguments.back() : QString();
    // With "--export" at the end of the line, the name is "export", which takes a value, so the
    // value is missing. An argument with "=" already carries its value, even an empty one.
    if (last.startsWith(QLatin1Char('-')) && !last.contains(QLatin1Char('='))) {
        const QString name = last.mid(last.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (takesValue(name))
            return QStringLiteral("选项 %1 缺少值").arg(shownName(name));
    }
    // Looks for a switch that was given a value. In "--sync=1" the "=" is at index 6, the name
    // before it is "sync" once the dashes are gone, and takesValue("sync") is false.
    for (const QString& argument : arguments.mid(1)) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (argument.startsWith(QLatin1Char('-')) && equals > 0) {
            QString name = argument.left(equals);
            while (name.startsWith(QLatin1Char('-')))
                name.remove(0, 1);
            if (!takesValue(name))
                return QStringLiteral("选项 %1 不带值").arg(shownName(name));
        }
    }
    // Reached when the parser failed for a reason that none of the checks above recognises.
    return QStringLiteral("命令行无法读懂");
}

// The steps in the order of the options; the account's own options join the
// --add-account before them.
CommandLine stepsOf(const QCommandLineParser& parser) {
    CommandLine line;
    line.action = CommandLine::Action::Commands;
    // optionNames() repeats an option each time it was given, while values() returns all its
    // values at once. The counter pairs them: for "--import a.ics --sync --import b.ics" the first
    // import takes value 0, a.ics, and the second takes value 1, b.ics.
    std::map<QString, qsizetype> taken; // values used so far, by option
    const auto next = [&](const QString& name) { return parser.values(name).value(taken[name]++); };
    // Counts the steps that may read standard input: each "--import -" here, and each account in
    // the later loop.
    int fromStandardInput = 0;
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("import")) {
            line.steps.push_back({CommandStep::Kind::Import, next(name), {}});
            fromStandardInput += line.steps.back().value == QLatin1String("-");
        } else if (name == QLatin1String("export")) {
            line.steps.push_back({CommandStep::Kind::Export, next(name), {}});
        } else if (name == QLatin1String("sync")) {
            line.steps.push_back({CommandStep::Kind::Sync, {}, {}});
        } else if (name == QLatin1String("update-holidays")) {
            line.steps.push_back({CommandStep::Kind::UpdateHolidays, {}, {}});
        } else if (name == QLatin1String("add-account")) {
            line.steps.push_back({CommandStep::Kind::AddAccount, next(name), {}});
        } else if (name == QLatin1String("user") || name == QLatin1String("calendar") ||
                   name == QLatin1String("default")) {
            // Only the latest step counts, so "--add-account URL --sync --user NAME" is refused.
            // The account's options add no step themselves, so several can follow one another.
            if (line.steps.empty() || line.steps.back().kind != CommandStep::Kind::AddAccount)
                return {CommandLine::Action::Refused,
                        {},
                        QStringLiteral("选项 --%1 只能跟在 --add-account 之后").arg(name)};
            // Kept as a flat list of option and value in turn, the form in which runCommandSteps
            // passes it on.
            line.steps.back().accountOptions << QStringLiteral("--") + name << next(name);
        }
    }
    // The two modifiers apply to every step of their kind, and mean nothing without one.
    const struct {
        const char* name;
        CommandStep::Kind kind;
        bool CommandStep::*flag;
        const char* with;
    } modifiers[] = {{"rfc7529", CommandStep::Kind::Export, &CommandStep::rfc7529, "--export"},
                     {"allow-emptied", CommandStep::Kind::Sync, &CommandStep::allowEmptied, "--sync"}};
    for (const auto& modifier : modifiers) {
        if (!parser.isSet(QString::fromLatin1(modifier.name)))
            continue;
        bool used = false;
        // Sets the flag on each matching step and remembers that there was one. With "--rfc7529
        // --export a --export b" both exports get it; with "--rfc7529 --sync" none does, and the
        // line is refused.
        for (CommandStep& step : line.steps)
            if (step.kind == modifier.kind)
                used = step.*modifier.flag = true;
        if (!used)
            return {CommandLine::Action::Refused,
                    {},
                    QStringLiteral("选项 --%1 只能与 %2 同用")
                        .arg(QString::fromLatin1(modifier.name), QString::fromLatin1(modifier.with))};
    }
    // Can be checked only now, as --user comes after its --add-account.
    for (const CommandStep& step : line.steps) {
        if (step.kind == CommandStep::Kind::AddAccount &&
            !step.accountOptions.contains(QStringLiteral("--user")))
            return {CommandLine::Action::Refused,
                    {},
                    QStringLiteral("--add-account 还需要 --user 用户名")};
        fromStandardInput += step.kind == CommandStep::Kind::AddAccount;
    }
    // The password of an account is read from standard input too, unless it is a terminal.
    if (fromStandardInput > 1 &&
        parser.values(QStringLiteral("import")).contains(QStringLiteral("-")))
        return {CommandLine::Action::Refused,
                {},
                QStringLiteral(
                    "标准输入只能读一次：--import - 只能用一次，且不能与 --add-account 同用")};
    // No step means no options or only Qt's own. A modifier given alone has already been refused
    // above, so it does not open a window.
    if (line.steps.empty())
        line.action = CommandLine::Action::Windows;
    return line;
}

} // namespace

// The order of the checks decides which answer wins: a line the parser rejects is refused even
// with --help, help goes before version, and both go before the checks on stray arguments and on
// how options combine.
CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform" is Qt's one option, not -p -l -a…
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionText& text : optionTexts())
        parser.addOption(QCommandLineOption(text.names, text.description, text.valueName));
    for (const QString& name : qtValueOptions()) {
        // The non-empty value name is what makes the parser take the next argument as this
        // option's value. The text itself is not shown, as the option is hidden from the help.
        QCommandLineOption option(name, {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString& name : qtSwitches()) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // parse() only reports failure, where process() would print Qt's own message and end the
    // program.
    if (!parser.parse(arguments))
        return {CommandLine::Action::Refused, {}, refusalOf(parser, arguments)};
    if (parser.isSet(QStringLiteral("help")))
        return {CommandLine::Action::Help, {}, {}};
    if (parser.isSet(QStringLiteral("version")))
        return {CommandLine::Action::Version, {}, {}};
    // The one argument of its own an option may have: the address after --update-holidays.
    QStringList addresses;
    // Starts after the program name, which also keeps arguments[i - 1] in range.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // After "--" nothing counts as an option, so whatever follows is surplus. A bare "--" at
        // the end is accepted.
        if (arguments[i] == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                return {CommandLine::Action::Refused,
                        {},
                        QStringLiteral("多余的参数 %1").arg(arguments[i + 1])};
            break;
        }
        if (!parser.positionalArguments().contains(arguments[i]))
            continue;
        // The address must directly follow the option: in "--update-holidays URL more", "more"
        // comes after URL and is refused.
        if (arguments[i - 1] != QLatin1String("--update-holidays"))
            return {CommandLine::Action::Refused,
                    {},
                    QStringLiteral("多余的参数 %1").arg(arguments[i])};
        addresses << arguments[i];
    }
    CommandLine line = stepsOf(parser);
    // A refused line has no steps and passes through unchanged. A holiday step without an address
    // keeps its empty value.
    for (CommandStep& step : line.steps)
        if (step.kind == CommandStep::Kind::UpdateHolidays && !addresses.isEmpty())
            step.value = addresses.takeFirst();
    return line;
}

QString helpText() {
    QString text =
        QStringLiteral("用法：%1 [选项…]\n"
                       "澄星万年历：公历、农历、节气、节日、节假日和日程。不带选项时打开窗口。\n\n"
                       "选项：\n")
            .arg(kProgram);
    std::vector<std::pair<QString, QString>> rows;
    // The widest left column must be known before any row can be padded, so the rows are collected
    // first and written in a second loop.
    int width = 0;
    for (const OptionText& option : optionTexts()) {
        QStringList names;
        for (const QString& name : option.names)
            names << shownName(name);
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName.isEmpty() || !option.optionalValue.isEmpty())
            left += QLatin1Char(' ') + option.valueName + option.optionalValue;
        width = std::max(width, columns(left));
        rows.emplace_back(left, option.description);
    }
    // Padding is counted in terminal columns, since CJK value names would shift the descriptions
    // otherwise. The widest entry, "  --update-holidays [地址]", takes 26 columns and gets 2 spaces;
    // "  --sync" takes 8 and gets 20.
    for (const auto& [left, description] : rows)
        text += left + QString(width - columns(left) + 2, QLatin1Char(' ')) + description +
                QLatin1Char('\n');
    text +=
        QStringLiteral(
            "\n几个选项一起给出时按给出的顺序逐个执行，遇到第一个未成功的就停下。\n"
            "例如：%1 --export 备份.ics --import 新日程.ics\n\n"
            "退出状态：\n"
            "  0  成功\n"
            "  1  有部分内容未能读出（已读出的照常导入或导出）；没有图形会话，无法打开窗口\n"
            "  2  命令行有误；文件无法打开或写入\n"
            "  --update-holidays：1 没能下载或文件有误，节假日安排没有改动\n"
            "  --sync 与 --add-account 的退出状态是同步程序的：0 成功，1 失败，2 服务器拒绝登录，\n"
            "  3 服务器证书不受系统信任，4 没有密钥环、密码未保存，\n"
            "  5 一个日历被清空或大部分日程将被删除，未删除任何日程（确认无误时加 --allow-emptied）\n\n"
            "日程保存在 ~/.local/share/Calendar/Calendar/agenda/，节假日安排可写在其旁的 "
            "holidays.txt。\n"
            "详见 man %1。\n")
            .arg(kProgram);
    return text;
}

// CALENDAR_VERSION has to expand to a string literal, because QStringLiteral builds its string at
// compile time.
QString versionText() {
    return kProgram + QLatin1Char(' ') + QStringLiteral(CALENDAR_VERSION);
}

// Expects steps that readCommandLine accepted and does not check them again. The first status
// other than kExitDone ends the run and is returned as it is; the later steps are skipped, and
// what the earlier ones did stays done. An empty list returns kExitDone.
int runCommandSteps(const std::vector<CommandStep>& steps) {
    for (const CommandStep& step : steps) {
        int status = kExitDone;
        switch (step.kind) {
        case CommandStep::Kind::Import:
            status = importCommand(step.value);
            break;
        case CommandStep::Kind::Export:
            status = exportCommand(step.value, step.rfc7529 ? ExportForm::Rfc7529 : ExportForm::Portable);
            break;
        case CommandStep::Kind::Sync:
            status = step.allowEmptied ? runSyncCommand({"sync", "--allow-emptied"}) : runSyncCommand({"sync"});
            break;
        case CommandStep::Kind::AddAccount: {
            // The address goes first and the collected options follow in the order typed, for
            // example add-account, --url, URL, --user, NAME.
            std::vector<std::string> arguments{"add-account", "--url", step.value.toStdString()};
            for (const QString& option : step.accountOptions)
                arguments.push_back(option.toStdString());
            status = runSyncCommand(arguments);
            break;
        }
        case CommandStep::Kind::UpdateHolidays:
            // An empty value means that no address was given, and is passed as an empty list
            // rather than as one empty argument.
            status = runHolidayUpdate(step.value.isEmpty()
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{step.value.toStdString()});
            break;
        }
        if (status != kExitDone)
            return status;
    }
    return kExitDone;
}
