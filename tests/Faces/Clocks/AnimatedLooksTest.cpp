#include "Core/Look/Theme.h"
#include "Faces/Clocks/FlipCard.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Support/Render.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

// The looks that move: the flip clock's cards, the float clock's rolling
// digits and the glass clock's drift. Every frame is a function of the
// moment, so the tests step through moments instead of waiting.

namespace {

Environment at(const QTime &time, bool current = true)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.isCurrentFace = current;
    env.now = QDateTime(QDate(2024, 3, 4), time, QTimeZone("Europe/London"));
    return env;
}

ClockOptions hours24(bool seconds = false)
{
    ClockOptions options;
    options.hours = ClockHours::TwentyFour;
    options.seconds = seconds;
    return options;
}

} // namespace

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

TEST(FlipClockFace, cardsFlipOnlyOnTheCurrentFaceFromWhatWasShown)
{
    struct Step
    {
        QTime time;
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
        FlipClockFace face(std::nullopt, hours24());
        face.setReduceMotion(c.reduceMotion);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(qPrintable(step.time.toString("hh:mm:ss.zzz")));
            const Environment env = at(step.time, c.current);
            render({800, 450}, face, env);
            EXPECT_EQ(face.nextRedraw(env), step.next);
            const std::optional<double> t = face.flipTime(env);
            if (step.flip) {
                ASSERT_TRUE(t);
                EXPECT_NEAR(*t, *step.flip, 1e-9);
            }
        }
    }
}

TEST(FlipClockFace, aFlipShowsTheNewTopAtOnceAndTheOldBottomUntilTheFlapFalls)
{
    const QSize size(1600, 900);
    const QRectF bounds(0, 0, size.width(), size.height());
    FlipClockFace face(std::nullopt, hours24());
    const QImage old = render(size, face, at({10, 8, 59}));
    const QImage late = render(size, face, at(QTime(10, 9, 0, 300)));
    FlipClockFace rested(std::nullopt, hours24());
    const QImage fresh = render(size, rested, at({10, 9, 30}));
    const QRectF minute = face.layout(bounds, 1.0, "Monday, March 4").cards[1];
    const QRect top = QRectF(minute.topLeft(), QSizeF(minute.width(), minute.height() * 0.45))
                          .toRect();
    const QRect bottom = QRectF(minute.left(),
                                minute.center().y() + minute.height() * 0.05,
                                minute.width(),
                                minute.height() * 0.4)
                             .toRect();
    // 0.3 s in: the upper flap is gone, the lower one is still falling.
    EXPECT_EQ(late.copy(top), fresh.copy(top)) << "the new upper half shows";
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
        FlipClockFace face(c.seconds, hours24());
        int ticks = 0;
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
