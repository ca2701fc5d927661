/*
 * Builds attendance and absence tables for a picked date, either as one row per employee or as the
 * detail of one employee. summary reads the completed records of the period, optionally for one
 * branch, and feeds them in order to SummaryRows. SummaryRows folds consecutive records of one
 * employee into a Group, turns each Group into a row, and for absence kinds also inserts rows for
 * present employees who have no record. Should-attend counts come from office hours per position
 * through ShouldAttend, limited to today for a period that is still running. Every path that opens
 * a read UnitOfWork commits it before returning.
 */
#include "AttendanceReport.h"

#include "AttendanceText.h"
#include "ForgottenClockOut.h"
#include "MonthPay.h"
#include "ReportPeriod.h"
#include "ShouldAttend.h"

#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkChangeTable.h"
#include "store/WorkTable.h"

#include <map>
#include <optional>

namespace {

// Header text and pixel width of one column. A width of 5 or less keeps the column out of exports.
struct Column
{
    const char* header;
    int width;
};

TextTable tableOf(std::initializer_list<Column> columns)
{
    TextTable table;
    // Row 0 is always the header, and columnWidths follows the header order.
    table.fixedRows = 1;
    QStringList header;
    for (const Column& column : columns) {
        header << QString::fromUtf8(column.header);
        table.columnWidths << column.width;
    }
    table.rows << header;
    return table;
}

// Each kind's column count matches what summaryRow appends: Day 3+5, Month 3+4, Year 3+3, and the
// absence kinds 3+3.
TextTable summaryHeader(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Day:
        return tableOf({{"員工", 70},
                        {"員工名稱", 80},
                        {"職位", 60},
                        {"上班時間", 80},
                        {"下班時間", 80},
                        {"上班", 100},
                        {"下班", 100},
                        {"遲到早退", 100}});
    case ReportKind::Month:
        return tableOf({{"員工", 50},
                        {"員工名稱", 100},
                        {"職位", 60},
                        {"上班", 120},
                        {"下班", 120},
                        {"遲到早退", 80},
                        {"薪金", 70}});
    case ReportKind::Year:
        return tableOf({{"員工", 80},
                        {"員工名稱", 100},
                        {"職位", 100},
                        {"上班", 120},
                        {"下班", 120},
                        {"遲到早退", 120}});
    // Covers both absence kinds. Forgotten never gets here because summary hands it off before
    // building a table.
    default:
        return tableOf(
            {{"員工", 80}, {"員工名稱", 100}, {"職位", 100}, {"應上班", 100}, {"上班", 100}, {"缺席", 100}});
    }
}

QString summaryTitle(ReportKind kind, const QDate& picked, const QString& branch)
{
    // Both texts are built up front even though the Day title uses neither.
    const QString month = QString::number(picked.month()) + QStringLiteral("月") + branch;
    const QString year = QString::number(picked.year()) + QStringLiteral("年度") + branch;
    switch (kind) {
    case ReportKind::Day:
        return AttendanceText::dayMonth(picked.day(), picked.month()) + branch +
               QStringLiteral("分行出勤報表");
    case ReportKind::Month:
        return month + QStringLiteral("分行出勤報表");
    case ReportKind::Year:
        return year + QStringLiteral("分行出勤報表");
    case ReportKind::MonthAbsent:
        return month + QStringLiteral("分行缺席報表");
    default:
        return year + QStringLiteral("分行缺席報表");
    }
}

// One employee's records in the period, folded as every summary needs them.
struct Group
{
    std::int64_t employee = 0;
    // 0 means no record has been added yet, which SummaryRows uses to recognise an empty group.
    int records = 0;
    std::int64_t lateEnter = 0;
    std::int64_t lateLeave = 0;
    MonthPay::Minutes minutes;
    QString firstEnter; // smallest clock text, compared as text: time-of-day order
    QString lastLeave;

