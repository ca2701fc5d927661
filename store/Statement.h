#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

class quorvDatabase;
struct sqlite3_stmt;

// One prepared statement on the calling thread's connection. Values are always bound, never
// spliced into the text. Any storage error is fatal.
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

    // Steps once: true while a row is available.
    bool next();
    // Makes the statement ready to run again with new values.
    void reset();
    // Runs a statement that returns no rows.
    void run();
    std::int64_t lastInsertOid() const;

    int columnCount() const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> bytes(int column) const;
    DateTime dateTime(int column) const;

private:
    quorvDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
    int m_nextParameter = 1;
};
