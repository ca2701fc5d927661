#pragma once

#include "ReportKind.h"

#include "output/TextTable.h"
#include "store/Work.h"

#include <QDate>
#include <QList>
#include <QString>

class quorvDatabase;

// The five attendance and absence reports and the per-employee detail behind each report row,
// and the list of forgotten clock-outs, computed as plain tables. Each runs as one read-only unit of work
// that ends before it returns.
class AttendanceReport
{
public:
    struct Result
    {
        bool ran = false;         // false: nothing changes; error says why
        QString error;            // a message to show
        TextTable table;          // row 0 is the header
        QString title;            // empty: the heading stays as it was
        QList<int> correctedRows; // detail rows of records that were corrected
    };

    // The branch list's text: "所有" for all branches.
    static QString branchText(const QString& branchName);
    // branchName empty: all branches.
    static Result summary(quorvDatabase& db, ReportKind kind, const QDate& picked, const QString& branchName);
    // Never restricted to a branch.
    static Result detail(quorvDatabase& db, ReportKind kind, const QDate& picked, std::int32_t employeeId);
    // The detail header of a kind.
    static TextTable detailHeader(ReportKind kind);
    // A detail row of a single record (daily and monthly attendance), "ID" column first.
    static QStringList recordRow(ReportKind kind, const Work& work);
    // The heading of an employee's detail.
    static QString detailTitle(ReportKind kind, const QDate& picked, const QString& name);
    // The heading of the daily summary tab when it is shown again.
    static QString dayHeading(const QDate& picked);
};
