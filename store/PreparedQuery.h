#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One prepared statement of a connection, whatever the database behind it. Parameters are numbered
// from 1, columns from 0. Errors go to the database's error path, never back as values.
class PreparedQuery
{
public:
    // What a NULL stands for, for a server that types every parameter.
    enum class Kind
    {
        Integer,
        Text,
        Bytes
    };

    virtual ~PreparedQuery() = default;

    virtual void bindInteger(int parameter, std::int64_t value) = 0;
    virtual void bindText(int parameter, const std::string& text) = 0;
    // A zero-length value, not NULL, for no bytes.
    virtual void bindBytes(int parameter, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void bindNull(int parameter, Kind kind) = 0;

    // Runs the statement on the first call; true while a row is available.
    virtual bool next() = 0;
    virtual void reset() = 0;
    // Rows the last run inserted, changed or removed.
    virtual std::int64_t changedRows() const = 0;
    virtual std::int64_t lastInsertOid() = 0;

    virtual int columnCount() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::vector<std::uint8_t> bytes(int column) const = 0;
};
