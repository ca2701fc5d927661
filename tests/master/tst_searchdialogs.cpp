/*
 * Drives the employee, position and branch search dialogs against a database made fresh for each
 * test. The checks cover paging ten rows at a time, pager visibility and button states, filter
 * entry, cleanup of the number box, literal name matching, picking a row, empty results, the
 * branch district list and the printed employee list. Each test builds a Firm, fills it through
 * TestFirm, opens a dialog on the same database, then reads the dialog's QTableWidget columns as
 * strings. DialogRecorder collects the texts of message boxes raised meanwhile, and ModalAnswers
 * answers modal windows in the order they are scripted.
 */
#include "DialogRecorder.h"
#include "ModalAnswers.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "master/TBranchSearchForm.h"
#include "master/TEmployeeSearchForm.h"
#include "master/TPositionSearchForm.h"
#include "output/TPrintPreviewForm.h"
#include "store/BranchTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// A firm whose employees are numbered 1.. and named by `nameOf`.
struct Firm
{
    // Declared before db, so it is constructed first and destroyed after the database.
    TempFolder folder;
    quorvDatabase db;
    // Members initialise in declaration order, so db exists when firm is built, though it is only
    // opened later, in the constructor body.
    TestFirm firm{db};
    // Oids of the one branch and the one position that every employee from addEmployees is given.
    std::int64_t branch = 0;
    std::int64_t position = 0;

    Firm()
    {
        // qFatal stops the whole run, because no test can proceed without the database.
        if (!db.open(QStringLiteral("Tavrin"))) {
            qFatal("cannot open the test database");
        }
        branch = firm.addBranch("總行");
        position = firm.addPosition("工人");
    }

    // Employee numbers run from 1 to count, and the oids come back in that order, so oids[k]
    // belongs to employee k + 1.
    std::vector<std::int64_t> addEmployees(int count, const std::function<std::string(int)>& nameOf)
    {
        std::vector<std::int64_t> oids;
        for (int number = 1; number <= count; ++number) {
            oids.push_back(firm.addEmployee(number, nameOf(number), branch, position));
        }
        return oids;
    }
};

// Reads one column from every row. Each cell must have an item, because QTableWidget::item returns
// null for a cell without one.
QStringList column(const QTableWidget* list, int index)
{
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row) {
        cells << list->item(row, index)->text();
    }
    return cells;
}

// Returns an empty list when first is greater than last.
QStringList numbers(int first, int last)
{
    QStringList texts;
    for (int n = first; n <= last; ++n) {
        texts << QString::number(n);
    }
    return texts;
}

// first, prev, next, last
QList<bool> pageActions(const TSearchForm& search)
{
    // Reads only whether each action is enabled, not whether it is visible.
    return {search.firstAction->isEnabled(), search.prevAction->isEnabled(), search.nextAction->isEnabled(),
            search.lastAction->isEnabled()};
}

// Sends a real Return key, so the widget's own key handling decides what happens.
void pressEnter(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

class TestSearchDialogs : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void pagesOfAMatch_data();
    void pagesOfAMatch();
    void newFilterOnALaterPage();
    void pagesFollowOneAnother();
    void pagerHidesAndShowsAgain();
    void numberBoxIsCleaned_data();
    void numberBoxIsCleaned();
    void namesAreMatchedAsTyped_data();
    void namesAreMatchedAsTyped();
    void pickOnSecondPage();
    void enterPicksTheFirstRow();
    void nothingFound();
    void branchDistricts();
    void employeeListPrint();
};

// Pages hold ten rows. 25 matches make 3 pages, 20 make exactly 2, and 10 make a single page, for
// which the pager is hidden.
void TestSearchDialogs::pagesOfAMatch_data()
{
    QTest::addColumn<int>("matches");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("pagerShown");

    QTest::newRow("25") << 25 << 3 << true;
    QTest::newRow("10") << 10 << 1 << false;
    QTest::newRow("20") << 20 << 2 << true;
}

