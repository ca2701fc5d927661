#pragma once

// Qt first: moc reads the store's headers only after a Qt header has brought in <compare>.
#include <QString>
#include <QStringList>

#include "TestFirm.h"

class quorvDatabase;

// A firm of two branches ("總行", "分行") and one position "職員", with employees numbered 1, 2, …
// named 員工1, 員工2, … alternating between the branches, and records written as
// "employee|yyyy-MM-dd hh:mm:ss|yyyy-MM-dd hh:mm:ss|lateEnter|lateLeave".
class ReportFirm
{
public:
    ReportFirm(quorvDatabase& db, int employees);

    // Returns the records' oids in order.
    QList<std::int64_t> addRecords(const QStringList& records);
    static DateTime at(const QString& text);

    TestFirm firm;
    std::int64_t head = 0;  // "總行"
    std::int64_t other = 0; // "分行"
    std::int64_t position = 0;
    QList<std::int64_t> employees;
};
