/*
 * Adapts the SQLite C interface to the DatabaseConnection and PreparedQuery interfaces.
 * SqliteConnection owns one handle and hands out SqliteQuery objects, each owning one statement on
 * that handle. Errors in preparing or stepping go to quorvDatabase::fatal, so callers only ever
 * see rows or the end of a result. execute and the begin calls report failure through an error
 * string instead, and the caller decides what follows.
 */
#include "SqliteConnection.h"

#include "quorvDatabase.h"

#include <sqlite3.h>

namespace {

class SqliteQuery : public PreparedQuery
{
public:
    SqliteQuery(quorvDatabase& db, sqlite3* handle, const char* sql) : m_db(db)
    {
        // -1 lets SQLite read the text up to its NUL. A failed prepare goes to fatal, and
        // sqlite3_finalize in the destructor accepts the null statement left behind.
        if (sqlite3_prepare_v2(handle, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            db.fatal(QString::fromUtf8(sqlite3_errmsg(handle)));
        }
    }
    ~SqliteQuery() override { sqlite3_finalize(m_statement); }
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    void bindInteger(int parameter, std::int64_t value) override
    {
        sqlite3_bind_int64(m_statement, parameter, value);
    }
    void bindText(int parameter, const std::string& text) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the caller's string may go before
        // the step. The explicit length keeps any embedded NUL bytes.
        sqlite3_bind_text(m_statement, parameter, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void bindBytes(int parameter, const std::vector<std::uint8_t>& bytes) override
    {
        // An empty vector may give a null data(), and a null pointer would bind NULL. A non-null
        // empty pointer binds a zero-length blob instead.
        sqlite3_bind_blob(m_statement, parameter, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                          int(bytes.size()), SQLITE_TRANSIENT);
    }
    void bindNull(int parameter, Kind) override { sqlite3_bind_null(m_statement, parameter); }

    bool next() override
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        // Any code other than a row or SQLITE_DONE, such as a constraint failure, is fatal.
        if (result != SQLITE_DONE) {
            m_db.fatal(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
        }
        return false;
    }
    void reset() override
    {
        // The compiled statement is kept, and clearing the bindings stops a value from the last
        // run from reaching the next.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    // Both this and lastInsertOid read the connection, not the statement, so they must be read
    // right after the run and before another statement on the handle writes.
    std::int64_t changedRows() const override { return sqlite3_changes64(sqlite3_db_handle(m_statement)); }
    std::int64_t lastInsertOid() override
    {
        return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement));
    }

    int columnCount() const override { return sqlite3_column_count(m_statement); }
    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const override
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // The text is fetched before its length, so the length is that of the UTF-8 text. A NULL
        // column gives an empty string.
        return data ? std::string(data, std::size_t(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }
    std::vector<std::uint8_t> bytes(int column) const override
    {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
        return data ? std::vector<std::uint8_t>(data, data + sqlite3_column_bytes(m_statement, column))
                    : std::vector<std::uint8_t>();
    }

private:
    quorvDatabase& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

SqliteConnection::SqliteConnection(quorvDatabase& db, sqlite3* handle) : m_db(db), m_handle(handle) {}

SqliteConnection::~SqliteConnection()
{
    // sqlite3_close refuses while statements remain, so every query of this connection must be
    // destroyed before it.
    if (inTransaction()) {
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(m_handle);
}

std::unique_ptr<PreparedQuery> SqliteConnection::prepare(const char* sql)
{
    return std::make_unique<SqliteQuery>(m_db, m_handle, sql);
}

bool SqliteConnection::execute(const char* sql, QString& error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_handle, sql, nullptr, nullptr, &message) == SQLITE_OK) {
        return true;
    }
    error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_handle));
    sqlite3_free(message);
    return false;
}

bool SqliteConnection::inTransaction() const
{
    return !sqlite3_get_autocommit(m_handle);
}

bool SqliteConnection::beginWrite(QString& error)
{
    // IMMEDIATE takes the write lock at once rather than upgrading later, and any wait for it is
    // left to the busy handler that configure installs.
    return execute("BEGIN IMMEDIATE", error);
}

bool SqliteConnection::beginRead(QString& error)
{
    return execute("BEGIN DEFERRED", error);
}
