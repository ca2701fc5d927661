/*
 * Declares the connection to the embedded file. Every query prepared through it runs on the one
 * handle, which handle() exposes for direct SQLite calls, and destroying it rolls back any open
 * transaction before closing.
 */
#pragma once

#include "DatabaseConnection.h"

class quorvDatabase;
struct sqlite3;

// A connection to the embedded file. Takes ownership of the handle.
class SqliteConnection : public DatabaseConnection
{
public:
    SqliteConnection(quorvDatabase& db, sqlite3* handle);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::unique_ptr<PreparedQuery> prepare(const char* sql) override;
    bool execute(const char* sql, QString& error) override;
    bool inTransaction() const override;
    bool beginWrite(QString& error) override;
    bool beginRead(QString& error) override;

    sqlite3* handle() const { return m_handle; }

private:
    quorvDatabase& m_db;
    sqlite3* m_handle;
};
