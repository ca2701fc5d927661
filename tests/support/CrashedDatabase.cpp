/*
 * Builds the two files a killed station leaves, starting from a real database: records are
 * committed with automatic checkpoints off, and both files are copied while it is still open.
 * cutAfterFirstPage writes the log's newest page 1 over the start of the file, sizeInHeader reads
 * the file's 100-byte header, and place writes both arrays back as Tavrin.qor and its log.
 */
#include "CrashedDatabase.h"

#include "TempFolder.h"
#include "TestFiles.h"
#include "TestFirm.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QtEndian>

#include <sqlite3.h>

CrashedDatabase CrashedDatabase::beforeCheckpoint(int works)
{
    TempFolder folder;
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        return {};
    }
    TestFirm firm(db);
    const std::int64_t employee = firm.addEmployee(1, "甲", firm.addBranch("b"), firm.addPosition("p"));
    // Zero turns SQLite's automatic checkpoint off, so the committed pages stay in the log only.
    sqlite3_wal_autocheckpoint(db.fileConnection(), 0);
    db.lock();
    for (int i = 0; i < works; ++i) {
        WorkTable::insert(db, Work{0, DateTime::fromStamp(1'700'000'000 + i * 60),
                                   DateTime::fromStamp(1'700'000'000 + i * 60 + 30), 0, 0, employee});
    }
    db.commit();
    // Read while the database is still open: closing it would run the checkpoint.
    return {TestFiles::read(folder.file(QStringLiteral("Tavrin.qor"))),
            TestFiles::read(folder.file(QStringLiteral("Tavrin.qor-wal")))};
}

CrashedDatabase CrashedDatabase::cutAfterFirstPage() const
{
    // Log: a 32-byte header, then frames of a 24-byte header (page number first) and one page.
    const qint64 pageSize = log.size() >= 32 ? qFromBigEndian<quint32>(log.constData() + 8) : 0;
    QByteArray firstPage;
    for (qint64 frame = 32; pageSize > 0 && frame + 24 + pageSize <= log.size(); frame += 24 + pageSize) {
        // A later frame of page 1 replaces an earlier one, so the newest copy wins; with none,
        // firstPage stays empty and the replace leaves the file unchanged.
        if (qFromBigEndian<quint32>(log.constData() + frame) == 1) {
            firstPage = log.mid(frame + 24, pageSize);
        }
    }
    QByteArray cut = database;
    cut.replace(0, firstPage.size(), firstPage);
    return {cut, log};
}

qint64 CrashedDatabase::sizeInHeader() const
{
    if (database.size() < 100) {
        return 0;
    }
    const auto* header = reinterpret_cast<const uchar*>(database.constData());
    const qint64 pageSize = (header[16] << 8) | header[17];
    // For example, page size bytes 0x10 0x00 give 4096, and with a page count of 3 the result is
    // 12288.
    const qint64 pageCount = qint64(header[28]) << 24 | header[29] << 16 | header[30] << 8 | header[31];
    return pageSize * pageCount;
}

void CrashedDatabase::place() const
{
    TestFiles::write(QStringLiteral("Tavrin.qor"), database);
    TestFiles::write(QStringLiteral("Tavrin.qor-wal"), log);
}
