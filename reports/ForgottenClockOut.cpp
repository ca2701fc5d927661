/*
 * Keeps the forgotten clock-out limit in the report settings and builds the forgotten clock-out
 * table from the open records in WorkTable. Each database access runs inside a UnitOfWork that is
 * committed before its result is used. list reads the limit and the open records in one read unit,
 * then filters them in memory against the current time and the last second of the picked day.
 */
#include "ForgottenClockOut.h"

#include "AttendanceText.h"
#include "ReportPeriod.h"

#include "store/ReportSettingTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"

namespace {

constexpr std::int64_t secondsPerHour = 3600;

TextTable header()
{
    TextTable table;
    table.fixedRows = 1;
    table.rows << QStringList{QStringLiteral("ID"),       QStringLiteral("員工"),
                              QStringLiteral("員工名稱"), QStringLiteral("分行"),
                              QStringLiteral("上班時間"), QStringLiteral("未下班時數")};
    // The first column is only 1 wide and holds the record id, which the report window reads back
    // from column 0. The six widths match the six header texts.
    table.columnWidths = {1, 70, 80, 80, 140, 100};
    return table;
}

QStringList rowOf(const WorkTable::OpenStay& stay, const DateTime& now)
{
    return {QString::number(static_cast<std::uint64_t>(stay.work.oid)),
            QString::number(stay.employeeId),
            QString::fromStdString(stay.employeeName),
            QString::fromStdString(stay.branchName),
            AttendanceText::dateClock(stay.work.enter),
            QString::number((now - stay.work.enter) / secondsPerHour)};
}

} // namespace

int ForgottenClockOut::limitHours(quorvDatabase& db)
{
    UnitOfWork unit(db, UnitOfWork::Read);
    const int hours = ReportSettingTable::forgottenHours(db);
    unit.commit();
    return hours;
}

QString ForgottenClockOut::setLimitHours(quorvDatabase& db, int hours)
{
    // The range is checked before any unit is opened, so an out-of-range value writes nothing to
    // the database.
    if (hours < shortestLimit || hours > longestLimit)
        return QStringLiteral("忘記下班時限要在 %1 至 %2 小時之間.").arg(shortestLimit).arg(longestLimit);
    UnitOfWork unit(db);
    ReportSettingTable::setForgottenHours(db, hours);
    unit.commit();
    return {};
}

AttendanceReport::Result ForgottenClockOut::list(quorvDatabase& db, const QDate& picked,
                                                 const QString& branchName)
{
    UnitOfWork unit(db, UnitOfWork::Read);
    // The limit is turned into seconds so it can be compared directly with the difference of two
    // stamps.
    const std::int64_t limit = ReportSettingTable::forgottenHours(db) * secondsPerHour;
    const std::vector<WorkTable::OpenStay> stays = WorkTable::openStaysNewestFirst(db);
    unit.commit();

    AttendanceReport::Result result;
    result.ran = true;
    result.table = header();
    const DateTime now = DateTime::current();
    const DateTime lastEntered = ReportPeriod::day(picked).last;
    const std::string branch = branchName.toStdString();
    // The stays are walked in reverse so that the newest-first list comes out oldest first.
    for (auto stay = stays.crbegin(); stay != stays.crend(); ++stay) {
        // Both conditions must hold: the record was entered no later than 23:59:59 of the picked
        // day, and it has been open strictly longer than the limit. With a 24 h limit, a record
        // open exactly 86400 s is not listed.
        const bool forgotten = stay->work.enter <= lastEntered && now - stay->work.enter > limit;
        // An empty branch name keeps records of every branch.
        if (forgotten && (branch.empty() || stay->branchName == branch))
            result.table.rows << rowOf(*stay, now);
    }
    result.title = AttendanceText::dayMonth(picked.day(), picked.month()) +
                   AttendanceReport::branchText(branchName) + QStringLiteral("分行忘記下班報表");
    return result;
}
