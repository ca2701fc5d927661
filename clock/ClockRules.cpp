/*
 * A punch becomes a work record here: punch tries a clock-in, and when the employee already has an
 * open record it clocks out instead. Both paths read the position's office hours, pick the
 * governing slot with findSlot, store lateness in minutes on the record, sound through the given
 * Sounds and return a freshly computed board. A stay over midnight against a slot ending at
 * midnight is split, and its second record is closed by calling clockOut again. Refusals carry a
 * message and no board.
 */
#include "ClockRules.h"

#include "ClockText.h"
#include "PresenceBoard.h"
#include "Sounds.h"

#include "store/Employee.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/WorkTable.h"

namespace {

// Both bounds include the exact minute: a slot starting at 08:00 starts at or after 08:00, and one
// ending at 12:00 has not ended at 12:00.
bool startsAtOrAfter(const OfficeHour& slot, int hour, int minute)
{
    return slot.enterHour > hour || (slot.enterHour == hour && slot.enterMinute >= minute);
}

bool hasNotEndedAt(const OfficeHour& slot, int hour, int minute)
{
    return slot.leaveHour > hour || (slot.leaveHour == hour && slot.leaveMinute >= minute);
}

int minutesOfDay(int hour, int minute)
{
    return hour * 60 + minute;
}

// The instant on the local date of `day` at hour:minute:second; hour 24 is midnight at its end.
DateTime onDateOf(const DateTime& day, int hour, int minute, int second = 0)
{
    const DateTime::Parts date = day.parts();
    return DateTime::fromLocal(date.year, date.month, date.day, hour, minute, second);
}

QString aboutEmployee(const Employee& employee, const char* ending)
{
    return QStringLiteral("員工") + QString::fromStdString(employee.name) + QString::fromUtf8(ending);
}

PunchResult refusal(PunchResult::Outcome outcome, const QString& message)
{
    return PunchResult{outcome, message, std::nullopt};
}

const char* const noPunchRight = "沒有權限打卡.";

} // namespace

// Prefers the next slot of the weekday to begin, unless the slot just before it in the list is
// still running; otherwise it takes the first slot of that weekday not yet ended. With Mon
// 08:00-12:00 and 13:00-17:00, 07:50 and 10:00 give 0, 12:30 gives 1 and 18:00 gives -1.
int ClockRules::findSlot(const std::vector<OfficeHour>& officeHours, int week, int hour, int minute)
{
    for (std::size_t i = 0; i < officeHours.size(); ++i) {
        if (officeHours[i].week != week || !startsAtOrAfter(officeHours[i], hour, minute)) {
            continue;
        }
        // Inside an earlier slot of the day (its end minute included), that slot governs.
        const bool insideEarlierSlot =
            i > 0 && officeHours[i - 1].week == week && hasNotEndedAt(officeHours[i - 1], hour, minute);
        if (!insideEarlierSlot) {
            return int(i);
        }
        // Only the first upcoming slot is tried; the running slot is found by the loop below.
        break;
    }
    for (std::size_t i = 0; i < officeHours.size(); ++i) {
        if (officeHours[i].week == week && hasNotEndedAt(officeHours[i], hour, minute)) {
            return int(i);
        }
    }
    return -1;
}

PunchResult ClockRules::clockIn(const Employee& employee)
{
    // An open record makes punch turn this into a clock-out, so nothing else is checked here.
    if (WorkTable::openWorkOf(m_db, employee.id)) {
        return PunchResult{PunchResult::AtWork, {}, std::nullopt};
    }
    const DateTime now = DateTime::current();
    Work record{0, now, now, 0, 0, employee.oid};

    const std::optional<POsition> position = PositionTable::find(m_db, employee.position);
    if (!position || !position->mayPunch()) {
        return refusal(PunchResult::Refused, aboutEmployee(employee, noPunchRight));
    }
    const DateTime::Parts at = now.parts();
    const std::vector<OfficeHour> officeHours = OfficeHourTable::ofPosition(m_db, position->oid);
    const int chosen = findSlot(officeHours, at.dayOfWeek, at.hour, at.minute);
    if (chosen >= 0) {
        const OfficeHour& slot = officeHours[std::size_t(chosen)];
        // This is negative when early: with a slot at 08:00, a punch at 07:50 gives -10 and one at
        // 08:07 gives 7. Without a slot, the value stays as the record was built.
        record.lateEnter = minutesOfDay(at.hour, at.minute) - minutesOfDay(slot.enterHour, slot.enterMinute);
    }
    m_sounds.beep();
    WorkTable::insert(m_db, record);
    // The board is computed after the insert, so it already includes this stay.
    return PunchResult{PunchResult::ClockedIn, aboutEmployee(employee, "上班了."),
                       PresenceBoard::compute(m_db)};
}

