#pragma once

#include "AttendanceReport.h"

#include <QDate>
#include <QString>

class quorvDatabase;

// Open records older than a limit kept in the database: clock-outs someone forgot. They are only
// listed, for correction in the record editor; nothing closes them on its own.
class ForgottenClockOut
{
public:
    static constexpr int shortestLimit = 1;
    static constexpr int longestLimit = 168;

    static int limitHours(quorvDatabase& db);
    // Empty when saved, else the message to show.
    static QString setLimitHours(quorvDatabase& db, int hours);
    // Records entered up to the end of the picked day and open longer than the limit now, oldest
    // first; with a branch name, only of employees now in that branch. The "ID" column comes first.
    static AttendanceReport::Result list(quorvDatabase& db, const QDate& picked, const QString& branchName);
};
