#include "LoginGate.h"

#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/PositionTable.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

bool LoginGate::isRequired(quorvDatabase& db)
{
    return PositionTable::guardsSettings(db);
}

std::optional<Employee> LoginGate::login(quorvDatabase& db, const std::string& password)
{
    if (password.empty()) {
        return std::nullopt;
    }
    const std::vector<Employee> candidates = EmployeeTable::loginCandidates(db);
    // Each verification is deliberately slow; a batch runs on all cores at once, and the first
    // match in table order wins.
    const std::size_t batchSize = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t first = 0; first < candidates.size(); first += batchSize) {
        const std::size_t end = std::min(candidates.size(), first + batchSize);
        std::vector<std::future<bool>> checks;
        for (std::size_t i = first; i < end; ++i) {
            checks.push_back(std::async(std::launch::async, PasswordHash::verify,
                                        std::cref(candidates[i].password), std::cref(password)));
        }
        for (std::size_t i = first; i < end; ++i) {
            if (checks[i - first].get()) {
                return candidates[i];
            }
        }
    }
    return std::nullopt;
}

bool LoginGate::maySettings(quorvDatabase& db, const Employee& employee)
{
    const std::optional<POsition> position = PositionTable::find(db, employee.position);
    return position && (position->permission & POsition::Settings) != 0;
}
