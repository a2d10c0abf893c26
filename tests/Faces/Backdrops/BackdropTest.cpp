/*
 * Pins down the plain data behind the backdrops: the stored names, the shader layers of each kind,
 * the default settings, the bokeh disc geometry and the clock. Apart from the settings, which are
 * read from a Defaults store, these are calculations that need no view. The clock takes the
 * current time as an argument, so its tests need no waiting.
 */
#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropClock.h"

#include "Core/Settings/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Backdrop, rawValuesRoundTripAndUnknownReadsAsNone)
{
    QStringList raw;
    for (Backdrop kind : Backdrops::all()) {
        raw.append(Backdrops::rawValue(kind));
        EXPECT_EQ(Backdrops::fromRawValue(Backdrops::rawValue(kind)), kind);
    }
    // The list fixes both the spelling, which is what settings store, and the order in which all()
    // returns the kinds.
    EXPECT_EQ(raw,
              (QStringList{"none", "aurora", "rain", "bokeh", "mesh", "grain", "photo", "video"}));
    // Names are matched exactly: a capital letter or a trailing space is enough to read as None.
    for (const char *unknown : {"", "Aurora", "snow", "photo "}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(Backdrops::fromRawValue(QString::fromUtf8(unknown)), Backdrop::None);
    }
}

TEST(Backdrop, onlyTheShaderKindsAreAmbientAndHaveLayers)
{
    for (Backdrop kind : Backdrops::all()) {
        SCOPED_TRACE(Backdrops::rawValue(kind).toStdString());
        EXPECT_EQ(Backdrops::isAmbient(kind), !Backdrops::layers(kind).isEmpty());
    }
    EXPECT_FALSE(Backdrops::isAmbient(Backdrop::None));
    EXPECT_FALSE(Backdrops::isAmbient(Backdrop::Photo));
    EXPECT_FALSE(Backdrops::isAmbient(Backdrop::Video));
    // The rain sheet is slow, its drops fast, and the sheet lies behind.
    const QList<BackdropLayer> rain = Backdrops::layers(Backdrop::Rain);
    ASSERT_EQ(rain.size(), 2);
    EXPECT_EQ(rain[0], (BackdropLayer{"rain", 0.35, 0.5}));
    EXPECT_EQ(rain[1], (BackdropLayer{"rainDrops", 0.25, 0.05}));
    // 0.125 is a power of two and exact in binary, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ(Backdrops::layers(Backdrop::Aurora).first().scale, 0.125);
    EXPECT_EQ(Backdrops::layers(Backdrop::Mesh).first().scale, 0.125);
}

TEST(Backdrop, settingsHaveTheirDefaults)
{
    QTemporaryDir folder;
    // The folder is new and empty, so the values below are the built-in defaults.
    Defaults defaults(folder.path());
    EXPECT_EQ(Backdrops::stored(defaults), Backdrop::None);
    EXPECT_EQ(defaults.string("backdropFile"), QString());
    EXPECT_EQ(defaults.doubleValue("backdropBlur"), 12.0);
    EXPECT_EQ(defaults.doubleValue("backdropDim"), 0.55);
    defaults.setString("backdrop", "fireworks");
    EXPECT_EQ(Backdrops::stored(defaults), Backdrop::None);
    defaults.setString("backdrop", "grain");
    EXPECT_EQ(Backdrops::stored(defaults), Backdrop::Grain);
}

TEST(Backdrop, bokehDiscsStayInTheirBand)
{
    // The last time is three days, where a float has lost much of its fraction; the discs must
    // still keep to their band.
    for (float time : {0.0f, 1.5f, 60.0f, 3600.0f, 86400.0f * 3}) {
        SCOPED_TRACE(time);
        const auto discs = Backdrops::bokehDiscs(time, 16.0f / 9.0f);
        // 28 discs of four floats each: x, y, radius and signed brightness. x runs up to the
        // aspect ratio, so both axes use the view's height as their unit.
        ASSERT_EQ(discs.size(), 112u);
        for (int k = 0; k < 28; ++k) {
            const float x = discs[4 * k];
            const float y = discs[4 * k + 1];
            const float radius = discs[4 * k + 2];
            // The sign tells two kinds of light apart, and the strength is the value without it.
            const float brightness = std::abs(discs[4 * k + 3]);
            EXPECT_GE(x, 0.0f);
            EXPECT_LE(x, 16.0f / 9.0f);
            // y is 1.15 - 1.3 * f with f from 0 up to but not including 1, so 1.15 is reached and
            // -0.15 is not.
            EXPECT_GT(y, -0.15f);
            EXPECT_LE(y, 1.15f);
            EXPECT_GE(radius, 0.025f);
            // The top is 0.025 + 0.07; the small allowance covers float rounding.
            EXPECT_LE(radius, 0.095f + 1e-6f);
            EXPECT_GE(brightness, 0.2f - 1e-6f);
            EXPECT_LE(brightness, 1.0f + 1e-6f);
        }
    }
}

TEST(Backdrop, bokehDiscsFollowTheHash)
{
    // Disc 0 at time 0: every hash input is 0 except s, so the numbers can be
    // worked by hand.
    const auto fract = [](float v) { return v - std::floor(v); };
    // With k at 0, x is 0 and the result shrinks to fract(d * (y + d)), where d is y * (y +
    // 45.32).
    const auto h = [&](float k, float s) {
        const float x = fract(123.34f * k);
        const float y = fract(456.21f * s);
        const float d = x * (x + 45.32f) + y * (y + 45.32f);
        return fract((x + d) * (y + d));
    };
    // a places the disc across, b places it in height, and c sets both its radius and its sign.
    const float a = h(0, 1.7f), b = h(0, 9.1f), c = h(0, 4.3f);
    const auto discs = Backdrops::bokehDiscs(0, 2.0f);
    EXPECT_FLOAT_EQ(discs[0], fract(a) * 2.0f);
    EXPECT_FLOAT_EQ(discs[1], 1.15f - 1.3f * fract(b));
    EXPECT_FLOAT_EQ(discs[2], 0.025f + 0.07f * c);
    const float brightness = 0.6f + 0.4f * std::sin(0.0f);
    EXPECT_FLOAT_EQ(discs[3], c > 0.5f ? brightness : -brightness);
    // The sign varies across discs: both kinds of light appear.
    bool positive = false, negative = false;
    for (int k = 0; k < 28; ++k)
        (discs[4 * k + 3] > 0 ? positive : negative) = true;
    EXPECT_TRUE(positive && negative);
}

TEST(BackdropClock, resumesWhereItPaused)
{
    BackdropClock clock;
    EXPECT_EQ(clock.time(100), 0);
    clock.setPlaying(true, 100);
    EXPECT_EQ(clock.time(130), 30);
    clock.setPlaying(false, 130);
    // Ten minutes paused add nothing.
    EXPECT_EQ(clock.time(730), 30);
    clock.setPlaying(true, 730);
    EXPECT_EQ(clock.time(735), 35);
    // Repeating a state changes nothing.
    clock.setPlaying(true, 740);
    // 30 kept from the first run plus 745 - 730. Starting afresh at 740 would have lost ten and
    // given 35.
    EXPECT_EQ(clock.time(745), 45);
    clock.setPlaying(false, 750);
    clock.setPlaying(false, 800);
    // 30 plus 750 - 730 is 50. The second pause at 800 adds nothing, and the empty second field
    // marks a clock at rest.
    EXPECT_EQ(clock, (BackdropClock{50, std::nullopt}));
}
