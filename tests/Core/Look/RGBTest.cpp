/*
 * Checks colour arithmetic and the palettes that rest on it: parsing hex digits, shifting a colour
 * until it is readable, choosing the palette in effect and recolouring for night. The parts build
 * on each other: a chosen accent is parsed, made readable against the palette's background and
 * only then replaces the palette's own. Night overrides that choice altogether, and passing the
 * night palette is also what makes `nightDimmed` change colours and images.
 */
#include "Core/Look/RGB.h"
#include "Core/Jobs/AwayTint.h"
#include "Core/Look/NightDimmed.h"
#include "Core/Look/Theme.h"
#include "Core/Look/Themed.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// For valid literals only: `value()` throws on digits that do not parse, so a typing error fails
// the test instead of yielding some default colour.
RGB hex(const char *digits)
{
    return RGB::fromHex(QString::fromLatin1(digits)).value();
}

// Works out the mix independently, so that expected colours do not come from `readable` itself. At
// 0 the result is `c`, at 1 it is `target`; 0.35 toward black leaves 65 % of each channel.
RGB mix(const RGB &c, const RGB &target, double t)
{
    return {c.r * (1 - t) + target.r * t,
            c.g * (1 - t) + target.g * t,
            c.b * (1 - t) + target.b * t};
}

} // namespace

