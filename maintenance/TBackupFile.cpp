/*
 * Reads and writes a multi-volume archive format. BackupRun writes a header, then each file's
 * stored name, packed date and length-prefixed chunks grouped in segments, opening a new volume
 * through a continuation record whenever the size limit is near, and commits the volumes from last
 * to first. ReadRun walks the same records, checking each one, follows continuation records into
 * the numbered volumes, and hands expanded chunks in order to an EntrySink. FolderSink stages the
 * files and commits them only after the whole read succeeds, while CountingSink discards the data.
 * Both directions run each file through a ChunkPipeline of their own.
 */
#include "TBackupFile.h"

#include "ArchiveLayout.h"
#include "ArchiveVolumeReader.h"
#include "ArchiveVolumeWriter.h"
#include "ChunkPipeline.h"
#include "DosDateTime.h"

#include "store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

using ArchiveLayout::chunkSize;

namespace {

// Fastest maps to 1, and -1 asks zlib for its default level.
int zlibLevel(TBackupFile::CompressionLevel level)
{
    switch (level) {
    case TBackupFile::CompressionLevel::None:
        return 0;
    case TBackupFile::CompressionLevel::Default:
        return -1;
    case TBackupFile::CompressionLevel::Maximum:
        return 9;
    case TBackupFile::CompressionLevel::Fastest:
        break;
    }
    return 1;
}

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    // Rounds to the nearest percent: one of three gives (100+1)/3 = 33 and two of three gives
    // (200+1)/3 = 67. A total of zero or less counts as complete.
    return int(std::min<qint64>(100, (done * 100 + total / 2) / total));
}

void reportProgress(const TBackupFile& archive, const QString& fileName, int percent)
{
    if (archive.OnProgress)
        archive.OnProgress(fileName, percent);
}

bool askForVolume(const TBackupFile& archive, int volume, QString& error)
{
    // Without a handler every volume counts as present. A handler that returns false aborts the
    // run with an error naming the volume.
    if (!archive.OnNeedDisk || archive.OnNeedDisk(volume))
        return true;
    error = QStringLiteral("沒有提供第 %1 片").arg(volume);
    return false;
}

QByteArray continuationRecord(int volume)
{
    // The number is padded to three digits, so volume 2 is written as the prefix followed by 002.
    return ArchiveLayout::continuationPrefix + QByteArray::number(volume).rightJustified(3, '0');
}

