#include "EnrolledFingers.h"

#include "finger/Biopers.h"
#include "store/EmployeeTable.h"

namespace {

bool matchesBase(std::vector<std::uint8_t>& finger)
{
    FTR_DATA stored{std::uint32_t(finger.size()), finger.data()};
    IdentifyCheck(stored);
    return stored.dwSize == 0;
}

} // namespace

std::optional<Employee> EnrolledFingers::firstMatch(quorvDatabase& db, std::int64_t except)
{
    for (Employee& employee : EmployeeTable::all(db)) {
        if (!employee.finger.empty() && employee.oid != except && matchesBase(employee.finger)) {
            return std::move(employee);
        }
    }
    return std::nullopt;
}

std::optional<Employee> EnrolledFingers::ownerOf(quorvDatabase& db, const std::vector<std::uint8_t>& finger,
                                                 std::int64_t except)
{
    if (finger.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> base = finger;
    if (!SetBaseTemplate(FTR_DATA{std::uint32_t(base.size()), base.data()})) {
        return std::nullopt;
    }
    return firstMatch(db, except);
}

void EnrolledFingers::refresh(quorvDatabase& db)
{
    const std::int64_t version = EnrolledFingerTable::version(db);
    if (version != m_version) {
        m_fingers = EnrolledFingerTable::all(db);
        m_version = version;
    }
}

std::optional<std::int64_t> EnrolledFingers::firstMatch()
{
    for (EnrolledFingerTable::Finger& enrolled : m_fingers) {
        if (matchesBase(enrolled.finger)) {
            return enrolled.employee;
        }
    }
    return std::nullopt;
}
