/*
 * Walks the flip, float and glass clock faces through chosen moments and checks their sizes,
 * pixels, redraw requests and tick sounds. The flip and float faces remember what they last
 * rendered, so a change animates only after an earlier render has shown the old digits. The order
 * of render calls on one face is therefore part of the test, and a new face is the way to get a
 * picture at rest. Redraw requests are asked for with the same environment that was just rendered.
 * The glass face needs no earlier render: its drift follows from the moment, the current flag and
 * the motion setting.
 */
#include "Core/Look/Theme.h"
#include "Faces/Clocks/FlipCard.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Clocks/FloatClockFace.h"
#include "Faces/Clocks/GlassClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Support/Render.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

// The looks that move: the flip clock's cards, the float clock's rolling
// digits and the glass clock's drift. Every frame is a function of the
// moment, so the tests step through moments instead of waiting.

namespace {

// The fixed date and zone leave the time and the current flag as the things that vary. Setting the
// default locale acts on the whole process and keeps date text such as "Monday, March 4" the same
// on any machine.
Environment at(const QTime &time, bool current = true)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.isCurrentFace = current;
    env.now = QDateTime(QDate(2024, 3, 4), time, QTimeZone("Europe/London"));
    return env;
}

// Both fields are set outright, so the expected digits and redraw steps don't hang on the defaults
// of ClockOptions.
ClockOptions hours24(bool seconds = false)
{
    ClockOptions options;
    options.hours = ClockHours::TwentyFour;
    options.seconds = seconds;
    return options;
}

} // namespace

