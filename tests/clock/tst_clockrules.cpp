/*
 * Checks ClockRules, which turns one punch of an employee into work records, against a real
 * database. Each test builds a Station with one employee and one position, adds weekly slots
 * through TestFirm, sets the mock clock to a moment and punches. A punch clocks in when no record
 * is open and clocks out otherwise. The tests then read back the records' enter and leave times,
 * the signed minutes of lateEnter and lateLeave, the sounds played and the board's count of people
 * at work. slotSearch calls the static findSlot on a plain vector, with no database.
 */
#include <QtTest>

#include "MockClock.h"
#include "RecordingSounds.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "clock/ClockRules.h"
#include "store/EmployeeTable.h"
#include "store/PositionTable.h"
#include "store/quorvDatabase.h"

namespace {

// Week day numbers as slots and findSlot take them, with Sunday as 1; the tests need only these
// three days.
constexpr int sunday = 1, monday = 2, tuesday = 3;

// Monday 2 March 2026 plus `days`, at hh:mm:ss local time.
DateTime at(int days, int hour, int minute, int second = 0)
{
    // Every test moment is built here, so the expected DateTime values line up exactly with the
    // ones the punches were made at.
    return DateTime::fromLocal(2026, 3, 2 + days, hour, minute, second);
}

// "d hh:mm" with d days after Monday.
DateTime parseAt(const QString& text)
{
    // Splitting on space or colon turns "1 01:00" into "1", "01" and "00"; seconds are always 0.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[ :]")));
    return at(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

// One employee, 阿明, of one position, on a real database.
class Station
{
public:
    // firm is built on db, and the clock starts at Monday 00:00. folder is declared before db, so
    // it is made before the database and destroyed after it.
    Station() : firm(db), clock(at(0, 0, 0))
    {
        db.open(QStringLiteral("Tavrin"));
        // The employee gets id 1 in the only branch and position; setPosition later changes the
        // rights of that position.
        position = firm.addPosition("職員");
        branch = firm.addBranch("總行");
        employeeOid = firm.addEmployee(1, "阿明", branch, position);
    }

    Employee employee()
    {
        // The employee is read afresh for each punch, so a setPosition made between punches is
        // seen. The commit closes this read before the punch takes its own lock.
        const Employee e = *EmployeeTable::find(db, employeeOid);
        db.commit();
        return e;
    }

    void setPosition(std::int16_t permission, bool canEarlyLeave)
    {
        // Lock, find, change, update and commit form one unit, so the next punch sees the new
        // permission and early-leave flag.
        db.lock();
        POsition p = *PositionTable::find(db, position);
        p.permission = permission;
        p.canEarlyLeave = canEarlyLeave;
        PositionTable::update(db, p);
        db.commit();
    }

    // One punch as the punch loop makes it: clock-in, and clock-out when at work; one unit of work.
    PunchResult punch(const DateTime& now)
    {
        // ClockRules gets no time argument and the test relies on the mock clock, so the clock
        // must be set before the rules run.
        clock.set(now);
        const Employee e = employee();
        db.lock();
        const PunchResult result = ClockRules(db, sounds).punch(e);
        db.commit();
        return result;
    }

    PunchResult clockOut(const DateTime& now)
    {
        clock.set(now);
        const Employee e = employee();
        db.lock();
        // Unlike punch, this calls clockOut directly, so a clock-out can be tried when no record
        // is open.
        PunchResult result = ClockRules(db, sounds).clockOut(e);
        db.commit();
        return result;
    }

    std::vector<Work> records() { return firm.workOf(employeeOid); }

    // Members are built in declaration order. The constructor's firm(db) relies on db coming
    // before firm.
    TempFolder folder;
    quorvDatabase db;
    TestFirm firm;
    MockClock clock;
    RecordingSounds sounds;
    std::int64_t position = 0;
    std::int64_t branch = 0;
    std::int64_t employeeOid = 0;
};

void addDayShifts(Station& station)
{
    // Monday 09:00-12:00 and 13:00-18:00; Tuesday and every later day have no slot.
    station.firm.addSlot(station.position, monday, OfficeHour::Morning, 9, 0, 12, 0);
    station.firm.addSlot(station.position, monday, OfficeHour::Afternoon, 13, 0, 18, 0);
}

} // namespace

class TestClockRules : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void dayShift_data();
    void dayShift();
    void nightShiftIsSplitAtMidnight();
    void stayOverSeveralDaysSkipsTheDaysBetween();
    void staysAroundMidnight_data();
    void staysAroundMidnight();
    void refusals_data();
    void refusals();
    void slotSearch_data();
    void slotSearch();
    void sameSecondStillCloses();
    void withoutOfficeHoursTheWholeStayIsLate();
};

// Minutes are signed. lateEnter 5 is five minutes after a slot's start and -10 is ten minutes
// before it. lateLeave 15 is fifteen minutes before the slot's end and -20 is twenty minutes after
// it. Entering at 12:00 still falls in the morning slot, so lateEnter is 180 counted from 09:00.
// At 18:30 no slot applies, so lateEnter is 0. Entering in the morning and leaving Tuesday 01:00
// gives -780, thirteen hours past the 12:00 end.
void TestClockRules::dayShift_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("canEarlyLeave");
    QTest::addColumn<qint64>("lateEnter");
    QTest::addColumn<QVariant>("lateLeave"); // null: the record stays open
    QTest::addColumn<QString>("message");

