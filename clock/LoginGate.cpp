#include "LoginGate.h"

#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/PositionTable.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// The index of the first candidate in table order whose hash the password matches, or the count
// when none does. Each verification is deliberately slow, so every core takes the next unchecked
// candidate in turn; none is started past a match already found, and every one before it is seen
// through, so two holders of one password give the same answer as a walk in table order.
std::size_t firstMatch(const std::vector<Employee>& candidates, const std::string& password)
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first{candidates.size()};
    const auto verifyInTurn = [&] {
        for (std::size_t i = next++; i < first.load(); i = next++) {
            if (!PasswordHash::verify(candidates[i].password, password)) {
                continue;
            }
            std::size_t known = first.load();
            while (i < known && !first.compare_exchange_weak(known, i)) {
            }
        }
    };
    const std::size_t workers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), candidates.size());
    {
        std::vector<std::jthread> helpers;
        for (std::size_t w = 1; w < workers; ++w) {
            helpers.emplace_back(verifyInTurn);
        }
        verifyInTurn();
    }
    return first.load();
}

} // namespace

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
    const std::size_t found = firstMatch(candidates, password);
    if (found == candidates.size()) {
        return std::nullopt;
    }
    return candidates[found];
}

bool LoginGate::maySettings(quorvDatabase& db, const Employee& employee)
{
    const std::optional<POsition> position = PositionTable::find(db, employee.position);
    return position && (position->permission & POsition::Settings) != 0;
}
