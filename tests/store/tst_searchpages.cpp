/*
 * Checks that employee and branch searches page correctly and keep their name indexes current.
 * initTestCase fills one shared database with 224 employees and 225 branches whose numbers repeat
 * and whose oids skip removed records. It keeps, for each record, its sort text, oid and name.
 * Each data row of the two paging tests gives a name filter. expected applies that filter to the
 * kept records, and walkPages moves through the store's pages by key and by position inside one
 * read unit, comparing each page with the same slice of that list. The last two tests each open
 * their own database inside a local TempFolder.
 */
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

// Each page holds up to this many rows, both in the requests sent and in the slices they are
// compared with.
constexpr int rowsPerPage = 10;

using Search = std::function<SearchPage(const SearchFilter&, const PageRequest&)>;

// One row as compared: rows match only when both oid and name text agree, so rows with equal order
// text that come back swapped show up as a mismatch.
struct Listed
{
    std::int64_t oid;
    std::string cell; // the name
};

// Names with the pattern characters LIKE would take as wildcards, and none with letters whose case
// the two stores compare differently.
std::string nameOf(int n)
{
    // Two parts, picked by n % 7 and by (n / 7) % 7, surround the number, so pattern characters
    // fall at the start, middle and end of names. For n = 8 both picks are parts[1], since 8 % 7
    // and 8 / 7 are both 1.
    static const char* const parts[] = {"陳", "李%", "_", "\\", "陳大文", "%_\\", "黃"};
    return parts[n % 7] + std::to_string(n) + parts[(n / 7) % 7];
}

// What paging by position through the whole selection gives: the records in the search's order
// whose name holds the text.
std::vector<Listed> expected(std::vector<std::tuple<std::string, std::int64_t, std::string>> records,
                             const std::string& text)
{
    // Ties on the order text are broken by oid, since repeated employee numbers give equal texts;
    // a branch's order text is its name.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<Listed> listed;
    for (const auto& [order, oid, name] : records) {
        // This is a byte search in UTF-8, so a multibyte character matches only as a whole
        // character. The empty text of the no-filter row matches every record.
        if (name.find(text) != std::string::npos) {
            listed.push_back({oid, name});
        }
    }
    return listed;
}

std::vector<Listed> listedOn(const SearchPage& page, std::size_t nameColumn)
{
    std::vector<Listed> listed;
    for (const SearchRow& row : page.rows) {
        listed.push_back({row.oid, row.cells.at(nameColumn)});
    }
    return listed;
}

QString describe(const std::vector<Listed>& rows)
{
    QStringList texts;
    for (const Listed& row : rows) {
        // Pages are compared as this text so that a mismatch message shows both lists as oid:name
        // pairs.
        texts << QStringLiteral("%1:%2").arg(row.oid).arg(QString::fromStdString(row.cell));
    }
    return texts.join(QLatin1Char(' '));
}

// Walks the pages as the search dialog does and compares each with the same page by position.
void walkPages(quorvDatabase& db, const Search& search, std::size_t nameColumn, const SearchFilter& filter,
               const std::vector<Listed>& all)
{
    // Both bounds are clamped to the list, so a slice past the end is empty and the last slice may
    // be short: with 224 rows, slice(220, 10) has 4.
    const auto slice = [&all](int first, int count) {
        const auto from = all.begin() + std::min<std::ptrdiff_t>(first, std::ptrdiff_t(all.size()));
        return std::vector<Listed>(from, from + std::min<std::ptrdiff_t>(count, all.end() - from));
    };
    const auto check = [&](const SearchPage& page, int first, const char* move) {
        QCOMPARE(page.total, int(all.size()));
        const std::vector<Listed> want = slice(first, rowsPerPage);
        QVERIFY2(describe(listedOn(page, nameColumn)) == describe(want),
                 qPrintable(QStringLiteral("%1 at %2: %3, expected %4")
                                .arg(QLatin1String(move))
                                .arg(first)
                                .arg(describe(listedOn(page, nameColumn)), describe(want))));
    };
    // Rounds up: 224 rows give 23 pages, the last holding 4.
    const int pages = (int(all.size()) + rowsPerPage - 1) / rowsPerPage;
    QVERIFY2(pages >= 4, "the walk needs a middle and a last page");
    // Every move reads one snapshot, so totals and keys cannot shift between pages.
    UnitOfWork reading(db, UnitOfWork::Read);

    SearchPage page = search(filter, {PageRequest::Position, 0, {}, rowsPerPage});
    check(page, 0, "first");
    int at = 0;
    // Steps forward by the key of each page's last row until past the middle. With 23 pages the
    // loop runs 12 times, checks the page at 120 last, and leaves at = 120.
    for (; at / rowsPerPage < pages / 2 + 1; at += rowsPerPage) {
        page = search(filter, {PageRequest::After, 0, page.rows.back().key, rowsPerPage});
        check(page, at + rowsPerPage, "next");
    }
    // Asking for rows before the first row of the page at `at` must give the page just before it,
    // at at - 10.
    page = search(filter, {PageRequest::Before, 0, page.rows.front().key, rowsPerPage});
    check(page, at - rowsPerPage, "previous");
    // From the first row's key includes that row, so this request repeats the page just reached.
    page = search(filter, {PageRequest::From, 0, page.rows.front().key, rowsPerPage});
    check(page, at - rowsPerPage, "same page again");

    // Position requests jump without keys; with 23 pages the last page starts at 220 and the
    // middle one at 110.
    const int last = (pages - 1) * rowsPerPage;
    check(search(filter, {PageRequest::Position, last, {}, rowsPerPage}), last, "last");
    const int middle = pages / 2 * rowsPerPage;
    check(search(filter, {PageRequest::Position, middle, {}, rowsPerPage}), middle, "jump");
    reading.commit();
}

} // namespace

