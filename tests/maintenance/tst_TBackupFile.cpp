/*
 * Pins down TBackupFile's archive format and its behaviour when writing and restoring. A volume
 * holds a length-prefixed title, a total-size word and a file-count word. Then, for each file, it
 * holds a name, a packed date, the segment mark EC2 with a zero byte, and zlib chunks of at most
 * 16384 input bytes, each behind a length word that is negative when the chunk is stored raw, with
 * zero words closing each chunk list and the file list. Larger archives continue in numbered
 * volumes announced by a NEXT:DISK record, and one to three threads must write identical bytes.
 * Restores accept only bare, permitted names and refuse cut or altered archives without touching
 * the existing file; scanFirstVolume walks a volume apart from the reader.
 */
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "maintenance/TBackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Four bytes little-endian, the form of every number in the archive.
QByteArray word(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A four-byte length followed by the bytes, the form of titles and names.
QByteArray text(const QByteArray& bytes)
{
    return word(qint32(bytes.size())) + bytes;
}

// A fixed seed repeats the same bytes on every run; deflate cannot shrink them, so their chunks
// are stored raw.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Repetitive rows that deflate shrinks well, cut to exactly size bytes.
QByteArray ledger(int size)
{
    QByteArray bytes;
    for (int row = 0; bytes.size() < size; ++row)
        bytes +=
            "Work " + QByteArray::number(row) + " employee " + QByteArray::number(row % 37) + " late 0\n";
    bytes.truncate(size);
    return bytes;
}

// Records of a well-formed volume, walked independently of the reader.
struct Scan
{
    QList<qint64> boundaries; // where each record starts
    // Offset of each file's date word, one per file record.
    QList<qint64> dateOffsets;
    // Each chunk's signed length word in order; negative means stored raw.
    QList<qint32> chunkWords;
};

// Walks like recordStarts but stops at the first NEXT:DISK name, whether it stands in a file
// name's place or right after a file's chunks.
Scan scanFirstVolume(const QByteArray& v)
{
    Scan scan;
    qint64 at = 0;
    auto next = [&] {
        scan.boundaries << at;
        const qint32 value = qFromLittleEndian<qint32>(v.constData() + at);
        at += 4;
        return value;
    };
    at += next(); // title
    next();       // total size
    next();       // file count
    for (qint32 name = next(); name != 0; name = next()) {
        const QByteArray stored = v.mid(at, name);
        at += name;
        // A volume that ends between files names the next disk where a file name would be.
        if (stored.startsWith("NEXT:DISK"))
            break;
        scan.dateOffsets << at;
        next(); // date
        do {
            scan.boundaries << at;
            at += 4; // segment mark
            for (qint32 chunk = next(); chunk != 0; chunk = next()) {
                scan.chunkWords << chunk;
                at += std::abs(chunk);
            }
            // The word after a chunk list is the next name's length or the closing zero; a zero
            // gives an empty name, which breaks out so the outer loop reads it and ends.
            const qint32 after = qFromLittleEndian<qint32>(v.constData() + at);
            if (!v.mid(at + 4, after).startsWith("NEXT:DISK"))
                break;
            return scan;
        } while (true);
    }
    return scan;
}

} // namespace

class TestBackupFile : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void writesTheLayoutByteForByte();
    void emptyFileGivesAnEmptySegment();
    void splitsIntoChunksOfSixteenKilobytes();
    void storesIncompressibleChunksRaw();
    void continuesInNumberedVolumes();
    void refusedVolumeKeepsTheOldArchive();
    void tooSmallLimitFails();
    void fullDiskGivesTheSystemsReason();
    void threadsWriteTheSameBytes_data();
    void threadsWriteTheSameBytes();
    void restoresBareNamesOnly_data();
    void restoresBareNamesOnly();
    void truncatedArchiveFailsCleanly();
    void flippedByteFailsCleanly();
    void restoreSetsDateAndOwnerOnlyAccess();
    void volumeNames_data();
    void volumeNames();
};

