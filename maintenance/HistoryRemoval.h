#pragma once

#include "store/WorkTable.h"

#include <QDate>
#include <QList>

class quorvDatabase;

// Clearing old attendance: which records an employee entered up to a day, and their removal.
class HistoryRemoval
{
public:
    // The day proposed first: a year before today, 28 February for a 29 February.
    static QDate defaultDay(const QDate& today);
    // The last second of the day, local time: records entered up to it belong to the day.
    static DateTime bound(const QDate& day);
    // Per employee, the records entered up to the end of the day; one read of the store.
    static std::vector<WorkTable::EmployeeCount> counts(quorvDatabase& db, const QDate& day);
    // Removes the employees' records entered up to the end of the day, all in one unit of work:
    // a failure part of the way through leaves every record in place. Returns how many went.
    static std::int64_t remove(quorvDatabase& db, const QDate& day, const QList<std::int32_t>& employeeIds);
};
