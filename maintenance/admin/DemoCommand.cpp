/*
 * Fills an empty Tavrin database with a demo firm: two branches, an office position and a night
 * position with their weekly slots, and six employees, each enrolled with a synthetic fingerprint.
 * For each employee, further impressions of the same synthetic finger are saved as PGM images,
 * which can be placed on a scanner to test matching. All inserts happen in one unit of work that
 * is committed only after every employee has been enrolled.
 */
#include "DemoCommand.h"

#include "AdminArguments.h"
#include "AdminOutput.h"

#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "SyntheticFinger.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QDir>

namespace {

// A path relative to the current folder.
const QString fingerFolder = QStringLiteral("demo-fingers");
constexpr int enrolledImpressions = 3;
// Impressions 1 to 3 go into the template. Impressions 4 to 6 are saved as images, so the test
// images are never the enrolled ones.
constexpr int placeableImpressions = 3;

struct DemoEmployee
{
    std::int32_t id;
    const char* name;
    bool nightShift;
    bool secondBranch;
};

// Each id also seeds that employee's synthetic finger, so the same id always gives the same
// fingerprint.
const DemoEmployee employees[] = {{1001, "陳大文", false, false}, {1002, "李小明", false, false},
                                  {1003, "張美玲", false, true},  {1004, "黃志強", true, false},
                                  {1005, "何嘉欣", false, true},  {1006, "吳家豪", true, true}};

// Every hour and day value is narrowed to std::int8_t. The values used here are within 0 to 24 and
// 1 to 7.
void addSlot(quorvDatabase& db, std::int64_t position, int week, int period, int enterHour, int leaveHour)
{
    OfficeHour slot;
    slot.week = std::int8_t(week);
    slot.period = std::int8_t(period);
    slot.enterHour = std::int8_t(enterHour);
    slot.leaveHour = std::int8_t(leaveHour);
    slot.position = position;
    OfficeHourTable::insert(db, slot);
}

// Monday to Friday 09:00-12:00 and 13:00-18:00, Saturday 09:00-13:00.
std::int64_t addOfficePosition(quorvDatabase& db)
{
    POsition clerk;
    clerk.name = "文員";
    clerk.description = "辦公室";
    clerk.permission = POsition::Punch | POsition::Settings;
    clerk.canEarlyLeave = true;
    clerk.lateEnter = 15;
    clerk.lateEnterPunish = 20;
    clerk.lateLeave = 30;
    clerk.lateLeaveAward = 10;
    const std::int64_t oid = PositionTable::insert(db, clerk);
    // Weeks 2 to 6 get two slots each and week 7 gets one, 11 slots in all.
    for (int week = 2; week <= 6; ++week) {
        addSlot(db, oid, week, OfficeHour::Morning, 9, 12);
        addSlot(db, oid, week, OfficeHour::Afternoon, 13, 18);
    }
    addSlot(db, oid, 7, OfficeHour::Morning, 9, 13);
    return oid;
}

// Every night 22:00 to 06:00: an evening slot ending at 24:00 and the next morning from 00:00.
std::int64_t addNightPosition(quorvDatabase& db)
{
    POsition guard;
    guard.name = "保安";
    guard.description = "夜更";
    guard.canEarlyLeave = false;
    const std::int64_t oid = PositionTable::insert(db, guard);
    // Seven days with two slots each, 14 slots in all. The shift is split at midnight because each
    // slot lies within one day.
    for (int week = 1; week <= 7; ++week) {
        addSlot(db, oid, week, OfficeHour::Morning, 0, 6);
        addSlot(db, oid, week, OfficeHour::Evening, 22, 24);
    }
    return oid;
}

// Enrolls as the scanner library does: several impressions, each kept in the template.
bool enrolledTemplate(std::uint32_t finger, std::vector<std::uint8_t>* bytes, QString* error)
{
    const ftrsim::SyntheticFinger synthetic(finger);
    std::vector<std::vector<engine::Minutia>> samples;
    for (int n = 1; n <= enrolledImpressions; ++n) {
        samples.push_back(engine::MinutiaeExtractor::extract(synthetic.impression(std::uint32_t(n))));
        // An impression with no extracted minutiae makes the whole enrolment fail.
        if (samples.back().empty()) {
            *error = QStringLiteral("合成指模 %1 的指紋不清楚.").arg(finger);
            return false;
        }
    }
    *bytes = engine::FingerTemplate::toBytes(samples);
    for (int n = 1; n <= placeableImpressions; ++n) {
        const QString path =
            QDir(fingerFolder).filePath(QStringLiteral("employee-%1-%2.pgm").arg(finger).arg(n));
        std::string writeError;
        // For example, employee 1001's file employee-1001-1.pgm holds impression 4.
        if (!synthetic.impression(std::uint32_t(enrolledImpressions + n))
                 .savePgm(path.toStdString(), &writeError)) {
            *error = QString::fromStdString(writeError);
            return false;
        }
    }
    return true;
}

} // namespace

