/*
 * Runs one attendance report from the command line and writes it to a file. The three plain
 * arguments give the kind, the date and the output name. argumentsSound and the --employee parse
 * reject malformed input with status 2 before the database is even opened. knownName then checks
 * that the branch and employee exist. AttendanceReport computes either a branch summary or one
 * employee's detail, and the output's extension picks ReportPdf or TableExport to write it.
 */
#include "ReportCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"
#include "ReportPdf.h"

#include "output/TableExport.h"
#include "reports/AttendanceReport.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QDate>

namespace {

struct KindName
{
    const char* name;
    ReportKind kind;
};

// Command-line words for the report kinds; "open" selects ReportKind::Forgotten. Matching is exact
// and case sensitive.
const KindName kinds[] = {{"day", ReportKind::Day},
                          {"month", ReportKind::Month},
                          {"year", ReportKind::Year},
                          {"month-absent", ReportKind::MonthAbsent},
                          {"year-absent", ReportKind::YearAbsent},
                          {"open", ReportKind::Forgotten}};

ReportKind kindOf(const QString& name)
{
    for (const KindName& known : kinds) {
        if (name == QLatin1String(known.name))
            return known.kind;
    }
    // None is what argumentsSound turns into its first complaint.
    return ReportKind::None;
}

bool isPdfName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
}

bool isKnownOutput(const QString& fileName)
{
    // Extensions are compared without regard to case, so "OUT.CSV" is accepted; the workbook test
    // is left to TableExport.
    return isPdfName(fileName) || TableExport::isWorkbookName(fileName) ||
           fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

// A wrong argument is said here; the caller answers with status 2.
bool argumentsSound(ReportKind kind, const QDate& date, const QString& output,
                    const AdminArguments& arguments)
{
    if (kind == ReportKind::None) {
        AdminOutput::complain(
            QStringLiteral("報表要是 day, month, year, month-absent, year-absent 或 open."));
        return false;
    }
    if (!date.isValid()) {
        AdminOutput::complain(QStringLiteral("日期要寫成 YYYY-MM-DD."));
        return false;
    }
    if (!isKnownOutput(output)) {
        AdminOutput::complain(QStringLiteral("輸出檔要以 .csv, .xlsx 或 .pdf 結尾."));
        return false;
    }
    // The checks run in order and stop at the first fault, so only one complaint is ever printed.
    if (arguments.has(QStringLiteral("--branch")) && arguments.has(QStringLiteral("--employee"))) {
        AdminOutput::complain(QStringLiteral("員工的詳細報表不分分行: --branch 與 --employee 不可同時使用."));
        return false;
    }
    if (kind == ReportKind::Forgotten && arguments.has(QStringLiteral("--employee"))) {
        AdminOutput::complain(
            QStringLiteral("忘記下班的記錄沒有員工的詳細報表: open 不可與 --employee 同時使用."));
        return false;
    }
    return true;
}

// A name that is not in the firm would give an empty report that looks like one without absences.
// The employee's name, empty for a summary, or nothing after complaining.
std::optional<QString> knownName(quorvDatabase& db, const QString& branch, const QString& employee,
                                 std::int32_t employeeId)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    // The employee is looked up only when --employee was given, and an empty branch means no
    // branch filter, so a plain summary needs neither lookup.
    const std::optional<Employee> found =
        employee.isEmpty() ? std::nullopt : EmployeeTable::findByNumber(db, employeeId);
    const bool branchKnown = branch.isEmpty() || BranchTable::findByName(db, branch.toStdString());
    reading.commit();
    if (!employee.isEmpty() && !found) {
        AdminOutput::complain(QStringLiteral("沒有員工編號 %1.").arg(employee));
        return std::nullopt;
    }
    if (!branchKnown) {
        AdminOutput::complain(QStringLiteral("沒有分行 %1.").arg(branch));
        return std::nullopt;
    }
    // Gives an empty name for a summary; a detail's name is used for its title when the report
    // gives none.
    return found ? QString::fromStdString(found->name) : QString();
}

} // namespace

int ReportCommand::run(const AdminArguments& arguments)
{
    const ReportKind kind = kindOf(arguments.plain().at(0));
    const QDate date = QDate::fromString(arguments.plain().at(1), QStringLiteral("yyyy-MM-dd"));
    const QString output = arguments.plain().at(2);
    if (!argumentsSound(kind, date, output, arguments))
        return 2;
    bool isNumber = true;
    const QString employee = arguments.value(QStringLiteral("--employee"));
    // isNumber starts true so that a missing --employee passes; "12a" fails toInt and gives status
    // 2.
    const std::int32_t employeeId = employee.isEmpty() ? 0 : employee.toInt(&isNumber);
    if (!isNumber) {
        AdminOutput::complain(QStringLiteral("--employee 要是員工編號."));
        return 2;
    }
    quorvDatabase db;
    if (!AdminDatabase::openExisting(db)) {
        return 1;
    }
    const QString branch = arguments.value(QStringLiteral("--branch"));
    const std::optional<QString> name = knownName(db, branch, employee, employeeId);
    if (!name) {
        return 1;
    }
    AttendanceReport::Result result = employee.isEmpty()
                                          ? AttendanceReport::summary(db, kind, date, branch)
                                          : AttendanceReport::detail(db, kind, date, employeeId);
    // The database is closed before the file is written, so no connection stays open during
    // output.
    db.close();
    if (!result.ran) {
        AdminOutput::complain(result.error);
        return 1;
    }
    // The window keeps its heading over an empty detail; a file has no other.
    if (result.title.isEmpty()) {
        result.title = AttendanceReport::detailTitle(kind, date, *name);
    }
    QString error;
    const bool written = isPdfName(output) ? ReportPdf::write(result.title, result.table, output, error)
                                           : TableExport::write(result.table, output, error);
    if (!written) {
        AdminOutput::complain(QStringLiteral("輸出失敗: %1").arg(error));
        return 1;
    }
    // Prints the data rows written, e.g. "out.csv: 12 個資料."
    AdminOutput::say(QStringLiteral("%1: %2 個資料.").arg(output).arg(result.table.dataRowCount()));
    return 0;
}
