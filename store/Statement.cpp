/*
 * Wraps the PreparedQuery of the calling thread's connection in a bind-and-step interface. A
 * running counter numbers the parameters in call order, so bind calls must follow the order of the
 * question marks. reset() clears the query and starts the count again at 1.
 */
#include "Statement.h"

#include "quorvDatabase.h"

// connection() picks the calling thread's connection, so a Statement must stay on the thread that
// made it.
Statement::Statement(quorvDatabase& db, const char* sql) : m_query(db.connection().prepare(sql)) {}

Statement::~Statement() = default;

Statement& Statement::bind(std::int64_t value)
{
    m_query->bindInteger(m_nextParameter++, value);
    return *this;
}

Statement& Statement::bind(const std::string& text)
{
    m_query->bindText(m_nextParameter++, text);
    return *this;
}

Statement& Statement::bind(const std::vector<std::uint8_t>& bytes)
{
    // A zero-length value, not NULL, for "no template".
    m_query->bindBytes(m_nextParameter++, bytes);
    return *this;
}

Statement& Statement::bind(const DateTime& value)
{
    if (value.isSet()) {
        // A set date binds its stamp as an integer, and dateTime() turns it back with fromStamp.
        return bind(value.stamp());
    }
    return bindNull();
}

Statement& Statement::bindReference(std::int64_t oid)
{
    if (oid != 0) {
        return bind(oid);
    }
    return bindNull();
}

Statement& Statement::bindNull()
{
    m_query->bindNull(m_nextParameter++, PreparedQuery::Kind::Integer);
    return *this;
}

bool Statement::next()
{
    return m_query->next();
}

void Statement::reset()
{
    m_query->reset();
    m_nextParameter = 1;
}

void Statement::run()
{
    // Steps to the end, so any rows the statement does return are discarded.
    while (next()) {
    }
}

std::int64_t Statement::lastInsertOid() const
{
    return m_query->lastInsertOid();
}

std::int64_t Statement::changedRows() const
{
    return m_query->changedRows();
}

int Statement::columnCount() const
{
    return m_query->columnCount();
}

bool Statement::isNull(int column) const
{
    return m_query->isNull(column);
}

std::int64_t Statement::integer(int column) const
{
    return m_query->integer(column);
}

std::string Statement::text(int column) const
{
    return m_query->text(column);
}

std::vector<std::uint8_t> Statement::bytes(int column) const
{
    return m_query->bytes(column);
}

DateTime Statement::dateTime(int column) const
{
    if (m_query->isNull(column)) {
        return {};
    }
    return DateTime::fromStamp(m_query->integer(column));
}
