#include "WorkCorrection.h"

#include "AttendanceText.h"

#include "store/Clock.h"
#include "store/UnitOfWork.h"
#include "store/WorkChangeTable.h"
#include "store/WorkTable.h"

#include <limits>

namespace {

const QString timeError = QStringLiteral("時間錯誤.");

} // namespace

bool WorkCorrection::applyTimeText(DateTime& stamp, const QString& text)
{
    if (text.size() < 3 || text.at(2) != QLatin1Char(':')) {
        return false;
    }
    const std::optional<int> hour = number(text.left(2));
    const std::optional<int> minute = number(text.mid(3, 2));
    if (!hour || !minute) {
        return false;
    }
    const DateTime::Parts date = stamp.parts();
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

WorkCorrection::Outcome WorkCorrection::save(quorvDatabase& db, std::int64_t oid, const Texts& texts,
                                             std::optional<std::int64_t> editor)
{
    Outcome outcome;
    // Every refusal below leaves through the unit's destructor, which rolls back.
    UnitOfWork unit(db);
    const std::optional<Work> before = WorkTable::find(db, oid);
    if (!before) {
        outcome.error = QStringLiteral("上班記錄已不存在.");
        return outcome;
    }
    Work after = *before;
    if (!applyTimeText(after.enter, texts.enterTime) || !applyTimeText(after.leave, texts.leaveTime)) {
        outcome.error = timeError;
        return outcome;
    }
    const std::optional<std::int16_t> lateEnter = minutes(texts.lateEnter);
    const std::optional<std::int16_t> lateLeave = minutes(texts.lateLeave);
    if (!lateEnter || !lateLeave) {
        outcome.error = QStringLiteral("分鐘必須是 -32768 至 32767 之間的整數.");
        return outcome;
    }
    // Equal stamps would turn the record into an open clock-in: out of every report, and the
    // employee's next punch would close it.
    if (after.enter == after.leave) {
        outcome.error = QStringLiteral("上班時間與下班時間不可以相同.");
        return outcome;
    }
    after.lateEnter = *lateEnter;
    after.lateLeave = *lateLeave;
    WorkTable::update(db, after);
    WorkChange change;
    change.work = oid;
    change.employee = before->employee;
    change.changed = DateTime::fromStamp(Clock::currentStamp());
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