    const QString in = QStringLiteral("員工阿明上班了.");
    const QString out = QStringLiteral("員工阿明下班了.");
    QTest::newRow("in 08:50") << "0 08:50"
                              << "" << false << qint64(-10) << QVariant() << in;
    QTest::newRow("in 09:05, morning not ended") << "0 09:05"
                                                 << "" << false << qint64(5) << QVariant() << in;
    QTest::newRow("in 12:00, end minute belongs") << "0 12:00"
                                                  << "" << false << qint64(180) << QVariant() << in;
    QTest::newRow("in 12:30") << "0 12:30"
                              << "" << false << qint64(-30) << QVariant() << in;
    QTest::newRow("in 18:30, no slot") << "0 18:30"
                                       << "" << false << qint64(0) << QVariant() << in;
    // Without early leave, a clock-out before the slot's end is refused with that end in the
    // message. The record stays open, and only the clock-in beep is heard.
    QTest::newRow("out 11:45 refused")
        << "0 08:50"
        << "0 11:45" << false << qint64(-10) << QVariant() << QStringLiteral("未到下班時間: 12:00");
    QTest::newRow("out 11:45 allowed") << "0 08:50"
                                       << "0 11:45" << true << qint64(-10) << QVariant(15) << out;
    QTest::newRow("out 12:20") << "0 08:50"
                               << "0 12:20" << false << qint64(-10) << QVariant(-20) << out;
    QTest::newRow("out Tuesday 01:00") << "0 08:55"
                                       << "1 01:00" << false << qint64(-5) << QVariant(-780) << out;
    QTest::newRow("out exactly at the end") << "0 12:30"
                                            << "0 18:00" << false << qint64(-30) << QVariant(0) << out;
}

void TestClockRules::dayShift()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(bool, canEarlyLeave);
    QFETCH(qint64, lateEnter);
    QFETCH(QVariant, lateLeave);
    QFETCH(QString, message);
    Station station;
    addDayShifts(station);
    station.setPosition(POsition::Punch, canEarlyLeave);

    // Every row first clocks in and must get a board showing one person at work.
    PunchResult result = station.punch(parseAt(in));
    QCOMPARE(result.outcome, PunchResult::ClockedIn);
    QVERIFY(result.board.has_value());
    QCOMPARE(result.board->totalWork, 1);
    // With no clock-out the result is still the clock-in's, so the clock-in message is what gets
    // compared.
    if (!out.isEmpty()) {
        result = station.punch(parseAt(out));
    }
    QCOMPARE(result.message, message);

    const std::vector<Work> records = station.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].enter, parseAt(in));
    QCOMPARE(records[0].lateEnter, lateEnter);
    if (lateLeave.isNull()) {
        QVERIFY(records[0].isOpen());
        QCOMPARE(station.sounds.played, QStringList{"beep"});
    } else {
        QCOMPARE(result.outcome, PunchResult::ClockedOut);
        // The stored leave is one second after the punch.
        QCOMPARE(records[0].leave, parseAt(out).addSeconds(1));
        QCOMPARE(records[0].lateLeave, lateLeave.toLongLong());
        // Clock-in plays beep and clock-out plays exclamation, each exactly once.
        QCOMPARE(station.sounds.played, (QStringList{"beep", "exclamation"}));
        QCOMPARE(result.board->totalWork, 0);
    }
}