// The volume number of a continuation record, or 0 when the text is not one.
int continuationVolume(const QByteArray& text)
{
    const QByteArray prefix(ArchiveLayout::continuationPrefix);
    // Exactly three digits must follow the prefix, or the text reads as an ordinary name. The
    // digits 000 also give 0 and so read as no continuation.
    if (text.size() != prefix.size() + 3 || !text.startsWith(prefix))
        return 0;
    const QByteArray digits = text.mid(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return digits.toInt();
}

// The last component of a stored path whose folders are separated by "\" or "/"; empty when it
// could name anything but a plain file in the target folder.
QString bareName(const QByteArray& storedName)
{
    // lastIndexOf returns -1 when neither separator occurs, so cut + 1 is 0 and the whole name is
    // kept. For example, C:\data\x.qor and ../x.qor both give x.qor.
    const qsizetype cut = std::max(storedName.lastIndexOf('/'), storedName.lastIndexOf('\\'));
    const QByteArray last = storedName.mid(cut + 1);
    // Refusing ".", "..", a trailing separator and embedded nulls keeps every restored file
    // directly inside the target folder.
    if (last.isEmpty() || last == "." || last == ".." || last.contains('\0'))
        return {};
    return QString::fromUtf8(last);
}

// Writes one archive: the header, the entries of the existing files, their segments over as
// many volumes as the size limit needs, and the end mark.
class BackupRun
{
public:
    BackupRun(const TBackupFile& archive, const QString& archiveName)
        : m_archive(archive), m_archiveName(archiveName)
    {
    }

    bool run(const QList<TBackupFile::Source>& sources, QString& error);

private:
    ArchiveVolumeWriter& volume() { return *m_volumes.back(); }
    bool openVolume(QString& error);
    bool writeFile(const TBackupFile::Source& source, QString& error);
    bool writeSegment(QFile& file, const QString& name, ChunkPipeline& pipeline, QString& error);
    bool writeChunk(ChunkPipeline& pipeline, const QString& name, QString& error);
    bool readAhead(QFile& file, const QString& name, ChunkPipeline& pipeline, QString& error);
    bool limitReached() const;
    bool continueInNextVolume(QString& error);
    bool commit(QString& error);

    const TBackupFile& m_archive;
    QString m_archiveName;
    std::vector<std::unique_ptr<ArchiveVolumeWriter>> m_volumes;
    qint64 m_total = 0;
    qint64 m_doneBefore = 0; // bytes of the files already written
    qint64 m_fileSize = 0;
    qint64 m_fileRead = 0;
    qint64 m_fileWritten = 0;
};

bool BackupRun::run(const QList<TBackupFile::Source>& sources, QString& error)
{
    // A limit of 0 means unlimited. A negative limit is refused before any volume is created.
    if (m_archive.MaxSize() < 0) {
        error = QStringLiteral("大小限制是負數");
        return false;
    }
    reportProgress(m_archive, m_archiveName, 0);
    // Listed paths that do not exist are skipped without error and left out of the total. Paths
    // are trimmed of surrounding spaces both for this check and for the later read.
    QList<TBackupFile::Source> existing;
    for (const TBackupFile::Source& listed : sources) {
        const QFileInfo info(listed.path.trimmed());
        if (!info.exists())
            continue;
        existing.append({listed.path.trimmed(), listed.storedName});
        m_total += info.size();
    }
    // The header holds the title, the total size cut to 32 bits, and the number of listed sources.
    // The reader cuts its own sum the same way, and treats the count only as an upper bound.
    if (!openVolume(error) || !volume().writeText(m_archive.title().toUtf8(), error) ||
        !volume().writeInt(qint32(quint32(m_total)), error) ||
        !volume().writeInt(qint32(sources.size()), error))
        return false;
    for (const TBackupFile::Source& source : existing) {
        if (!writeFile(source, error))
            return false;
    }
    // A zero where the next file's name would be reads back as an empty name, which ends the
    // reader's loop. The volume is finished and every volume committed only after that.
    if (!volume().writeInt(0, error) || !volume().finish(error) || !commit(error))
        return false;
    reportProgress(m_archive, m_archiveName, 100);
    return true;
}

bool BackupRun::openVolume(QString& error)
{
    // Volume 1 keeps the archive's own name. Later volumes get volumeName()'s three-digit
    // extension.
    const int number = int(m_volumes.size()) + 1;
    const QString name = number == 1 ? m_archiveName : TBackupFile::volumeName(m_archiveName, number);
    m_volumes.push_back(std::make_unique<ArchiveVolumeWriter>());
    return volume().create(name, error);
}

bool BackupRun::writeFile(const TBackupFile::Source& source, QString& error)
{
    const QString& name = source.path;
    QFile file(name);
    // isFile() refuses folders and other non-regular paths. The file is read unbuffered because
    // chunks are read in large blocks.
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("無法讀取 %1: %2").arg(name, file.errorString());
        return false;
    }
    m_fileSize = file.size();
    m_fileRead = 0;
    m_fileWritten = 0;
    const quint32 date = DosDateTime::pack(QFileInfo(name).lastModified());
    // An empty stored name means the file's path is stored as given.
    const QString& stored = source.storedName.isEmpty() ? name : source.storedName;
    if (!volume().writeText(stored.toUtf8(), error) || !volume().writeInt(qint32(date), error))
        return false;
    // Each file has a pipeline of its own, so no chunk of one file is still in flight when the
    // next file's entry is written.
    ChunkPipeline pipeline(ChunkPipeline::Direction::Compress, zlibLevel(m_archive.compressionLevel()),
                           m_archive.threadCount());
    // Each pass writes one segment into the current volume. A file that fits needs one pass;
    // otherwise a continuation record and a fresh volume follow.
    for (;;) {
        if (!writeSegment(file, name, pipeline, error))
            return false;
        if (m_fileWritten == m_fileSize)
            break;
        if (!continueInNextVolume(error))
            return false;
    }
    // The size was taken at open. A file that shrank would already have failed in readAhead(), and
    // one that grew leaves bytes unread here, so in both cases the backup fails rather than
    // storing a mix.
    if (!file.atEnd() || file.size() != m_fileSize) {
        error = QStringLiteral("%1 在備份期間被改動").arg(name);
        return false;
    }
    m_doneBefore += m_fileSize;
    return true;
}