class TestSearchPages : public QObject
{
    Q_OBJECT

public:
    // QTest calls this before the application object is made, so the environment is set before any
    // database is opened.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void employeePages_data();
    void employeePages();
    void branchPages_data();
    void branchPages();
    void changedNamesAreFound();
    void olderFileGetsTheIndex();

private:
    void addFilters();

    // Declared before m_db. cleanupTestCase still resets them in an explicit order, so the
    // database is closed before the folder is released.
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<quorvDatabase> m_db;
    std::vector<std::tuple<std::string, std::int64_t, std::string>> m_employees; // id as text, oid, name
    // Order text, oid and name; the order text here is the name itself.
    std::vector<std::tuple<std::string, std::int64_t, std::string>> m_branches;
};

// Numbers with gaps and repeats, oids with gaps where records were removed.
void TestSearchPages::initTestCase()
{
    m_folder = std::make_unique<TempFolder>();
    m_db = std::make_unique<quorvDatabase>();
    QVERIFY(m_db->open(QStringLiteral("Tavrin")));
    TestFirm firm(*m_db);
    const std::int64_t position = firm.addPosition("工人");
    UnitOfWork writing(*m_db);
    const std::int64_t branch = BranchTable::insert(*m_db, Branch{0, "總行", "", "", "", ""});
    m_branches.emplace_back("總行", branch, "總行");
    // Records with n divisible by 5 are inserted and then removed, leaving gaps in the oids. That
    // leaves 224 employees and 224 branches besides the head branch.
    for (int n = 1; n <= 280; ++n) {
        Employee employee;
        // Multiples of 3, with every fourth one lowered to its predecessor's value: n = 3 and n =
        // 4 both get 9.
        employee.id = n * 3 - (n % 4 == 0 ? 3 : 0);
        employee.name = nameOf(n);
        employee.branch = branch;
        employee.position = position;
        const std::int64_t oid = EmployeeTable::insert(*m_db, employee);
        // Branch names come from nameOf(n * 5), a different sequence from the employees' names.
        const std::int64_t branchOid = BranchTable::insert(*m_db, Branch{0, nameOf(n * 5), "", "", "", ""});
        if (n % 5 == 0) {
            EmployeeTable::remove(*m_db, oid);
            BranchTable::remove(*m_db, branchOid);
            continue;
        }
        char sortable[16];
        // Zero padding makes text order follow number order: 9 becomes 0000000009 and sorts before
        // 0000000012, whereas the text "9" would sort after "12".
        std::snprintf(sortable, sizeof sortable, "%010d", employee.id);
        m_employees.emplace_back(sortable, oid, employee.name);
        m_branches.emplace_back(nameOf(n * 5), branchOid, nameOf(n * 5));
    }
    writing.commit();
}

void TestSearchPages::cleanupTestCase()
{
    // Closes the database before the folder is released.
    m_db->close();
    m_db.reset();
    m_folder.reset();
}

void TestSearchPages::addFilters()
{
    // Rows cover no filter, single pattern characters and longer texts, and each filter text is a
    // substring of some part used by nameOf.
    QTest::addColumn<QString>("text");
    QTest::newRow("no filter") << QString();
    QTest::newRow("one character") << QStringLiteral("陳");
    QTest::newRow("a percent sign") << QStringLiteral("%");
    QTest::newRow("an underscore") << QStringLiteral("_");
    QTest::newRow("a backslash") << QStringLiteral("\\");
    QTest::newRow("two characters") << QStringLiteral("大文");
    QTest::newRow("two pattern characters") << QStringLiteral("%_");
    QTest::newRow("three characters") << QStringLiteral("%_\\");
    QTest::newRow("a long text") << QStringLiteral("陳大文");
}

