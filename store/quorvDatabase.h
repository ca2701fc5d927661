#pragma once

#include "DatabaseFileLock.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

// The one database of the process: Tavrin.qor in the current folder, an SQLite file in
// write-ahead-log mode. Every thread that uses it attaches its own connection; lock() begins
// the exclusive write transaction, commit() and rollback() end it.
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
    bool isOpen() const;
    // Processes that have the database open, this one included.
    int getUsers() const;
    // Gives the calling thread its own connection; detach() closes it.
    void attach();
    void detach();
    void lock();
    // Begins a read transaction: every read until commit() sees one snapshot, and no writer waits.
    void beginRead();
    void commit();
    void rollback();
    void close();
    // Copies every committed page of the write-ahead log into the database file, so that the file
    // alone holds the whole database. Call while holding lock(): no commit can come in between.
    bool checkpointAll(QString& error);

    QString rootPath() const { return m_rootPath; }
    QString databaseName() const { return m_databaseName; }
    QString filePath() const;
    QString errorText() const { return m_errorText; }

    // The calling thread's connection; a thread that has not attached is a programming error.
    sqlite3* connection();
    // Storage errors are fatal: the handler shows the library's text, then the process ends.
    [[noreturn]] void fatal(const QString& text);
    static void setFatalHandler(FatalHandler handler);

private:
    bool fail(const QString& text);
    bool createFile(const QString& path);
    sqlite3* openConnection(const QString& path, QString& error);
    static bool configure(sqlite3* db, QString& error);
    bool takeProcessLock(const QString& path);

    QString m_rootPath;
    QString m_databaseName;
    QString m_fileName;
    QString m_errorText;
    std::optional<DatabaseFileLock> m_processLock;
    bool m_sharedWithOtherProcess = false;
    mutable std::mutex m_mutex;
    std::map<std::thread::id, sqlite3*> m_connections;
};
