/*
 * Dispatches tavrin-admin through a table of verbs: each entry holds a verb's name, help texts,
 * expected count of plain arguments, value options and handler. run finds the verb named by the
 * first argument, parses the rest with that verb's options, answers --help, and checks the
 * plain-argument count before calling the handler. The same table produces the overview, each
 * verb's usage line and the help verb's output, so a new verb needs only a new entry.
 */
#include "AdminVerbs.h"

#include "AdminArguments.h"
#include "AdminOutput.h"
#include "BackupCommand.h"
#include "ChangesCommand.h"
#include "DemoCommand.h"
#include "MigrateCommand.h"
#include "PasswordCommand.h"
#include "ReportCommand.h"
#include "RestoreCommand.h"
#include "ScannerCommand.h"
#include "VerifyCommand.h"

#include <QStringList>

#include <algorithm>

namespace AdminVerbs {

namespace {

// One row of the verb table. Its texts are UTF-8 literals, converted where they are shown.
struct Verb
{
    const char* name;
    const char* synopsis; // the arguments after the verb
    const char* summary;
    // The exact number of plain arguments required. -1, used by help, skips the check in run.
    qsizetype plainArguments;
    const char* valueOptions;   // separated by blanks; nullptr when the verb has none
    const char* details;        // more for "help VERB"; nullptr when the summary says it all
    const char* insteadOfPlain; // an option that takes the place of the plain arguments, or nullptr
    // Receives the parsed arguments and returns the exit status that run passes on.
    int (*run)(const AdminArguments& arguments);
};

int help(const AdminArguments& arguments);

// The order of this table is the order of the overview's list. find returns the first entry with a
// matching name.
const Verb verbs[] = {
    {"backup", "備份檔.qbf [--max-size 位元組] | --rotate 資料夾 [--keep 數目]",
     "備份資料庫, 打卡站運行時也可以; 超過大小時分成 .002, .003 … 多個檔案; --rotate "
     "寫入資料夾並只保留最新的幾個",
     1, "--max-size --rotate --keep",
     "--rotate 資料夾: 備份檔以備份時間命名 (Tavrin-YYYYMMDD-HHMMSS.qbf), 寫好後刪除資料夾中最舊的, "
     "只保留 --keep 個 (預設 7 個); 資料夾中其他名稱的檔案不會刪除. 資料夾不存在時會建立.\n"
     "每晚自動備份: 安裝套件後, 以系統管理員執行\n"
     "  systemctl enable --now tavrin-backup@$(systemd-escape --path 公司資料夾).timer\n"
     "每晚把公司資料夾的資料庫備份到該資料夾的 backups/, 保留 14 個 (在 /etc/default/tavrin-backup 更改).",
     "--rotate", &BackupCommand::run},
    {"restore", "備份檔.qbf", "從備份檔修復資料庫, 打卡站運行時不可以; 舊資料庫保留到新的檢查無誤為止", 1,
     nullptr, nullptr, nullptr, &RestoreCommand::run},
    {"migrate", "目的地",
     "把公司的資料搬到另一個資料庫並逐筆核對: 從 Tavrin.qor 搬到伺服器上空的資料庫 (目的地是連線設定或 "
     "postgresql:// 網址); 已使用伺服器時, 搬回一個新的 .qor 檔; 打卡站運行時不可以",
     1, nullptr, nullptr, nullptr, &MigrateCommand::run},
    {"verify", "備份檔.qbf", "讀出備份檔的每一部分並列出檔案, 不寫入任何檔案", 1, nullptr, nullptr, nullptr,
     &VerifyCommand::run},
    {"report", "報表 日期 [--branch 分行] [--employee 員工編號] 輸出檔",
     "把報表 (day, month, year, month-absent, year-absent; 日期 YYYY-MM-DD) 寫成 .csv, .xlsx 或 .pdf; "
     "open 列出該日或以前上班, 超過忘記下班時限仍未下班的記錄 (員工, 分行, 上班時間, 未下班時數); "
     "--employee 寫該員工的詳細報表; 打卡站運行時也可以",
     3, "--branch --employee", nullptr, nullptr, &ReportCommand::run},
    {"changes", "[--since 日期]", "列出上班記錄的更改 (日期 YYYY-MM-DD 起)", 0, "--since", nullptr, nullptr,
     &ChangesCommand::run},
    {"demo", "", "在空的資料庫載入示範公司: 兩間分行, 兩個職位, 六位已登記指模的員工", 0, nullptr, nullptr,
     nullptr, &DemoCommand::run},
    {"password", "員工編號", "設定或清除員工的登入密碼 (空白即清除), 忘記設定密碼時用", 1, nullptr, nullptr,
     nullptr, &PasswordCommand::run},
    {"scanner", "[--capture 影像.pgm]",
     "顯示會載入的掃描器程式庫和找到的指模機; --capture 等待手指並把影像存成 PGM 檔", 0, "--capture", nullptr,
     nullptr, &ScannerCommand::run},
    {"help", "[動作]", "顯示說明", -1, nullptr, nullptr, nullptr, &help},
};

// The trim drops the trailing blank left when a verb's synopsis is empty, as with demo.
QString usageOf(const Verb& verb)
{
    return QStringLiteral("用法: tavrin-admin %1 %2")
        .arg(QString::fromUtf8(verb.name), QString::fromUtf8(verb.synopsis))
        .trimmed();
}

QString helpOf(const Verb& verb)
{
    QString text = usageOf(verb) + QLatin1Char('\n') + QString::fromUtf8(verb.summary);
    if (verb.details)
        text += QLatin1Char('\n') + QString::fromUtf8(verb.details);
    return text;
}

// Names match exactly and case-sensitively. Returns nullptr for an unknown verb.
const Verb* find(const QString& name)
{
    for (const Verb& verb : verbs) {
        if (name == QLatin1String(verb.name)) {
            return &verb;
        }
    }
    return nullptr;
}

// Pads to a column on a terminal, where a Chinese character takes two places.
QString padded(const QString& text, int columns)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    // For example, "help [動作]" is 6 + 4 + 1 = 11 places wide, so 29 spaces are added to reach 40.
    // Text that is already 40 or more places wide still gets one space.
    return text + QString(std::max(1, columns - width), QLatin1Char(' '));
}

QString overview()
{
    QStringList lines{
        QStringLiteral("tavrin-admin: 指模打卡系統的管理工具, 在目前資料夾的 Tavrin.qor 上工作, "
                       "或在 Tavrin.conf 的 TAVRIN_DATABASE 所指的伺服器資料庫上."),
        QString(), QStringLiteral("用法: tavrin-admin 動作 [參數]"), QString(), QStringLiteral("動作:")};
    for (const Verb& verb : verbs) {
        const QString call =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(verb.name), QString::fromUtf8(verb.synopsis));
        lines << QStringLiteral("  ") + padded(call.trimmed(), 40) + QString::fromUtf8(verb.summary);
    }
    lines << QString()
          << QStringLiteral("選項可以放在其他參數之前或之後. tavrin-admin help 動作 顯示該動作的說明.")
          << QStringLiteral("結束狀態: 0 完成, 1 失敗, 2 參數錯誤.");
    return lines.join(QLatin1Char('\n'));
}

