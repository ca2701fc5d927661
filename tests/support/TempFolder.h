#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>

// A fresh temporary folder made the current folder for the life of the object,
// so that code opening Tavrin.qor "in the current folder" works on it. With a test server
// configured, the firm's database is a fresh one on the server instead.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    std::string m_serverDatabase;
};
