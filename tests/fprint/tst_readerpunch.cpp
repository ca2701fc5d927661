/*
 * Runs the station's main form against libfprint's virtual image reader. An employee whose
 * template is built from three synthetic impressions is stored; starting the punch loop opens the
 * reader, and once the prompt shows, a fourth impression of the same finger is sent through the
 * socket. The test then expects the clock-in message and exactly one work record.
 */
#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "RecordingSounds.h"
#include "SyntheticFinger.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "VirtualReaderClient.h"
#include "app/TMainForm.h"
#include "gui/TYesNoForm.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

// The station's punch loop on a USB reader: libfprint's virtual image reader through
// libtavrin-fprint.so, chosen by TAVRIN_SCANNER_LIBRARY as a firm would choose it.
class TestReaderPunch : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void fingerOnTheReaderClocksIn();
};

void TestReaderPunch::fingerOnTheReaderClocksIn()
{
    TempFolder folder;
    const QString socket = folder.file(QStringLiteral("reader.socket"));
    // Set before the form opens the reader, so the reader listens at this path.
    qputenv("FP_VIRTUAL_IMAGE", socket.toLocal8Bit());
    // Every yes/no dialog is answered yes so the loop never blocks; the scope guard removes the
    // hook even if a check fails.
    TYesNoForm::setHook([](const QString&, bool) { return true; });
    const auto restoreDialogs = qScopeGuard([] { TYesNoForm::setHook({}); });

    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    // A short pause between punches keeps the test quick.
    form.punchPauseMilliseconds = 100;
    form.show();
    TestFirm firm(db);
    const std::int64_t employee =
        firm.addEmployee(7, "阿明", firm.addBranch("總行"), firm.addPosition("職員", POsition::Punch, true));
    {
        // The template comes straight from the minutiae of impressions 1 to 3 and is committed in
        // one unit of work before the loop starts.
        const ftrsim::SyntheticFinger finger(21);
        std::vector<std::vector<engine::Minutia>> samples;
        for (std::uint32_t n = 1; n <= 3; ++n) {
            samples.push_back(engine::MinutiaeExtractor::extract(finger.impression(n)));
        }
        UnitOfWork writing(db);
        Employee enrolled = *EmployeeTable::find(db, employee);
        enrolled.finger = engine::FingerTemplate::toBytes(samples);
        EmployeeTable::update(db, enrolled);
        writing.commit();
    }

    form.startAction->trigger();
    // The prompt shows only once the reader is open and its socket exists, so connecting waits for
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(form.prompt->text(), QStringLiteral("把你手指放在指模機上."), 20000);
    VirtualReaderClient reader;
    QVERIFY(reader.connect(socket));
    // Impression 4 of finger 21 was not part of the stored template.
    QVERIFY(reader.send(ftrsim::SyntheticFinger(21).impression(4)));
    QTRY_COMPARE_WITH_TIMEOUT(form.message->text(), QStringLiteral("員工阿明上班了."), 20000);
    // The punch recorded exactly one work entry.
    QCOMPARE(firm.workOf(employee).size(), std::size_t(1));
    // Stops the punch loop before the form is destroyed.
    form.endActionExecute();
}

QTEST_MAIN(TestReaderPunch)
#include "tst_readerpunch.moc"