void TestSearchDialogs::pagesOfAMatch()
{
    QFETCH(int, matches);
    QFETCH(int, pages);
    QFETCH(bool, pagerShown);

    Firm firm;
    firm.addEmployees(matches, [](int n) { return "員工" + std::to_string(n); });
    TEmployeeSearchForm search(firm.db, nullptr);
    search.show();
    // loadPage returns true when anything matched, as nothingFound shows for the false case.
    QVERIFY(search.loadPage());
    QCOMPARE(search.pageCount, pages);
    // The first page lists numbers 1 to min(matches, 10), because employee numbers follow
    // insertion order.
    QCOMPARE(column(search.list, 0), numbers(1, std::min(matches, 10)));
    QCOMPARE(search.navPanel->isVisible(), pagerShown);
    // On page 1, first and prev are off, while next and last are on only when a later page exists.
    QCOMPARE(pageActions(search), (QList<bool>{false, false, pages > 1, pages > 1}));
    if (pagerShown) {
        QCOMPARE(search.pageLabel->text(), QStringLiteral("第 1 頁 / 共 %1 頁").arg(pages));
    }

    search.lastAction->trigger();
    QCOMPARE(search.page, pages);
    // For 25 matches the last page is 3 and starts at (3 − 1) × 10 + 1 = 21, so it lists 21 to 25.
    QCOMPARE(column(search.list, 0), numbers((pages - 1) * 10 + 1, matches));
    QCOMPARE(pageActions(search), (QList<bool>{pages > 1, pages > 1, false, false}));
    // Stepping back from the last page shows the full page before it, for example 11 to 20 for 25
    // matches.
    if (pages > 1) {
        search.prevAction->trigger();
        QCOMPARE(column(search.list, 0), numbers((pages - 2) * 10 + 1, (pages - 1) * 10));
    }
}

void TestSearchDialogs::newFilterOnALaterPage()
{
    Firm firm;
    // Only multiples of 7 get the name the filter looks for, so 7, 14 and 21 match.
    firm.addEmployees(25,
                      [](int n) { return n % 7 == 0 ? "陳" + std::to_string(n) : "李" + std::to_string(n); });
    TEmployeeSearchForm search(firm.db, nullptr);
    search.show();
    QVERIFY(search.loadPage());
    search.lastAction->trigger();
    QCOMPARE(search.page, 3);
    search.name->setText(QStringLiteral("陳"));
    // Entering the new filter while on page 3 brings back page 1, because the match fits on one
    // page, and moves focus to the list.
    pressEnter(search.name);
    QCOMPARE(search.page, 1);
    QCOMPARE(column(search.list, 0), (QStringList{"7", "14", "21"}));
    QCOMPARE(search.focusWidget(), search.list);
}

// The pager's moves read each page from its neighbour; they show what counting from the start
// would, a new filter on a later page keeps its number, and a pick takes the row shown.
void TestSearchDialogs::pagesFollowOneAnother()
{
    Firm firm;
    // Numbers 2, 4, 6 ...; names with LIKE's wildcards.
    std::vector<std::int64_t> oids;
    for (int n = 1; n <= 65; ++n) {
        // The wildcard name goes to odd n only, so it covers the numbers 2, 6, 10 and on. 65
        // employees spread over 7 pages.
        oids.push_back(firm.firm.addEmployee(n * 2, (n % 2 ? "a%_\\" : "陳") + std::to_string(n), firm.branch,
                                             firm.position));
    }
    // Like numbers, but with a step, for the every-second and every-fourth sequences below.
    const auto numbersBy = [](int first, int last, int step) {
        QStringList texts;
        for (int n = first; n <= last; n += step) {
            texts << QString::number(n);
        }
        return texts;
    };
    TEmployeeSearchForm search(firm.db, nullptr);
    search.show();
    QVERIFY(search.loadPage());
    // Four next presses reach page 5, which holds employees 41 to 50, numbered 82 to 100.
    for (int page = 2; page <= 5; ++page) {
        search.nextAction->trigger();
    }
    QCOMPARE(search.pageLabel->text(), QStringLiteral("第 5 頁 / 共 7 頁"));
    QCOMPARE(column(search.list, 0), numbersBy(82, 100, 2));
    search.prevAction->trigger();
    QCOMPARE(column(search.list, 0), numbersBy(62, 80, 2));
    // The last page, 7, holds employees 61 to 65, numbered 122 to 130.
    search.lastAction->trigger();
    QCOMPARE(column(search.list, 0), numbersBy(122, 130, 2));
    // Row 2 of page 7 is employee 63, whose oid is oids[62] because the oids start at employee 1.
    search.list->setCurrentCell(2, 0);
    search.listDblClick();
    QCOMPARE(search.selected, oids[62]);

    // Calls the Execute slots directly rather than through the actions, ending on page 3.
    search.firstActionExecute();
    search.nextActionExecute();
    search.nextActionExecute();
    // The filter is the wildcard characters themselves, matched literally, so only the 33 odd
    // employees match, making 4 pages. Unlike newFilterOnALaterPage, page 3 still exists and is
    // kept. It lists employees 41 to 59, numbered 82 to 118.
    search.name->setText(QStringLiteral("%_\\"));
    pressEnter(search.name);
    QCOMPARE(search.page, 3);
    QCOMPARE(search.pageLabel->text(), QStringLiteral("第 3 頁 / 共 4 頁"));
    QCOMPARE(column(search.list, 0), numbersBy(82, 118, 4));
    search.nextAction->trigger();
    QCOMPARE(column(search.list, 0), numbersBy(122, 130, 4));
}

