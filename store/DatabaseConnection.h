#pragma once

#include "PreparedQuery.h"

#include <QString>

#include <memory>

// One thread's connection to the firm's database: the embedded file or the server.
class DatabaseConnection
{
public:
    virtual ~DatabaseConnection() = default;

    virtual std::unique_ptr<PreparedQuery> prepare(const char* sql) = 0;
    // Runs statements without parameters or rows.
    virtual bool execute(const char* sql, QString& error) = 0;
    virtual bool inTransaction() const = 0;
    // Begins the unit of work that holds the firm's one write lock, waiting for it without limit.
    virtual bool beginWrite(QString& error) = 0;
    // Begins a unit that reads one snapshot and never waits for a writer.
    virtual bool beginRead(QString& error) = 0;
};
