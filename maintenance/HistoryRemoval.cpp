/*
 * Bounds every query at the last second of a chosen day. The count runs inside a read unit of work
 * and the removal inside a writing one, each committed only after the store call returns.
 */
#include "HistoryRemoval.h"

#include "store/UnitOfWork.h"

QDate HistoryRemoval::defaultDay(const QDate& today)
{
    // QDate moves 29 February to the 28th of a common year.
    return today.addYears(-1);
}

DateTime HistoryRemoval::bound(const QDate& day)
{
    // Second 59 of the day's last minute, so records entered at any second of that day are counted
    // and removed.
    return DateTime::fromLocal(day.year(), day.month(), day.day(), 23, 59, 59);
}

std::vector<WorkTable::EmployeeCount> HistoryRemoval::counts(quorvDatabase& db, const QDate& day)
{
    // The read unit of work makes all the per-employee counts come from one state of the store.
    UnitOfWork reading(db, UnitOfWork::Read);
    std::vector<WorkTable::EmployeeCount> result = WorkTable::countEnteredUpTo(db, bound(day));
    reading.commit();
    return result;
}

std::int64_t HistoryRemoval::remove(quorvDatabase& db, const QDate& day,
                                    const QList<std::int32_t>& employeeIds)
{
    UnitOfWork work(db);
    const std::int64_t removed =
        WorkTable::removeEnteredUpTo(db, {employeeIds.begin(), employeeIds.end()}, bound(day));
    work.commit();
    return removed;
}