// The `+` and full-width cases are six characters long, so checking the length alone would let
// them through; every character has to be an ASCII hex digit.
TEST(RGB, hexParsingTakesExactlySixDigits)
{
    struct Case
    {
        const char *name;
        QString text;
        std::optional<RGB> expected;
    };
    const RGB orange{255 / 255.0, 159 / 255.0, 10 / 255.0};
    const Case cases[] = {
        {"upper case", "FF9F0A", orange},
        {"lower case", "ff9f0a", orange},
        {"black", "000000", RGB{0, 0, 0}},
        {"number sign", "#FF9F0A", std::nullopt},
        {"five digits", "FF9F0", std::nullopt},
        {"seven digits", "FF9F0A0", std::nullopt},
        {"letter G", "FF9G0A", std::nullopt},
        {"empty", "", std::nullopt},
        {"sign inside", "+F9F0A", std::nullopt},
        {"full-width digits", QString::fromUtf8("ＦＦ9F0A"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RGB::fromHex(c.text), c.expected);
    }
}

// Each step mixes in another 0.05 of black on a light background or of white on a dark one, and
// the first step to reach a contrast of 3 wins. White on white needs nine: after eight the grey is
// 0.6 with a contrast of about 2.85, after nine it is 0.55 with about 3.35.
TEST(RGB, readableMixesInStepsUntilTheContrastReachesThree)
{
    struct Case
    {
        const char *name;
        RGB colour;
        RGB background;
        RGB target;
        double t;
    };
    const RGB white{1, 1, 1};
    const RGB black{0, 0, 0};
    const Case cases[] = {
        {"golden accent on Light goes toward black in 7 steps",
         hex("FFD166"),
         hex("F2F2F4"),
         black,
         0.35},
        {"cobalt on black goes toward white in 4 steps", hex("0A2D8C"), black, white, 0.2},
        {"orange on black is already readable", hex("FF9F0A"), black, white, 0},
        {"white on white stops at mid-grey after 9 steps", white, white, black, 0.45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RGB result = c.colour.readable(c.background);
        const RGB expected = mix(c.colour, c.target, c.t);
        EXPECT_NEAR(result.r, expected.r, 1e-9);
        EXPECT_NEAR(result.g, expected.g, 1e-9);
        EXPECT_NEAR(result.b, expected.b, 1e-9);
        EXPECT_GE(contrastRatio(result, c.background), 3.0);
        // A colour that was readable from the start has no earlier step to compare with.
        if (c.t > 0) {
            // One step less would not have been enough.
            EXPECT_LT(contrastRatio(mix(c.colour, c.target, c.t - 0.05), c.background), 3.0);
        }
    }
    // The ratio is the lighter luminance plus 0.05 over the darker plus 0.05. On black the divisor
    // is 0.05, so 10.2 for the orange means a luminance of about 0.46.
    EXPECT_NEAR(contrastRatio(hex("FFD166").readable(hex("F2F2F4")), hex("F2F2F4")), 3.03, 0.01);
    EXPECT_NEAR(hex("F2F2F4").luminance(), 0.889, 0.001);
    EXPECT_NEAR(contrastRatio(hex("FF9F0A"), black), 10.2, 0.05);
}

// A luminance of 0.18 separates dark from light backgrounds, and a value on the limit still counts
// as dark.
TEST(RGB, backgroundAtTheThresholdMixesTowardWhite)
{
    // Solve for a grey whose luminance is 0.18 to the last bit the search allows.
    double lo = 0, hi = 1;
    // Bisection: `lo` stays a grey at or below the limit and `hi` one above it, so `lo` ends as
    // the brightest grey that still passes. Two hundred halvings exceed what a double can resolve,
    // and the surplus ones change nothing.
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (RGB{mid, mid, mid}.luminance() <= 0.18 ? lo : hi) = mid;
    }
    const RGB background{lo, lo, lo};
    ASSERT_LE(background.luminance(), 0.18);
    const RGB result = RGB{lo, lo, lo}.readable(background);
    // The grey on itself has a contrast of 1, so it has to move; a rise shows that it went toward
    // white.
    EXPECT_GT(result.r, lo);
}

// Ids are compared exactly, including case, and an unknown one yields the dark palette instead of
// an error.
TEST(Theme, namedMatchesIdsExactly)
{
    struct Case
    {
        const char *name;
        QString id;
        QString expectedName;
    };
    const Case cases[] = {
        {"dark", "dark", "OLED Ink"},
        {"unknown id", "sepia", "OLED Ink"},
        {"capital letter", "Dark", "OLED Ink"},
        {"empty", "", "OLED Ink"},
        {"nord", "nord", "Nord"},
        {"last palette", "rose", "Rose"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Theme::named(c.id).name, c.expectedName);
    }
    EXPECT_EQ(Theme::all().size(), 16);
    EXPECT_EQ(Theme::named("amberTerminal"), Theme::amberTerminal());
    EXPECT_EQ(Theme::cobalt().accent, hex("FFD166"));
}

// Position matters: indices 0 to 10 must be dark and 11 to 15 light. Adding a palette means
// keeping that split and adjusting the 11 here and the count of 16 above. No listed palette may
// carry the night flag.
TEST(Theme, theFirstElevenPalettesAreDarkTheRestLight)
{
    for (qsizetype i = 0; i < Theme::all().size(); ++i) {
        SCOPED_TRACE(Theme::all().at(i).id.toStdString());
        EXPECT_EQ(Theme::all().at(i).isLight(), i >= 11);
        EXPECT_FALSE(Theme::all().at(i).isNight);
    }
    EXPECT_FALSE(Theme::night().isLight());
}

// Night is decided first and ignores both id and accent. Otherwise the id picks the palette, and
// an accent replaces its own only if it parses, after being adjusted to that palette's background.
TEST(Theme, effectivePalette)
{
    struct Case
    {
        const char *name;
        QString id;
        QString accent;
        bool night;
        Theme expected;
    };
    Theme lightWithGold = Theme::light();
    lightWithGold.accent = hex("FFD166").readable(Theme::light().background);
    Theme darkWithCobalt = Theme::dark();
    // Assumes that the dark palette's background is pure black; changing that background would
    // change the expected accent as well.
    darkWithCobalt.accent = hex("0A2D8C").readable(RGB{0, 0, 0});
    const Case cases[] = {
        {"night wins over palette and accent", "light", "FFD166", true, Theme::night()},
        {"no accent keeps the palette's own", "sky", "", false, Theme::sky()},
        {"unreadable accent text is ignored", "sky", "#0B63B6", false, Theme::sky()},
        {"accent is made readable", "light", "FFD166", false, lightWithGold},
        {"unknown palette with an accent", "nope", "0A2D8C", false, darkWithCobalt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Theme::effective(c.id, c.accent, c.night), c.expected);
    }
    Theme flagged = Theme::dark();
    flagged.isNight = true;
    EXPECT_NE(flagged, Theme::dark()) << "the night flag alone makes palettes differ";
}

// Calm has no colours by day or by night, so callers must handle an empty result.
TEST(AwayTint, colorsByDayAndNight)
{
    EXPECT_EQ(colors(AwayTint::Calm, false), std::nullopt);
    EXPECT_EQ(colors(AwayTint::Calm, true), std::nullopt);
    EXPECT_EQ(colors(AwayTint::NeedsYou, false), (AwayTintColors{{1.0, 0.7, 0}, {0, 0, 0}}));
    EXPECT_EQ(colors(AwayTint::Failed, true),
              (AwayTintColors{{0.4, 0.05, 0.06}, {0.95, 0.45, 0.42}}));
}

// Other palettes leave colours and images unchanged. At night a colour is reduced to its
// luminance, which then scales the night palette's secondary colour, while alpha is kept. Pure red
// has a luminance of 0.2126, so its red channel drops to 0.2126 × 0.72, about 0.15.
TEST(NightDimmed, greysAndTintsOnlyAtNight)
{
    const QColor green = QColor::fromRgbF(0.2f, 0.8f, 0.4f, 0.5f);
    EXPECT_EQ(nightDimmed(green, Theme::dark()), green);

    const QColor dimmed = nightDimmed(QColor(Qt::white), Theme::night());
    EXPECT_NEAR(dimmed.redF(), 0.72, 0.01) << "white becomes the night secondary";
    EXPECT_NEAR(dimmed.greenF(), 0.07, 0.01);
    const QColor halfGreen = nightDimmed(green, Theme::night());
    EXPECT_NEAR(halfGreen.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(nightDimmed(QColor(Qt::red), Theme::night()).redF(), 0.2126 * 0.72, 0.01);

    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, Qt::white);
    image.setPixelColor(1, 0, Qt::blue);
    EXPECT_EQ(nightDimmed(image, Theme::dark()), image);
    const QImage night = nightDimmed(image, Theme::night());
    EXPECT_NEAR(night.pixelColor(0, 0).redF(), 0.72, 0.01);
    // Blue has the smallest luminance weight, 0.0722, which leaves about 0.05 of red, or 13 of
    // 255.
    EXPECT_NEAR(night.pixelColor(1, 0).redF(), 0.0722 * 0.72, 0.01);
    EXPECT_GT(night.pixelColor(1, 0).red(), night.pixelColor(1, 0).blue())
        << "blue turns a dim red";
}

// Placeholder text takes the theme's secondary colour, so it stays distinct from the window text,
// which takes the primary one.
TEST(Themed, paletteCarriesTheThemeColours)
{
    const QPalette palette = Themed{Theme::paper()}.palette();
    EXPECT_EQ(palette.color(QPalette::Window), Theme::paper().background.toColor());
    EXPECT_EQ(palette.color(QPalette::WindowText), Theme::paper().primary.toColor());
    EXPECT_EQ(palette.color(QPalette::PlaceholderText), Theme::paper().secondary.toColor());
}
