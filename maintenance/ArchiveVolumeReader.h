#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads one archive volume. Every length is checked against what the volume still holds before
// anything is allocated, so a truncated or crafted volume ends in an error text, never a crash.
class ArchiveVolumeReader
{
public:
    bool open(const QString& fileName, QString& error);
    bool readInt(qint32& value, QString& error);
    bool readBytes(qint64 count, QByteArray& bytes, QString& error);
    // A length word and that many bytes, at most ArchiveLayout::maxTextLength of them.
    bool readText(QByteArray& text, QString& error);
    qint64 remaining() const { return m_size - m_position; }
    qint64 position() const { return m_position; }

private:
    bool fill(qint64 count, QString& error);

    QFile m_file;
    QString m_name;
    qint64 m_size = 0;
    qint64 m_position = 0;
    QByteArray m_buffer;
    qint64 m_bufferStart = 0;
};