void TestBackupFile::writesTheLayoutByteForByte()
{
    TempFolder folder;
    TestFiles::write("a.txt", "abc");
    TestFiles::write("empty.dat", "");
    // The packed time halves the seconds, so 21 is stored as 20: time 14<<11 | 30<<5 | 10 is
    // 0x73CA, date 44<<9 | 3<<5 | 5 is 0x5865.
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 30, 21));
    for (const char* name : {"a.txt", "empty.dat"}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    TBackupFile archive;
    // Level None still writes a zlib stream, made of stored blocks, so the expected bytes can be
    // spelled out by hand.
    archive.setCompressionLevel(TBackupFile::CompressionLevel::None);
    QVERIFY2(archive.Backup({" a.txt ", "missing.txt", "empty.dat"}, "x.qbf"),
             qPrintable(archive.errorText()));

    // 2024-03-05 14:30:20 packed: date 0x5865, time 0x73CA.
    const QByteArray date = QByteArray::fromHex("ca736558");
    // A zlib stream at level 0: header, one final stored block of 3 bytes, Adler-32 of "abc".
    const QByteArray abcStream = QByteArray::fromHex("7801"
                                                     "01"
                                                     "0300"
                                                     "fcff") +
                                 "abc" + QByteArray::fromHex("024d0127");
    // The total size is 3, all of it from a.txt, and the file count is 3, the names given, though
    // missing.txt gets no record. The padded name is stored as a.txt. The chunk word 14 counts 2
    // header bytes, 1 block byte, 4 length bytes, 3 data bytes and 4 checksum bytes. empty.dat
    // gets its mark and an immediate zero, and the last zero ends the list.
    const QByteArray expected = text("Backup Quorv") + word(3) + word(3)                      //
                                + text("a.txt") + date + QByteArray("EC2\0", 4)               //
                                + word(14) + abcStream + word(0)                              //
                                + text("empty.dat") + date + QByteArray("EC2\0", 4) + word(0) //
                                + word(0);
    QCOMPARE(TestFiles::read("x.qbf").toHex(), expected.toHex());
}

void TestBackupFile::emptyFileGivesAnEmptySegment()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", "");
    TBackupFile archive;
    QVERIFY(archive.Backup({"Tavrin.qor"}, "x.qbf"));
    const QByteArray bytes = TestFiles::read("x.qbf");
    // An empty file still gets its segment mark, then a zero chunk word and the list's closing
    // zero.
    QVERIFY(bytes.endsWith(QByteArray("EC2\0", 4) + word(0) + word(0)));
    QVERIFY(archive.Verify("x.qbf"));
    QCOMPARE(archive.entries().size(), 1);
    QCOMPARE(archive.entries().first().size, 0);
}

void TestBackupFile::splitsIntoChunksOfSixteenKilobytes()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", ledger(40000));
    TBackupFile archive;
    QList<int> percents;
    archive.OnProgress = [&](const QString&, int percent) { percents << percent; };
    QVERIFY(archive.Backup({"Tavrin.qor"}, "x.qbf"));
    const QByteArray bytes = TestFiles::read("x.qbf");
    const Scan scan = scanFirstVolume(bytes);
    // 40000 bytes make three chunks of 16384, 16384 and 7232 input bytes.
    QCOMPARE(scan.chunkWords.size(), 3);
    // In boundaries the date word's offset is followed by the segment mark's and then the first
    // chunk word's.
    qint64 at = scan.boundaries.at(scan.boundaries.indexOf(scan.dateOffsets.first()) + 2);
    QList<qsizetype> inputSizes;
    for (qint32 length : scan.chunkWords) {
        QVERIFY(length > 0);
        at += 4;
        QByteArray stream = bytes.mid(at, length);
        // qUncompress wants the expected size in front of a zlib stream.
        inputSizes << qUncompress(QByteArray::fromHex("00004000") + stream).size();
        at += length;
    }
    QCOMPARE(inputSizes, (QList<qsizetype>{16384, 16384, 7232}));
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);
    // Progress starts at 0, ends at 100 and never goes back.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
}

void TestBackupFile::storesIncompressibleChunksRaw()
{
    TempFolder folder;
    // The noise fills the first chunk exactly, so it is stored raw as -16384, and the 100 ledger
    // bytes form a second, compressed chunk.
    const QByteArray data = noise(16384, 7) + ledger(100);
    TestFiles::write("Tavrin.qor", data);
    TBackupFile archive;
    QVERIFY(archive.Backup({"Tavrin.qor"}, "x.qbf"));
    const Scan scan = scanFirstVolume(TestFiles::read("x.qbf"));
    QCOMPARE(scan.chunkWords.size(), 2);
    QCOMPARE(scan.chunkWords.first(), -16384);
    QVERIFY(scan.chunkWords.last() > 0);

    QDir().mkdir("out");
    QVERIFY2(archive.Restore("x.qbf", "out"), qPrintable(archive.errorText()));
    QCOMPARE(TestFiles::read("out/Tavrin.qor"), data);
}

