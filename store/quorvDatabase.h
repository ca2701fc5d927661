#pragma once

#include "DatabaseConnection.h"
#include "DatabaseFileLock.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct sqlite3;

// The one database of the process: Tavrin.qor in the current folder, an SQLite file in
// write-ahead-log mode, or the firm's database on a PostgreSQL server when the folder's setting
// names one. Every thread that uses it attaches its own connection; lock() begins the exclusive
// write transaction (firm-wide on a server), commit() and rollback() end it.
class quorvDatabase
{
public:
    using FatalHandler = std::function<void(const QString& text)>;

    quorvDatabase() = default;
    ~quorvDatabase();
    quorvDatabase(const quorvDatabase&) = delete;
    quorvDatabase& operator=(const quorvDatabase&) = delete;

    // Opens (creating on first start) the database `name`.qor of the current folder and attaches
    // the calling thread. On failure returns false and leaves the file as it was; errorText() says why.
    bool open(const QString& name, const QString& fileName = {});
    // Open the given place whatever the folder's setting says: for tools that move a firm between
    // the embedded file and a server. The file is named relative to the current folder.
    bool openEmbedded(const QString& fileName);
    bool openOnServer(const std::string& connectionString);
    bool isOpen() const;
    // Processes that have the database open, this one included: on a server, every station.
    int getUsers() const;
    // Another copy of this station runs: on the same folder, or on a server with the same name.
    bool anotherCopyRunning() const;
    bool isServer() const { return !m_connectionString.empty(); }
    // The server's connection string; empty for the embedded file.
    const std::string& connectionString() const { return m_connectionString; }
    // The name this process's server connections carry.
    std::string sessionName() const;
    // Connects the calling thread again after its server connection was lost.
    bool reconnect(QString& error);
    // Gives the calling thread its own connection; detach() closes it.
    void attach();
    void detach();
    void lock();
    // Begins a read transaction: every read until commit() sees one snapshot, and no writer waits.
    void beginRead();
    void commit();
    void rollback();
    void close();
    // Writes the embedded database as committed at the call into a new file at `path`, readable by
    // the owner only, from one snapshot: stations go on punching meanwhile. SQLite does the reading:
    // closing any other descriptor of the database file would drop the locks SQLite holds for this
    // process, and another program could then take the log away under it.
    bool copyFileTo(const QString& path, QString& error);

    QString rootPath() const { return m_rootPath; }
    QString databaseName() const { return m_databaseName; }
    QString filePath() const;
    QString errorText() const { return m_errorText; }

    // The calling thread's connection; a thread that has not attached is a programming error.
    DatabaseConnection& connection();
    // The calling thread's handle on the embedded file; null on a server.
    sqlite3* fileConnection();
    // Storage errors are fatal: the handler shows the library's text, then the process ends.
    [[noreturn]] void fatal(const QString& text);
    static void setFatalHandler(FatalHandler handler);
    // The server went away: a thread that retries (see ConnectionRetryScope) gets StoreUnavailable,
    // any other ends the process as on a storage error.
    [[noreturn]] void connectionLost(const QString& text);

private:
    bool fail(const QString& text);
    [[noreturn]] void failed(const QString& text);
    void begin(bool (DatabaseConnection::*beginUnit)(QString&));
    bool openFile();
    bool openServer();
    bool createFile(const QString& path);
    sqlite3* openConnection(const QString& path, QString& error);
    std::unique_ptr<DatabaseConnection> newConnection(QString& error);
    static bool configure(sqlite3* db, QString& error);
    bool takeProcessLock(const QString& path);
    bool takeStationName();
    bool isLost(const DatabaseConnection& connection) const;
    void keep(std::unique_ptr<DatabaseConnection> connection);

    QString m_rootPath;
    QString m_databaseName;
    QString m_fileName;
    QString m_errorText;
    std::optional<DatabaseFileLock> m_processLock;
    bool m_sharedWithOtherProcess = false;
    std::string m_connectionString;
    QString m_stationName;
    std::thread::id m_stationNameHolder;
    mutable std::mutex m_mutex;
    std::map<std::thread::id, std::unique_ptr<DatabaseConnection>> m_connections;
};
