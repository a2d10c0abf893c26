/*
 * Checks the now-playing card at one fixed moment, partly through its static helpers for clock
 * text, progress and layout, and partly by drawing a live widget. A state reported by the fake
 * player passes through the model to the widget, and a tap travels back the other way and ends up
 * in the fake's list of sent commands. The widget has to follow the model before a report can
 * reach it, so the live tests go through a fixture that sets this up first. Pixels and tap points
 * are taken from the same layout function that the tests check on its own.
 */
#include "Faces/Widgets/Media/NowPlayingWidget.h"

#include "Faces/Kit/Environment.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Seconds since the epoch. The song's position is stamped relative to this, so the expected times
// do not depend on the real clock.
constexpr double At = 1'700'000'010;
constexpr qreal Unit = 200;
// With a unit of 200, a 400 × 200 card is 2 × 1 units and a 200 × 200 card is 1 × 1.
const Environment Board = [] {
    Environment env;
    env.widgetUnit = Unit;
    env.now = QDateTime::fromSecsSinceEpoch(qint64(At));
    return env;
}();

// The length is 200 s, so a playing song stands at 30 + 10 = 40 s when drawn, while a paused one
// stays at 30 s.
NowPlayingInfo song(bool playing = true, std::optional<QByteArray> art = std::nullopt)
{
    // 30 s in at 10 s before the moment drawn.
    return NowPlayingInfo{"A Song",
                          "An Artist",
                          "An Album",
                          playing,
                          "spotify",
                          std::move(art),
                          200.0,
                          30.0,
                          At - 10,
                          true};
}

// The order of the fields matters: the model keeps to the player and the widget to the model, and
// they are destroyed in reverse, widget first.
struct Board_
{
    FakeNowPlayingSource player;
    NowPlayingModel model{player};
    NowPlayingWidget widget{&model};

    // Asking for the next redraw on the current face makes the widget follow the model, and that
    // fills in the player's report callback. The assertion leaves this function before an unset
    // callback could be called, but the calling test carries on.
    void show(const NowPlayingState &state)
    {
        widget.nextRedraw(Board);
        ASSERT_TRUE(player.report) << "a widget on screen does not follow the model";
        player.report(state);
    }
};

} // namespace

TEST(NowPlayingWidgetTest, ClockAndTimes)
{
    // Minutes are not carried into hours: 3725 s is 62 × 60 + 5. Fractions of a second are cut
    // off, and negative or non-finite input reads as zero.
    EXPECT_EQ(NowPlayingWidget::clock(3725), "62:05");
    EXPECT_EQ(NowPlayingWidget::clock(59.99), "0:59");
    EXPECT_EQ(NowPlayingWidget::clock(-4), "0:00");
    EXPECT_EQ(NowPlayingWidget::clock(std::numeric_limits<double>::quiet_NaN()), "0:00");
    EXPECT_EQ(NowPlayingWidget::clock(std::numeric_limits<double>::infinity()), "0:00");

    struct Case
    {
        const char *name;
        NowPlayingInfo info;
        std::optional<NowPlayingWidget::Times> times;
        // The loop below takes a negative value here to mean that no fraction may come back.
        double fraction; // -1: unknown
    };
    NowPlayingInfo unknownLength = song();
    unknownLength.duration.reset();
    NowPlayingInfo noLength = song();
    noLength.duration = 0;
    NowPlayingInfo noElapsed = song();
    noElapsed.elapsed.reset();
    NowPlayingInfo noMoment = song();
    noMoment.elapsedAt.reset();
    NowPlayingInfo pastTheEnd = song();
    pastTheEnd.elapsed = 195;
    NowPlayingInfo beforeTheStart = song();
    beforeTheStart.elapsed = -30;
    NowPlayingInfo broken = song();
    broken.elapsed = std::numeric_limits<double>::quiet_NaN();
    // Worked through, the playing song has 200 - 40 = 160 s left, shown as -2:40, and 40 / 200
    // gives 0.2. Past the end, 195 + 10 = 205 is held at 200; before the start, -30 + 10 = -20 is
    // held at 0. If the length, the position or its moment is missing or unusable, there are no
    // times at all.
    const Case cases[] = {
        {"playing runs on", song(true), NowPlayingWidget::Times{"0:40", "-2:40"}, 0.2},
        {"paused holds", song(false), NowPlayingWidget::Times{"0:30", "-2:50"}, 0.15},
        {"past the end", pastTheEnd, NowPlayingWidget::Times{"3:20", "-0:00"}, 1},
        {"before the start", beforeTheStart, NowPlayingWidget::Times{"0:00", "-3:20"}, 0},
        {"unknown length", unknownLength, std::nullopt, -1},
        {"length zero", noLength, std::nullopt, -1},
        {"no elapsed", noElapsed, std::nullopt, -1},
        {"no moment", noMoment, std::nullopt, -1},
        {"not a number", broken, std::nullopt, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NowPlayingWidget::times(c.info, At), c.times);
        const std::optional<double> fraction = NowPlayingWidget::fraction(c.info, At);
        // A missing fraction becomes -1 in the other branch, so it fails the comparison instead of
        // being read while empty.
        if (c.fraction < 0)
            EXPECT_FALSE(fraction);
        else
            EXPECT_NEAR(fraction.value_or(-1), c.fraction, 1e-9);
    }
}