int DemoCommand::run(const AdminArguments&)
{
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        AdminOutput::complain(QStringLiteral("資料庫開啟錯誤. ") + db.errorText());
        return 1;
    }
    // Refuses to load while another copy has the database open.
    if (db.anotherCopyRunning()) {
        AdminOutput::complain(QStringLiteral("無法同時問啟."));
        return 1;
    }
    // Refuses a database that already has employees or branches, so demo data never mixes with a
    // firm's own data.
    if (EmployeeTable::count(db) > 0 || BranchTable::count(db) > 0) {
        AdminOutput::complain(QStringLiteral("Tavrin.qor 已有公司資料; 示範資料只能載入空的資料庫."));
        return 1;
    }
    // The image folder is made before any insert, so failing to create it leaves the database
    // untouched.
    if (!QDir().mkpath(fingerFolder)) {
        AdminOutput::complain(QStringLiteral("無法建立資料夾 %1.").arg(fingerFolder));
        return 1;
    }
    UnitOfWork work(db);
    const std::int64_t head =
        BranchTable::insert(db, Branch{0, "總行", "中環", "2345 6789", "皇后大道中 1 號", ""});
    const std::int64_t kowloon =
        BranchTable::insert(db, Branch{0, "九龍分行", "旺角", "2388 1234", "彌敦道 600 號", ""});
    const std::int64_t office = addOfficePosition(db);
    const std::int64_t night = addNightPosition(db);
    for (const DemoEmployee& demo : employees) {
        Employee employee;
        employee.id = demo.id;
        employee.name = demo.name;
        employee.branch = demo.secondBranch ? kowloon : head;
        employee.position = demo.nightShift ? night : office;
        // Night staff get 16000 and office staff 18000. Every employee is hired on the same day.
        employee.salary = demo.nightShift ? 16000 : 18000;
        employee.hireDate = DateTime::fromLocal(2024, 3, 1);
        QString error;
        // If enrolment fails, the command returns here, before work.commit is reached.
        if (!enrolledTemplate(std::uint32_t(demo.id), &employee.finger, &error)) {
            AdminOutput::complain(error);
            return 1;
        }
        EmployeeTable::insert(db, employee);
        // For example, this prints "1001 陳大文: demo-fingers/employee-1001-1.pgm … -3.pgm". The
        // first arg fills both places that use %1.
        AdminOutput::say(QStringLiteral("%1 %2: %3/employee-%1-1.pgm … -%4.pgm")
                             .arg(demo.id)
                             .arg(QString::fromUtf8(demo.name), fingerFolder)
                             .arg(placeableImpressions));
    }
    // Everything inserted above is committed together, only after every employee has been
    // enrolled.
    work.commit();
    AdminOutput::say(QStringLiteral("示範資料已載入."));
    return 0;
}