void TestSearchPages::employeePages_data()
{
    addFilters();
}

void TestSearchPages::employeePages()
{
    QFETCH(QString, text);
    SearchFilter filter;
    filter.nameContains = text.toStdString();
    walkPages(
        *m_db,
        [this](const SearchFilter& f, const PageRequest& r) { return EmployeeTable::search(*m_db, f, r); }, 1,
        filter, expected(m_employees, filter.nameContains));
}

void TestSearchPages::branchPages_data()
{
    addFilters();
}

void TestSearchPages::branchPages()
{
    QFETCH(QString, text);
    SearchFilter filter;
    filter.nameContains = text.toStdString();
    walkPages(
        *m_db,
        [this](const SearchFilter& f, const PageRequest& r) { return BranchTable::search(*m_db, f, r); }, 0,
        filter, expected(m_branches, filter.nameContains));
}

// Renaming and removing keep the name indexes in step: nothing is found under a name it no longer
// has.
void TestSearchPages::changedNamesAreFound()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm firm(db);
    // Two employees in separate branches and positions; the first is later given both a new number
    // and a new name.
    const std::int64_t renamed =
        firm.addEmployee(7, "陳大文", firm.addBranch("總行"), firm.addPosition("工人"));
    const std::int64_t removed =
        firm.addEmployee(8, "陳大明", firm.addBranch("分行"), firm.addPosition("經理"));
    UnitOfWork writing(db);
    Employee employee = *EmployeeTable::find(db, renamed);
    employee.name = "李小文";
    employee.id = 9;
    EmployeeTable::update(db, employee);
    EmployeeTable::remove(db, removed);
    writing.commit();

    UnitOfWork reading(db, UnitOfWork::Read);
    // Fragments of the old name and of the removed record's name must find nothing. "陳" would
    // match if either index kept stale text.
    for (const char* text : {"陳", "大", "陳大", "陳大文", "大明"}) {
        SearchFilter filter;
        filter.nameContains = text;
        // A default page request is enough, since only the total is read.
        QVERIFY2(EmployeeTable::search(db, filter, {}).total == 0, text);
    }
    for (const char* text : {"李", "小文", "李小文"}) {
        SearchFilter filter;
        filter.nameContains = text;
        // The renamed record is found under each new fragment and shows its new number.
        const SearchPage page = EmployeeTable::search(db, filter, {});
        QCOMPARE(page.total, 1);
        QCOMPARE(page.rows.front().cells, (std::vector<std::string>{"9", "李小文"}));
    }
}

// A file written before the name indexes existed gets them, filled, when it is opened.
void TestSearchPages::olderFileGetsTheIndex()
{
    // Editing the file directly needs the SQLite store.
    TAVRIN_SKIP_ON_SERVER();
    TempFolder folder;
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TestFirm firm(db);
        firm.addEmployee(1, "陳大文", firm.addBranch("總行"), firm.addPosition("工人"));
        db.close();
    }
    sqlite3* file = nullptr;
    QCOMPARE(sqlite3_open("Tavrin.qor", &file), SQLITE_OK);
    std::string sql;
    // Drops each table's three name triggers and the two tables they feed.
    for (const char* table : {"Employee", "POsition", "Branch"}) {
        const std::string t = table;
        sql += "DROP TRIGGER " + t + "NameAdded; DROP TRIGGER " + t + "NameRemoved; DROP TRIGGER " + t +
               "NameChanged; DROP TABLE " + t + "NameText; DROP TABLE " + t + "NameGram; ";
    }
    // The new row copies branch and position from the existing employee and is added after the
    // triggers are gone, so no index holds its name. Finding it later shows the index was filled
    // from the table on open.
    sql += "INSERT INTO Employee(id, name, branch, position) SELECT 2, '李小明', branch, position FROM "
           "Employee;";
    QCOMPARE(sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(file);

    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    UnitOfWork reading(db, UnitOfWork::Read);
    // Each text matches exactly one of the two employees, whether written before or after the
    // drop.
    for (const char* text : {"文", "小明", "陳大文", "李小明"}) {
        SearchFilter filter;
        filter.nameContains = text;
        QVERIFY2(EmployeeTable::search(db, filter, {}).total == 1, text);
    }
}

QTEST_GUILESS_MAIN(TestSearchPages)
#include "tst_searchpages.moc"