    // Clock texts are formatted only when withClockTexts is set, which happens only for Day
    // reports.
    void add(const Work& work, bool withClockTexts)
    {
        ++records;
        lateEnter += work.lateEnter;
        lateLeave += work.lateLeave;
        minutes.add(work);
        if (withClockTexts) {
            const QString enter = AttendanceText::clock(work.enter);
            const QString leave = AttendanceText::clock(work.leave);
            // The first record seeds both texts, because an empty firstEnter would otherwise win
            // every "<" comparison. With the texts "09:12" and then "08:55", firstEnter ends as
            // "08:55".
            if (records == 1 || enter < firstEnter) {
                firstEnter = enter;
            }
            if (records == 1 || leave > lastLeave) {
                lastLeave = leave;
            }
        }
    }
};

// Employees and positions read once each per report.
class Names
{
public:
    // Caches each employee and position by oid for the life of one report, so repeated rows do not
    // query the database again.
    explicit Names(quorvDatabase& db) : m_db(db) {}

    const Employee& employee(std::int64_t oid)
    {
        auto found = m_employees.find(oid);
        if (found == m_employees.end()) {
            // An oid that is not found caches a default Employee, so the row is still written. The
            // finger field is emptied before the entry is cached.
            Employee employee = EmployeeTable::find(m_db, oid).value_or(Employee{});
            employee.finger.clear();
            found = m_employees.emplace(oid, std::move(employee)).first;
        }
        return found->second;
    }

    const POsition& position(std::int64_t oid)
    {
        auto found = m_positions.find(oid);
        if (found == m_positions.end()) {
            // A missing position likewise caches a default POsition.
            found = m_positions.emplace(oid, PositionTable::find(m_db, oid).value_or(POsition{})).first;
        }
        return found->second;
    }

private:
    quorvDatabase& m_db;
    std::map<std::int64_t, Employee> m_employees;
    std::map<std::int64_t, POsition> m_positions;
};

// Columns are the employee id, name and position name, followed by the kind-specific ones. For
// absence kinds the last column is should minus records, so 22 due and 18 present gives 4, and
// more records than due gives a negative number.
QStringList summaryRow(ReportKind kind, const Group& group, Names& names,
                       const std::map<std::int64_t, int>& shouldAttend)
{
    const Employee& employee = names.employee(group.employee);
    const POsition& position = names.position(employee.position);
    QStringList row{QString::number(employee.id), QString::fromStdString(employee.name),
                    QString::fromStdString(position.name)};
    const QString entry = AttendanceText::entry(group.lateEnter);
    const QString leave = AttendanceText::leave(group.lateLeave);
    const QString total = AttendanceText::total(group.lateEnter, group.lateLeave);
    switch (kind) {
    case ReportKind::Day:
        row << group.firstEnter << group.lastLeave << entry << leave << total;
        break;
    case ReportKind::Month:
        row << entry << leave << total
            << QString::number(MonthPay::compute(employee.salary, position, group.minutes));
        break;
    case ReportKind::Year:
        row << entry << leave << total;
        break;
    default: {
        const auto found = shouldAttend.find(employee.position);
        // A position with no count is due 0 times.
        const int should = found == shouldAttend.end() ? 0 : found->second;
        row << QString::number(should) << QString::number(group.records)
            << QString::number(should - group.records);
    }
    }
    return row;
}

bool isAbsence(ReportKind kind)
{
    return kind == ReportKind::MonthAbsent || kind == ReportKind::YearAbsent;
}

QDate today()
{
    const DateTime::Parts now = DateTime::current().parts();
    return QDate(now.year, now.month, now.day);
}

// A shift still to come is not missed: a period that has not ended counts its days up to today.
int dueSlots(const ShouldAttend::WeeklyCounts& officeSlots, const QDate& first, const QDate& last,
             const QDate& now, int wholePeriod)
{
    // A period that ended by today uses the precomputed whole-period count. A March report run on
    // March 10 counts instead from March 1 up to the 10th.
    return last <= now ? wholePeriod : ShouldAttend::between(officeSlots, first, now);
}

