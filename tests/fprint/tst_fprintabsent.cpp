/*
 * Loads the libfprint-based library with no virtual reader configured and checks it answers like
 * an unplugged scanner: setting the frame source reports the device not connected, sampling then
 * reports no frame source, and the description starts with "no ".
 */
#include "LoadedScanner.h"
#include "TestEnvironment.h"

#include <QtTest>

// Without a reader, the library answers as the station expects of an unplugged scanner.
class TestFprintAbsent : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void noReaderIsDeviceNotConnected();
};

void TestFprintAbsent::noReaderIsDeviceNotConnected()
{
    // Unset before loading, so the library finds no reader.
    qunsetenv("FP_VIRTUAL_IMAGE");
    LoadedScanner reader(qEnvironmentVariable("TAVRIN_FPRINT_LIBRARY"));
    QVERIFY(reader.isLoaded());
    QCOMPARE(reader.setParam(FTR_PARAM_CB_FRAME_SOURCE, FSD_FUTRONIC_USB),
             FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED));
    LoadedScanner::Template sample;
    // No callback was configured, so a null context is passed.
    QCOMPARE(reader.sampleOne(nullptr, &sample), FTRAPI_RESULT(FTR_RETCODE_FRAME_SOURCE_NOT_SET));
    const QString description = reader.describe();
    QVERIFY2(description.startsWith(QStringLiteral("no ")), qPrintable(description));
}

QTEST_GUILESS_MAIN(TestFprintAbsent)
#include "tst_fprintabsent.moc"
