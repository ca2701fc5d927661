/*
 * Works out whose finger the scanner library's base template belongs to, by passing stored
 * templates to IdentifyFirst in one call. The static methods read employees from the store inside
 * the caller's unit of work, and ownerOf first makes the given finger the base. The member keeps
 * its own copy of the enrolled templates. refresh rereads that copy only when the table's version
 * changes, so the member firstMatch compares without touching the store.
 */
#include "EnrolledFingers.h"

#include "finger/Biopers.h"
#include "store/EmployeeTable.h"

namespace {

// The vector must outlive the returned FTR_DATA, which points into its bytes rather than copying
// them.
FTR_DATA dataOf(std::vector<std::uint8_t>& finger)
{
    return FTR_DATA{std::uint32_t(finger.size()), finger.data()};
}

// The position of the first entry whose finger matches the base, all compared in one call.
template <typename Entry>
std::optional<std::size_t> firstMatching(std::vector<Entry>& entries,
                                         std::vector<std::uint8_t> Entry::*finger)
{
    std::vector<FTR_DATA> stored;
    for (Entry& entry : entries) {
        stored.push_back(dataOf(entry.*finger));
    }
    return IdentifyFirst(stored);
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
    if (const auto first = firstMatching(enrolled, &Employee::finger)) {
        // The index refers to `enrolled`, which keeps only employees with a finger other than
        // `except`, still in table order.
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
    // A copy, because dataOf needs mutable bytes and `finger` is const.
    std::vector<std::uint8_t> base = finger;
    if (!SetBaseTemplate(dataOf(base))) {
        return std::nullopt;
    }
    return firstMatch(db, except);
}

void EnrolledFingers::refresh(quorvDatabase& db)
{
    const std::int64_t version = EnrolledFingerTable::version(db);
    // m_version starts at -1, so the first refresh reads the table unless the table reports that
    // same version.
    if (version != m_version) {
        m_fingers = EnrolledFingerTable::all(db);
        m_version = version;
    }
}

std::optional<std::int64_t> EnrolledFingers::firstMatch()
{
    if (const auto first = firstMatching(m_fingers, &EnrolledFingerTable::Finger::finger)) {
        return m_fingers[*first].employee;
    }
    return std::nullopt;
}
