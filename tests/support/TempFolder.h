#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder made the current folder for the life of the object,
// so that code opening Tavrin.qor "in the current folder" works on it.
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
};