// With no plain argument it prints the overview and returns 0. An unknown verb, or more than one
// word, returns 2 with the overview on the error stream.
int help(const AdminArguments& arguments)
{
    if (arguments.plain().isEmpty()) {
        AdminOutput::say(overview());
        return 0;
    }
    const Verb* verb = find(arguments.plain().first());
    if (!verb || arguments.plain().size() > 1) {
        AdminOutput::complain(QStringLiteral("不明的動作 %1.").arg(arguments.plain().join(QLatin1Char(' '))));
        AdminOutput::complain(overview());
        return 2;
    }
    AdminOutput::say(helpOf(*verb));
    return 0;
}

} // namespace

// The verb must come first. Only a leading "--help" or "-h" is taken as a request for the
// overview.
int run(const QStringList& arguments)
{
    const QString name = arguments.value(0);
    if (name.isEmpty()) {
        AdminOutput::complain(overview());
        return 2;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        AdminOutput::say(overview());
        return 0;
    }
    const Verb* verb = find(name);
    if (!verb) {
        AdminOutput::complain(QStringLiteral("不明的動作 %1.").arg(name));
        AdminOutput::complain(overview());
        return 2;
    }
    AdminArguments parsed;
    QString error;
    // "--max-size --rotate --keep" becomes three option names. A verb with no value options
    // accepts only --help and -h.
    const QStringList options =
        verb->valueOptions ? QString::fromUtf8(verb->valueOptions).split(QLatin1Char(' ')) : QStringList{};
    if (!parsed.parse(arguments.mid(1), options, error)) {
        AdminOutput::complain(error);
        AdminOutput::complain(usageOf(*verb));
        return 2;
    }
    if (parsed.wantsHelp()) {
        AdminOutput::say(helpOf(*verb));
        return 0;
    }
    // For example, "backup --rotate dir" expects 0 plain arguments instead of 1, so "backup x.qbf
    // --rotate dir" is answered with the usage line.
    const bool plainReplaced = verb->insteadOfPlain && parsed.has(QString::fromUtf8(verb->insteadOfPlain));
    const qsizetype plainExpected = plainReplaced ? 0 : verb->plainArguments;
    if (plainExpected >= 0 && parsed.plain().size() != plainExpected) {
        AdminOutput::complain(usageOf(*verb));
        return 2;
    }
    return verb->run(parsed);
}

} // namespace AdminVerbs