void TestSearchDialogs::pagerHidesAndShowsAgain()
{
    Firm firm;
    // Three matches fit on one page and hide the pager. Clearing the filter brings all 15 back on
    // 2 pages, so the pager must show again.
    firm.addEmployees(15, [](int n) { return n <= 3 ? "陳" + std::to_string(n) : "李" + std::to_string(n); });
    TEmployeeSearchForm search(firm.db, nullptr);
    search.show();
    search.name->setText(QStringLiteral("陳"));
    QVERIFY(search.loadPage());
    QVERIFY(!search.navPanel->isVisible());
    search.name->clear();
    pressEnter(search.name);
    QVERIFY(search.navPanel->isVisible());
    QCOMPARE(search.pageLabel->text(), QStringLiteral("第 1 頁 / 共 2 頁"));
}

// Blanks and commas are stripped from the number box before searching. Any other character leaves
// the text as typed and raises the not-a-number message. Ten digits pass as a number but find
// nobody. In the last row, employee 5 is listed even though the name box asks for another name.
void TestSearchDialogs::numberBoxIsCleaned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");

    QTest::newRow("blanks and a comma") << "1 2,34"
                                        << "1234" << QStringList{"1234"} << "";
    QTest::newRow("letters and a hyphen are no number") << "A12-34"
                                                        << "A12-34" << QStringList{} << "員工編號必須是數字.";
    QTest::newRow("ten digits are no employee number") << "1234567890"
                                                       << "1234567890" << QStringList{} << "沒有員工資料.";
    QTest::newRow("the name is ignored beside a number") << "5"
                                                         << "5" << QStringList{"5"} << "";
}

void TestSearchDialogs::numberBoxIsCleaned()
{
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);

    Firm firm;
    firm.firm.addEmployee(1234, "陳大文", firm.branch, firm.position);
    firm.firm.addEmployee(5, "李小明", firm.branch, firm.position);
    DialogRecorder dialogs;
    TEmployeeSearchForm search(firm.db, nullptr);
    search.show();
    search.name->setText(QStringLiteral("陳"));
    search.id->setText(typed);
    search.id->setFocus();
    // Return in the number box starts the search, and the row decides what it finds.
    pressEnter(search.id);
    QCOMPARE(search.id->text(), cleaned);
    QCOMPARE(column(search.list, 0), listed);
    QCOMPARE(dialogs.texts, message.isEmpty() ? QStringList{} : QStringList{message});
    // Focus ends on the name box in every row, whether the search succeeded or not.
    QCOMPARE(search.focusWidget(), search.name);
}

// The name filter is a substring match that takes quotes, LIKE wildcards and backslashes
// literally. So % lists only 100% rather than every name, _ lists a_b but not axb, and the query
// words match nothing.
void TestSearchDialogs::namesAreMatchedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("a quote") << "O'B" << QStringList{"O'Brien"};
    QTest::newRow("a percent sign") << "%" << QStringList{"100%"};
    QTest::newRow("an underscore") << "_" << QStringList{"a_b"};
    QTest::newRow("a backslash") << "\\" << QStringList{"C\\D"};
    QTest::newRow("query words") << "' OR 1=1 --" << QStringList{};
    QTest::newRow("middle of a name") << "大" << QStringList{"陳大文"};
}

void TestSearchDialogs::namesAreMatchedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);

    Firm firm;
    const std::vector<std::string> names{"O'Brien", "100%", "a_b", "axb", "C\\D", "陳大文", "1000"};
    // Numbering starts at 1, so employee n takes names[n − 1].
    firm.addEmployees(int(names.size()), [&names](int n) { return names[std::size_t(n - 1)]; });
    DialogRecorder dialogs;
    TEmployeeSearchForm search(firm.db, nullptr);
    // The dialog is never shown. loadPage's result must equal whether any row matched, and column
    // 1 holds the name.
    search.name->setText(typed);
    QCOMPARE(search.loadPage(), !listed.isEmpty());
    QCOMPARE(column(search.list, 1), listed);
}

// Row 3 on page 2 is employee 14, whose oid is oids[13]. The double-click must accept the dialog
// and put that oid in selected.
void TestSearchDialogs::pickOnSecondPage()
{
    Firm firm;
    const std::vector<std::int64_t> oids =
        firm.addEmployees(25, [](int n) { return "員工" + std::to_string(n); });
    TEmployeeSearchForm search(firm.db, nullptr);
    search.show();
    QVERIFY(search.loadPage());
    search.nextAction->trigger();
    search.list->setCurrentCell(3, 0);
    search.listDblClick();
    QCOMPARE(search.result(), int(QDialog::Accepted));
    QCOMPARE(search.selected, oids[13]);
}

