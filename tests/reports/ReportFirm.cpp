/*
 * Builds a small firm for the report tests through TestFirm, and turns pipe-separated record
 * strings into stored work records.
 */
#include "ReportFirm.h"

#include <QDateTime>

ReportFirm::ReportFirm(quorvDatabase& db, int count) : firm(db)
{
    head = firm.addBranch("總行");
    other = firm.addBranch("分行");
    position = firm.addPosition("職員");
    // Odd ids go to 總行 and even ids to 分行. Employee n therefore sits at employees[n - 1], which
    // addRecords relies on.
    for (int id = 1; id <= count; ++id)
        employees << firm.addEmployee(id, "員工" + std::to_string(id), id % 2 == 1 ? head : other, position);
}

QList<std::int64_t> ReportFirm::addRecords(const QStringList& records)
{
    QList<std::int64_t> oids;
    for (const QString& record : records) {
        const QStringList part = record.split(QLatin1Char('|'));
        // The fields are the employee number, the clock-in time, the clock-out time, the
        // late-enter minutes and the late-leave minutes.
        oids << firm.addWork(employees.at(part.at(0).toInt() - 1), at(part.at(1)), at(part.at(2)),
                             part.at(3).toInt(), part.at(4).toInt());
    }
    return oids;
}

DateTime ReportFirm::at(const QString& text)
{
    // Parses local time with seconds, then passes its fields one by one to DateTime::fromLocal.
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return DateTime::fromLocal(when.date().year(), when.date().month(), when.date().day(), when.time().hour(),
                               when.time().minute(), when.time().second());
}
