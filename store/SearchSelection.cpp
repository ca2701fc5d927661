#include "SearchSelection.h"

#include "Statement.h"
#include "quorvDatabase.h"

#include <algorithm>

namespace {

using Value = std::variant<std::int64_t, std::string>;
using Values = std::vector<Value>;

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

// The typed text as one phrase of the trigram index, which finds it anywhere in a name.
std::string trigramPhrase(const std::string& text)
{
    std::string phrase = "\"";
    for (const char c : text) {
        phrase += c;
        if (c == '"') {
            phrase += '"';
        }
    }
    return phrase + '"';
}

std::size_t characterCount(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Where the rows come from and which are kept. `keyed` names the relation whose order columns
// an index holds in the selection's order; `keys` selects from it alone, without the records.
struct Source
{
    std::string from;
    std::string where; // "" or "WHERE ..."
    Values values;
    std::string keys;
    Values keyValues;
    std::string keyed = "t";
};

// On the embedded file a name is found through its search indexes (three characters and more by
// trigrams, fewer by the pieces of one and two characters, which hold the order's value); on a
// server the trigram index serves LIKE itself.
Source sourceOf(const SearchSelection& selection, bool server)
{
    Source source;
    const std::string table = selection.table;
    source.from = " FROM " + table + " t";
    if (selection.nameContains.empty()) {
        if (*selection.condition) {
            source.where = std::string(" WHERE ") + selection.condition;
        }
        source.values = selection.values;
    } else if (server) {
        source.where = " WHERE t.name LIKE ? ESCAPE '\\'";
        source.values = {containsPattern(selection.nameContains)};
    } else if (characterCount(selection.nameContains) < 3) {
        source.from = " FROM " + table + "NameGram g CROSS JOIN " + table + " t ON t.oid = g.oid";
        source.where = " WHERE g.gram = lower(?)";
        source.values = {selection.nameContains};
        source.keys = " FROM " + table + "NameGram g" + source.where;
        source.keyValues = source.values;
        source.keyed = "g";
    } else {
        source.from = " FROM " + table + "NameText f CROSS JOIN " + table + " t ON t.oid = f.rowid";
        source.where = " WHERE f.name MATCH ? AND t.name LIKE ? ESCAPE '\\'";
        source.values = {trigramPhrase(selection.nameContains), containsPattern(selection.nameContains)};
    }
    if (source.keys.empty()) {
        source.keys = source.from + source.where;
        source.keyValues = source.values;
    }
    return source;
}

void bindValues(Statement& statement, const Values& values)
{
    for (const auto& value : values) {
        std::visit([&statement](const auto& v) { statement.bind(v); }, value);
    }
}

class PageQuery
{
public:
    PageQuery(quorvDatabase& db, const SearchSelection& selection)
        : m_db(db), m_selection(selection), m_source(sourceOf(selection, db.isServer()))
    {
    }

    int total() const
    {
        Statement count(m_db, ("SELECT count(*)" + m_source.keys).c_str());
        bindValues(count, m_source.keyValues);
        count.next();
        return int(count.integer(0));
    }

    // `limit` rows from a position. A page past the middle is reached from the end, so the last
    // page steps over no row; one in the middle with no neighbour at hand has to.
    std::vector<SearchRow> atPosition(int total, int position, int limit) const
    {
        if (position >= total) {
            return {};
        }
        const bool fromEnd = position > total / 2;
        const int wanted = std::min(limit, total - position);
        // The keys alone are stepped over, then the page is read on from its first (or last) row.
        const std::string order = m_source.keyed + '.' + m_selection.orderColumn;
        const std::string oid = m_source.keyed + ".oid";
        Statement locate(m_db, ("SELECT " + order + ", " + oid + m_source.keys + " ORDER BY " +
                                (fromEnd ? order + " DESC, " + oid + " DESC" : order + ", " + oid) +
                                " LIMIT 1 OFFSET ?")
                                   .c_str());
        bindValues(locate, m_source.keyValues);
        locate.bind(std::int64_t(fromEnd ? total - position - wanted : position));
        if (!locate.next()) {
            return {};
        }
        SearchKey key;
        key.value = m_selection.orderedByNumber ? Value(locate.integer(0)) : Value(locate.text(0));
        key.oid = locate.integer(1);
        return nextTo(key, fromEnd ? "<=" : ">=", wanted);
    }

    // `limit` rows next to a key, found through the order's index.
    std::vector<SearchRow> nextTo(const SearchKey& key, const char* comparison, int limit) const
    {
        const std::string& k = m_source.keyed;
        const bool backwards = comparison[0] == '<';
        const std::string condition = std::string(m_source.where.empty() ? " WHERE " : " AND ") + "(" + k +
                                      '.' + m_selection.orderColumn + ", " + k + ".oid) " + comparison +
                                      " (?, ?)";
        Statement select(m_db, sql(condition, backwards).c_str());
        bindValues(select, m_source.values);
        std::visit([&select](const auto& v) { select.bind(v); }, key.value);
        select.bind(key.oid).bind(std::int64_t(limit));
        return rows(select, backwards);
    }

private:
    std::string sql(const std::string& keyCondition, bool backwards) const
    {
        const std::string order = m_source.keyed + '.' + m_selection.orderColumn;
        const std::string oid = m_source.keyed + ".oid";
        return std::string("SELECT t.oid, ") + m_selection.columns + ", " + order + m_source.from +
               m_source.where + keyCondition + " ORDER BY " +
               (backwards ? order + " DESC, " + oid + " DESC" : order + ", " + oid) + " LIMIT ?";
    }

    std::vector<SearchRow> rows(Statement& select, bool backwards) const
    {
        std::vector<SearchRow> found;
        while (select.next()) {
            SearchRow row{select.integer(0), {}, {}};
            const int keyColumn = select.columnCount() - 1;
            for (int column = 1; column < keyColumn; ++column) {
                row.cells.push_back(select.text(column));
            }
            row.key.oid = row.oid;
            row.key.value = m_selection.orderedByNumber ? Value(select.integer(keyColumn))
                                                        : Value(select.text(keyColumn));
            found.push_back(std::move(row));
        }
        if (backwards) {
            std::reverse(found.begin(), found.end());
        }
        return found;
    }

    quorvDatabase& m_db;
    const SearchSelection& m_selection;
    Source m_source;
};

} // namespace

SearchPage SearchSelection::run(quorvDatabase& db, const PageRequest& request) const
{
    const PageQuery query(db, *this);
    SearchPage page;
    page.total = query.total();
    if (page.total == 0) {
        return page;
    }
    switch (request.kind) {
    case PageRequest::Position:
        page.rows = query.atPosition(page.total, request.position, request.limit);
        break;
    case PageRequest::From:
        page.rows = query.nextTo(request.key, ">=", request.limit);
        break;
    case PageRequest::After:
        page.rows = query.nextTo(request.key, ">", request.limit);
        break;
    case PageRequest::Before:
        page.rows = query.nextTo(request.key, "<", request.limit);
        break;
    }
    return page;
}