bool BackupRun::limitReached() const
{
    const qint32 limit = m_archive.MaxSize();
    // A volume counts as full once its length reaches volumeMargin below the limit. The check
    // comes before each chunk, so the last chunk and the closing records are written past that
    // point.
    return limit != 0 && m_volumes.back()->length() >= qint64(limit) - ArchiveLayout::volumeMargin;
}

bool BackupRun::writeSegment(QFile& file, const QString& name, ChunkPipeline& pipeline, QString& error)
{
    const qint64 segmentStart = volume().length();
    if (!volume().writeBytes(QByteArray(ArchiveLayout::segmentMark, 4), error))
        return false;
    int chunks = 0;
    // limitReached() is checked before each chunk, so a volume always holds whole chunks and a
    // file's bytes split between volumes only at chunk boundaries.
    while (m_fileWritten < m_fileSize && !limitReached()) {
        if (!readAhead(file, name, pipeline, error) || !writeChunk(pipeline, name, error))
            return false;
        ++chunks;
    }
    if (!volume().writeInt(0, error))
        return false;
    // A fresh volume that cannot take one chunk would be followed by endless empty ones.
    if (m_fileWritten < m_fileSize && chunks == 0 && segmentStart == 0) {
        error = QStringLiteral("大小限制 %1 位元組容不下一個資料塊").arg(m_archive.MaxSize());
        return false;
    }
    return true;
}

// Keeps the pipeline full with the next chunks of the file, in file order.
bool BackupRun::readAhead(QFile& file, const QString& name, ChunkPipeline& pipeline, QString& error)
{
    // Reading stops at capacity pending chunks or at the size taken at open. The last chunk is
    // shorter than chunkSize when the size is not a multiple of it.
    while (pipeline.pending() < pipeline.capacity() && m_fileRead < m_fileSize) {
        const qint64 want = std::min<qint64>(chunkSize, m_fileSize - m_fileRead);
        QByteArray bytes = file.read(want);
        if (bytes.size() != want) {
            error = QStringLiteral("無法讀取 %1: %2").arg(name, file.errorString());
            return false;
        }
        m_fileRead += want;
        pipeline.submit({std::move(bytes), false});
    }
    return true;
}

bool BackupRun::writeChunk(ChunkPipeline& pipeline, const QString& name, QString& error)
{
    // Results arrive in submission order, so chunks land in the volume in file order even when
    // they were compressed on several threads.
    const ChunkPipeline::Result result = pipeline.take();
    if (!result.error.isEmpty()) {
        error = result.error;
        return false;
    }
    const qint32 length = qint32(result.chunk.bytes.size());
    // The sign marks a raw chunk. The reader uses it to choose between copying and inflating, and
    // bounds both cases by chunkSize.
    if (!volume().writeInt(result.chunk.raw ? -length : length, error) ||
        !volume().writeBytes(result.chunk.bytes, error))
        return false;
    // Progress counts input bytes, not stored ones, so that it compares with m_total.
    m_fileWritten += result.data.size();
    reportProgress(m_archive, name, percentOf(m_doneBefore + m_fileWritten, m_total));
    return true;
}

bool BackupRun::continueInNextVolume(QString& error)
{
    const int next = int(m_volumes.size()) + 1;
    // The volume number is written as three digits, and the count is bounded by lastVolume.
    if (next > ArchiveLayout::lastVolume) {
        error = QStringLiteral("備份檔需要超過 %1 片").arg(ArchiveLayout::lastVolume);
        return false;
    }
    // The continuation record and finish() close the current volume before the user is asked for
    // the next disk. The next volume is opened only once the handler agrees.
    return volume().writeText(continuationRecord(next), error) && volume().finish(error) &&
           askForVolume(m_archive, next, error) && openVolume(error);
}

// The first volume goes last: until it is in place, the archive of that name is the old one.
bool BackupRun::commit(QString& error)
{
    for (auto volume = m_volumes.rbegin(); volume != m_volumes.rend(); ++volume) {
        // A failure stops the loop, so the first volume is never committed over the old archive
        // when a further volume failed.
        if (!(*volume)->commit(error))
            return false;
    }
    return true;
}

