#include "SearchSelection.h"

#include "Statement.h"

#include <algorithm>

namespace {

// A "contains" pattern in which the typed text's own wildcards match only themselves.
std::string containsPattern(const std::string& text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern + '%';
}

void bindValues(Statement& statement, const std::vector<std::variant<std::int64_t, std::string>>& values)
{
    for (const auto& value : values) {
        std::visit([&statement](const auto& v) { statement.bind(v); }, value);
    }
}

} // namespace

void SearchSelection::whereNameContains(const std::string& text)
{
    condition = "WHERE name LIKE ? ESCAPE '\\'";
    values.emplace_back(containsPattern(text));
}

SearchPage SearchSelection::run(quorvDatabase& db, int offset, int limit) const
{
    SearchPage page;
    Statement count(db, (std::string("SELECT count(*) FROM ") + table + ' ' + condition).c_str());
    bindValues(count, values);
    count.next();
    page.total = int(count.integer(0));
    if (page.total == 0 || offset >= page.total) {
        return page;
    }

    // A page past the middle is reached from the end: skipping rows costs a step each.
    const bool fromEnd = offset > page.total / 2;
    const int wanted = std::min(limit, page.total - offset);
    const std::string sql = std::string("SELECT oid, ") + columns + " FROM " + table + ' ' + condition + ' ' +
                            (fromEnd ? reversed : order) + " LIMIT ? OFFSET ?";
    Statement select(db, sql.c_str());
    bindValues(select, values);
    select.bind(std::int64_t(wanted)).bind(std::int64_t(fromEnd ? page.total - offset - wanted : offset));
    while (select.next()) {
        SearchRow row{select.integer(0), {}};
        for (int column = 1; column < select.columnCount(); ++column) {
            row.cells.push_back(select.text(column));
        }
        page.rows.push_back(std::move(row));
    }
    if (fromEnd) {
        std::reverse(page.rows.begin(), page.rows.end());
    }
    return page;
}