void TestClockRules::nightShiftIsSplitAtMidnight()
{
    Station station;
    // Monday 22:00-24:00 and Tuesday 00:00-06:00 make one night across midnight.
    station.firm.addSlot(station.position, monday, OfficeHour::Evening, 22, 0, 24, 0);
    station.firm.addSlot(station.position, tuesday, OfficeHour::Morning, 0, 0, 6, 0);

    QCOMPARE(station.punch(at(0, 21, 50)).outcome, PunchResult::ClockedIn);
    // One punch at Tuesday 06:10 closes the stay as two records. Monday's record ends at 23:59:59
    // with lateLeave 0, since its slot ends at 24:00. Tuesday's record starts at 00:00 with
    // lateEnter 0 and leaves ten minutes past 06:00, giving -10.
    const PunchResult result = station.punch(at(1, 6, 10));
    QCOMPARE(result.outcome, PunchResult::ClockedOut);
    QCOMPARE(result.message, QStringLiteral("員工阿明下班了."));

    const std::vector<Work> records = station.records();
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0].enter, at(0, 21, 50));
    QCOMPARE(records[0].leave, at(0, 23, 59, 59));
    QCOMPARE(records[0].lateEnter, std::int64_t(-10));
    QCOMPARE(records[0].lateLeave, std::int64_t(0));
    QCOMPARE(records[1].enter, at(1, 0, 0));
    QCOMPARE(records[1].leave, at(1, 6, 10, 1));
    QCOMPARE(records[1].lateEnter, std::int64_t(0));
    QCOMPARE(records[1].lateLeave, std::int64_t(-10));
    // The split plays no second sound: there is one beep and one exclamation.
    QCOMPARE(station.sounds.played, (QStringList{"beep", "exclamation"}));
}

void TestClockRules::stayOverSeveralDaysSkipsTheDaysBetween()
{
    Station station;
    station.firm.addSlot(station.position, monday, OfficeHour::Evening, 18, 0, 24, 0);
    station.firm.addSlot(station.position, tuesday, OfficeHour::Morning, 0, 0, 6, 0);

    // Leaving Wednesday 07:00 after entering Monday 18:00 gives two records, not three; Tuesday,
    // the day between, gets none.
    station.punch(at(0, 18, 0));
    QCOMPARE(station.punch(at(2, 7, 0)).outcome, PunchResult::ClockedOut);

    const std::vector<Work> records = station.records();
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0].leave, at(0, 23, 59, 59));
    QCOMPARE(records[1].enter, at(2, 0, 0));
    QCOMPARE(records[1].leave, at(2, 7, 0, 1));
    QCOMPARE(records[1].lateLeave, std::int64_t(-420)); // Wednesday has no slot
}

void TestClockRules::staysAroundMidnight_data()
{
    // "d hh:mm-hh:mm", d days after Monday; a morning slot when it starts before noon, else an evening one.
    QTest::addColumn<QStringList>("officeHours");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<qint64>("lateEnter");
    QTest::addColumn<qint64>("lateLeave");

    // Entering Monday 23:30 with only Tuesday's 00:00-06:00 slot gives lateEnter -30 against
    // Tuesday's start, and the stay remains one record.
    QTest::newRow("no slot on the entry day: judged by the next day's")
        << QStringList{"1 00:00-06:00"} << "0 23:30"
        << "1 05:00" << qint64(-30) << qint64(59);
    // Entering at 19:00 in an 18:00-24:00 slot is 60 late, and leaving at 23:00 is 60 early. No
    // midnight is crossed, so nothing is split.
    QTest::newRow("a stay within one day before a slot's 24:00 end is not split")
        << QStringList{"0 18:00-24:00"} << "0 19:00"
        << "0 23:00" << qint64(60) << qint64(60);
}

// Each stay ends as one record, closed at the punch.
void TestClockRules::staysAroundMidnight()
{
    QFETCH(QStringList, officeHours);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(qint64, lateEnter);
    QFETCH(qint64, lateLeave);
    Station station;
    // Early leave is allowed, so leaving before a slot's end, as both rows do, closes the record
    // instead of being refused.
    station.setPosition(POsition::Punch, true);
    for (const QString& slot : officeHours) {
        // Splitting on space, colon and dash turns "1 00:00-06:00" into day, start hour, start
        // minute, end hour and end minute.
        const QStringList parts = slot.split(QRegularExpression(QStringLiteral("[ :-]")));
        const int enterHour = parts[1].toInt();
        station.firm.addSlot(station.position, monday + parts[0].toInt(),
                             enterHour < 12 ? OfficeHour::Morning : OfficeHour::Evening, enterHour,
                             parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }

    QCOMPARE(station.punch(parseAt(in)).outcome, PunchResult::ClockedIn);
    QCOMPARE(station.punch(parseAt(out)).outcome, PunchResult::ClockedOut);
    const std::vector<Work> records = station.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].leave, parseAt(out).addSeconds(1));
    QCOMPARE(records[0].lateEnter, lateEnter);
    QCOMPARE(records[0].lateLeave, lateLeave);
}

void TestClockRules::refusals_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("outcome");
    // Permission 0 gives no punch right, so the very first punch is refused and nothing is
    // written.
    QTest::newRow("clock-in without punch right") << "in-no-right"
                                                  << "員工阿明沒有權限打卡." << int(PunchResult::Refused);
    // The employee clocks in under the default position, which is then reduced to Settings. The
    // next punch tries to clock out and is refused, and the record stays open.
    QTest::newRow("clock-out after the right was taken")
        << "out-no-right"
        << "員工阿明沒有權限打卡." << int(PunchResult::NotClockedOut);
    QTest::newRow("clock-out when not at work") << "out-not-in"
                                                << "員工阿明未上班." << int(PunchResult::NotClockedOut);
}

