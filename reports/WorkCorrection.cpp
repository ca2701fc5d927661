/*
 * Carries a correction of one attendance record between the store and the editor's texts. read and
 * heading each open a short read unit of their own. textsOf turns the record into the texts the
 * editor shows, and save later compares the typed texts against exactly those. save applies only
 * the changed fields to a freshly read copy of the record and checks them in field order. It then
 * writes the record, together with a WorkChange row holding both versions, and commits once.
 */
#include "WorkCorrection.h"

#include "AttendanceText.h"

#include "store/Clock.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkChangeTable.h"
#include "store/WorkTable.h"

#include <limits>

namespace {

const QString timeError = QStringLiteral("時間錯誤.");
const QString minutesError = QStringLiteral("分鐘必須是 -32768 至 32767 之間的整數.");

QString aboutField(const QString& label, const QString& error)
{
    return label + QStringLiteral(": ") + error;
}

} // namespace

bool WorkCorrection::applyTimeText(DateTime& stamp, const QString& text)
{
    // The size test comes before at(2), so a text like "9" or an empty text fails instead of
    // reading past the end.
    if (text.size() < 3 || text.at(2) != QLatin1Char(':')) {
        return false;
    }
    // For " 9:30", left(2) is " 9", which number() reads as 9, and mid(3, 2) is "30". A text "12:"
    // leaves an empty minute part, which fails.
    const std::optional<int> hour = number(text.left(2));
    const std::optional<int> minute = number(text.mid(3, 2));
    // Carrying 25:99 into the next day would store a time nobody typed.
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
        return false;
    }
    const DateTime::Parts date = stamp.parts();
    // The date comes from the stamp's own local parts, so only the clock time moves. "17:59" gives
    // 17:59:59, and "17:30" gives 17:30:00.
    stamp = DateTime::fromLocal(date.year, date.month, date.day, *hour, *minute, *minute == 59 ? 59 : 0);
    return true;
}

WorkCorrection::Texts WorkCorrection::textsOf(const Work& work)
{
    return {AttendanceText::clock(work.enter), AttendanceText::clock(work.leave),
            QString::number(work.lateEnter), QString::number(work.lateLeave)};
}

std::optional<Work> WorkCorrection::read(quorvDatabase& db, std::int64_t oid)
{
    UnitOfWork unit(db, UnitOfWork::Read);
    std::optional<Work> work = WorkTable::find(db, oid);
    unit.commit();
    return work;
}

QString WorkCorrection::heading(quorvDatabase& db, const Work& work)
{
    UnitOfWork unit(db, UnitOfWork::Read);
    const std::optional<Employee> employee = EmployeeTable::find(db, work.employee);
    unit.commit();
    const DateTime::Parts day = work.enter.parts();
    const QString date = QStringLiteral("%1/%2/%3")
                             .arg(day.year, 4, 10, QLatin1Char('0'))
                             .arg(day.month, 2, 10, QLatin1Char('0'))
                             .arg(day.day, 2, 10, QLatin1Char('0'));
    // Without an employee row, the heading is the zero-padded date alone.
    if (!employee) {
        return date;
    }
    return QStringLiteral("員工%1 %2, %3")
        .arg(employee->id)
        .arg(QString::fromStdString(employee->name), date);
}

WorkCorrection::Outcome WorkCorrection::save(quorvDatabase& db, std::int64_t oid, const Texts& shown,
                                             const Texts& typed, std::optional<std::int64_t> editor)
{
    Outcome outcome;
    // Each refusal sets the field and message and returns a copy, with saved still false.
    const auto refuse = [&outcome](WorkEditField field, const QString& text) {
        outcome.field = field;
        outcome.error = text;
        return outcome;
    };
    // Every refusal below leaves through the unit's destructor, which rolls back.
    UnitOfWork unit(db);
    const std::optional<Work> before = WorkTable::find(db, oid);
    if (!before) {
        return refuse(WorkEditField::None, QStringLiteral("上班記錄已不存在."));
    }
    Work after = *before;
    // Checks run enter, leave, late, early, and the first failure is the one reported. A field
    // left as shown is never checked, even if its text would not parse.
    if (typed.enterTime != shown.enterTime && !applyTimeText(after.enter, typed.enterTime)) {
        return refuse(WorkEditField::EnterTime, aboutField(QStringLiteral("上班時間"), timeError));
    }
    if (typed.leaveTime != shown.leaveTime && !applyTimeText(after.leave, typed.leaveTime)) {
        return refuse(WorkEditField::LeaveTime, aboutField(QStringLiteral("下班時間"), timeError));
    }
    if (typed.lateEnter != shown.lateEnter) {
        const std::optional<std::int16_t> lateEnter = minutes(typed.lateEnter);
        if (!lateEnter) {
            return refuse(WorkEditField::LateEnter, aboutField(QStringLiteral("遲到分鐘"), minutesError));
        }
        after.lateEnter = *lateEnter;
    }
    if (typed.lateLeave != shown.lateLeave) {
        const std::optional<std::int16_t> lateLeave = minutes(typed.lateLeave);
        if (!lateLeave) {
            return refuse(WorkEditField::LateLeave, aboutField(QStringLiteral("早退分鐘"), minutesError));
        }
        after.lateLeave = *lateLeave;
    }
    // Equal stamps would turn the record into an open clock-in: out of every report, and the
    // employee's next punch would close it.
    if (after.enter == after.leave) {
        return refuse(WorkEditField::LeaveTime, QStringLiteral("上班時間與下班時間不可以相同."));
    }
    // The update and the WorkChange insert commit together, so neither lands without the other.
    WorkTable::update(db, after);
    WorkChange change;
    change.work = oid;
    change.employee = before->employee;
    change.changed = DateTime::fromStamp(Clock::currentStamp());
    // With no editor, the trail row records 0.
    change.editor = editor.value_or(0);
    change.before = *before;
    change.after = after;
    WorkChangeTable::insert(db, change);
    unit.commit();
    outcome.saved = true;
    outcome.work = after;
    return outcome;
}

// A whole number in the 16-bit range of the record's minute fields.
std::optional<std::int16_t> WorkCorrection::minutes(const QString& text)
{
    bool ok = false;
    // trimmed() allows blanks around the number, and toInt reads base 10. So "-5" passes, while
    // "5.0" and "40000" are refused.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return std::int16_t(value);
}

// Leading blanks are allowed, so " 9" reads as 9.
std::optional<int> WorkCorrection::number(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' ')) {
        ++start;
    }
    bool ok = false;
    const int value = text.mid(start).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
