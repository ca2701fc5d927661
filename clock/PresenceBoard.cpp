/*
 * Builds a read-only snapshot of who is at work now. It fills in the employee, branch and
 * open-late totals, adds one grid row per open stay, newest first, and records the fewest and most
 * people at work in any one branch.
 */
#include "PresenceBoard.h"

#include "ClockText.h"

#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/WorkTable.h"

#include <algorithm>
#include <unordered_map>

namespace {

QStringList boardRow(const WorkTable::OpenStay& stay)
{
    const DateTime::Parts enter = stay.work.enter.parts();
    // A negative lateEnter, such as an early arrival, shows as 0.
    return {ClockText::hourMinute(enter.hour, enter.minute),
            ClockText::dayMonth(enter.day, enter.month),
            QString::number(stay.employeeId),
            QString::fromStdString(stay.employeeName),
            QString::fromStdString(stay.positionName),
            QString::fromStdString(stay.branchName),
            QString::number(std::max<std::int64_t>(stay.work.lateEnter, 0))};
}

} // namespace

BoardSnapshot PresenceBoard::compute(quorvDatabase& db)
{
    BoardSnapshot board;
    board.totalEmployee = EmployeeTable::count(db);
    const std::vector<Branch> branches = BranchTable::all(db);
    board.totalBranch = int(branches.size());
    board.totalLate = WorkTable::countOpenLate(db);

    // Every branch starts at 0, so a branch with nobody at work can still be the minimum.
    std::unordered_map<std::int64_t, int> atWorkPerBranch;
    for (const Branch& branch : branches) {
        atWorkPerBranch[branch.oid] = 0;
    }
    for (const WorkTable::OpenStay& stay : WorkTable::openStaysNewestFirst(db)) {
        board.rows.append(boardRow(stay));
        const auto counter = atWorkPerBranch.find(stay.branch);
        // A stay whose branch is not listed still gets a row but is not counted for any branch.
        if (counter != atWorkPerBranch.end()) {
            ++counter->second;
        }
    }
    board.totalWork = int(board.rows.size());

    // With no branches the map is empty and minmax_element would return end, so the minimum and
    // maximum keep their BoardSnapshot defaults.
    if (!branches.empty()) {
        const auto [least, most] =
            std::minmax_element(atWorkPerBranch.begin(), atWorkPerBranch.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
        board.minEmployee = least->second;
        board.maxEmployee = most->second;
    }
    return board;
}
