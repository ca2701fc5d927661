#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class AtomicFile;

// Writes one archive volume under a temporary name in the volume's folder; commit() puts it in
// place, and a volume never committed is removed, so a failed backup leaves what was there.
class ArchiveVolumeWriter
{
public:
    ArchiveVolumeWriter();
    ~ArchiveVolumeWriter();

    bool create(const QString& fileName, QString& error);
    bool writeInt(qint32 value, QString& error);
    bool writeBytes(const QByteArray& bytes, QString& error);
    bool writeText(const QByteArray& text, QString& error);
    qint64 length() const { return m_length; }
    // Writes out what is buffered, still under the temporary name.
    bool finish(QString& error);
    // Flushes the volume to disk and renames it into place.
    bool commit(QString& error);

private:
    bool writeRaw(const char* data, qint64 size, QString& error);
    bool writeOut(QString& error);

    std::unique_ptr<AtomicFile> m_file;
    QString m_name;
    QByteArray m_buffer;
    qint64 m_length = 0;
};
