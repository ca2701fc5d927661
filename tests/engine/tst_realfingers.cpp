// The scanner library's matching on real fingers: images of the shared FVC sets, made into frames
// as the reader delivers them.
#include "Enrollment.h"
#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "ScannerFrame.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QTest>

using engine::Minutia;
using Placements = QList<std::pair<int, int>>; // finger, impression

namespace {

// Impressions 1 to 3 of each finger are enrolled; with 8 impressions per finger, impressions 4 to
// 8 (five per finger) are left to be placed as probes.
constexpr int enrolledImpressions = 3;
constexpr int impressions = 8;

QString fingerprintFolder()
{
    // The environment variable wins over the folder compiled in; an empty value counts as unset.
    const QString overridden = qEnvironmentVariable("TAVRIN_FINGERPRINTS");
    return overridden.isEmpty() ? QStringLiteral(FINGERPRINTS_DIR) : overridden;
}

// The minutiae of one impression, FINGER_IMPRESSION.pgm of a set.
std::vector<Minutia> minutiaeOf(const QString& set, int finger, int impression)
{
    // For example set "fvc2002_DB1", finger 101, impression 4 gives "fvc2002_DB1/101_4.pgm" under
    // the fingerprint folder.
    const QString path = QDir(fingerprintFolder())
                             .filePath(QStringLiteral("%1/%2_%3.pgm").arg(set).arg(finger).arg(impression));
    engine::GreyImage image;
    std::string error;
    // A file that fails to load gives a warning and no minutiae rather than stopping the test, so
    // the failure shows up as a failed enrollment or match.
    if (!engine::GreyImage::loadPgm(path.toStdString(), &image, &error)) {
        qWarning("%s", error.c_str());
        return {};
    }
    return engine::MinutiaeExtractor::extract(engine::ScannerFrame::fromImage(image));
}

// Samples keep the order of the placements, so a retake index reported by the enrollment counts
// positions in this list.
engine::Enrollment::Result enroll(const QString& set, const Placements& placements)
{
    std::vector<std::vector<Minutia>> samples;
    for (const auto& [finger, impression] : placements) {
        samples.push_back(minutiaeOf(set, finger, impression));
    }
    return engine::Enrollment::build(samples);
}

} // namespace

class TestRealFingers : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void initTestCase();
    void laterImpressionsIdentifyOnlyTheirFinger_data();
    void laterImpressionsIdentifyOnlyTheirFinger();
    void enrollment_data();
    void enrollment();
};

void TestRealFingers::initTestCase()
{
    // QSKIP in initTestCase skips every test function of the class, so machines without the sets
    // pass without running these tests.
    if (!QDir(fingerprintFolder()).exists()) {
        QSKIP(qPrintable(
            QStringLiteral("no fingerprint sets at %1 (set TAVRIN_FINGERPRINTS)").arg(fingerprintFolder())));
    }
}

void TestRealFingers::laterImpressionsIdentifyOnlyTheirFinger_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QList<int>>("fingers");
    // Each row names a set and four of its fingers; every finger is checked against every other in
    // the same set.
    QTest::newRow("optical") << QStringLiteral("fvc2002_DB1") << QList<int>{101, 102, 104, 106};
    QTest::newRow("capacitive") << QStringLiteral("fvc2000_DB2") << QList<int>{102, 104, 106, 107};
    QTest::newRow("large optical") << QStringLiteral("fvc2000_DB3") << QList<int>{101, 102, 104, 106};
    QTest::newRow("distorted, dry and wet")
        << QStringLiteral("fvc2004_DB1") << QList<int>{104, 105, 106, 107};
}

