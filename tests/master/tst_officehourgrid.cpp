/*
 * Checks OfficeHourGrid, a table of day columns and slot rows holding HHMM text, through three
 * behaviours: its validation messages, its conversion to and from OfficeHour records, and the
 * copying it does when a day heading is pressed. Each case builds a grid from (column, row, text)
 * triples with gridOf, so only the listed cells are filled. describe flattens records into one
 * comparable string. The data-driven tests take their rows from the matching _data methods through
 * QFETCH. The record tests check the conversion in both directions against each other.
 */
#include "TestEnvironment.h"
#include "master/OfficeHourGrid.h"

#include <QtTest>

namespace {

// One filled cell. Column is the day, Sunday = 1 to Saturday = 7. Row is the slot: rows 1–2 hold
// the morning start and end, 3–4 the afternoon and 5–6 the evening, as the validation cases show.
// Text is the raw entry as typed.
struct Cell
{
    int column;
    int row;
    const char* text;
};
using Cells = QList<Cell>;

// Starts from a default grid, so any cell not listed keeps its fresh value. setCell runs in list
// order, so a later triple for the same cell overwrites an earlier one.
OfficeHourGrid gridOf(const Cells& cells)
{
    OfficeHourGrid grid;
    for (const Cell& cell : cells) {
        grid.setCell(cell.column, cell.row, QString::fromUtf8(cell.text));
    }
    return grid;
}

// Renders each record as week/period enter-leave with no zero padding, so Sunday morning from 8:30
// to 12:00 reads 1/1 8:30-12:0. Records are joined with ", " in the order given, which lets tests
// check ordering too. An empty vector gives an empty string.
QString describe(const std::vector<OfficeHour>& records)
{
    QStringList parts;
    for (const OfficeHour& r : records) {
        parts << QStringLiteral("%1/%2 %3:%4-%5:%6")
                     .arg(r.week)
                     .arg(r.period)
                     .arg(r.enterHour)
                     .arg(r.enterMinute)
                     .arg(r.leaveHour)
                     .arg(r.leaveMinute);
    }
    return parts.join(QStringLiteral(", "));
}

// Day column numbers as the grid uses them. Friday has no name here, so it is written as 6.
constexpr int sun = 1, mon = 2, tue = 3, wed = 4, sat = 7;

} // namespace

// Lets QTest::addColumn and QFETCH carry a Cells list as row data.
Q_DECLARE_METATYPE(Cells)

class TestOfficeHourGrid : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain before the application object is constructed, so the environment is
    // ready before anything else runs.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void validation_data();
    void validation();
    void recordsInWeekOrder();
    void recordsBackToGrid();
    void pressesOnHeadings_data();
    void pressesOnHeadings();
};

