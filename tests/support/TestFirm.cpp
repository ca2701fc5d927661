/*
 * Adds one row of a test firm per call, each in its own UnitOfWork that is committed before the
 * new row's oid is returned. The oids from addBranch and addPosition are what addEmployee takes,
 * and its oid is what addWork, workOf and setPassword take; addSlot takes a position's oid.
 */
#include "TestFirm.h"

#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PasswordHash.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

std::int64_t TestFirm::addBranch(const std::string& name)
{
    UnitOfWork unit(m_db);
    Branch branch;
    branch.name = name;
    const std::int64_t oid = BranchTable::insert(m_db, branch);
    unit.commit();
    return oid;
}

std::int64_t TestFirm::addPosition(const std::string& name, std::int16_t permission, bool canEarlyLeave)
{
    UnitOfWork unit(m_db);
    POsition position;
    position.name = name;
    position.permission = permission;
    position.canEarlyLeave = canEarlyLeave;
    const std::int64_t oid = PositionTable::insert(m_db, position);
    unit.commit();
    return oid;
}

void TestFirm::addSlot(std::int64_t position, int week, int period, int enterHour, int enterMinute,
                       int leaveHour, int leaveMinute)
{
    UnitOfWork unit(m_db);
    OfficeHour slot;
    // Each field is narrowed to int8_t, so its value must lie in -128..127; hours and minutes fit.
    slot.week = std::int8_t(week);
    slot.period = std::int8_t(period);
    slot.enterHour = std::int8_t(enterHour);
    slot.enterMinute = std::int8_t(enterMinute);
    slot.leaveHour = std::int8_t(leaveHour);
    slot.leaveMinute = std::int8_t(leaveMinute);
    slot.position = position;
    OfficeHourTable::insert(m_db, slot);
    unit.commit();
}

std::int64_t TestFirm::addEmployee(std::int32_t id, const std::string& name, std::int64_t branch,
                                   std::int64_t position, bool quit)
{
    UnitOfWork unit(m_db);
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.branch = branch;
    employee.position = position;
    employee.quit = quit;
    const std::int64_t oid = EmployeeTable::insert(m_db, employee);
    unit.commit();
    return oid;
}

std::int64_t TestFirm::addWork(std::int64_t employee, const DateTime& enter, const DateTime& leave,
                               std::int64_t lateEnter, std::int64_t lateLeave)
{
    UnitOfWork unit(m_db);
    Work work;
    work.enter = enter;
    work.leave = leave;
    work.lateEnter = lateEnter;
    work.lateLeave = lateLeave;
    work.employee = employee;
    const std::int64_t oid = WorkTable::insert(m_db, work);
    unit.commit();
    return oid;
}

std::vector<Work> TestFirm::workOf(std::int64_t employee)
{
    // The records are read in a Read unit, which is committed after they are copied into the
    // returned vector.
    UnitOfWork reading(m_db, UnitOfWork::Read);
    std::vector<Work> records = WorkTable::ofEmployee(m_db, employee);
    reading.commit();
    return records;
}

void TestFirm::setPassword(std::int64_t employee, const std::string& password)
{
    UnitOfWork unit(m_db);
    // Stores the result of PasswordHash::hash rather than the password text.
    EmployeeTable::setPassword(m_db, employee, PasswordHash::hash(password));
    unit.commit();
}