// Each finger enrolled from its first three impressions, as the station enrolls; every later
// impression of these fingers is placed and compared with every template at the default measure.
void TestRealFingers::laterImpressionsIdentifyOnlyTheirFinger()
{
    QFETCH(QString, set);
    QFETCH(QList<int>, fingers);
    // One template per finger, at the same position as the finger in the list, filled in place by
    // fromBytes below.
    std::vector<engine::FingerTemplate> templates(std::size_t(fingers.size()));
    for (qsizetype f = 0; f < fingers.size(); ++f) {
        Placements placements;
        for (int n = 1; n <= enrolledImpressions; ++n) {
            placements.append({fingers[f], n});
        }
        const engine::Enrollment::Result result = enroll(set, placements);
        // Enrollment must both accept the three impressions and yield bytes that parse back into a
        // template, or the finger is not compared at all.
        QVERIFY2(result.consistent, qPrintable(QStringLiteral("finger %1 not enrolled").arg(fingers[f])));
        QVERIFY(engine::FingerTemplate::fromBytes(result.bytes.data(), result.bytes.size(),
                                                  &templates[std::size_t(f)]));
    }
    for (qsizetype placed = 0; placed < fingers.size(); ++placed) {
        for (int n = enrolledImpressions + 1; n <= impressions; ++n) {
            // The probe is prepared and then indexed before any template scores it.
            engine::MinutiaeMatcher::Prepared probe =
                engine::MinutiaeMatcher::prepare(minutiaeOf(set, fingers[placed], n));
            engine::MinutiaeMatcher::index(probe);
            for (qsizetype enrolled = 0; enrolled < fingers.size(); ++enrolled) {
                const int score = templates[std::size_t(enrolled)].score(probe);
                // The outcome must be exact both ways: a probe must reach the threshold of its own
                // finger's template and stay below it for every other finger. With four fingers
                // and five probes each, a row makes 80 such checks.
                QVERIFY2((score >= templates[std::size_t(enrolled)].threshold(207)) == (placed == enrolled),
                         qPrintable(QStringLiteral("impression %1_%2 against finger %3 scores %4")
                                        .arg(fingers[placed])
                                        .arg(n)
                                        .arg(fingers[enrolled])
                                        .arg(score)));
            }
        }
    }
}

void TestRealFingers::enrollment_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<Placements>("placements");
    QTest::addColumn<bool>("consistent");
    QTest::addColumn<int>("retake"); // the sample to take again, -1 for none
    // Impressions moved, turned and pressed differently; the last touches with half the area of the
    // first.
    QTest::newRow("one finger, distorted and partial")
        << QStringLiteral("fvc2002_DB1") << Placements{{103, 1}, {103, 2}, {103, 8}} << true << -1;
    // Samples that no root of the most alike neighbourhoods lines up with each other.
    QTest::newRow("one finger, wet") << QStringLiteral("fvc2000_DB3")
                                     << Placements{{104, 1}, {104, 2}, {104, 3}} << true << -1;
    // Faint impressions of one finger are still expected to enroll with nothing to retake.
    QTest::newRow("one finger, faint")
        << QStringLiteral("fvc2000_DB1") << Placements{{108, 1}, {108, 2}, {108, 3}} << true << -1;
    // Three different fingers cannot agree, and no single sample is singled out to take again.
    QTest::newRow("three fingers") << QStringLiteral("fvc2002_DB1")
                                   << Placements{{101, 1}, {102, 1}, {103, 1}} << false << -1;
    // The one sample from finger 107, at position 2, is the one to take again.
    QTest::newRow("two of one finger, one of another")
        << QStringLiteral("fvc2000_DB2") << Placements{{104, 1}, {104, 2}, {107, 1}} << false << 2;
    QTest::newRow("another finger first")
        << QStringLiteral("fvc2000_DB2") << Placements{{107, 1}, {104, 1}, {104, 2}} << false << 0;
    // The third placement slid and twisted on the sensor: it agrees with neither of the others.
    QTest::newRow("one finger, one placement distorted beyond the others")
        << QStringLiteral("fvc2004_DB1") << Placements{{102, 1}, {102, 2}, {102, 3}} << false << 2;
}

void TestRealFingers::enrollment()
{
    QFETCH(QString, set);
    QFETCH(Placements, placements);
    QFETCH(bool, consistent);
    QFETCH(int, retake);
    const engine::Enrollment::Result result = enroll(set, placements);
    QCOMPARE(result.consistent, consistent);
    // A result without a retake maps to -1, matching the data column's convention.
    QCOMPARE(result.retake ? int(*result.retake) : -1, retake);
}

QTEST_GUILESS_MAIN(TestRealFingers)
#include "tst_realfingers.moc"
