#pragma once

#include "ReportKind.h"

#include "store/DateTime.h"

#include <QDate>

// The first and the last second, both included, of the period a report covers around a picked day.
struct ReportPeriod
{
    DateTime first;
    DateTime last;

    static ReportPeriod of(ReportKind kind, const QDate& picked);
    static ReportPeriod day(const QDate& picked);
    // Ends at 23:59:59 of the first day of the next month less one day.
    static ReportPeriod month(const QDate& picked);
    static ReportPeriod year(const QDate& picked);
};
