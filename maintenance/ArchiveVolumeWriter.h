#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

// Writes one archive volume under a temporary name in the volume's folder; commit() renames it
// into place, and a volume never committed is removed, so a failed backup leaves what was there.
class ArchiveVolumeWriter
{
public:
    bool create(const QString& fileName, QString& error);
    bool writeInt(qint32 value, QString& error);
    bool writeBytes(const QByteArray& bytes, QString& error);
    bool writeText(const QByteArray& text, QString& error);
    qint64 length() const { return m_length; }
    // Flushes and closes the volume, still under its temporary name.
    bool finish(QString& error);
    bool commit(QString& error);

private:
    bool writeRaw(const char* data, qint64 size, QString& error);

    std::unique_ptr<QTemporaryFile> m_file;
    QString m_name;
    qint64 m_length = 0;
};
