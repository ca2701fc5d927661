// Repairs of thinned ridges: the breaks, spurs, bridges, holes and short pieces that binarising
// leaves must give no minutiae, while a real ending or bifurcation keeps its place and direction.
#include "RidgeSkeleton.h"
#include "TestEnvironment.h"

#include <QTest>

#include <cmath>

using engine::Minutia;

namespace {

// The drawing is 160 by 100 pixels.
constexpr int width = 160;
constexpr int height = 100;
// Ridge centres lie 9 pixels apart; the same value is passed to clean as the ridge period.
constexpr float period = 9.0f;
constexpr float pi = 3.14159265358979f;
// Horizontal ridges three pixels thick, one period apart; the one at y = 47 is the one altered.
constexpr int firstRidge = 11;
// With 47 = 11 + 4 * 9, the altered ridge is one of those that ridges() draws.
constexpr int alteredRidge = 47;

// A binary image in row order, 1 for ridge and 0 for valley, fed straight to RidgeSkeleton.
struct Drawing
{
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t(width) * height, 0);

    // Pixels are indexed as y * width + x; x and y must lie within the 160 x 100 image.
    void set(int x, int y, std::uint8_t value = 1) { pixels[std::size_t(y) * width + x] = value; }
    // A ridge three pixels thick along a straight line.
    void line(int x0, int y0, int x1, int y1)
    {
        // Stepping along the longer axis moves at most one pixel per step on either axis. For
        // example, (80, 47) to (84, 51) takes 4 steps through (81, 48), (82, 49) and so on. max(1,
        // steps) keeps a line of a single point from dividing by zero.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            const int x = x0 + (x1 - x0) * s / std::max(1, steps),
                      y = y0 + (y1 - y0) * s / std::max(1, steps);
            // Thickness is always vertical, rows y - 1 to y + 1, whatever the direction of the
            // line.
            for (int d = -1; d <= 1; ++d) {
                set(x, y + d);
            }
        }
    }
    // Both corners are included.
    void clear(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                set(x, y, 0);
            }
        }
    }
};

Drawing ridges()
{
    Drawing d;
    // This draws ten ridges, centred at y = 11, 20, ..., 92.
    for (int y = firstRidge; y < height - 5; y += int(period)) {
        d.line(0, y, width - 1, y);
    }
    return d;
}

// Only the middle counts: ridges are cut where the drawing ends.
std::vector<std::uint8_t> middle()
{
    // The mask covers x 30 to 129 and y 15 to 84, so the ridge ends at x = 0 and x = 159 fall
    // outside it and are not reported.
    std::vector<std::uint8_t> within(std::size_t(width) * height, 0);
    for (int y = 15; y < 85; ++y) {
        for (int x = 30; x < 130; ++x) {
            within[std::size_t(y) * width + x] = 1;
        }
    }
    return within;
}

} // namespace

class TestRidgeSkeleton : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void flawsLeaveNoMinutiae_data();
    void flawsLeaveNoMinutiae();
    void realMinutiaeStay_data();
    void realMinutiaeStay();
};

void TestRidgeSkeleton::flawsLeaveNoMinutiae_data()
{
    QTest::addColumn<int>("flaw");
    QTest::newRow("unbroken ridges") << 0;
    QTest::newRow("ridge broken by a gap of 8 pixels") << 1;
    QTest::newRow("spur off a ridge") << 2;
    QTest::newRow("bridge to the next ridge") << 3;
    QTest::newRow("short piece between ridges") << 4;
    QTest::newRow("hole in a ridge") << 5;
}

