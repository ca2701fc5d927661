#pragma once

#include "DateTime.h"
#include "PreparedQuery.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class quorvDatabase;

// One prepared statement on the calling thread's connection, on either database. Values are always bound,
// never spliced into the text. Any storage error is fatal.
class Statement
{
public:
    Statement(quorvDatabase& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the next parameter, left to right.
    Statement& bind(std::int64_t value);
    Statement& bind(const std::string& text);
    Statement& bind(const std::vector<std::uint8_t>& bytes);
    Statement& bind(const DateTime& value);     // "no date" binds NULL
    Statement& bindReference(std::int64_t oid); // 0 binds NULL
    Statement& bindNull();                      // an integer column's NULL

    // Steps once: true while a row is available.
    bool next();
    // Makes the statement ready to run again with new values.
    void reset();
    // Runs a statement that returns no rows.
    void run();
    std::int64_t lastInsertOid() const;
    // Rows the last run inserted, changed or removed.
    std::int64_t changedRows() const;

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> bytes(int column) const;
    DateTime dateTime(int column) const;

private:
    std::unique_ptr<PreparedQuery> m_query;
    int m_nextParameter = 1;
};