PunchResult ClockRules::clockOut(const Employee& employee)
{
    std::optional<Work> record = WorkTable::openWorkOf(m_db, employee.id);
    if (!record) {
        return refusal(PunchResult::NotClockedOut, aboutEmployee(employee, "未上班."));
    }
    const std::optional<POsition> position = PositionTable::find(m_db, employee.position);
    if (!position || !position->mayPunch()) {
        return refusal(PunchResult::NotClockedOut, aboutEmployee(employee, noPunchRight));
    }
    // One second on, so that a stay always ends after it began, even within the same second
    // or when the system clock was set back since the clock-in.
    record->leave = std::max(DateTime::current(), record->enter).addSeconds(1);
    return closeAgainstSlots(employee, *position, *record);
}

PunchResult ClockRules::closeAgainstSlots(const Employee& employee, const POsition& position, Work& record)
{
    const DateTime enter = record.enter;
    const DateTime leave = record.leave;
    const DateTime::Parts in = enter.parts();
    const DateTime::Parts out = leave.parts();
    const bool sameWeekday = in.dayOfWeek == out.dayOfWeek;
    const std::vector<OfficeHour> officeHours = OfficeHourTable::ofPosition(m_db, position.oid);

    int chosen = findSlot(officeHours, in.dayOfWeek, in.hour, in.minute);
    if (chosen < 0 && !sameWeekday) {
        // The stay began outside any slot and ran into another day: judge it by that day's slot.
        for (std::size_t i = 0; i < officeHours.size() && chosen < 0; ++i) {
            if (officeHours[i].week == out.dayOfWeek && hasNotEndedAt(officeHours[i], out.hour, out.minute)) {
                chosen = int(i);
            }
        }
        if (chosen >= 0) {
            const OfficeHour& slot = officeHours[std::size_t(chosen)];
            // Enter lies on an earlier day, so this is negative: entering Mon 22:00 against a Tue
            // 08:00 slot gives -600.
            record.lateEnter = (enter - onDateOf(leave, slot.enterHour, slot.enterMinute)) / 60;
        }
    }
    if (chosen < 0) {
        // A negative lateLeave means leaving after the scheduled end: a stay from 18:00 to 19:30
        // with no slot gives -90.
        record.lateLeave = -((leave - enter) / 60); // the whole stay counts as staying late
        return clockedOut(employee, record);
    }

    const OfficeHour& slot = officeHours[std::size_t(chosen)];
    if (!sameWeekday && slot.endsAtMidnight()) {
        return splitAtMidnight(employee, record);
    }
    // This is strict: leaving within the slot's end minute does not count as early.
    const bool beforeEnd =
        slot.leaveHour > out.hour || (slot.leaveHour == out.hour && slot.leaveMinute > out.minute);
    // Early leave is refused only within one weekday; a stay that runs into another day is always
    // closed.
    if (!position.canEarlyLeave && sameWeekday && beforeEnd) {
        return refusal(PunchResult::NotClockedOut,
                       QStringLiteral("未到下班時間: ") +
                           ClockText::hourMinute(slot.leaveHour, slot.leaveMinute));
    }
    if (sameWeekday) {
        // With a slot ending 17:00, leaving at 17:20 gives -20 and leaving at 16:50 gives 10.
        record.lateLeave =
            minutesOfDay(slot.leaveHour, slot.leaveMinute) - minutesOfDay(out.hour, out.minute);
    } else {
        const int now = minutesOfDay(out.hour, out.minute);
        const bool insideSlot = minutesOfDay(slot.enterHour, slot.enterMinute) < now &&
                                now < minutesOfDay(slot.leaveHour, slot.leaveMinute);
        // Slot Mon 09:00-17:00, stay from Mon 09:00: leaving Tue 01:00 falls outside the slot's
        // hours, so the end is Mon 17:00 and lateLeave is -480. Leaving Tue 10:00 falls inside
        // them, so the end is Tue 17:00 and lateLeave is 420.
        const DateTime scheduledEnd = onDateOf(insideSlot ? leave : enter, slot.leaveHour, slot.leaveMinute);
        record.lateLeave = (scheduledEnd - leave) / 60;
    }
    return clockedOut(employee, record);
}

// A stay over midnight against a slot ending at 24:00 becomes two records: the first day up to
// 23:59:59, and a new one from 00:00:00 of the leaving day, which is then clocked out as usual.
PunchResult ClockRules::splitAtMidnight(const Employee& employee, Work& record)
{
    const DateTime leave = record.leave;
    record.leave = onDateOf(record.enter, 23, 59, 59);
    record.lateLeave = 0;
    WorkTable::update(m_db, record);
    const DateTime midnight = onDateOf(leave, 0, 0);
    WorkTable::insert(m_db, Work{0, midnight, midnight, 0, 0, employee.oid});
    // The new record begins on the leaving date, so this clockOut sees one weekday and does not
    // split again, unless the clock passes another midnight meanwhile.
    return clockOut(employee);
}

PunchResult ClockRules::clockedOut(const Employee& employee, const Work& record)
{
    m_sounds.exclamation();
    WorkTable::update(m_db, record);
    return PunchResult{PunchResult::ClockedOut, aboutEmployee(employee, "下班了."),
                       PresenceBoard::compute(m_db)};
}

PunchResult ClockRules::punch(const Employee& employee)
{
    const PunchResult result = clockIn(employee);
    return result.outcome == PunchResult::AtWork ? clockOut(employee) : result;
}
