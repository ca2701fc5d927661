#pragma once

#include "PunchResult.h"

#include "store/DateTime.h"
#include "store/OfficeHour.h"

#include <vector>

class Sounds;
class quorvDatabase;
struct Employee;
struct POsition;
struct Work;

// What a punch means: clock-in opens a stay and stores how late it began, clock-out closes it and
// stores how early or late it ended, against the office hours of the employee's position.
// Runs inside the caller's unit of work and never commits.
class ClockRules
{
public:
    ClockRules(quorvDatabase& db, Sounds& sounds) : m_db(db), m_sounds(sounds) {}

    PunchResult clockIn(const Employee& employee);
    PunchResult clockOut(const Employee& employee);
    // One punch of the finger: in, or out when already at work.
    PunchResult punch(const Employee& employee);

    // Index in `officeHours` of the slot that governs weekday `week` at hh:mm, or -1.
    static int findSlot(const std::vector<OfficeHour>& officeHours, int week, int hour, int minute);

private:
    PunchResult closeAgainstSlots(const Employee& employee, const POsition& position, Work& record);
    PunchResult splitAtMidnight(const Employee& employee, Work& record);
    PunchResult clockedOut(const Employee& employee, const Work& record);

    quorvDatabase& m_db;
    Sounds& m_sounds;
};