// The widths are shares of the 1600 width until the height steps in: 0.315 gives 504 and, with
// seconds, 0.3 gives 480. At type scale 1.2, 504 would grow to 604.8, but the 900 height holds it
// at 576. A card is 1.15 times as high as wide, so 504 gives 579.6. A 20 wide card is 23 high, its
// gap would be 0.276, and the floor lifts that to 1.
TEST(FlipClockFace, cardSizesFollowTheArea)
{
    struct Case
    {
        const char *name;
        qreal actual;
        qreal expected;
    };
    const Case cases[] = {
        {"no seconds", FlipClockFace::cardWidth({1600, 900}, 1.0, false), 504},
        {"with seconds", FlipClockFace::cardWidth({1600, 900}, 1.0, true), 480},
        {"larger type held by the height", FlipClockFace::cardWidth({1600, 900}, 1.2, false), 576},
        {"card height", FlipCard::height(504), 579.6},
        {"split gap", FlipCard::gap(504), 0.012 * 579.6},
        {"a tiny card keeps a one-point gap", FlipCard::gap(20), 1},
        {"corner at half rounding", FlipCard::cornerRadius(504, 0.5), 35.28},
        {"square corners", FlipCard::cornerRadius(504, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.actual, c.expected, 1e-9);
    }
}

// Each case replays its steps on one face. A flip needs three things: an earlier render with other
// digits, the current face, and motion not reduced. It is still running 0.3 s after the minute and
// over by 0.5 s, when the face goes back to waiting for the next minute.
TEST(FlipClockFace, cardsFlipOnlyOnTheCurrentFaceFromWhatWasShown)
{
    struct Step
    {
        QTime time;
        // When empty, the step compares only the redraw.
        std::optional<double> flip; // seconds into a running flip
        Redraw next;
    };
    struct Case
    {
        const char *name;
        bool current;
        bool reduceMotion;
        std::vector<Step> steps;
    };
    // One second before the minute turns, so the next step changes the minute from 08 to 09 and
    // leaves the hour alone.
    const QTime before(10, 8, 59);
    const Case cases[] = {
        {"the minute turns on screen",
         true,
         false,
         {{before, {}, Redraw::NextMinute},
          {QTime(10, 9, 0, 100), 0.1, Redraw::NextFrame},
          {QTime(10, 9, 0, 300), 0.3, Redraw::NextFrame},
          {QTime(10, 9, 0, 500), {}, Redraw::NextMinute}}},
        {"first shown mid-flip: at rest",
         true,
         false,
         {{QTime(10, 9, 0, 100), {}, Redraw::NextMinute}}},
        {"reduce motion: no flip",
         true,
         true,
         {{before, {}, Redraw::NextMinute}, {QTime(10, 9, 0, 100), {}, Redraw::NextMinute}}},
        {"not current: no flip",
         false,
         false,
         {{before, {}, Redraw::NextMinute}, {QTime(10, 9, 0, 100), {}, Redraw::NextMinute}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new face per case, because digits remembered from the case before could start a flip.
        // With no seconds choice of its own, the face takes the one in the options, which is off.
        FlipClockFace face(std::nullopt, hours24());
        face.setReduceMotion(c.reduceMotion);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(qPrintable(step.time.toString("hh:mm:ss.zzz")));
            const Environment env = at(step.time, c.current);
            // The render has to come before the two questions below, since it is what hands the
            // face the digits of this moment to compare with the last ones.
            render({800, 450}, face, env);
            EXPECT_EQ(face.nextRedraw(env), step.next);
            const std::optional<double> t = face.flipTime(env);
            if (step.flip) {
                // Stops here when no flip is running, as reading an empty optional is undefined.
                ASSERT_TRUE(t);
                EXPECT_NEAR(*t, *step.flip, 1e-9);
            }
        }
    }
}

// Compares three pictures: the old minute at rest, the new one 0.3 s into its flip, and the new
// one at rest.
TEST(FlipClockFace, aFlipShowsTheNewTopAtOnceAndTheOldBottomUntilTheFlapFalls)
{
    const QSize size(1600, 900);
    const QRectF bounds(0, 0, size.width(), size.height());
    FlipClockFace face(std::nullopt, hours24());
    // This render gives the next one on the same face its old digits. Without it the late picture
    // would be at rest and equal the fresh one.
    const QImage old = render(size, face, at({10, 8, 59}));
    const QImage late = render(size, face, at(QTime(10, 9, 0, 300)));
    // A second face that never showed 10:08, so it draws 10:09 with no flip. Without seconds,
    // 10:09:30 has the same digits as 10:09:00.
    FlipClockFace rested(std::nullopt, hours24());
    const QImage fresh = render(size, rested, at({10, 9, 30}));
    const QRectF minute = face.layout(bounds, 1.0, "Monday, March 4").cards[1];
    // The samples keep off the split across the middle: the upper one covers the first 45% of the
    // card's height, the lower one runs from 55% to 95%.
    const QRect top = QRectF(minute.topLeft(), QSizeF(minute.width(), minute.height() * 0.45))
                          .toRect();
    const QRect bottom = QRectF(minute.left(),
                                minute.center().y() + minute.height() * 0.05,
                                minute.width(),
                                minute.height() * 0.4)
                             .toRect();
    // 0.3 s in: the upper flap is gone, the lower one is still falling.
    EXPECT_EQ(late.copy(top), fresh.copy(top)) << "the new upper half shows";
    // The lower half has to differ from both resting pictures, which proves that the flap is still
    // on its way.
    EXPECT_NE(late.copy(bottom), fresh.copy(bottom));
    EXPECT_NE(late.copy(bottom), old.copy(bottom)) << "the falling flap darkens what it covers";
    // The hour card did not change and does not move.
    const QRectF hour = face.layout(bounds, 1.0, "Monday, March 4").cards[0];
    EXPECT_EQ(late.copy(hour.toRect()), fresh.copy(hour.toRect()));
}

TEST(FlipClockFace, ticksOncePerChangeOnTheLiveCurrentFace)
{
    struct Step
    {
        QTime time;
        bool current = true;
    };
    struct Case
    {
        const char *name;
        bool seconds;
        bool live;
        std::vector<Step> steps;
        int ticks;
    };
    const Case cases[] = {
        {"every second with seconds; frames add none",
         true,
         true,
         {{{10, 8, 58}},
          {{10, 8, 59}},
          {QTime(10, 8, 59, 200)},
          {QTime(10, 8, 59, 400)},
          {{10, 9, 0}}},
         2},
        {"every minute without seconds",
         false,
         true,
         {{{10, 8, 58}}, {{10, 8, 59}}, {{10, 9, 0}}, {{10, 9, 1}}},
         1},
        {"none on the first frame", true, true, {{{10, 8, 58}}}, 0},
        {"none when the face becomes current",
         true,
         true,
         {{{10, 8, 58}, false}, {{10, 8, 59}, true}, {{10, 9, 0}, false}},
         0},
        {"none outside the live display", true, false, {{{10, 8, 58}}, {{10, 8, 59}}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The seconds choice given here wins over the one in the options, which hours24() leaves
        // off.
        FlipClockFace face(c.seconds, hours24());
        int ticks = 0;
        // Counts by reference and adds nothing for other sounds, so those cannot disturb the
        // result.
        face.setSoundPlayer([&](FoleySound sound, bool) { ticks += sound == FoleySound::tick; });
        for (const Step &step : c.steps) {
            Environment env = at(step.time, step.current);
            env.playsLiveFoley = c.live;
            render({400, 240}, face, env);
        }
        EXPECT_EQ(ticks, c.ticks);
    }
    // Switching seconds on or off is no tick.
    EXPECT_FALSE(FlipClockFace::ticks({true, false, "08"}, {true, true, "59"}, true));
}

// Colours go by position, not by digit: the first is pink for the 0 of "0905" and for the 9 of
// "905".
TEST(FloatClockFace, digitsColoursAndSize)
{
    struct Case
    {
        const char *name;
        ClockHours hours;
        bool night;
        QString digits;
        QList<QRgb> colours;
    };
    Theme night = Theme::dark();
    // The flag alone turns a dark theme into a night one here; its colours stay as they were.
    night.isNight = true;
    const QRgb n = night.primary.toColor().rgb();
    const Case cases[] = {
        {"24-hour",
         ClockHours::TwentyFour,
         false,
         "0905",
         {0xffff6fae, 0xffffb340, 0xff38b6e8, 0xff7bd88f}},
        {"12-hour drops the leading zero",
         ClockHours::Twelve,
         false,
         "905",
         {0xffff6fae, 0xffffb340, 0xff38b6e8}},
        {"night: every digit in the palette's text colour",
         ClockHours::TwentyFour,
         true,
         "0905",
         {n, n, n, n}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClockOptions options;
        options.hours = c.hours;
        const FloatClockFace face(options);
        Environment env = at({9, 5});
        if (c.night)
            env.theme = night;
        EXPECT_EQ(face.digits(env), c.digits);
        const QList<FloatClockFace::Glyph> glyphs = face.layout(QRectF(0, 0, 1600, 900),
                                                                env,
                                                                c.digits);
        // A fatal check, since the loop indexes both lists by the same number.
        ASSERT_EQ(glyphs.size(), c.colours.size());
        for (int i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].colour.rgb(), c.colours[i]);
            if (i > 0) {
                EXPECT_NE(glyphs[i].baseline.y(), glyphs[i - 1].baseline.y())
                    << "neighbours are nudged apart";
            }
        }
    }
    // Four digits across 1600 get 0.9 of the width, 1440, divided by 2.44, about 590.2. A scale of
    // 1.2 leaves that as it is, while 0.8 shrinks it to about 472.1.
    EXPECT_NEAR(FloatClockFace::size({1600, 900}, 1.0, 4), 1440 / 2.44, 1e-9);
    EXPECT_NEAR(FloatClockFace::size({1600, 900}, 1.2, 4), 1440 / 2.44, 1e-9)
        << "the type scale never enlarges";
    EXPECT_NEAR(FloatClockFace::size({1600, 900}, 0.8, 4), 0.8 * 1440 / 2.44, 1e-9);
}

// Takes one picture 0.2 s into the change and one after the spring has settled. Both show 10:09,
// so a difference between them can come only from motion.
TEST(FloatClockFace, changedDigitsRollOnTheCurrentFaceUntilTheSpringSettles)
{
    struct Case
    {
        const char *name;
        bool current;
        bool reduceMotion;
        Redraw during;
    };
    const Case cases[] = {
        {"rolls on the current face", true, false, Redraw::NextFrame},
        {"fades under reduce motion, on the same spring", true, true, Redraw::NextFrame},
        {"not current: no motion", false, false, Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FloatClockFace face(hours24());
        face.setReduceMotion(c.reduceMotion);
        // Gives the face the old digits to roll away from.
        render({800, 450}, face, at({10, 8, 59}, c.current));
        const Environment during = at(QTime(10, 9, 0, 200), c.current);
        const QImage frame = render({800, 450}, face, during);
        EXPECT_EQ(face.nextRedraw(during), c.during);
        // The moment comes from the spring itself, so retuning it needs no change here. The cast
        // cuts off part of a millisecond, and the extra 10 ms carry the moment past the end.
        const Environment settled = at(QTime(10, 9, 0).addMSecs(
                                           int(FloatClockFace::Roll.settlingSeconds() * 1000) + 10),
                                       c.current);
        const QImage rest = render({800, 450}, face, settled);
        EXPECT_EQ(face.nextRedraw(settled), Redraw::NextMinute);
        EXPECT_EQ(frame != rest, c.during == Redraw::NextFrame);
    }
}

// The last argument of blobs() is the drift, from 0 at rest to 1 at the far end. Over that range
// the first blob moves 105.6 to the left, from -299.2 to -404.8 off the centre. Its diameter of
// 450 is half the height.
TEST(GlassClockFace, blobsDriftOnlyOnTheCurrentFaceWithMotion)
{
    const QRectF bounds(0, 0, 1600, 900);
    const std::array<GlassClockFace::Blob, 3> rest = GlassClockFace::blobs(bounds, Theme::dark(), 0);
    const std::array<GlassClockFace::Blob, 3> far = GlassClockFace::blobs(bounds, Theme::dark(), 1);
    EXPECT_NEAR(rest[0].diameter, 450, 1e-9);
    EXPECT_NEAR((rest[0].centre - bounds.center()).x(), -299.2, 1e-9);
    EXPECT_NEAR((rest[0].centre - bounds.center()).y(), -129.6, 1e-9);
    EXPECT_NEAR((far[0].centre - bounds.center()).x(), -404.8, 1e-9);
    EXPECT_NEAR((far[2].centre - bounds.center()).y(), 216, 1e-9);
    // Seconds make the line longer, so the base drops from 378 to 304 in the same area.
    EXPECT_NEAR(GlassClockFace::base({1600, 900}, 1.0, false), 378, 1e-9);
    EXPECT_NEAR(GlassClockFace::base({1600, 900}, 1.0, true), 304, 1e-9);

    struct Case
    {
        const char *name;
        bool current;
        bool reduceMotion;
        bool drifts;
    };
    const Case cases[] = {
        {"current with motion", true, false, true},
        {"reduce motion: at rest", true, true, false},
        {"not current: at rest", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlassClockFace face(hours24());
        face.setReduceMotion(c.reduceMotion);
        // The drift depends on the moment, so this has to be one at which a moving face is off its
        // rest position; the check below asks for more than zero.
        const Environment env = at({10, 8, 7}, c.current);
        EXPECT_EQ(face.drift(env) > 0, c.drifts);
        EXPECT_EQ(face.nextRedraw(env) == Redraw::NextFrame, c.drifts);
    }
    // Night swaps the blobs to the palette's own colours.
    Theme night = Theme::dark();
    night.isNight = true;
    EXPECT_EQ(GlassClockFace::blobColours(night)[1], night.accent.toColor());
    EXPECT_EQ(GlassClockFace::blobColours(Theme::dark())[1], QColor::fromRgbF(0.25f, 0.45f, 1.0f));
    // Frames come no closer than the drift needs, and the minute still turns on time.
    GlassClockFace face(hours24());
    // The hold is the shorter of the drift's own step and the time left in the minute. At
    // 10:08:59.950 only 50 ms are left, so that wins.
    EXPECT_EQ(face.frameHold(bounds, 1, at(QTime(10, 8, 7))), GlassClockFace::DriftFrame);
    EXPECT_LE(GlassClockFace::DriftFrame.count(), 250) << "four frames a second at least";
    EXPECT_EQ(face.frameHold(bounds, 1, at(QTime(10, 8, 59, 950))), std::chrono::milliseconds(50));
}