// Receives the files of an archive as they are read.
class EntrySink
{
public:
    virtual ~EntrySink() = default;
    virtual bool begin(const QString& bareName, QString& error) = 0;
    virtual bool append(const QByteArray& bytes, QString& error) = 0;
    virtual bool end(const QDateTime& date, QString& error) = 0;
    // Called once the whole archive has been read sound.
    virtual bool finish(QString& error) = 0;
};

// Restores into a folder; nothing is put in place before the whole archive has been read.
class FolderSink : public EntrySink
{
public:
    explicit FolderSink(const QString& folder) : m_folder(folder) {}

    bool begin(const QString& bareName, QString& error) override
    {
        const QString path = QDir(m_folder).filePath(bareName);
        auto file = std::make_unique<AtomicFile>(QFile::encodeName(path).toStdString());
        // Each restored file is created through an AtomicFile that is readable and writable by its
        // owner only.
        file->setMode(S_IRUSR | S_IWUSR);
        std::string reason;
        if (!file->create(reason)) {
            error = QStringLiteral("無法建立 %1: %2").arg(path, QString::fromLocal8Bit(reason.c_str()));
            return false;
        }
        // Files stay uncommitted in m_files until finish(), which the reader calls only after
        // every record of the archive has been checked.
        m_files.push_back({std::move(file), path, {}});
        return true;
    }

    bool append(const QByteArray& bytes, QString& error) override
    {
        // append() and end() act on the file most recently begun. ReadRun calls them only between
        // one begin() and the next.
        Restored& restored = m_files.back();
        std::string reason;
        if (!restored.file->write(bytes.constData(), std::size_t(bytes.size()), reason)) {
            error =
                QStringLiteral("無法寫入 %1: %2").arg(restored.path, QString::fromLocal8Bit(reason.c_str()));
            return false;
        }
        return true;
    }

    bool end(const QDateTime& date, QString&) override
    {
        m_files.back().date = date;
        return true;
    }

    bool finish(QString& error) override
    {
        for (Restored& restored : m_files) {
            std::string reason;
            if (!restored.file->commit(reason)) {
                error = QStringLiteral("無法寫入 %1: %2")
                            .arg(restored.path, QString::fromLocal8Bit(reason.c_str()));
                return false;
            }
            QFile done(restored.path);
            // The archive's date is applied after the commit, and only when it was a valid DOS
            // date. A failure to open the file or to set its time is ignored.
            if (restored.date.isValid() && done.open(QIODevice::ReadOnly))
                done.setFileTime(restored.date, QFileDevice::FileModificationTime);
        }
        return true;
    }

private:
    struct Restored
    {
        std::unique_ptr<AtomicFile> file;
        QString path;
        QDateTime date;
    };
    QString m_folder;
    std::vector<Restored> m_files;
};

// Only counts: what Verify needs.
class CountingSink : public EntrySink
{
public:
    bool begin(const QString&, QString&) override { return true; }
    bool append(const QByteArray&, QString&) override { return true; }
    bool end(const QDateTime&, QString&) override { return true; }
    bool finish(QString&) override { return true; }
};

// Reads an archive volume by volume, checking every record, and hands the files to a sink.
class ReadRun
{
public:
    ReadRun(const TBackupFile& archive, const QString& archiveName, QList<TBackupFile::Entry>& entries)
        : m_archive(archive), m_archiveName(archiveName), m_entries(entries)
    {
    }

    bool run(EntrySink& sink, QString& error);

private:
    bool readHeader(QString& error);
    bool readEntry(const QByteArray& name, EntrySink& sink, QByteArray& nextName, QString& error);
    bool readSegment(ChunkPipeline& pipeline, EntrySink& sink, QString& error);
    bool passOn(ChunkPipeline& pipeline, EntrySink& sink, QString& error);
    bool openNextVolume(int number, QString& error);
    bool damaged(const QString& what, QString& error) const;

    const TBackupFile& m_archive;
    QString m_archiveName;
    QList<TBackupFile::Entry>& m_entries;
    ArchiveVolumeReader m_volume;
    int m_volumeNumber = 1;
    quint32 m_storedTotal = 0;
    qint32 m_fileCount = 0;
    qint64 m_done = 0;
};

