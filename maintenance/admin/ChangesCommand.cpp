/*
 * Lists the stored corrections to attendance records, optionally only those from a given local
 * date onward. Each line shows when the change was made, which record it was, whose record it was,
 * who made it, and the record's times and late minutes before and after.
 */
#include "ChangesCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"

#include "store/UnitOfWork.h"
#include "store/WorkChangeTable.h"
#include "store/quorvDatabase.h"

#include <QDate>
#include <QDateTime>

namespace {

QString stampText(const DateTime& stamp)
{
    // The stored stamp is read as seconds since the epoch and shown in local time.
    return QDateTime::fromSecsSinceEpoch(stamp.stamp()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString fieldsText(const Work& work)
{
    return QStringLiteral("%1 - %2 遲到 %3 早退 %4")
        .arg(stampText(work.enter), stampText(work.leave))
        .arg(work.lateEnter)
        .arg(work.lateLeave);
}

QString lineOf(const WorkChangeTable::Entry& entry)
{
    const WorkChange& change = entry.change;
    // An editor of 0 means nobody was logged in. A known editor id with no stored name is shown by
    // its number.
    const QString who = change.editor == 0         ? QStringLiteral("(沒有登入)")
                        : entry.editorName.empty() ? QStringLiteral("(員工 %1)").arg(change.editor)
                                                   : QString::fromStdString(entry.editorName);
    // When the employee's name is known, the line shows the entry's employeeId with the name.
    // Otherwise it shows the change's employee value.
    const QString whose =
        entry.employeeName.empty()
            ? QStringLiteral("(員工 %1)").arg(change.employee)
            : QStringLiteral("%1 %2").arg(entry.employeeId).arg(QString::fromStdString(entry.employeeName));
    return QStringLiteral("%1  記錄 %2  %3  由 %4: %5 → %6")
        .arg(stampText(change.changed))
        .arg(change.work)
        .arg(whose, who, fieldsText(change.before), fieldsText(change.after));
}

} // namespace

int ChangesCommand::run(const AdminArguments& arguments)
{
    const QString sinceText = arguments.value(QStringLiteral("--since"));
    const QDate since = QDate::fromString(sinceText, QStringLiteral("yyyy-MM-dd"));
    // Without --since the text is empty and no error is raised, and a default DateTime is used as
    // the start.
    if (!sinceText.isEmpty() && !since.isValid()) {
        AdminOutput::complain(QStringLiteral("日期要寫成 YYYY-MM-DD."));
        return 2;
    }
    quorvDatabase db;
    if (!AdminDatabase::openExisting(db)) {
        return 1;
    }
    const DateTime from =
        since.isValid() ? DateTime::fromLocal(since.year(), since.month(), since.day()) : DateTime();
    UnitOfWork unit(db, UnitOfWork::Read);
    const std::vector<WorkChangeTable::Entry> entries = WorkChangeTable::since(db, from);
    // The read unit is committed before anything is printed.
    unit.commit();
    for (const WorkChangeTable::Entry& entry : entries)
        AdminOutput::say(lineOf(entry));
    AdminOutput::say(QStringLiteral("共 %1 項更改.").arg(entries.size()));
    return 0;
}