TEST(NowPlayingWidgetTest, ArrangementFromTheSize)
{
    struct Case
    {
        QSizeF units;
        NowPlayingWidget::Arrangement arrangement;
        bool high;
        bool buttons;
        bool wideRow; // the buttons between the two times
    };
    using A = NowPlayingWidget::Arrangement;
    // A width of 1.9 units still gives the poster even at 1.5 high, and 2 gives the strip. At two
    // units high the poster returns with buttons, but one unit of width is too narrow to put them
    // between the times.
    const Case cases[] = {
        {{1, 1}, A::Poster, false, false, false},
        {{1.9, 1.5}, A::Poster, false, false, false},
        {{2, 1}, A::Strip, false, true, true},
        {{4, 1.5}, A::Strip, false, true, true},
        {{2, 2}, A::Poster, true, true, true},
        {{1, 2}, A::Poster, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rectText(QRectF(QPointF(), c.units)));
        const QRectF bounds(QPointF(), c.units * Unit);
        const NowPlayingWidget::Layout l = NowPlayingWidget::layout(bounds, Unit, song());
        EXPECT_EQ(l.arrangement, c.arrangement);
        EXPECT_EQ(l.high, c.high);
        EXPECT_EQ(l.buttons, c.buttons);
        if (c.buttons) {
            // The buttons share a row with the times when the vertical centres of the middle
            // button and the elapsed time lie less than a pixel apart.
            EXPECT_EQ(std::abs(l.transport[1].center().y() - l.elapsed.center().y()) < 1, c.wideRow);
            for (const QRectF &button : l.transport)
                EXPECT_TRUE(bounds.contains(button)) << rectText(button);
            EXPECT_GE(l.transport[0].width(), 30);
        }
        EXPECT_TRUE(bounds.contains(l.meter)) << rectText(l.meter);
        // The title may touch the meter but not overlap it; the 0.01 leaves room for rounding.
        EXPECT_LT(l.title.bottom(), l.meter.top() + 0.01);
    }
    // The strip's cover shrinks while paused.
    EXPECT_EQ(NowPlayingWidget::layout(QRectF(0, 0, 400, 200), Unit, song(false)).coverScale, 0.94);
}

