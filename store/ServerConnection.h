#pragma once

#include "DatabaseConnection.h"

#include <map>
#include <string>

class quorvDatabase;
struct pg_conn;

// A connection to the firm's database on a PostgreSQL server. The store's SQL is written once for
// both databases; this class turns SQLite's parameter marks into the server's and drops SQLite's
// planner hints. Statements are prepared on the server once per connection.
class ServerConnection : public DatabaseConnection
{
public:
    // Connects with the given libpq connection string; on failure returns null and a text for
    // the user that never repeats a password.
    static std::unique_ptr<ServerConnection> connect(quorvDatabase& db, const std::string& connectionString,
                                                     const std::string& applicationName, QString& error);
    ~ServerConnection() override;
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    std::unique_ptr<PreparedQuery> prepare(const char* sql) override;
    bool execute(const char* sql, QString& error) override;
    bool inTransaction() const override;
    bool beginWrite(QString& error) override;
    bool beginRead(QString& error) override;

    bool isLost() const;
    // Connects again after the server went away; statements are prepared anew.
    bool reconnect(QString& error);
    pg_conn* handle() const { return m_handle; }
    // The server's name for a prepared statement of this text and parameter types, preparing it
    // the first time.
    const std::string* preparedName(const std::string& sql, const std::vector<unsigned>& types,
                                    QString& error);
    quorvDatabase& database() const { return m_db; }

    // The store's SQL in the server's words.
    static std::string translate(const char* sql);
    // A user's reason for a failed connection, from libpq's message.
    static QString connectionFailureText(const std::string& connectionString, const QString& reason);

private:
    ServerConnection(quorvDatabase& db, pg_conn* handle);

    quorvDatabase& m_db;
    pg_conn* m_handle;
    std::map<std::string, std::string> m_prepared;
};