// A second position is added beside the Firm's own. Return on the list, with no row clicked,
// accepts the dialog with the first listed row, which is the Firm's position.
void TestSearchDialogs::enterPicksTheFirstRow()
{
    Firm firm;
    firm.firm.addPosition("經理");
    TPositionSearchForm search(firm.db, nullptr);
    search.show();
    QVERIFY(search.loadPage());
    QCOMPARE(column(search.list, 0), (QStringList{"工人", "經理"}));
    pressEnter(search.list);
    QCOMPARE(search.result(), int(QDialog::Accepted));
    QCOMPARE(search.selected, firm.position);
}

// Each dialog reports its own not-found message. The employee search has no filter, but the Firm
// has no employees.
void TestSearchDialogs::nothingFound()
{
    Firm firm;
    DialogRecorder dialogs;
    TPositionSearchForm positions(firm.db, nullptr);
    positions.name->setText(QStringLiteral("沒有"));
    QVERIFY(!positions.loadPage());
    TBranchSearchForm branches(firm.db, nullptr);
    branches.name->setText(QStringLiteral("沒有"));
    QVERIFY(!branches.loadPage());
    TEmployeeSearchForm employees(firm.db, nullptr);
    QVERIFY(!employees.loadPage());
    // A pick while nothing matches leaves the dialog open.
    employees.listDblClick();
    QCOMPARE(employees.result(), int(QDialog::Rejected));
    QCOMPARE(employees.selected, std::int64_t(0));
    // The messages come in the order of the three loadPage calls.
    QCOMPARE(dialogs.texts, (QStringList{QStringLiteral("沒有職位資料."), QStringLiteral("沒有分行資料."),
                                         QStringLiteral("沒有員工資料.")}));
}

// Three branches are added beside the Firm's own, which has no district. The combo opens with an
// all item at index 0, then lists each district once.
void TestSearchDialogs::branchDistricts()
{
    Firm firm;
    const auto addBranch = [&firm](const std::string& name, const std::string& district) {
        // Each insert runs in its own unit of work and is committed before the dialog reads the
        // table.
        UnitOfWork writing(firm.db);
        BranchTable::insert(firm.db, Branch{0, name, district, {}, {}, {}});
        writing.commit();
    };
    addBranch("旺角", "九龍");
    addBranch("中環", "香港");
    addBranch("尖沙咀", "九龍");
    TBranchSearchForm search(firm.db, nullptr);
    search.show();
    QStringList items;
    for (int i = 0; i < search.district->count(); ++i) {
        items << search.district->itemText(i);
    }
    // The first branch has no district: an empty item of its own.
    QCOMPARE(items, (QStringList{"所有", "", "九龍", "香港"}));
    QCOMPARE(search.district->currentIndex(), 0);

    // Choosing a district clears the typed name, so the name filter no longer applies, and both
    // branches of that district are listed.
    search.name->setText(QStringLiteral("中"));
    search.district->setCurrentIndex(2);
    search.districtChange();
    QCOMPARE(search.name->text(), QString());
    QCOMPARE(column(search.list, 1), (QStringList{"九龍", "九龍"}));
    // Back at index 0, all 4 branches are listed.
    search.district->setCurrentIndex(0);
    search.districtChange();
    QCOMPARE(search.list->rowCount(), 4);
}

// The print button opens a preview, which is answered by exporting to a CSV file and closing, and
// the test then reads the file.
void TestSearchDialogs::employeeListPrint()
{
    Firm firm;
    const std::int64_t manager = firm.firm.addPosition("經理");
    firm.firm.addEmployee(2, "李小明", firm.branch, manager);
    firm.firm.addEmployee(1, "陳大文", firm.branch, firm.position);
    // The final true marks employee 3 as having left, and that employee is missing from the
    // expected output.
    firm.firm.addEmployee(3, "張三", firm.branch, firm.position, true);
    const QString exported = firm.folder.file(QStringLiteral("list.csv"));
    DialogRecorder dialogs(false);
    ModalAnswers answers;
    answers.then<TPrintPreviewForm>([&exported](TPrintPreviewForm& preview) {
        preview.exportTo(exported);
        return int(QDialog::Rejected);
    });
    TEmployeeSearchForm search(firm.db, nullptr);
    search.employeePrintButton->click();
    QVERIFY(answers.allAnswered());

    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Drops any byte-order mark and splits on CRLF, and removeAll then discards the empty trailing
    // line.
    QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xfeff)).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    // Rows come in employee-number order although employee 2 was added first. Each row carries its
    // resolved position name, empty id and phone fields, and a salary of 0.
    QCOMPARE(lines, (QStringList{"員工編號,員工名稱,職位,身份證,聯絡電話,薪資", "1,陳大文,工人,,,0",
                                 "2,李小明,經理,,,0"}));
}

QTEST_MAIN(TestSearchDialogs)
#include "tst_searchdialogs.moc"