// Should-attend counts of every position for the period, once per position.
std::map<std::int64_t, int> shouldAttendOf(const std::vector<POsition>& positions,
                                           const std::map<std::int64_t, ShouldAttend::WeeklyCounts>& weekly,
                                           ReportKind kind, const QDate& picked)
{
    // Only MonthAbsent uses a month; every other kind uses the calendar year. A pick of 2024-02-15
    // gives 2024-02-01 to 2024-02-29.
    const bool monthly = kind == ReportKind::MonthAbsent;
    const QDate first = monthly ? QDate(picked.year(), picked.month(), 1) : QDate(picked.year(), 1, 1);
    const QDate last = monthly ? first.addMonths(1).addDays(-1) : QDate(picked.year(), 12, 31);
    const QDate now = today();
    std::map<std::int64_t, int> counts;
    for (const POsition& position : positions) {
        const auto found = weekly.find(position.oid);
        const ShouldAttend::WeeklyCounts officeSlots =
            found == weekly.end() ? ShouldAttend::WeeklyCounts{} : found->second;
        const int wholePeriod = monthly ? ShouldAttend::month(officeSlots, picked.year(), picked.month())
                                        : ShouldAttend::year(officeSlots, picked.year());
        counts[position.oid] = dueSlots(officeSlots, first, last, now, wholePeriod);
    }
    return counts;
}

// The summary rows in employee order. The absence reports also list every employee who has not
// left and has no record in the period: the one absent all along is the row they exist for.
class SummaryRows
{
public:
    // Both the records and present must be sorted by ascending employee oid: m_next walks present
    // in step with the records, and groups merge only consecutive records.
    SummaryRows(ReportKind kind, Names& names, const std::map<std::int64_t, int>& shouldAttend,
                std::vector<std::int64_t> present, TextTable& table)
        : m_kind(kind), m_names(names), m_shouldAttend(shouldAttend), m_present(std::move(present)),
          m_next(m_present.cbegin()), m_table(table)
    {
    }

    void add(const Work& work)
    {
        // A record of another employee closes the previous group before it is added.
        if (m_group.records > 0 && work.employee != m_group.employee) {
            closeGroup();
        }
        if (m_group.records == 0) {
            // Absentees with smaller oids are written before this employee's row, which keeps the
            // table in employee order.
            addAbsentees(work.employee);
            m_group.employee = work.employee;
        }
        m_group.add(work, m_kind == ReportKind::Day);
    }

    // Must run once after the last add: it writes the open group and every present employee left
    // over.
    void finish()
    {
        if (m_group.records > 0) {
            closeGroup();
        }
        addAbsentees(std::nullopt);
    }

private:
    void closeGroup()
    {
        m_table.rows << summaryRow(m_kind, m_group, m_names, m_shouldAttend);
        // Resetting records to 0 marks the next add as the start of a new group.
        m_group = Group{};
    }

    // Rows for the present employees before `employee` (all that are left without one); the
    // employee's own row comes from its records.
    void addAbsentees(std::optional<std::int64_t> employee)
    {
        // Present {3, 5, 8} with records of 5 and 9 gives: at 5, 3 is written and 5 is skipped; at
        // 9, 8 is written; finish writes nothing more. For non-absence kinds present is empty, so
        // this does nothing.
        for (; m_next != m_present.cend() && (!employee || *m_next <= *employee); ++m_next) {
            if (employee && *m_next == *employee) {
                continue;
            }
            // An empty group has no records and no lateness, so an absence row shows the due
            // count, 0, and the due count again as absences.
            Group none;
            none.employee = *m_next;
            m_table.rows << summaryRow(m_kind, none, m_names, m_shouldAttend);
        }
    }

    ReportKind m_kind;
    Names& m_names;
    const std::map<std::int64_t, int>& m_shouldAttend;
    // Declared before m_next, so the moved-in vector exists when m_next takes its begin iterator.
    const std::vector<std::int64_t> m_present;
    std::vector<std::int64_t>::const_iterator m_next;
    TextTable& m_table;
    Group m_group;
};