// Each row pairs some cells with the exact text validate() must return, and an empty text means
// the grid is accepted. The rows cover the order of a day's shifts, the HHMM shape, hour and
// minute ranges, an end of 2400 that requires the next morning to start at 0000, and which fault
// is reported first.
void TestOfficeHourGrid::validation_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QString>("message");

    QTest::newRow("two sound shifts")
        << Cells{{mon, 1, "0800"}, {mon, 2, "1200"}, {mon, 3, "1300"}, {mon, 4, "1700"}} << "";
    // An afternoon start equal to the morning end passes, so the ordering rule only refuses an
    // earlier start.
    QTest::newRow("afternoon starts where the morning ends")
        << Cells{{mon, 1, "0900"}, {mon, 2, "1200"}, {mon, 3, "1200"}, {mon, 4, "1800"}} << "";
    QTest::newRow("afternoon starts before the morning ends")
        << Cells{{mon, 1, "0800"}, {mon, 2, "1200"}, {mon, 3, "1130"}, {mon, 4, "1400"}}
        << "星期一下午上班時間必須大過上午下班時間.";
    QTest::newRow("evening starts before the afternoon ends")
        << Cells{{mon, 3, "1300"}, {mon, 4, "1800"}, {mon, 5, "1700"}, {mon, 6, "2000"}}
        << "星期一晚上上班時間必須大過下午下班時間.";
    QTest::newRow("start with a letter")
        << Cells{{mon, 1, "08a0"}, {mon, 2, "1200"}} << "星期一上午上班時間必須是HHMM字樣.";
    QTest::newRow("start of three digits")
        << Cells{{mon, 1, "930"}, {mon, 2, "1200"}} << "星期一上午上班時間必須是HHMM字樣.";
    // Start and end are both 2400, so only the hour-range rule can fire.
    QTest::newRow("start hour 24") << Cells{{mon, 1, "2400"}, {mon, 2, "2400"}}
                                   << "星期一上午上班小時必須少過24.";
    QTest::newRow("start minute 60") << Cells{{mon, 1, "2360"}, {mon, 2, "2360"}}
                                     << "星期一上午上班分鐘必須少過59.";
    // An end equal to its start passes too, so the end-after-start check is not strict.
    QTest::newRow("start 2359 ending at once") << Cells{{mon, 1, "2359"}, {mon, 2, "2359"}} << "";
    QTest::newRow("start without an end") << Cells{{mon, 1, "0800"}} << "星期一上午下班時間必須是HHMM字樣.";
    QTest::newRow("end before the start")
        << Cells{{mon, 1, "0800"}, {mon, 2, "0700"}} << "星期一上午下班時間必須大過上午上班時間.";
    QTest::newRow("end with a colon")
        << Cells{{mon, 1, "0800"}, {mon, 2, "12:0"}} << "星期一上午下班時間必須是HHMM字樣.";
    QTest::newRow("end of three digits")
        << Cells{{mon, 1, "0800"}, {mon, 2, "930"}} << "星期一上午下班時間必須是HHMM字樣.";
    // 2400 is refused as an afternoon end even though Tuesday starts at 0000, so only an evening
    // may end at 2400.
    QTest::newRow("afternoon ending at 2400")
        << Cells{{mon, 3, "1300"}, {mon, 4, "2400"}, {tue, 1, "0000"}, {tue, 2, "0100"}}
        << "星期一下午下班小時必須少過24.";
    QTest::newRow("evening ending at 2500")
        << Cells{{wed, 5, "1800"}, {wed, 6, "2500"}} << "星期三晚上下班小時必須少過24.";
    // 2430 gets a different message from 2500, because the hour 24 is allowed here but only as
    // 2400.
    QTest::newRow("evening ending at 2430")
        << Cells{{wed, 5, "1800"}, {wed, 6, "2430"}} << "星期三晚上下班小時必須少過24或是2400.";
    // An empty next morning counts as not starting at 0000.
    QTest::newRow("2400 with the next morning empty")
        << Cells{{mon, 5, "1800"}, {mon, 6, "2400"}} << "星期二上午上班時間必須是0000.";
    QTest::newRow("2400 with the next morning at 0100")
        << Cells{{mon, 5, "1800"}, {mon, 6, "2400"}, {tue, 1, "0100"}, {tue, 2, "0600"}}
        << "星期二上午上班時間必須是0000.";
    QTest::newRow("2400 with the next morning at 0000")
        << Cells{{mon, 5, "1800"}, {mon, 6, "2400"}, {tue, 1, "0000"}, {tue, 2, "0600"}} << "";
    // The day after Saturday wraps round to Sunday's column.
    QTest::newRow("Saturday's 2400 looks at Sunday")
        << Cells{{sat, 5, "1800"}, {sat, 6, "2400"}} << "星期日上午上班時間必須是0000.";
    QTest::newRow("Saturday's 2400 with Sunday at 0000")
        << Cells{{sat, 5, "1800"}, {sat, 6, "2400"}, {sun, 1, "0000"}, {sun, 2, "0600"}} << "";
    QTest::newRow("end minute 60") << Cells{{mon, 1, "0800"}, {mon, 2, "1260"}}
                                   << "星期一上午下班分鐘必須少過59.";
    // An end whose start is empty raises nothing.
    QTest::newRow("an end without a start is ignored") << Cells{{mon, 2, "1200"}} << "";
    // Monday's three-digit start would fail, but Sunday's missing end is the one reported, so days
    // are scanned from column 1 and the first fault found is returned.
    QTest::newRow("days are checked Sunday first")
        << Cells{{mon, 1, "930"}, {mon, 2, "1200"}, {sun, 1, "0800"}} << "星期日上午下班時間必須是HHMM字樣.";
}

// The whole message is compared, so its wording and the trailing full stop both matter.
void TestOfficeHourGrid::validation()
{
    QFETCH(Cells, cells);
    QFETCH(QString, message);
    QCOMPARE(gridOf(cells).validate(), message);
}

