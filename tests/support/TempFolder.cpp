/*
 * Makes a new temporary folder the current one and, when a test server is configured, points
 * TAVRIN_DATABASE at a new database there. The destructor restores the previous folder, then
 * unsets the variable and drops that database.
 */
#include "TempFolder.h"

#include "TestServer.h"

#include <QDir>

TempFolder::TempFolder() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    if (TestServer::isConfigured()) {
        m_serverDatabase = TestServer::createDatabase();
        qputenv("TAVRIN_DATABASE", QByteArray::fromStdString(TestServer::connectionTo(m_serverDatabase)));
    }
}

TempFolder::~TempFolder()
{
    QDir::setCurrent(m_previous);
    if (!m_serverDatabase.empty()) {
        qunsetenv("TAVRIN_DATABASE");
        TestServer::dropDatabase(m_serverDatabase);
    }
}