TEST(NowPlayingWidgetTest, DrawsEachState)
{
    const QSize poster(400, 400);
    const QSize strip(400, 200);
    const QColor background = Board.theme.background.toColor();
    {
        Board_ b;
        // Nothing has been reported yet, so this is the state the model starts in.
        EXPECT_TRUE(inkBounds(render(poster, b.widget, Board), background).isEmpty())
            << "loading draws nothing";
        b.show(NowPlayingState::nothing());
        EXPECT_FALSE(inkBounds(render(poster, b.widget, Board), background).isEmpty());
        b.player.report(NowPlayingState::denied("Spotify"));
        EXPECT_FALSE(inkBounds(render(poster, b.widget, Board), background).isEmpty());
    }
    Board_ b;
    b.show(NowPlayingState::playing(song(true, pngOf(QColor(220, 30, 30)))));
    // The poster's cover fills the widget; its top is not under the veil.
    const QImage full = render(poster, b.widget, Board);
    EXPECT_EQ(full.pixelColor(200, 20), QColor(220, 30, 30));
    EXPECT_TRUE(containsColor(full.copy(0, 200, 400, 200), Qt::white, 10)) << "white text by day";

    const QImage playing = render(strip, b.widget, Board);
    // The probe point lies 2 px inside the left edge of the playing cover, halfway down. At a
    // scale of 0.94 about the centre, that edge moves in by 3 % of the width, so a cover wider
    // than about 67 px uncovers the point when paused.
    const auto l = NowPlayingWidget::layout(QRectF(QPointF(), QSizeF(strip)), Unit, song());
    const QPoint nearCorner = (l.cover.topLeft() + QPointF(2, l.cover.height() / 2)).toPoint();
    EXPECT_EQ(playing.pixelColor(nearCorner), QColor(220, 30, 30));
    b.player.report(NowPlayingState::playing(song(false, pngOf(QColor(220, 30, 30)))));
    const QImage paused = render(strip, b.widget, Board);
    EXPECT_EQ(paused.pixelColor(nearCorner), background) << "the paused cover is smaller";
    EXPECT_EQ(paused.pixelColor(l.cover.center().toPoint()), QColor(220, 30, 30));

    // Without artwork: the placeholder's gradient.
    b.player.report(NowPlayingState::playing(song(true, QByteArray("not a picture"))));
    const QImage placeholder = render(strip, b.widget, Board);
    // Two checks are needed: the first shows that something was painted, the second that the red
    // cover of the previous song is gone.
    EXPECT_NE(placeholder.pixelColor(nearCorner), background);
    EXPECT_NE(placeholder.pixelColor(nearCorner), QColor(220, 30, 30));
}

TEST(NowPlayingWidgetTest, TransportReachesThePlayer)
{
    // These are the three shapes with buttons: the strip, the high poster with the wide row, and
    // the narrow high poster.
    for (const QSizeF size : {QSizeF(400, 200), QSizeF(400, 400), QSizeF(200, 400)}) {
        SCOPED_TRACE(rectText(QRectF(QPointF(), size)));
        Board_ b;
        b.show(NowPlayingState::playing(song()));
        const QRectF bounds(QPointF(), size);
        const auto l = NowPlayingWidget::layout(bounds, Unit, song());
        EXPECT_FALSE(b.widget.tap(l.title.center(), bounds, Board));
        for (const QRectF &button : l.transport)
            EXPECT_TRUE(b.widget.tap(button.center(), bounds, Board));
        // An exact match also proves that the tap on the title sent nothing.
        EXPECT_EQ(b.player.sent,
                  (std::vector{NowPlayingCommand::Previous,
                               NowPlayingCommand::TogglePlayPause,
                               NowPlayingCommand::Next}));
    }
    // The small poster has no buttons, and nothing playing takes no clicks.
    Board_ b;
    b.show(NowPlayingState::playing(song()));
    const QRectF small(0, 0, 200, 200);
    EXPECT_FALSE(b.widget.tap(small.center(), small, Board));
    b.player.report(NowPlayingState::nothing());
    const QRectF wide(0, 0, 400, 200);
    const auto l = NowPlayingWidget::layout(wide, Unit, song());
    // This point is the middle button while a song is showing, so the refusal comes from the state
    // and not from the place.
    EXPECT_FALSE(b.widget.tap(l.transport[1].center(), wide, Board));
    EXPECT_TRUE(b.player.sent.empty());
}

TEST(NowPlayingWidgetTest, TicksOnlyWhilePlayingOnScreen)
{
    Board_ b;
    b.show(NowPlayingState::playing(song(true)));
    EXPECT_EQ(b.widget.nextRedraw(Board), Redraw::NextSecond);
    b.player.report(NowPlayingState::playing(song(false)));
    EXPECT_EQ(b.widget.nextRedraw(Board), Redraw::Never);
    // Without a length there are no times to move on, so a playing song alone does not ask for
    // ticks.
    NowPlayingInfo unknown = song(true);
    unknown.duration.reset();
    b.player.report(NowPlayingState::playing(unknown));
    EXPECT_EQ(b.widget.nextRedraw(Board), Redraw::Never);
    Environment away = Board;
    away.isCurrentFace = false;
    b.player.report(NowPlayingState::playing(song(true)));
    // The widget was still following until this call; being asked while its face is not current is
    // what makes it let go of the model.
    EXPECT_EQ(b.widget.nextRedraw(away), Redraw::Never);
    EXPECT_EQ(b.model.followers(), 0) << "a board off screen still follows";
}
