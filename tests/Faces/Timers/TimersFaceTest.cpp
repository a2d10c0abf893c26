/*
 * Checks the timers face through its static layout, its taps and accessible parts, and the pixels
 * it draws. The store's clock stands at t0 throughout, so a run started there ends at a known
 * offset, and tests move time by passing a later moment to the face instead. The fades of the
 * controls and of the flash after a reset count from the first moment the face is asked about
 * after the change, so calls on one face go forward in time. The last two tests compare the region
 * a frame reports as dirty with the pixels that really differ.
 */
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

// Starting on a whole second in UTC makes the run's seconds fall on whole seconds too.
const QDateTime t0(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());
const QRectF screen(0, 0, 1600, 1000);

// The part of a layout that ButtonsFollowTheRun compares, flattened so that a failure names the
// list that differs.
struct Shown
{
    QList<qreal> modeOpacity;
    QList<bool> modeEnabled;
    qreal lengthOpacity;
    bool lengthEnabled;
    QStringList actions;
};

// Relies on the order of the buttons: three modes at 0 to 2, five lengths at 3 to 7, and the
// actions from 8 on. Button 3 stands for all the lengths. The first eight must be there even when
// they are hidden.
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
    // Banked seconds without a start are what make a run paused: it offers Resume, where an
    // untouched run offers Start.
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
    // An opacity of 1 is a mode that can be chosen or is the current one, 0.35 is another mode
    // locked by a run that has begun, and 0 is a hidden button. The default countdown lasts 300
    // seconds, so at 300 it has finished and only Reset is left.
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
        // The modes are enabled or disabled together, so one flag is spread over three entries.
        EXPECT_EQ(s.modeEnabled, QList<bool>(3, c.modesEnabled));
        EXPECT_EQ(s.lengthOpacity, c.lengthOpacity);
        // A length takes clicks exactly when it can be seen, so the cases need no flag of their
        // own for it.
        EXPECT_EQ(s.lengthEnabled, c.lengthOpacity > 0);
        EXPECT_EQ(s.actions, c.actions);
    }
    // Hidden rows keep their places: the clock does not move.
    EXPECT_EQ(TimersFace::layout(reset, t0, screen, 1.0, true).clock,
              TimersFace::layout(reset, t0, screen, 1.0, false).clock);
}

// The store is declared last because it is built from defaults, clock and boot, and is then
// destroyed before them.
class TimersFaceStore : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock{t0};
    std::chrono::nanoseconds boot{0};
    TimerStore store{defaults, clock, [this] { return boot; }};

    // Only the environment's moment changes; the store's own clock stays at t0.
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
    // coversBackdrop() takes no moment, so a render at the wanted moment comes before each check
    // of it.
    const QImage before = render(screen.size().toSize(), face, at(10));
    EXPECT_FALSE(face.coversBackdrop());
    EXPECT_FALSE(face.ink(at(10)));
    EXPECT_FALSE(containsColor(before, TimersFace::flash(false).background));

    // One second past the end at 300 the fade of 0.8 s is over, so the corner pixel, clear of any
    // text, has the full flash colour.
    const QImage day = render(screen.size().toSize(), face, at(301));
    EXPECT_TRUE(face.coversBackdrop());
    EXPECT_EQ(day.pixelColor(2, 2).rgb(), TimersFace::flash(false).background.rgb());
    EXPECT_EQ(face.ink(at(301)), TimersFace::flash(false).ink);
    const QImage night = render(screen.size().toSize(), face, at(301, Theme::night()));
    EXPECT_EQ(night.pixelColor(2, 2).rgb(), TimersFace::flash(true).background.rgb());

    store.reset();
    render(screen.size().toSize(), face, at(310));
    EXPECT_FALSE(face.coversBackdrop());
    EXPECT_FALSE(face.ink(at(310)));
}