// Detail rows of kinds 3 to 5: the records grouped by the month or day of their entry.
QList<QStringList> groupedRows(ReportKind kind, const std::vector<Work>& records, const QDate& picked,
                               const ShouldAttend::WeeklyCounts& officeSlots)
{
    struct Part
    {
        // The day of the month for MonthAbsent; the month for other kinds.
        int key = 0;
        int records = 0;
        int lates = 0;
        int earlyLeaves = 0;
        std::int64_t lateEnter = 0;
        std::int64_t lateLeave = 0;
    };
    QList<Part> parts;
    for (const Work& work : records) {
        const DateTime::Parts when = work.enter.parts();
        const int key = kind == ReportKind::MonthAbsent ? when.day : when.month;
        // Only consecutive records with the same key share a part, so a part exists only for keys
        // that have records. A day or month with no record gets no row.
        if (parts.isEmpty() || parts.last().key != key) {
            parts.append(Part{key});
        }
        Part& part = parts.last();
        ++part.records;
        // lates counts the records with any late entry, while lateEnter adds up the amounts.
        part.lates += work.lateEnter > 0 ? 1 : 0;
        part.earlyLeaves += work.lateLeave > 0 ? 1 : 0;
        part.lateEnter += work.lateEnter;
        part.lateLeave += work.lateLeave;
    }
    QList<QStringList> rows;
    const QDate now = today();
    for (const Part& part : parts) {
        const QString key = QString::number(part.key);
        // The yearly detail has no should-attend columns. Its six cells match the Year detail
        // header.
        if (kind == ReportKind::Year) {
            rows << QStringList{key,
                                AttendanceText::entry(part.lateEnter),
                                QString::number(part.lates) + QStringLiteral("次"),
                                AttendanceText::leave(part.lateLeave),
                                QString::number(part.earlyLeaves) + QStringLiteral("次"),
                                AttendanceText::total(part.lateEnter, part.lateLeave)};
            continue;
        }
        const bool daily = kind == ReportKind::MonthAbsent;
        const QDate first =
            daily ? QDate(picked.year(), picked.month(), part.key) : QDate(picked.year(), part.key, 1);
        const QDate last = daily ? first : first.addMonths(1).addDays(-1);
        const int should = dueSlots(officeSlots, first, last, now,
                                    daily ? ShouldAttend::day(officeSlots, first)
                                          : ShouldAttend::month(officeSlots, picked.year(), part.key));
        rows << QStringList{key, QString::number(should), QString::number(part.records),
                            QString::number(should - part.records)};
    }
    return rows;
}

} // namespace

QString AttendanceReport::branchText(const QString& branchName)
{
    return branchName.isEmpty() ? QStringLiteral("所有") : branchName;
}

AttendanceReport::Result AttendanceReport::summary(quorvDatabase& db, ReportKind kind, const QDate& picked,
                                                   const QString& branchName)
{
    // Forgotten is handed off before this function opens any unit of work.
    if (kind == ReportKind::Forgotten) {
        return ForgottenClockOut::list(db, picked, branchName);
    }
    Result result;
    UnitOfWork unit(db, UnitOfWork::Read);
    std::map<std::int64_t, int> shouldAttend;
    if (isAbsence(kind)) {
        const std::vector<POsition> positions = PositionTable::all(db);
        // Without positions no absence counts exist. The unit is committed, ran stays false and
        // the error is shown.
        if (positions.empty()) {
            unit.commit();
            result.error = QStringLiteral("沒有職位.");
            return result;
        }
        shouldAttend = shouldAttendOf(positions, OfficeHourTable::weeklyCounts(db), kind, picked);
    }
    const ReportPeriod period = ReportPeriod::of(kind, picked);
    const std::optional<std::string> branch =
        branchName.isEmpty() ? std::nullopt : std::optional<std::string>(branchName.toStdString());
    const std::vector<Work> records = WorkTable::completedBetween(db, period.first, period.last, branch);

    result.table = summaryHeader(kind);
    Names names(db);
    SummaryRows rows(kind, names, shouldAttend,
                     isAbsence(kind) ? EmployeeTable::presentOids(db, branch) : std::vector<std::int64_t>{},
                     result.table);
    for (const Work& work : records) {
        rows.add(work);
    }
    rows.finish();
    unit.commit();
    result.ran = true;
    result.title = summaryTitle(kind, picked, branchText(branchName));
    return result;
}

