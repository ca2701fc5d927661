// Writes one attendance record per unit of work and prints its oid once the commit has returned.
// Without a count it writes until it is killed; with a count it writes that many, copies the
// write-ahead log into the database file as a station's checkpoint does, and ends. With
// --archive NAME it first writes an archive of the database, as a station does on a new day.
#include "TestFirm.h"
#include "maintenance/DatabaseArchive.h"
#include "maintenance/TBackupFile.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QCoreApplication>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString archiveName;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--archive")) {
        archiveName = arguments.at(1);
        arguments = arguments.mid(2);
    }
    const long long records = arguments.isEmpty() ? -1 : arguments.first().toLongLong();
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        return 1;
    }
    TestFirm firm(db);
    const std::int64_t employee = firm.addEmployee(1, "writer", firm.addBranch("b"), firm.addPosition("p"));
    if (!archiveName.isEmpty()) {
        TBackupFile archive;
        DatabaseArchive database(archive);
        if (!database.backup(db, archiveName)) {
            std::fprintf(stderr, "%s\n", database.errorText().toUtf8().constData());
            return 1;
        }
    }
    for (std::int64_t second = 0; records < 0 || second < records; ++second) {
        db.lock();
        Work work;
        work.enter = DateTime::fromStamp(1'700'000'000 + second);
        work.leave = work.enter.addSeconds(60);
        work.employee = employee;
        const std::int64_t oid = WorkTable::insert(db, work);
        db.commit();
        std::printf("%lld\n", static_cast<long long>(oid));
        std::fflush(stdout);
    }
    return sqlite3_wal_checkpoint_v2(db.fileConnection(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                     nullptr) == SQLITE_OK
               ? 0
               : 1;
}
