#pragma once

#include <QString>

#include <string>

// Where the firm's database is: the embedded file of the current folder, or a PostgreSQL server
// named by TAVRIN_DATABASE in the environment or in Tavrin.conf of the folder. The station's
// name, for telling stations on one server apart, is TAVRIN_STATION there, else the host's name.
class DatabaseSetting
{
public:
    static constexpr const char* configurationFile = "Tavrin.conf";

    // Reads the setting of `folder`; on a configuration that cannot be used, isValid() is false and
    // errorText() says why.
    static DatabaseSetting read(const QString& folder);

    bool isValid() const { return m_errorText.isEmpty(); }
    bool isServer() const { return !m_connectionString.empty(); }
    const std::string& connectionString() const { return m_connectionString; }
    const QString& stationName() const { return m_stationName; }
    const QString& errorText() const { return m_errorText; }

private:
    std::string m_connectionString;
    QString m_stationName;
    QString m_errorText;
};
