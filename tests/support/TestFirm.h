#pragma once

#include "store/Employee.h"
#include "store/OfficeHour.h"
#include "store/POsition.h"
#include "store/Work.h"

#include <string>
#include <vector>

class quorvDatabase;

// Builds small firms for tests: every call writes at once, in its own unit of work.
class TestFirm
{
public:
    explicit TestFirm(quorvDatabase& db) : m_db(db) {}

    std::int64_t addBranch(const std::string& name);
    std::int64_t addPosition(const std::string& name, std::int16_t permission = POsition::Punch,
                             bool canEarlyLeave = false);
    // Slot "h:m-h:m" on a weekday (1 = Sunday) in the given period.
    void addSlot(std::int64_t position, int week, int period, int enterHour, int enterMinute, int leaveHour,
                 int leaveMinute);
    std::int64_t addEmployee(std::int32_t id, const std::string& name, std::int64_t branch,
                             std::int64_t position, bool quit = false);
    std::int64_t addWork(std::int64_t employee, const DateTime& enter, const DateTime& leave,
                         std::int64_t lateEnter = 0, std::int64_t lateLeave = 0);
    std::vector<Work> workOf(std::int64_t employee);
    void setPassword(std::int64_t employee, const std::string& password);

private:
    quorvDatabase& m_db;
};