AttendanceReport::Result AttendanceReport::detail(quorvDatabase& db, ReportKind kind, const QDate& picked,
                                                  std::int32_t employeeId)
{
    // ran is true even when no record is found. That result has only the header and an empty
    // title, so the heading stays as it was.
    Result result;
    result.ran = true;
    result.table = detailHeader(kind);
    UnitOfWork unit(db, UnitOfWork::Read);
    const ReportPeriod period = ReportPeriod::of(kind, picked);
    const std::vector<Work> records =
        WorkTable::completedOfEmployeeBetween(db, employeeId, period.first, period.last);
    const std::optional<Employee> employee =
        records.empty() ? std::nullopt : EmployeeTable::find(db, records.front().employee);
    if (!employee) {
        unit.commit();
        return result;
    }
    result.title = detailTitle(kind, picked, QString::fromStdString(employee->name));
    if (kind == ReportKind::Day || kind == ReportKind::Month) {
        const std::set<std::int64_t> corrected = WorkChangeTable::correctedWorkOf(db, employee->oid);
        for (const Work& work : records) {
            if (corrected.count(work.oid) != 0) {
                // The index includes the header row, so the first record is row 1.
                result.correctedRows << result.table.rowCount();
            }
            result.table.rows << recordRow(kind, work);
        }
    } else {
        const ShouldAttend::WeeklyCounts officeSlots =
            ShouldAttend::countsOf(OfficeHourTable::ofPosition(db, employee->position));
        result.table.rows << groupedRows(kind, records, picked, officeSlots);
    }
    unit.commit();
    return result;
}

TextTable AttendanceReport::detailHeader(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Day:
        // The "ID" width of 1 keeps the column in the table while exportedColumns leaves it out of
        // exports.
        return tableOf({{"ID", 1},
                        {"上班時間", 100},
                        {"上班", 100},
                        {"下班時間", 100},
                        {"下班", 100},
                        {"遲到早退", 100}});
    case ReportKind::Month:
        return tableOf({{"ID", 1},
                        {"日", 30},
                        {"上班時間", 100},
                        {"上班", 100},
                        {"下班時間", 100},
                        {"下班", 100},
                        {"遲到早退", 100}});
    case ReportKind::Year:
        return tableOf(
            {{"月", 30}, {"上班", 110}, {"遲到", 80}, {"下班", 120}, {"早退", 80}, {"遲到早退", 100}});
    case ReportKind::MonthAbsent:
        return tableOf({{"日", 30}, {"應上班", 100}, {"上班", 100}, {"缺席", 100}});
    default:
        return tableOf({{"月", 30}, {"應上班", 100}, {"上班", 100}, {"缺席", 100}});
    }
}

QStringList AttendanceReport::recordRow(ReportKind kind, const Work& work)
{
    // The oid is printed as an unsigned number.
    QStringList row{QString::number(static_cast<std::uint64_t>(work.oid))};
    if (kind == ReportKind::Month) {
        // The Month detail adds a day-of-month cell, matching the "日" column of its header.
        row << QString::number(work.enter.day());
    }
    row << AttendanceText::clock(work.enter) << AttendanceText::entry(work.lateEnter)
        << AttendanceText::clock(work.leave) << AttendanceText::leave(work.lateLeave)
        << AttendanceText::total(work.lateEnter, work.lateLeave);
    return row;
}

QString AttendanceReport::dayHeading(const QDate& picked)
{
    return AttendanceText::dayMonth(picked.day(), picked.month()) + QStringLiteral("出勤報表");
}

QString AttendanceReport::detailTitle(ReportKind kind, const QDate& picked, const QString& name)
{
    const QString year = QString::number(picked.year());
    QString period;
    switch (kind) {
    case ReportKind::Day:
        period = AttendanceText::dayMonth(picked.day(), picked.month()) + QStringLiteral(" 的出勤報表");
        break;
    case ReportKind::Month:
        period = QString::number(picked.month()) + QStringLiteral(" 月的出勤報表");
        break;
    case ReportKind::Year:
        period = year + QStringLiteral(" 年度出勤報表");
        break;
    case ReportKind::MonthAbsent:
        period = year + QStringLiteral(" 年度每日缺席報表");
        break;
    default:
        period = year + QStringLiteral(" 年度每月缺席報表");
    }
    return QStringLiteral("員工 ") + name + QStringLiteral(" 在 ") + period;
}