TEST_F(TimersFaceStore, FlashFadesInAtTheEndAndOutAfterAReset)
{
    TimersFace face(store, false);
    store.start();
    struct Case
    {
        qint64 ms; // from the start
        qreal level;
        Redraw redraw;
    };
    // The countdown of five minutes ends at 300 s; the green comes in over
    // 0.8 s from that moment, whenever the face is drawn.
    const Case cases[] = {
        {299'000, 0, Redraw::NextFrame},
        {300'000, 0, Redraw::NextFrame},
        {300'400, 0.5, Redraw::NextFrame},
        {300'800, 1, Redraw::NextFrame},
        {305'000, 1, Redraw::NextFrame},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        Environment env;
        env.now = t0.addMSecs(c.ms);
        EXPECT_NEAR(face.flashLevel(*env.now), c.level, 0.01);
        EXPECT_EQ(face.nextRedraw(env), c.redraw);
    }
    // Still running at its end: drawn again on the run's seconds only.
    Environment done;
    done.now = t0.addMSecs(305'000);
    EXPECT_EQ(face.frameHold(screen, 1, done), std::chrono::milliseconds(1000));

    store.reset();
    // The fade out begins with this first question after the reset, not at the reset itself: 306.0
    // s gives 1, 306.4 s gives half and 306.8 s gives 0. Asking about a later moment first would
    // shift all three.
    EXPECT_NEAR(face.flashLevel(t0.addMSecs(306'000)), 1, 0.01);
    EXPECT_NEAR(face.flashLevel(t0.addMSecs(306'400)), 0.5, 0.01);
    Environment fading;
    fading.now = t0.addMSecs(306'400);
    EXPECT_EQ(face.nextRedraw(fading), Redraw::NextFrame);
    EXPECT_EQ(face.flashLevel(t0.addMSecs(306'800)), 0);
    // With the fade over and the countdown reset nothing on the face moves, so no redraw is due.
    fading.now = t0.addMSecs(307'000);
    EXPECT_EQ(face.nextRedraw(fading), Redraw::Never);
}

// The first stretch of the pomodoro lasts 1500 s. Its green fades in from there, holds until 1510
// s and fades out over 0.8 s with no reset needed.
TEST_F(TimersFaceStore, PomodoroFlashEndsOnItsOwnAndReducedMotionSkipsTheFades)
{
    store.choose(TimerRun::Mode::Pomodoro);
    store.start();
    TimersFace face(store, false);
    struct Case
    {
        double seconds;
        qreal level;
        qreal reduced;
    };
    // With reduced motion the level jumps at the edges: it is already 1 at 1500 s, where the
    // fading face still has 0, and already 0 at 1510 s, where the fading face still has 1.
    const Case cases[] = {
        {5, 0, 0},
        {1500, 0, 1},
        {1500.4, 0.5, 1},
        {1505, 1, 1},
        {1510, 1, 0},
        {1510.4, 0.5, 0},
        {1511, 0, 0},
    };
    TimersFace still(store, false);
    still.setReduceMotion(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        // The cast cuts off fractions of a millisecond. One millisecond moves the fade by 1/800,
        // well inside the tolerance of 0.01.
        const QDateTime moment = t0.addMSecs(qint64(c.seconds * 1000));
        EXPECT_NEAR(face.flashLevel(moment), c.level, 0.01);
        EXPECT_EQ(still.flashLevel(moment), c.reduced);
    }
}

// The wait runs to the next whole second of the time counted, not of the wall clock. With 1.5 s
// banked and a start at 0.7 s, the run at 3.0 s has counted 1.5 + 2.3 = 3.8 s, so 200 ms remain.
TEST(TimersFaceTicks, RedrawsOnTheRunsOwnSeconds)
{
    struct Case
    {
        const char *name;
        qint64 startMs; // when it last started, from t0
        double banked;  // seconds counted before that
        qint64 atMs;    // from t0
        qint64 untilMs; // to the next redraw
    };
    const Case cases[] = {
        {"started on a whole second", 0, 0, 10'000, 1000},
        {"started mid-second", 250, 0, 10'000, 250},
        {"just after a tick", 250, 0, 10'251, 999},
        {"banked a fraction", 0, 2.6, 10'000, 400},
        {"banked and started mid-second", 700, 1.5, 3'000, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimerRun run;
        run.mode = TimerRun::Mode::Stopwatch;
        run.banked = c.banked;
        // Set by hand instead of through start(), so that each case can pair any start with any
        // banked time.
        run.since = t0.addMSecs(c.startMs);
        const QDateTime at = t0.addMSecs(c.atMs);
        const auto until = TimersFace::untilNextTick(run, at);
        EXPECT_EQ(until.count(), c.untilMs);
        // At the tick the clock's text has just turned.
        const double counted = run.elapsed(at.addMSecs(until.count()));
        // Floating point can leave the count a hair below the whole second, so it is compared with
        // the nearest one and not cut down.
        EXPECT_NEAR(counted, std::round(counted), 1e-3);
    }
}

TEST_F(TimersFaceStore, ButtonsFadeWithTheControls)
{
    TimersFace face(store, false);
    EXPECT_EQ(face.controlsLevel(t0), 0);
    face.setControlsVisible(true);
    // The first question after the change sets the start of the fade, here 1000 ms. The controls
    // take 0.3 s, so 1150 ms is halfway and 1300 ms is the end.
    EXPECT_NEAR(face.controlsLevel(t0.addMSecs(1000)), 0, 1e-9)
        << "the fade starts when next drawn";
    EXPECT_NEAR(face.controlsLevel(t0.addMSecs(1150)), 0.5, 0.01);
    EXPECT_EQ(face.controlsLevel(t0.addMSecs(1300)), 1);
    // The buttons take clicks at once, however far the fade has come.
    const TimersFace::Layout laid = TimersFace::layout(store.run(),
                                                       t0,
                                                       screen,
                                                       1.0,
                                                       true,
                                                       face.controlsLevel(t0.addMSecs(1300)));
    EXPECT_TRUE(laid.buttons.last().enabled);

    face.setControlsVisible(false);
    // Hiding works the same way, counted from this question at 2000 ms.
    EXPECT_NEAR(face.controlsLevel(t0.addMSecs(2000)), 1, 1e-9);
    EXPECT_NEAR(face.controlsLevel(t0.addMSecs(2150)), 0.5, 0.01);
    // Set before the controls are shown again, so the level is 1 on the first question instead of
    // starting a new fade.
    face.setReduceMotion(true);
    face.setControlsVisible(true);
    EXPECT_EQ(face.controlsLevel(t0.addMSecs(2200)), 1);
}

TEST_F(TimersFaceStore, ButtonsTakeClicksOnlyWithTheControls)
{
    TimersFace face(store, false);
    // Laid out with the controls showing only to learn where the buttons are; the face itself
    // still hides them, and must refuse the first tap.
    const TimersFace::Layout laid = TimersFace::layout(store.run(), t0, screen, 1.0, true);
    const QPointF start = laid.buttons.last().rect.center();
    const QPointF stopwatch = laid.buttons[1].rect.center();
    EXPECT_FALSE(face.tap(start, screen, at(0)));
    EXPECT_FALSE(store.run().isRunning());

    face.setControlsVisible(true);
    // The result is not needed. The call starts the fade at one second before t0, so its 0.3 s
    // have passed by the time of the taps.
    face.controlsLevel(t0.addSecs(-1)); // shown for a second already
    EXPECT_TRUE(face.tap(stopwatch, screen, at(0)));
    EXPECT_EQ(store.run().mode, TimerRun::Mode::Stopwatch);
    // The position was taken while the mode was still the countdown. It still hits Start because
    // the length row keeps its place when a stopwatch hides it.
    EXPECT_TRUE(face.tap(start, screen, at(0)));
    EXPECT_TRUE(store.run().isRunning());
    // The clicked button looks pressed for a moment, then the run's seconds tick.
    TimersFace unpressed(store, true);
    const QImage pressed = render(screen.size().toSize(), face, at(0));
    EXPECT_FALSE(changedPixels(pressed, render(screen.size().toSize(), unpressed, at(0))).isEmpty());
    EXPECT_TRUE(changedPixels(render(screen.size().toSize(), face, at(1)),
                              render(screen.size().toSize(), unpressed, at(1)))
                    .isEmpty());
    EXPECT_EQ(face.nextRedraw(at(1)), Redraw::NextFrame);
    EXPECT_EQ(face.frameHold(screen, 1, at(1)), std::chrono::milliseconds(1000));
    // Off screen the seconds need not be followed, so the same running stopwatch asks only for the
    // next minute.
    Environment away = at(1);
    away.isCurrentFace = false;
    EXPECT_EQ(face.nextRedraw(away), Redraw::NextMinute);
    // Mode buttons are disabled while running.
    EXPECT_FALSE(face.tap(laid.buttons[0].rect.center(), screen, at(1)));
    EXPECT_EQ(store.run().mode, TimerRun::Mode::Stopwatch);
}

// A reader hears every capsule as a button, hidden or not, the chosen mode
// and length as chosen, and presses them as the display passes its press:
// with the controls showing in the environment.
TEST_F(TimersFaceStore, AReaderHearsTheButtonsAndPressesThemWhileHidden)
{
    TimersFace face(store, false);
    // Writes each part as one string: " +" for chosen, " -" for not chosen, nothing when a part
    // has no such state, and " off" when disabled. The chosen mode of a running stopwatch reads
    // "Stopwatch + off". The parts must all be marked hidden, as the environments passed in don't
    // show the controls.
    const auto read = [&](const Environment &env) {
        QStringList names;
        for (const AccessiblePart &part : face.accessibleParts(screen, env)) {
            EXPECT_EQ(part.role, AccessibleRole::Button);
            EXPECT_TRUE(part.hidden) << part.name.toStdString();
            names.append(part.name
                         + (part.selected ? (*part.selected ? u" +"_qs : u" -"_qs) : u""_qs)
                         + (part.enabled ? u""_qs : u" off"_qs));
        }
        return names;
    };
    EXPECT_EQ(read(at(0)),
              (QStringList{"Timer +",
                           "Stopwatch -",
                           "Pomodoro -",
                           "5 min +",
                           "10 min -",
                           "15 min -",
                           "25 min -",
                           "45 min -",
                           "Start"}));

    Environment reader = at(0);
    // Showing the controls in the environment is enough for tap() to accept the press; the face's
    // own setControlsVisible() is never called here.
    reader.controlsVisible = true;
    const QRectF stopwatch = face.accessibleParts(screen, reader)[1].rect;
    EXPECT_FALSE(face.tap(stopwatch.center(), screen, at(0))) << "a click on a hidden button";
    EXPECT_TRUE(face.tap(stopwatch.center(), screen, reader));
    EXPECT_EQ(store.run().mode, TimerRun::Mode::Stopwatch);
    // The lengths are gone outside a countdown; the modes are fixed while it runs.
    store.start();
    EXPECT_EQ(read(at(1)),
              (QStringList{"Timer - off", "Stopwatch + off", "Pomodoro - off", "Pause", "Reset"}));
}

} // namespace

// Each case draws one moment, asks what a later one would change, and then really draws the later
// one to compare.
TEST_F(TimersFaceStore, AFrameRepaintsOnlyTheTextsThatChangedSinceTheyWereLastDrawn)
{
    store.start();
    const QSize size = screen.size().toSize();
    const QRegion whole(screen.toAlignedRect());
    const auto env = [](qint64 ms) {
        Environment e;
        e.now = t0.addMSecs(ms);
        return e;
    };
    enum class Expect { Nothing, Part, Whole };
    struct Case
    {
        const char *name;
        qint64 drawnMs;
        qint64 frameMs;
        Expect expect;
    };
    // The run starts at t0, so its text turns on whole seconds: 10.2 s and 10.9 s show the same
    // time, 10.2 s and 11.1 s do not. Past 300 s the background changes as well, which takes the
    // whole face.
    const Case cases[] = {
        {"between two seconds", 10'200, 10'900, Expect::Nothing},
        {"the next second", 10'200, 11'100, Expect::Part},
        {"a minute of the countdown turns", 59'900, 60'100, Expect::Part},
        {"the countdown ends and the face turns green", 299'500, 300'100, Expect::Whole},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TimersFace face(store, false);
        EXPECT_EQ(face.frameDirtyRegion(screen, env(c.drawnMs)), whole) << "nothing drawn yet";
        const QImage drawn = render(size, face, env(c.drawnMs));
        // Must be asked before the next render, since that render becomes the drawing the face
        // compares with.
        const QRegion dirty = face.frameDirtyRegion(screen, env(c.frameMs));
        const QRect changed = changedPixels(drawn, render(size, face, env(c.frameMs)));
        switch (c.expect) {
        case Expect::Nothing:
            EXPECT_TRUE(dirty.isEmpty());
            EXPECT_TRUE(changed.isEmpty());
            break;
        case Expect::Part: {
            // The changed pixels come as one bounding rectangle, so the region has to hold all of
            // that rectangle.
            EXPECT_TRUE((QRegion(changed) - dirty).isEmpty()) << "the region holds every change";
            qint64 area = 0;
            for (const QRect &part : dirty)
                area += qint64(part.width()) * part.height();
            // Keeps the region from passing simply by being the whole face: it must stay below
            // half of 1600 by 1000, or 800,000 pixels.
            EXPECT_LT(area, size.width() * size.height() / 2);
            break;
        }
        case Expect::Whole:
            EXPECT_EQ(dirty, whole);
            break;
        }
    }

    // A repaint of some other part draws no clock: the next second is still due.
    TimersFace face(store, false);
    render(size, face, env(20'200));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The corner lies away from the clock. Were this paint counted as drawing the clock at 21.1 s,
    // the region for 21.3 s would be empty, as both fall in the same second, and the screen would
    // keep showing 20.
    painter.setClipRect(QRect(0, 0, 40, 40));
    face.paint(painter, screen, env(21'100));
    painter.end();
    EXPECT_FALSE(face.frameDirtyRegion(screen, env(21'300)).isEmpty());
}

TEST_F(TimersFaceStore, SecondBySecondOnlyTheTurnedDigitsRepaintAndTheScreenStaysAsAWholeRepaint)
{
    store.start();
    const QSize size = screen.size().toSize();
    const auto env = [](qint64 ms) {
        Environment e;
        e.now = t0.addMSecs(ms);
        return e;
    };
    // Through a turn of the countdown's minute and twice round the last digit,
    // so a digit drawn in a part repaint is what the next turn compares with.
    QList<qint64> moments;
    for (qint64 ms = 48'100; ms <= 72'100; ms += 1000)
        moments.append(ms);
    // Whole repaints come from a face of their own, which keeps no parts. Each
    // text is painted once beforehand: a first paint of a large glyph can
    // differ from later ones by a few levels at its edges.
    TimersFace whole(store, false);
    for (const qint64 ms : moments)
        render(size, whole, env(ms));

    TimersFace face(store, false);
    // This one image is carried through all the steps and only patched, so a digit missed in any
    // step stays visible in it.
    QImage shown = render(size, face, env(moments.first()));
    const TimersFace::Layout laid = TimersFace::layout(store.run(), t0, screen, 1.0, false);
    for (qsizetype i = 1; i < moments.size(); ++i) {
        SCOPED_TRACE(moments.at(i));
        const QRegion dirty = face.frameDirtyRegion(screen, env(moments.at(i)));
        ASSERT_FALSE(dirty.isEmpty());
        EXPECT_TRUE(dirty.boundingRect().intersects(laid.clock.toAlignedRect()));
        const QString before = store.run().time(t0.addMSecs(moments.at(i - 1)), store.plan());
        const QString after = store.run().time(t0.addMSecs(moments.at(i)), store.plan());
        // The two times are alike but for their last character, so the repaint must stay under a
        // quarter of the clock's area. When more digits turn, only the pixels are compared.
        const bool lastDigitOnly = before.chopped(1) == after.chopped(1);
        if (lastDigitOnly) {
            qint64 area = 0;
            for (const QRect &part : dirty)
                area += qint64(part.width()) * part.height();
            EXPECT_LT(double(area), laid.clock.width() * laid.clock.height() / 4);
        }
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&shown);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // Outside the clip the old pixels stay. Inside it the background goes down first, as
            // the new digits would otherwise land on top of the old ones.
            painter.setClipRegion(dirty);
            painter.fillRect(screen, env(0).theme.background.toColor());
            face.paint(painter, screen, env(moments.at(i)));
        }
        EXPECT_EQ(largestDifference(shown, render(size, whole, env(moments.at(i)))), 0);
    }
}