void TestRidgeSkeleton::flawsLeaveNoMinutiae()
{
    QFETCH(int, flaw);
    Drawing d = ridges();
    switch (flaw) {
    case 1:
        // This clears columns 76 to 83, eight pixels, across all three rows of the ridge.
        d.clear(76, alteredRidge - 1, 83, alteredRidge + 1);
        break;
    case 2:
        d.line(80, alteredRidge, 84, alteredRidge + 4);
        break;
    case 3:
        // The line runs from ridge 47 down to ridge 56, joining the two.
        d.line(80, alteredRidge, 80, alteredRidge + int(period));
        break;
    case 4:
        // The piece spans rows 50 to 52. Clearing row 50 leaves two rows, 51 and 52, cut off from
        // ridge 47 (last row 48) and ridge 56 (first row 55).
        d.line(78, alteredRidge + 4, 82, alteredRidge + 4);
        d.clear(76, alteredRidge + 3, 84, alteredRidge + 3);
        break;
    case 5:
        // The two lines widen the ridge to rows 45 to 49. Clearing row 47 at x 79 to 81 then
        // leaves a three-pixel hole inside it.
        d.line(78, alteredRidge - 1, 82, alteredRidge - 1);
        d.line(78, alteredRidge + 1, 82, alteredRidge + 1);
        d.clear(79, alteredRidge, 81, alteredRidge);
        break;
    default:
        break;
    }
    engine::RidgeSkeleton skeleton(d.pixels, width, height);
    // The same flow of all zeros, one value per pixel, goes to clean and to minutiae.
    const std::vector<float> flow(d.pixels.size(), 0.0f);
    skeleton.clean(period, flow);
    const std::vector<Minutia> found = skeleton.minutiae(middle(), flow);
    for (const Minutia& m : found) {
        // Leftover minutiae are logged with their positions before the count check fails.
        qWarning("left at (%g, %g)", double(m.x), double(m.y));
    }
    QCOMPARE(found.size(), std::size_t(0));
}

void TestRidgeSkeleton::realMinutiaeStay_data()
{
    QTest::addColumn<bool>("bifurcation");
    QTest::addColumn<float>("angle");
    // An ending points away from its ridge, a bifurcation along its stem, away from its branches.
    QTest::newRow("ridge ending to the right") << false << 0.0f;
    // The stem comes in from the left, so a fork whose branches open to the right points left, at
    // pi.
    QTest::newRow("ridge forking to the right") << true << pi;
}

void TestRidgeSkeleton::realMinutiaeStay()
{
    QFETCH(bool, bifurcation);
    QFETCH(float, angle);
    Drawing d = ridges();
    // Removing the ridge from x = 80 to the right edge makes it end at (80, 47), inside the mask.
    d.clear(80, alteredRidge - 1, width - 1, alteredRidge + 1);
    if (bifurcation) {
        // Two branches leave (80, 47), reaching rows 43 and 51 by x = 84, then run parallel to the
        // right edge, so the only fork is at x = 80.
        d.line(80, alteredRidge, 84, alteredRidge - 4);
        d.line(84, alteredRidge - 4, width - 1, alteredRidge - 4);
        d.line(80, alteredRidge, 84, alteredRidge + 4);
        d.line(84, alteredRidge + 4, width - 1, alteredRidge + 4);
    }
    engine::RidgeSkeleton skeleton(d.pixels, width, height);
    const std::vector<float> flow(d.pixels.size(), 0.0f);
    skeleton.clean(period, flow);
    const std::vector<Minutia> found = skeleton.minutiae(middle(), flow);
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].type, bifurcation ? Minutia::Bifurcation : Minutia::Ending);
    // The minutia must lie within 3 pixels of (80, 47).
    QVERIFY(std::hypot(found[0].x - 80.0f, found[0].y - float(alteredRidge)) <= 3.0f);
    // std::remainder wraps the difference into [-pi, pi], so angles near 0 and near 2 pi count as
    // equal within 0.1 radians.
    QVERIFY(std::fabs(std::remainder(found[0].angle - angle, 2 * pi)) < 0.1f);
}

QTEST_GUILESS_MAIN(TestRidgeSkeleton)
#include "tst_ridgeskeleton.moc"