// Cells are set in scrambled order, and Wednesday has only an end. The expected string shows
// records sorted by week and then by period, the lone end dropped, and the Sunday evening kept
// with a leave hour of 24 beside Monday's 0000 start.
void TestOfficeHourGrid::recordsInWeekOrder()
{
    const OfficeHourGrid grid = gridOf({{sat, 1, "0900"},
                                        {sat, 2, "1300"},
                                        {sun, 5, "1800"},
                                        {sun, 6, "2400"},
                                        {mon, 1, "0000"},
                                        {mon, 2, "0200"},
                                        {sun, 1, "0830"},
                                        {sun, 2, "1200"},
                                        {wed, 4, "1700"}});
    QVERIFY(grid.validate().isEmpty());
    QCOMPARE(describe(grid.toRecords()),
             QStringLiteral("1/1 8:30-12:0, 1/5 18:0-24:0, 2/1 0:0-2:0, 7/1 9:0-13:0"));
}

// Builds the records by hand and checks that fromRecords writes each time as four-digit HHMM into
// the slot pair for its period. The Saturday minutes are left at OfficeHour's defaults, and the
// expected cells read 1800 and 2400. The second comparison closes the round trip.
void TestOfficeHourGrid::recordsBackToGrid()
{
    std::vector<OfficeHour> records(2);
    records[0].week = mon;
    records[0].period = OfficeHour::Morning;
    records[0].enterHour = 8;
    records[0].enterMinute = 30;
    records[0].leaveHour = 12;
    records[0].leaveMinute = 5;
    records[1].week = sat;
    records[1].period = OfficeHour::Evening;
    records[1].enterHour = 18;
    records[1].leaveHour = 24;
    const OfficeHourGrid grid = OfficeHourGrid::fromRecords(records);
    // Comparing whole grids also shows that no other cell was written.
    QCOMPARE(grid, gridOf({{mon, 1, "0830"}, {mon, 2, "1205"}, {sat, 5, "1800"}, {sat, 6, "2400"}}));
    QCOMPARE(describe(grid.toRecords()), describe(records));
}

// Row 0 is the heading row and column 0 the corner. A left press copies the previous day into the
// pressed day, and a right press copies the next day. There is no wrap at either end of the week,
// and a copiedFrom of 0 means the grid must stay unchanged.
void TestOfficeHourGrid::pressesOnHeadings_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("rightButton");
    QTest::addColumn<int>("copiedFrom"); // 0: nothing copied
    QTest::addColumn<int>("copiedTo");

    QTest::newRow("left on Tuesday takes Monday") << 0 << tue << false << mon << tue;
    QTest::newRow("right on Monday takes Tuesday") << 0 << mon << true << tue << mon;
    QTest::newRow("left on Saturday takes Friday") << 0 << sat << false << 6 << sat;
    QTest::newRow("right on Sunday takes Monday") << 0 << sun << true << mon << sun;
    QTest::newRow("left on Sunday") << 0 << sun << false << 0 << 0;
    QTest::newRow("right on Saturday") << 0 << sat << true << 0 << 0;
    QTest::newRow("top-left cell") << 0 << 0 << false << 0 << 0;
    QTest::newRow("a time cell") << 2 << tue << false << 0 << 0;
}

void TestOfficeHourGrid::pressesOnHeadings()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, rightButton);
    QFETCH(int, copiedFrom);
    QFETCH(int, copiedTo);

    // Every day different, so any copy shows.
    OfficeHourGrid grid;
    // Each cell reads as the day followed by the slot padded to three digits, so day 3, slot 2
    // reads 3002 and every cell in the grid is distinct.
    for (int day = 1; day <= OfficeHourGrid::dayCount; ++day) {
        for (int slot = 1; slot <= OfficeHourGrid::slotCount; ++slot) {
            grid.setCell(day, slot, QStringLiteral("%1%2").arg(day).arg(slot, 3, 10, QLatin1Char('0')));
        }
    }
    OfficeHourGrid expected = grid;
    if (copiedFrom != 0) {
        for (int slot = 1; slot <= OfficeHourGrid::slotCount; ++slot) {
            expected.setCell(copiedTo, slot, grid.cell(copiedFrom, slot));
        }
    }
    // The return value must say whether a copy happened, and the grid must match the expected copy
    // cell for cell.
    QCOMPARE(grid.copyForPress(row, column, rightButton), copiedFrom != 0);
    QCOMPARE(grid, expected);
}

QTEST_GUILESS_MAIN(TestOfficeHourGrid)
#include "tst_officehourgrid.moc"