void TestBackupFile::continuesInNumberedVolumes()
{
    TempFolder folder;
    const QByteArray data = noise(100000, 11);
    TestFiles::write("Tavrin.qor", data);
    TBackupFile archive;
    // 100000 random bytes make seven raw chunks, six of 16384 and one of 1696. Two fit under 40000
    // with their record words, but three (49152) do not, which gives the volumes 2, 3 and 4 asked
    // for.
    archive.setMaxSize(40000);
    QList<int> asked;
    archive.OnNeedDisk = [&](int volume) {
        asked << volume;
        return true;
    };
    QVERIFY2(archive.Backup({"Tavrin.qor"}, "x.qbf"), qPrintable(archive.errorText()));
    QCOMPARE(asked, (QList<int>{2, 3, 4}));
    const QByteArray first = TestFiles::read("x.qbf");
    // The first volume closes its chunk list with a zero, then names the next volume in a record
    // of its own.
    QVERIFY(first.endsWith(word(0) + text("NEXT:DISK002")));
    for (const char* name : {"x.qbf", "x.002", "x.003", "x.004"})
        QVERIFY2(QFileInfo(name).size() <= 40000, name);
    // A further volume resumes the same file straight away with a segment mark.
    QVERIFY(TestFiles::read("x.002").startsWith(QByteArray("EC2\0", 4)));
    QVERIFY(TestFiles::read("x.004").endsWith(word(0) + word(0)));

    asked.clear();
    QDir().mkdir("out");
    QVERIFY2(archive.Restore("x.qbf", "out"), qPrintable(archive.errorText()));
    QCOMPARE(asked, (QList<int>{2, 3, 4}));
    QCOMPARE(archive.entries().size(), 1);
    QCOMPARE(TestFiles::read("out/Tavrin.qor"), data);
}

void TestBackupFile::refusedVolumeKeepsTheOldArchive()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", noise(100000, 3));
    TestFiles::write("x.qbf", "old archive");
    TBackupFile archive;
    archive.setMaxSize(40000);
    archive.OnNeedDisk = [](int) { return false; };
    // A refused disk fails the whole backup: the old x.qbf is kept and no partial volume or other
    // file is left.
    QVERIFY(!archive.Backup({"Tavrin.qor"}, "x.qbf"));
    QVERIFY(!archive.errorText().isEmpty());
    QCOMPARE(TestFiles::read("x.qbf"), QByteArray("old archive"));
    QCOMPARE(QDir().entryList(QDir::Files), (QStringList{"Tavrin.qor", "x.qbf"}));
}

void TestBackupFile::tooSmallLimitFails()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", ledger(50000));
    TBackupFile archive;
    // 16488 is 104 bytes above one raw chunk and is refused even though this ledger compresses far
    // below it; 16600 is accepted in threadsWriteTheSameBytes.
    archive.setMaxSize(16488);
    QVERIFY(!archive.Backup({"Tavrin.qor"}, "x.qbf"));
    QVERIFY(archive.errorText().contains(QStringLiteral("容不下一個資料塊")));
    QVERIFY(!QFile::exists("x.qbf"));
}

void TestBackupFile::fullDiskGivesTheSystemsReason()
{
    TempFolder folder;
    TestFiles::write(QStringLiteral("Tavrin.qor"), noise(200000, 5));
    // A file size limit fails the writes as a full disk does, with a reason of the system's own.
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 50000;
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with
    // EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    TBackupFile archive;
    const bool written = archive.Backup({QStringLiteral("Tavrin.qor")}, QStringLiteral("x.qbf"));
    // The limit and the handler are restored before any check, because a failing QVERIFY returns
    // at once.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    QVERIFY2(archive.errorText().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(archive.errorText()));
    QVERIFY(!QFile::exists(QStringLiteral("x.qbf")));
}

void TestBackupFile::threadsWriteTheSameBytes_data()
{
    QTest::addColumn<int>("maxSize");
    QTest::newRow("no limit") << 0;
    QTest::newRow("just above the margin") << 16600;
    QTest::newRow("40000") << 40000;
    QTest::newRow("100001") << 100001;
}

