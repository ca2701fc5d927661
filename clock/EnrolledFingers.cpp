#include "EnrolledFingers.h"

#include "finger/Biopers.h"
#include "store/EmployeeTable.h"

namespace {

FTR_DATA dataOf(std::vector<std::uint8_t>& finger)
{
    return FTR_DATA{std::uint32_t(finger.size()), finger.data()};
}

} // namespace

std::optional<Employee> EnrolledFingers::firstMatch(quorvDatabase& db, std::int64_t except)
{
    std::vector<Employee> enrolled;
    for (Employee& employee : EmployeeTable::all(db)) {
        if (!employee.finger.empty() && employee.oid != except) {
            enrolled.push_back(std::move(employee));
        }
    }
    std::vector<FTR_DATA> stored;
    for (Employee& employee : enrolled) {
        stored.push_back(dataOf(employee.finger));
    }
    if (const std::optional<std::size_t> first = IdentifyFirst(stored)) {
        return std::move(enrolled[*first]);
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
    if (!SetBaseTemplate(dataOf(base))) {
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
    std::vector<FTR_DATA> stored;
    for (EnrolledFingerTable::Finger& enrolled : m_fingers) {
        stored.push_back(dataOf(enrolled.finger));
    }
    if (const std::optional<std::size_t> first = IdentifyFirst(stored)) {
        return m_fingers[*first].employee;
    }
    return std::nullopt;
}