bool ReadRun::damaged(const QString& what, QString& error) const
{
    error = QStringLiteral("%1 已損壞: %2").arg(m_archiveName, what);
    return false;
}

bool ReadRun::run(EntrySink& sink, QString& error)
{
    // m_entries belongs to the TBackupFile. After a failure it holds the entries read up to that
    // point.
    m_entries.clear();
    reportProgress(m_archive, m_archiveName, 0);
    if (!m_volume.open(m_archiveName, error) || !readHeader(error))
        return false;
    QByteArray name;
    if (!m_volume.readText(name, error))
        return false;
    // Each pass reads one file together with the name that follows it. An empty name is the end
    // mark.
    while (!name.isEmpty()) {
        QByteArray nextName;
        if (!readEntry(name, sink, nextName, error))
            return false;
        name = nextName;
    }
    // Data left in the last volume after the end mark counts as damage.
    if (m_volume.remaining() != 0)
        return damaged(QStringLiteral("結束標記之後還有資料"), error);
    qint64 sum = 0;
    for (const TBackupFile::Entry& entry : m_entries)
        sum += entry.size;
    // Both sides are compared cut to 32 bits, matching how the header stored the total.
    if (quint32(sum) != m_storedTotal)
        return damaged(QStringLiteral("檔案大小總和與記錄的總大小不符"), error);
    if (!sink.finish(error))
        return false;
    reportProgress(m_archive, m_archiveName, 100);
    return true;
}

bool ReadRun::readHeader(QString& error)
{
    QByteArray title;
    qint32 total = 0;
    if (!m_volume.readText(title, error) || !m_volume.readInt(total, error) ||
        !m_volume.readInt(m_fileCount, error))
        return false;
    // A title other than this TBackupFile's own is reported as not being an archive, rather than
    // as damage.
    if (QString::fromUtf8(title) != m_archive.title()) {
        error = QStringLiteral("%1 不是備份檔").arg(m_archiveName);
        return false;
    }
    m_storedTotal = quint32(total);
    return true;
}

// One file: its date, then its segments, following continuation records into further volumes.
// Ends having read the name that follows the file.
bool ReadRun::readEntry(const QByteArray& name, EntrySink& sink, QByteArray& nextName, QString& error)
{
    // A continuation record where a file name should stand means the records are out of step.
    if (continuationVolume(name) != 0)
        return damaged(QStringLiteral("檔案之外有接續記錄"), error);
    // The header's file count is an upper bound: more entries than it records are damage, fewer
    // are accepted.
    if (m_entries.size() >= m_fileCount)
        return damaged(QStringLiteral("檔案數目多於檔頭所記"), error);
    const QString bare = bareName(name);
    if (bare.isEmpty())
        return damaged(QStringLiteral("檔名沒有指向檔案"), error);
    const QStringList allowed = m_archive.allowedNames();
    // An empty list allows every name. Otherwise any other name stops the read with a plain error,
    // not damage, before the sink begins a file for it.
    if (!allowed.isEmpty() && !allowed.contains(bare)) {
        error = QStringLiteral("%1 含有檔案 %2, 這裡不修復它").arg(m_archiveName, bare);
        return false;
    }
    qint32 date = 0;
    if (!m_volume.readInt(date, error) || !sink.begin(bare, error))
        return false;
    m_entries.append({QString::fromUtf8(name), 0, DosDateTime::unpack(quint32(date)), bare});
    // Level 0 is passed because expanding never uses the level. Each file has a pipeline of its
    // own so that chunks of different files never mix.
    ChunkPipeline pipeline(ChunkPipeline::Direction::Expand, 0, m_archive.threadCount());
    for (;;) {
        // After each segment comes a text record: either a continuation to the next volume, or the
        // next file's name, which is empty at the end.
        if (!readSegment(pipeline, sink, error) || !m_volume.readText(nextName, error))
            return false;
        const int volume = continuationVolume(nextName);
        if (volume == 0)
            break;
        if (!openNextVolume(volume, error))
            return false;
    }
    // The chunks still pending are handed on in order before the file is ended.
    while (pipeline.pending() > 0) {
        if (!passOn(pipeline, sink, error))
            return false;
    }
    return sink.end(m_entries.back().date, error);
}

