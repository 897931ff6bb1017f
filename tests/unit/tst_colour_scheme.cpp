/*
 * Compares the scheme that desktopColourScheme picks with the one expected for an optional portal
 * value and a window lightness. A portal value of 1 or 2 settles it alone; 0, the unknown 7 or no
 * value leaves it to the lightness.
 */
#include "core/ColourScheme.h"

#include <QTest>

#include <optional>

using dorvanik::ColourScheme;

// Test columns are stored by metatype, so this type must be declared before addColumn uses it.
Q_DECLARE_METATYPE(std::optional<unsigned>)

class TestColourScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopScheme_data();
    void desktopScheme();
};

void TestColourScheme::desktopScheme_data()
{
    QTest::addColumn<std::optional<unsigned>>("portal");
    QTest::addColumn<int>("windowLightness");
    QTest::addColumn<ColourScheme>("scheme");
    const std::optional<unsigned> none;
    QTest::newRow("portal dark over a light palette")
        << std::optional<unsigned>(1) << 240 << ColourScheme::Dark;
    QTest::newRow("portal light over a dark palette")
        << std::optional<unsigned>(2) << 30 << ColourScheme::Light;
    QTest::newRow("no preference, dark palette") << std::optional<unsigned>(0) << 45 << ColourScheme::Dark;
    QTest::newRow("no preference, light palette") << std::optional<unsigned>(0) << 239 << ColourScheme::Light;
    QTest::newRow("unknown value, palette decides") << std::optional<unsigned>(7) << 20 << ColourScheme::Dark;
    // This row and the next hold the boundary: 127 is still dark, 128 already light.
    QTest::newRow("no portal, dark palette") << none << 127 << ColourScheme::Dark;
    QTest::newRow("no portal, middle palette") << none << 128 << ColourScheme::Light;
}

void TestColourScheme::desktopScheme()
{
    QFETCH(std::optional<unsigned>, portal);
    QFETCH(int, windowLightness);
    QFETCH(ColourScheme, scheme);
    QCOMPARE(dorvanik::desktopColourScheme(portal, windowLightness), scheme);
}

QTEST_GUILESS_MAIN(TestColourScheme)
#include "tst_colour_scheme.moc"
