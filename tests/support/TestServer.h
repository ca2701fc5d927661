#pragma once

#include <QString>

#include <string>

// The PostgreSQL server of the tests, named by TAVRIN_TEST_SERVER (a connection string to its
// maintenance database). While it is set, each TempFolder gets a database of its own there and
// the store opens it instead of the folder's file.
class TestServer
{
public:
    static bool isConfigured();
    // The connection string of `database` on the test server.
    static std::string connectionTo(const std::string& database);
    // Runs statements on the maintenance database; false with the server's text on failure.
    static bool execute(const std::string& sql, QString& error);
    // A new empty database; its name.
    static std::string createDatabase();
    static void dropDatabase(const std::string& name);
};

// Tests of what only the embedded file has (its file, its log, its folder lock).
#define TAVRIN_SKIP_ON_SERVER()                                                                              \
    do {                                                                                                     \
        if (TestServer::isConfigured())                                                                      \
            QSKIP("the embedded database file only");                                                        \
    } while (false)
