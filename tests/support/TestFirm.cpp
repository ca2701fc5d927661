#include "TestFirm.h"

#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

std::int64_t TestFirm::addBranch(const std::string& name)
{
    m_db.lock();
    Branch branch;
    branch.name = name;
    const std::int64_t oid = BranchTable::insert(m_db, branch);
    m_db.commit();
    return oid;
}

std::int64_t TestFirm::addPosition(const std::string& name, std::int16_t permission, bool canEarlyLeave)
{
    m_db.lock();
    POsition position;
    position.name = name;
    position.permission = permission;
    position.canEarlyLeave = canEarlyLeave;
    const std::int64_t oid = PositionTable::insert(m_db, position);
    m_db.commit();
    return oid;
}

void TestFirm::addSlot(std::int64_t position, int week, int period, int enterHour, int enterMinute,
                       int leaveHour, int leaveMinute)
{
    m_db.lock();
    OfficeHour slot;
    slot.week = std::int8_t(week);
    slot.period = std::int8_t(period);
    slot.enterHour = std::int8_t(enterHour);
    slot.enterMinute = std::int8_t(enterMinute);
    slot.leaveHour = std::int8_t(leaveHour);
    slot.leaveMinute = std::int8_t(leaveMinute);
    slot.position = position;
    OfficeHourTable::insert(m_db, slot);
    m_db.commit();
}

std::int64_t TestFirm::addEmployee(std::int32_t id, const std::string& name, std::int64_t branch,
                                   std::int64_t position, bool quit)
{
    m_db.lock();
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.branch = branch;
    employee.position = position;
    employee.quit = quit;
    const std::int64_t oid = EmployeeTable::insert(m_db, employee);
    m_db.commit();
    return oid;
}

std::int64_t TestFirm::addWork(std::int64_t employee, const DateTime& enter, const DateTime& leave,
                               std::int64_t lateEnter)
{
    m_db.lock();
    Work work;
    work.enter = enter;
    work.leave = leave;
    work.lateEnter = lateEnter;
    work.employee = employee;
    const std::int64_t oid = WorkTable::insert(m_db, work);
    m_db.commit();
    return oid;
}

std::vector<Work> TestFirm::workOf(std::int64_t employee)
{
    const std::vector<Work> records = WorkTable::ofEmployee(m_db, employee);
    m_db.commit();
    return records;
}
