/*
 * Manages test databases on the server named by TAVRIN_TEST_SERVER: createDatabase makes one with
 * a unique name, connectionTo gives the string that reaches it, and dropDatabase removes it.
 */
#include "TestServer.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <atomic>

namespace {

std::string maintenanceConnection()
{
    return qEnvironmentVariable("TAVRIN_TEST_SERVER").toStdString();
}

} // namespace

bool TestServer::isConfigured()
{
    return !maintenanceConnection().empty();
}

std::string TestServer::connectionTo(const std::string& database)
{
    // A keyword given twice takes its last value.
    return maintenanceConnection() + " dbname=" + database;
}

bool TestServer::execute(const std::string& sql, QString& error)
{
    // Opens a new connection for each statement; when connecting fails, the status is not OK and
    // PQerrorMessage reports the connection's error.
    PGconn* connection = PQconnectdb(maintenanceConnection().c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!done) {
        error = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    }
    PQclear(result);
    PQfinish(connection);
    return done;
}

std::string TestServer::createDatabase()
{
    static std::atomic<int> made{0};
    const std::string name =
        "test_" + std::to_string(QCoreApplication::applicationPid()) + '_' + std::to_string(++made);
    QString error;
    if (!execute("CREATE DATABASE " + name, error)) {
        qFatal("cannot create a test database: %s", qPrintable(error));
    }
    return name;
}

void TestServer::dropDatabase(const std::string& name)
{
    QString error;
    // FORCE ends sessions that are still connected; a failure only warns, so teardown continues.
    if (!execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", error)) {
        qWarning("cannot drop test database %s: %s", name.c_str(), qPrintable(error));
    }
}