void TestClockRules::refusals()
{
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    QFETCH(int, outcome);
    Station station;
    addDayShifts(station);
    PunchResult result;
    std::vector<Work> before;
    if (scenario == QLatin1String("in-no-right")) {
        station.setPosition(0, false);
        result = station.punch(at(0, 9, 0));
    } else if (scenario == QLatin1String("out-no-right")) {
        station.punch(at(0, 9, 0));
        station.setPosition(POsition::Settings, true);
        before = station.records();
        // Dropping the clock-in beep leaves only the refused punch to be checked for silence.
        station.sounds.played.clear();
        result = station.punch(at(0, 18, 0));
    } else {
        result = station.clockOut(at(0, 18, 0));
    }
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.message, message);
    QVERIFY(!result.board.has_value());
    QVERIFY(station.sounds.played.isEmpty());
    const std::vector<Work> after = station.records();
    // In the first and last scenarios before is empty, so no record may exist. In the second, the
    // one open record must keep the same leave.
    QCOMPARE(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        QVERIFY(after[i].isOpen());
        QCOMPARE(after[i].leave, before[i].leave);
    }
}

void TestClockRules::slotSearch_data()
{
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("slot");
    // Sunday 10:00-14:00; Monday 09:00-12:00 and 12:00-18:00.
    QTest::newRow("before the first slot") << monday << 7 << 0 << 1;
    QTest::newRow("at a start, earlier slot ends there") << monday << 12 << 0 << 1;
    QTest::newRow("one minute later") << monday << 12 << 1 << 2;
    QTest::newRow("at the last end") << monday << 18 << 0 << 2;
    QTest::newRow("after the last slot") << monday << 18 << 1 << -1;
    QTest::newRow("first slot of the day is not inside the day before") << monday << 9 << 0 << 1;
    QTest::newRow("at a start without an earlier slot") << sunday << 10 << 0 << 0;
    QTest::newRow("a day without slots") << tuesday << 10 << 0 << -1;
}

void TestClockRules::slotSearch()
{
    QFETCH(int, week);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, slot);
    // The lambda's arguments fill the week day, period, start and end in order; the outer fields
    // stay fixed at 0 and 1.
    auto make = [](int w, int period, int eh, int em, int lh, int lm) {
        return OfficeHour{0,
                          std::int8_t(w),
                          std::int8_t(period),
                          std::int8_t(eh),
                          std::int8_t(em),
                          std::int8_t(lh),
                          std::int8_t(lm),
                          1};
    };
    const std::vector<OfficeHour> officeHours{make(sunday, 1, 10, 0, 14, 0), make(monday, 1, 9, 0, 12, 0),
                                              make(monday, 3, 12, 0, 18, 0)};
    // findSlot is static and works on the vector alone, with no database or clock.
    QCOMPARE(ClockRules::findSlot(officeHours, week, hour, minute), slot);
}

void TestClockRules::sameSecondStillCloses()
{
    Station station;
    station.setPosition(POsition::Punch, true);
    addDayShifts(station);
    // Two punches at the same second. Because leave is set one second past the punch, leave minus
    // enter is 1 and the record counts as closed.
    const DateTime moment = at(0, 10, 0, 30);
    station.punch(moment);
    QCOMPARE(station.punch(moment).outcome, PunchResult::ClockedOut);
    const std::vector<Work> records = station.records();
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].leave - records[0].enter, std::int64_t(1));
    QVERIFY(!records[0].isOpen());
}

void TestClockRules::withoutOfficeHoursTheWholeStayIsLate()
{
    Station station;
    // With no slots, lateEnter is 0 and lateLeave is the whole stay negated: 10:00 to 15:30 is 330
    // minutes, so -330.
    QCOMPARE(station.punch(at(0, 10, 0)).outcome, PunchResult::ClockedIn);
    QCOMPARE(station.punch(at(0, 15, 30)).outcome, PunchResult::ClockedOut);
    // The second stay runs from Tuesday 10:00 for 30 days, which is 43200 minutes. That is below
    // the -32768 floor of a 16-bit value, and the stay is still kept as one record.
    station.punch(at(1, 10, 0));
    station.punch(at(31, 10, 0)); // a month later: no 16-bit wrap
    const std::vector<Work> records = station.records();
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0].lateEnter, std::int64_t(0));
    QCOMPARE(records[0].lateLeave, std::int64_t(-330));
    QCOMPARE(records[1].lateLeave, std::int64_t(-43200));
}

QTEST_GUILESS_MAIN(TestClockRules)
#include "tst_clockrules.moc"
