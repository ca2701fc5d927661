// Cylinders describe each minutia by those around it, turned with it: the same minutiae shifted and
// turned give the same cylinders, another finger's minutiae different ones.
#include "CylinderCodes.h"
#include "TestEnvironment.h"

#include <QTest>

#include <cmath>
#include <random>

using engine::CylinderCodes;
using engine::Minutia;

namespace {

constexpr float pi = 3.14159265358979f;

// Minutiae spread over a print of 200 x 260 pixels, at least 12 pixels apart, as a finger has them.
std::vector<Minutia> print(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(60, 260), y(100, 360), angle(0, 2 * pi);
    std::vector<Minutia> minutiae;
    while (minutiae.size() < 40) {
        Minutia m;
        m.x = x(random);
        m.y = y(random);
        m.angle = angle(random);
        const bool crowded = std::any_of(minutiae.begin(), minutiae.end(), [&m](const Minutia& o) {
            return std::hypot(o.x - m.x, o.y - m.y) < 12;
        });
        if (!crowded) {
            minutiae.push_back(m);
        }
    }
    return minutiae;
}

// The print turned by `turn` radians about (160, 240) and moved by (dx, dy).
std::vector<Minutia> moved(std::vector<Minutia> minutiae, float turn, float dx, float dy)
{
    const float c = std::cos(turn), s = std::sin(turn);
    for (Minutia& m : minutiae) {
        const float x = m.x - 160, y = m.y - 240;
        m.x = 160 + c * x - s * y + dx;
        m.y = 240 + s * x + c * y + dy;
        m.angle = std::fmod(m.angle + turn + 2 * pi, 2 * pi);
    }
    return minutiae;
}

} // namespace

class TestCylinderCodes : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void likenessFollowsTheFinger_data();
    void likenessFollowsTheFinger();
};

void TestCylinderCodes::likenessFollowsTheFinger_data()
{
    QTest::addColumn<std::vector<Minutia>>("other");
    QTest::addColumn<double>("least");
    QTest::addColumn<double>("most");
    QTest::newRow("the same print") << print(1) << 0.99 << 1.0;
    QTest::newRow("shifted and turned") << moved(print(1), 0.6f, 25, -40) << 0.8 << 1.0;
    QTest::newRow("turned the other way") << moved(print(1), -1.1f, -30, 10) << 0.8 << 1.0;
    QTest::newRow("another finger") << print(2) << 0.0 << 0.3;
}

void TestCylinderCodes::likenessFollowsTheFinger()
{
    QFETCH(std::vector<Minutia>, other);
    QFETCH(double, least);
    QFETCH(double, most);
    const double alike = CylinderCodes::similarity(CylinderCodes::of(print(1)), CylinderCodes::of(other));
    QVERIFY2(alike >= least && alike <= most, qPrintable(QString::number(alike)));
}

QTEST_GUILESS_MAIN(TestCylinderCodes)
#include "tst_cylindercodes.moc"
