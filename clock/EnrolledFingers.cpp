#include "EnrolledFingers.h"

#include "finger/Biopers.h"
#include "store/EmployeeTable.h"

std::optional<Employee> EnrolledFingers::firstMatch(quorvDatabase& db, std::int64_t except)
{
    for (Employee& employee : EmployeeTable::all(db)) {
        if (employee.finger.empty() || employee.oid == except) {
            continue;
        }
        FTR_DATA stored{std::uint32_t(employee.finger.size()), employee.finger.data()};
        IdentifyCheck(stored);
        if (stored.dwSize == 0) {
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