void TestBackupFile::threadsWriteTheSameBytes()
{
    QFETCH(int, maxSize);
    TempFolder folder;
    QByteArray data;
    for (quint32 part = 0; part < 12; ++part)
        data += part % 3 == 0 ? noise(20000, part) : ledger(30000 + int(part));
    TestFiles::write("Tavrin.qor", data);
    QList<QList<QByteArray>> archives;
    for (int threads : {1, 2, 3}) {
        TBackupFile archive;
        archive.setMaxSize(maxSize);
        archive.setThreadCount(threads);
        const QString name = QStringLiteral("t%1.qbf").arg(threads);
        QVERIFY2(archive.Backup({"Tavrin.qor"}, name), qPrintable(archive.errorText()));
        QList<QByteArray> volumes{TestFiles::read(name)};
        // Collecting stops at the first volume name that does not exist.
        for (int v = 2; QFile::exists(TBackupFile::volumeName(name, v)); ++v)
            volumes << TestFiles::read(TBackupFile::volumeName(name, v));
        archives << volumes;

        const QString out = QStringLiteral("out%1").arg(threads);
        QDir().mkdir(out);
        QVERIFY2(archive.Restore(name, out), qPrintable(archive.errorText()));
        QCOMPARE(TestFiles::read(out + "/Tavrin.qor"), data);
    }
    // With a limit the archive must really span volumes, or the comparison would say nothing about
    // splitting.
    QVERIFY(maxSize == 0 || archives.first().size() > 1);
    // The volumes written with two and three threads must equal those from one thread, byte for
    // byte.
    QCOMPARE(archives.at(1), archives.at(0));
    QCOMPARE(archives.at(2), archives.at(0));
}

void TestBackupFile::restoresBareNamesOnly_data()
{
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<QString>("restoredAs"); // empty: refused

    // Only the part after the last slash or backslash counts. An empty allowed list admits any
    // bare name, as "climbing out" shows, while "..", an empty name and a name off the list are
    // refused.
    QTest::newRow("windows path") << QByteArray("C:\\quorv\\Tavrin.qor") << QStringList{"Tavrin.qor"}
                                  << "Tavrin.qor";
    QTest::newRow("unix path") << QByteArray("/srv/clock/Tavrin.qor") << QStringList{"Tavrin.qor"}
                               << "Tavrin.qor";
    QTest::newRow("climbing out") << QByteArray("../../etc/evil") << QStringList() << "evil";
    QTest::newRow("dot dot") << QByteArray("a/..") << QStringList() << "";
    QTest::newRow("folder only") << QByteArray("C:\\quorv\\") << QStringList() << "";
    QTest::newRow("another file") << QByteArray("C:\\quorv\\other.txt") << QStringList{"Tavrin.qor"} << "";
}

void TestBackupFile::restoresBareNamesOnly()
{
    QFETCH(QByteArray, storedName);
    QFETCH(QStringList, allowed);
    QFETCH(QString, restoredAs);
    TempFolder folder;
    // qCompress puts a four-byte size in front of its zlib stream; mid(4) leaves the bare stream.
    const QByteArray stream = qCompress(QByteArray("data"), 1).mid(4);
    // Title, total size 4, one file, the stored name, a zero date, the segment mark, one chunk,
    // then the two closing zeros.
    TestFiles::write("x.qbf", text("Backup Quorv") + word(4) + word(1) + text(storedName) + word(0) +
                                  QByteArray("EC2\0", 4) + word(qint32(stream.size())) + stream + word(0) +
                                  word(0));
    QDir().mkpath("out/inner");
    TBackupFile archive;
    archive.setAllowedNames(allowed);
    const bool restored = archive.Restore("x.qbf", "out/inner");
    QCOMPARE(restored, !restoredAs.isEmpty());
    QStringList written;
    // The parent and working folders are searched too, so a name that escaped out/inner would be
    // caught.
    for (const char* dir : {"out/inner", "out", "."})
        written << QDir(dir).entryList(QDir::Files);
    written.removeAll("x.qbf");
    QCOMPARE(written, restoredAs.isEmpty() ? QStringList() : QStringList{restoredAs});
    if (restored)
        QCOMPARE(TestFiles::read("out/inner/" + restoredAs), QByteArray("data"));
    else
        QVERIFY(!archive.errorText().isEmpty());
}

void TestBackupFile::truncatedArchiveFailsCleanly()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", ledger(20000) + noise(16384, 5));
    TestFiles::write("empty.dat", "");
    TBackupFile archive;
    // 20000 ledger bytes and a raw 16384-byte chunk exceed 20000, so a second volume is written.
    archive.setMaxSize(20000);
    QVERIFY(archive.Backup({"Tavrin.qor", "empty.dat"}, "x.qbf"));
    QVERIFY(QFile::exists("x.002"));
    QDir().mkdir("out");
    TestFiles::write("out/Tavrin.qor", "current database");

    for (const QString volume : {"x.qbf", "x.002"}) {
        const QByteArray whole = TestFiles::read(volume);
        QSet<qint64> cuts;
        // The first volume's boundaries, and one and three bytes past each, cut inside words and
        // between records; for x.002 they are just offsets.
        for (qint64 at : scanFirstVolume(TestFiles::read("x.qbf")).boundaries)
            cuts << at << at + 1 << at + 3;
        for (qint64 at = 0; at < whole.size(); at += 997)
            cuts << at;
        for (qint64 cut : cuts) {
            // A cut at or past the end would leave the volume whole.
            if (cut >= whole.size())
                continue;
            TestFiles::write(volume, whole.left(cut));
            QVERIFY2(!archive.Restore("x.qbf", "out"),
                     qPrintable(volume + " cut at " + QString::number(cut)));
            QVERIFY(!archive.errorText().isEmpty());
            QCOMPARE(TestFiles::read("out/Tavrin.qor"), QByteArray("current database"));
        }
        // The volume is made whole again, so only one volume is ever cut at a time.
        TestFiles::write(volume, whole);
    }
    // The same object, after all those refusals, still restores the intact archive.
    QVERIFY(archive.Restore("x.qbf", "out"));
}

