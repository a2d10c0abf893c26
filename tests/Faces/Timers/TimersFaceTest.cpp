#include "Faces/Timers/TimersFace.h"

#include "Core/Settings/Defaults.h"
#include "Core/Timers/TimerStore.h"
#include "Faces/Kit/Environment.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime t0(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());
const QRectF screen(0, 0, 1600, 1000);

struct Shown
{
    QList<qreal> modeOpacity;
    QList<bool> modeEnabled;
    qreal lengthOpacity;
    bool lengthEnabled;
    QStringList actions;
};

Shown shown(const TimersFace::Layout &layout)
{
    Shown out;
    for (int i = 0; i < 3; ++i) {
        out.modeOpacity.append(layout.buttons[i].opacity);
        out.modeEnabled.append(layout.buttons[i].enabled);
    }
    out.lengthOpacity = layout.buttons[3].opacity;
    out.lengthEnabled = layout.buttons[3].enabled;
    for (qsizetype i = 8; i < layout.buttons.size(); ++i)
        out.actions.append(layout.buttons[i].title);
    return out;
}

TEST(TimersFaceTest, ButtonsFollowTheRun)
{
    TimerRun reset;
    TimerRun running;
    running.start(t0);
    TimerRun pausedStopwatch;
    pausedStopwatch.mode = TimerRun::Mode::Stopwatch;
    pausedStopwatch.banked = 30;
    TimerRun resetPomodoro;
    resetPomodoro.mode = TimerRun::Mode::Pomodoro;

    struct Case
    {
        const char *name;
        TimerRun run;
        qint64 at;
        bool controls;
        QList<qreal> modeOpacity;
        bool modesEnabled;
        qreal lengthOpacity;
        QStringList actions;
    };
    const Case cases[] = {
        {"reset countdown", reset, 0, true, {1, 1, 1}, true, 1, {u"Start"_qs}},
        {"running countdown",
         running,
         10,
         true,
         {1, 0.35, 0.35},
         false,
         0,
         {u"Pause"_qs, u"Reset"_qs}},
        {"paused stopwatch",
         pausedStopwatch,
         0,
         true,
         {0.35, 1, 0.35},
         false,
         0,
         {u"Resume"_qs, u"Reset"_qs}},
        {"reset pomodoro", resetPomodoro, 0, true, {1, 1, 1}, true, 0, {u"Start"_qs}},
        {"finished countdown", running, 300, true, {1, 0.35, 0.35}, false, 0, {u"Reset"_qs}},
        {"controls hidden", reset, 0, false, {0, 0, 0}, false, 0, {u"Start"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Shown s = shown(TimersFace::layout(c.run, t0.addSecs(c.at), screen, 1.0, c.controls));
        EXPECT_EQ(s.modeOpacity, c.modeOpacity);
        EXPECT_EQ(s.modeEnabled, QList<bool>(3, c.modesEnabled));
        EXPECT_EQ(s.lengthOpacity, c.lengthOpacity);
        EXPECT_EQ(s.lengthEnabled, c.lengthOpacity > 0);
        EXPECT_EQ(s.actions, c.actions);
    }
    // Hidden rows keep their places: the clock does not move.
    EXPECT_EQ(TimersFace::layout(reset, t0, screen, 1.0, true).clock,
              TimersFace::layout(reset, t0, screen, 1.0, false).clock);
}

class TimersFaceStore : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock{t0};
    std::chrono::nanoseconds boot{0};
    TimerStore store{defaults, clock, [this] { return boot; }};

    Environment at(qint64 seconds, const Theme &theme = Theme::dark()) const
    {
        Environment env;
        env.theme = theme;
        env.now = t0.addSecs(seconds);
        return env;
    }
};

TEST_F(TimersFaceStore, FinishedCountdownTurnsTheFaceGreen)
{
    TimersFace face(store, false);
    store.start();
    const QImage before = render(screen.size().toSize(), face, at(10));
    EXPECT_FALSE(face.coversBackdrop());
    EXPECT_FALSE(containsColor(before, TimersFace::flash(false).background));

    const QImage day = render(screen.size().toSize(), face, at(300));
    EXPECT_TRUE(face.coversBackdrop());
    EXPECT_EQ(day.pixelColor(2, 2).rgb(), TimersFace::flash(false).background.rgb());
    const QImage night = render(screen.size().toSize(), face, at(300, Theme::night()));
    EXPECT_EQ(night.pixelColor(2, 2).rgb(), TimersFace::flash(true).background.rgb());

    store.reset();
    render(screen.size().toSize(), face, at(300));
    EXPECT_FALSE(face.coversBackdrop());
}

TEST_F(TimersFaceStore, ButtonsTakeClicksOnlyWithTheControls)
{
    TimersFace face(store, false);
    const TimersFace::Layout laid = TimersFace::layout(store.run(), t0, screen, 1.0, true);
    const QPointF start = laid.buttons.last().rect.center();
    const QPointF stopwatch = laid.buttons[1].rect.center();
    EXPECT_FALSE(face.tap(start, screen, at(0)));
    EXPECT_FALSE(store.run().isRunning());

    face.setControlsVisible(true);
    EXPECT_TRUE(face.tap(stopwatch, screen, at(0)));
    EXPECT_EQ(store.run().mode, TimerRun::Mode::Stopwatch);
    EXPECT_TRUE(face.tap(start, screen, at(0)));
    EXPECT_TRUE(store.run().isRunning());
    EXPECT_EQ(face.nextRedraw(at(0)), Redraw::NextSecond);
    Environment away = at(0);
    away.isCurrentFace = false;
    EXPECT_NE(face.nextRedraw(away), Redraw::NextSecond);
    // Mode buttons are disabled while running.
    EXPECT_FALSE(face.tap(laid.buttons[0].rect.center(), screen, at(1)));
    EXPECT_EQ(store.run().mode, TimerRun::Mode::Stopwatch);
}

} // namespace
