/*
 * Checks that after TraditionalChinese::install succeeds, Qt's standard dialogs carry Traditional
 * Chinese texts and the default locale writes dates in the Taiwan form. The install runs once for
 * the whole case, and every later test depends on it.
 */
#include "TestEnvironment.h"
#include "store/TraditionalChinese.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// The standard windows the system borrows from Qt, as a user of the station sees them once the
// programs' language is set up.
class TestTraditionalChinese : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void initTestCase();
    void fileDialogSpeaksChinese_data();
    void fileDialogSpeaksChinese();
    void messageBoxButtons();
    void datesTakeTheTaiwanForm();
};

void TestTraditionalChinese::initTestCase()
{
    // Fails the whole case if the translation cannot be loaded. The message names the package that
    // supplies it.
    QVERIFY2(TraditionalChinese::install(), "Qt's Traditional Chinese translation (qt6-translations-l10n)");
}

void TestTraditionalChinese::fileDialogSpeaksChinese_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("accept");
    QTest::newRow("save as") << int(QFileDialog::AcceptSave) << QStringLiteral("儲存");
    QTest::newRow("open") << int(QFileDialog::AcceptOpen) << QStringLiteral("開啟");
}

void TestTraditionalChinese::fileDialogSpeaksChinese()
{
    QFETCH(int, mode);
    QFETCH(QString, accept);
    QFileDialog dialog;
    // Qt's own dialog is forced, since only it has child widgets to search.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QVERIFY2(buttons->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")),
             qPrintable(buttons->button(QDialogButtonBox::Cancel)->text()));
    // Whichever accept button the mode brings, Open or Save, is the one checked.
    const QPushButton* acceptButton = buttons->button(QDialogButtonBox::Open)
                                          ? buttons->button(QDialogButtonBox::Open)
                                          : buttons->button(QDialogButtonBox::Save);
    QVERIFY(acceptButton);
    QVERIFY2(acceptButton->text().contains(accept), qPrintable(acceptButton->text()));
    const auto* fileNameLabel = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(fileNameLabel);
    // The file-name label must no longer carry the English word.
    QVERIFY2(!fileNameLabel->text().contains(QStringLiteral("File")), qPrintable(fileNameLabel->text()));
}

void TestTraditionalChinese::messageBoxButtons()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Only the first character of each label is compared.
    QCOMPARE(box.button(QMessageBox::Yes)->text().left(1), QStringLiteral("是"));
    QCOMPARE(box.button(QMessageBox::No)->text().left(1), QStringLiteral("否"));
}

void TestTraditionalChinese::datesTakeTheTaiwanForm()
{
    // Short dates come out as year/month/day with slashes. Long dates name the month with its
    // Chinese suffix.
    QCOMPARE(QLocale().toString(QDate(2026, 12, 17), QLocale::ShortFormat), QStringLiteral("2026/12/17"));
    QVERIFY(QLocale().toString(QDate(2026, 12, 17), QLocale::LongFormat).contains(QStringLiteral("12月")));
}

QTEST_MAIN(TestTraditionalChinese)
#include "tst_TraditionalChinese.moc"