void TestBackupFile::flippedByteFailsCleanly()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", ledger(3000));
    TestFiles::write("empty.dat", "");
    TBackupFile archive;
    QVERIFY(archive.Backup({"Tavrin.qor", "empty.dat"}, "x.qbf"));
    const QByteArray whole = TestFiles::read("x.qbf");
    const Scan scan = scanFirstVolume(whole);
    // Nothing can tell a changed date or a larger file count from a true one.
    QSet<qint64> undetectable;
    for (qint64 at : scan.dateOffsets)
        undetectable << at << at + 1 << at + 2 << at + 3;
    // The third boundary is the file-count word, after the title's length and the total size.
    const qint64 count = scan.boundaries.at(2);
    undetectable << count << count + 1 << count + 2 << count + 3;

    // With the names allowed, a flipped name is refused as unknown instead of being restored under
    // a new name.
    archive.setAllowedNames({"Tavrin.qor", "empty.dat"});
    QDir().mkdir("out");
    TestFiles::write("out/Tavrin.qor", "current database");
    for (qint64 at = 0; at < whole.size(); ++at) {
        QByteArray flipped = whole;
        flipped[at] = char(flipped[at] ^ 0x55);
        TestFiles::write("x.qbf", flipped);
        const bool restored = archive.Restore("x.qbf", "out");
        if (undetectable.contains(at)) {
            // An undetectable flip may restore over the file, which is reset for the next round.
            if (restored)
                TestFiles::write("out/Tavrin.qor", "current database");
            continue;
        }
        QVERIFY2(!restored, qPrintable("flipped at " + QString::number(at)));
        QVERIFY(!archive.errorText().isEmpty());
        QCOMPARE(TestFiles::read("out/Tavrin.qor"), QByteArray("current database"));
    }
}

void TestBackupFile::restoreSetsDateAndOwnerOnlyAccess()
{
    TempFolder folder;
    TestFiles::write("Tavrin.qor", ledger(1000));
    // An even second survives the packed time's two-second steps exactly.
    const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 58));
    {
        QFile file("Tavrin.qor");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    TBackupFile archive;
    QVERIFY(archive.Backup({"Tavrin.qor"}, "x.qbf"));
    // The archive itself is not readable by group or others.
    QCOMPARE(QFileInfo("x.qbf").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    QDir().mkdir("out");
    TestFiles::write("out/Tavrin.qor", "older");
    QVERIFY(archive.Restore("x.qbf", "out"));
    const QFileInfo restored("out/Tavrin.qor");
    // The restored file takes the stored date, not the time it was written.
    QCOMPARE(restored.lastModified(), stamp);
    QCOMPARE(restored.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    QCOMPARE(archive.entries().first().date, stamp);
    QCOMPARE(archive.entries().first().name, QStringLiteral("Tavrin.qor"));
}

void TestBackupFile::volumeNames_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("expected");
    // The file name's part from its first dot is replaced by a three-digit volume number; dots in
    // folders do not count, and a name without a dot gets the number appended.
    QTest::newRow("second") << "x.qbf" << 2 << "x.002";
    QTest::newRow("third") << "/media/usb/x.qbf" << 3 << "/media/usb/x.003";
    QTest::newRow("dotted folder") << "/home/a.b/backup" << 2 << "/home/a.b/backup.002";
    QTest::newRow("two dots") << "Tavrin.2024.qbf" << 12 << "Tavrin.012";
    QTest::newRow("two dots in a dotted folder") << "/home/a.b/x.y.qbf" << 2 << "/home/a.b/x.002";
}

void TestBackupFile::volumeNames()
{
    QFETCH(QString, archive);
    QFETCH(int, volume);
    QFETCH(QString, expected);
    QCOMPARE(TBackupFile::volumeName(archive, volume), expected);
}

QTEST_GUILESS_MAIN(TestBackupFile)
#include "tst_TBackupFile.moc"
