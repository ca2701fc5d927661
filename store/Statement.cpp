#include "Statement.h"

#include "quorvDatabase.h"

#include <sqlite3.h>

Statement::Statement(quorvDatabase& db, const char* sql) : m_db(db)
{
    sqlite3* connection = db.connection();
    if (sqlite3_prepare_v2(connection, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        db.fatal(QString::fromUtf8(sqlite3_errmsg(connection)));
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::bind(std::int64_t value)
{
    sqlite3_bind_int64(m_statement, m_nextParameter++, value);
    return *this;
}

Statement& Statement::bind(const std::string& text)
{
    sqlite3_bind_text(m_statement, m_nextParameter++, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(const std::vector<std::uint8_t>& bytes)
{
    // A zero-length blob, not NULL, for "no template".
    sqlite3_bind_blob(m_statement, m_nextParameter++,
                      bytes.empty() ? "" : static_cast<const void*>(bytes.data()), int(bytes.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(const DateTime& value)
{
    if (value.isSet()) {
        return bind(value.stamp());
    }
    sqlite3_bind_null(m_statement, m_nextParameter++);
    return *this;
}

Statement& Statement::bindReference(std::int64_t oid)
{
    if (oid != 0) {
        return bind(oid);
    }
    sqlite3_bind_null(m_statement, m_nextParameter++);
    return *this;
}

bool Statement::next()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        m_db.fatal(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
    }
    return false;
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_nextParameter = 1;
}

void Statement::run()
{
    while (next()) {
    }
}

std::int64_t Statement::lastInsertOid() const
{
    return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement));
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return data ? std::string(data, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
}

std::vector<std::uint8_t> Statement::bytes(int column) const
{
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
    return data ? std::vector<std::uint8_t>(data, data + sqlite3_column_bytes(m_statement, column))
                : std::vector<std::uint8_t>();
}

DateTime Statement::dateTime(int column) const
{
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) {
        return {};
    }
    return DateTime::fromStamp(sqlite3_column_int64(m_statement, column));
}
