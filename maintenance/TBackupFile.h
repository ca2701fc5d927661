#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Writes files into a compressed backup archive (.qbf), possibly over several volumes
// (x.qbf, x.002, x.003, ...), and reads them back.
class TBackupFile
{
public:
    enum class CompressionLevel
    {
        Fastest,
        None,
        Default,
        Maximum
    };

    // One file of an archive, as found by Verify or Restore.
    struct Entry
    {
        QString name; // as stored
        qint64 size = 0;
        QDateTime date;       // invalid when the stored date is not a date
        QString restoredName; // the bare name Restore writes it under
    };

    TBackupFile();

    // Raised while working with the file at hand and the percentage done (0-100).
    std::function<void(const QString& fileName, int percent)> OnProgress;
    // Raised before each further volume with its number (2 for the first continuation);
    // answering false stops the run. Without a handler the run goes on.
    std::function<bool(int volume)> OnNeedDisk;

    // A file to archive, stored under another name when one is given.
    struct Source
    {
        QString path;
        QString storedName;
    };

    // Writes every listed file that exists into the archive. False with errorText() on failure;
    // the archive is written under temporary names, so a failure leaves any old archive as it was.
    bool Backup(const QStringList& files, const QString& archiveName);
    bool BackupNamed(const QList<Source>& sources, const QString& archiveName);
    // Writes every file of the archive into the folder under its bare name. Nothing is replaced
    // unless the whole archive reads back sound.
    bool Restore(const QString& archiveName, const QString& folder);
    // Reads every volume and chunk and lists the entries in entries(), writing nothing.
    bool Verify(const QString& archiveName);

    // The smallest size limit that lets a volume carry a chunk of a file.
    static qint32 smallestMaxSize();
    // Size limit of one volume in bytes; 0 means no limit. May be changed by OnNeedDisk.
    qint32 MaxSize() const { return m_maxSize; }
    void setMaxSize(qint32 bytes) { m_maxSize = bytes; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    CompressionLevel compressionLevel() const { return m_level; }
    void setCompressionLevel(CompressionLevel level) { m_level = level; }
    // Threads compressing or expanding chunks; the archive is the same for any count.
    int threadCount() const { return m_threads; }
    void setThreadCount(int threads) { m_threads = threads < 1 ? 1 : threads; }
    // When not empty, Restore and Verify refuse an entry whose bare name is not listed.
    void setAllowedNames(const QStringList& names) { m_allowedNames = names; }
    QStringList allowedNames() const { return m_allowedNames; }

    QString errorText() const { return m_error; }
    const QList<Entry>& entries() const { return m_entries; }

    // The name of volume `volume` (2 or more): the archive's file name up to its first "." followed
    // by the number, as archive sets have always been named.
    static QString volumeName(const QString& archiveName, int volume);

private:
    qint32 m_maxSize = 0;
    QString m_title = QStringLiteral("Backup Quorv");
    CompressionLevel m_level = CompressionLevel::Fastest;
    int m_threads;
    QStringList m_allowedNames;
    QString m_error;
    QList<Entry> m_entries;
};
