/*
 * Fills a database for benchmarks: 400 employees, each with 3000 random template bytes, in one
 * commit, then attendance in commits of 50 000 rows until the file reaches the requested size.
 */
#include "BenchDatabase.h"

#include "store/EmployeeTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QFileInfo>
#include <QRandomGenerator>

void BenchDatabase::build(quorvDatabase& db, qint64 fileSize)
{
    // A fixed seed gives the same content on every run.
    QRandomGenerator random(2024);
    std::vector<std::int64_t> employees;
    db.lock();
    for (int i = 0; i < 400; ++i) {
        Employee employee;
        employee.id = 1000 + i;
        employee.name = "員工" + std::to_string(i);
        employee.hkid = "A" + std::to_string(1234560 + i);
        employee.phone = std::to_string(91000000 + i);
        employee.address = "香港九龍彌敦道" + std::to_string(i) + "號";
        employee.finger.resize(3000);
        for (auto& byte : employee.finger)
            byte = std::uint8_t(random.bounded(256));
        employees.push_back(EmployeeTable::insert(db, employee));
    }
    db.commit();
    const QString file = db.filePath();
    std::int64_t stamp = 1'500'000'000;
    // Size is checked only between batches, so the file can end up to one batch past fileSize.
    while (QFileInfo(file).size() < fileSize) {
        db.lock();
        for (int i = 0; i < 50000; ++i) {
            Work work;
            work.employee = employees[std::size_t(random.bounded(int(employees.size())))];
            // Stamps advance 0 to 59 seconds per row; leave falls 8 to 9 hours after enter.
            stamp += random.bounded(60);
            work.enter = DateTime::fromStamp(stamp);
            work.leave = DateTime::fromStamp(stamp + 8 * 3600 + random.bounded(3600));
            work.lateEnter = random.bounded(-15, 30);
            work.lateLeave = random.bounded(-60, 10);
            WorkTable::insert(db, work);
        }
        db.commit();
    }
}