bool ReadRun::readSegment(ChunkPipeline& pipeline, EntrySink& sink, QString& error)
{
    QByteArray mark;
    if (!m_volume.readBytes(4, mark, error))
        return false;
    if (mark != QByteArray(ArchiveLayout::segmentMark, 4))
        return damaged(QStringLiteral("缺少段落標記"), error);
    for (;;) {
        qint32 length = 0;
        if (!m_volume.readInt(length, error))
            return false;
        if (length == 0)
            return true;
        // The writer's chunks are never longer than chunkSize, raw or compressed, so any larger
        // length cannot come from it.
        if (length < -chunkSize || length > chunkSize)
            return damaged(QStringLiteral("資料塊長度不可能"), error);
        ArchiveChunk chunk;
        chunk.raw = length < 0;
        if (!m_volume.readBytes(chunk.raw ? -qint64(length) : length, chunk.bytes, error))
            return false;
        pipeline.submit(std::move(chunk));
        // Once capacity chunks are pending, the oldest is handed on before more are read, which
        // bounds memory use.
        if (pipeline.pending() >= pipeline.capacity() && !passOn(pipeline, sink, error))
            return false;
    }
}

// Hands the oldest expanded chunk to the sink.
bool ReadRun::passOn(ChunkPipeline& pipeline, EntrySink& sink, QString& error)
{
    const ChunkPipeline::Result result = pipeline.take();
    if (!result.error.isEmpty())
        return damaged(result.error, error);
    if (!sink.append(result.data, error))
        return false;
    m_entries.back().size += result.data.size();
    m_done += result.data.size();
    // The percentage is measured against the header's total, which is cut to 32 bits.
    reportProgress(m_archive, m_entries.back().name, percentOf(m_done, m_storedTotal));
    return true;
}

bool ReadRun::openNextVolume(int number, QString& error)
{
    // Volumes must follow one another: after volume 2, only volume 3 may come next.
    if (number != m_volumeNumber + 1)
        return damaged(QStringLiteral("接續記錄指向第 %1 片").arg(number), error);
    // A continuation record must be the last record of its volume.
    if (m_volume.remaining() != 0)
        return damaged(QStringLiteral("接續記錄之後還有資料"), error);
    m_volumeNumber = number;
    return askForVolume(m_archive, number, error) &&
           m_volume.open(TBackupFile::volumeName(m_archiveName, number), error);
}

} // namespace

// hardware_concurrency() may return 0. The count is then 1, and pipelines do their work inline.
TBackupFile::TBackupFile() : m_threads(int(std::max(1u, std::thread::hardware_concurrency()))) {}

// Each file is stored under its own path as given.
bool TBackupFile::Backup(const QStringList& files, const QString& archiveName)
{
    QList<Source> sources;
    for (const QString& file : files)
        sources.append({file, {}});
    return BackupNamed(sources, archiveName);
}

bool TBackupFile::BackupNamed(const QList<Source>& sources, const QString& archiveName)
{
    m_error.clear();
    BackupRun run(*this, archiveName);
    return run.run(sources, m_error);
}

bool TBackupFile::Restore(const QString& archiveName, const QString& folder)
{
    m_error.clear();
    FolderSink sink(folder);
    ReadRun run(*this, archiveName, m_entries);
    return run.run(sink, m_error);
}

bool TBackupFile::Verify(const QString& archiveName)
{
    m_error.clear();
    CountingSink sink;
    ReadRun run(*this, archiveName, m_entries);
    return run.run(sink, m_error);
}

// A smaller limit would leave a fresh volume already at the margin after its segment mark.
// writeSegment() would then refuse it, because not one chunk could be written.
qint32 TBackupFile::smallestMaxSize()
{
    // A fresh volume holds the segment mark, then must still be below the margin kept free.
    return ArchiveLayout::volumeMargin + qint32(sizeof ArchiveLayout::segmentMark) + 1;
}

QString TBackupFile::volumeName(const QString& archiveName, int volume)
{
    // Only the first dot after the last slash starts the extension: folder/a.b.qbf becomes
    // folder/a.002 for volume 2, and a name without a dot just gains the extension.
    const qsizetype folderEnd = archiveName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = archiveName.indexOf(QLatin1Char('.'), folderEnd + 1);
    const QString stem = dot >= 0 ? archiveName.left(dot) : archiveName;
    return stem + QStringLiteral(".%1").arg(volume, 3, 10, QLatin1Char('0'));
}
