/*
 * Checks the widgets that show jobs, timers and breaks, partly through their static helpers for
 * text, counts and layout, and partly by rendering them to images and comparing pixels. Time is
 * held still: an Environment starts at Moment and a test moves it by setting env.now, while
 * ManualClock gives the controller and the timer store the same instant. The animation tests
 * depend on the order of calls, since a widget remembers what it last showed and measures a fade
 * or tint change from there. Asking for the level, the look or the next redraw therefore also
 * moves the widget on.
 */
#include "Core/Breaks/BreakController.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/Timers/TimerStore.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Widgets/Work/AwayWidget.h"
#include "Faces/Widgets/Work/BreakHistoryWidget.h"
#include "Faces/Widgets/Work/BreaksWidget.h"
#include "Faces/Widgets/Work/JobsWidget.h"
#include "Faces/Widgets/Work/NextBreakWidget.h"
#include "Faces/Widgets/Work/ScreenTimeWidget.h"
#include "Faces/Widgets/Work/TimerWidget.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Goes into each environment as widgetUnit. The tap position in ringAndButtons is worked out from
// it.
constexpr qreal Unit = 200;
const QList<QSize> Sizes{{200, 200}, {420, 200}, {420, 420}, {680, 200}, {200, 420}};
// A Wednesday. The grid test relies on that weekday for the same date, and the job times below are
// offsets from this instant.
const QDateTime Moment(QDate(2026, 12, 16), QTime(15, 0));

Environment environment(const Theme &theme = Theme::dark())
{
    // Called here so that a test which renders has the fonts even when it runs alone.
    Fonts::registerAll();
    Environment env;
    env.theme = theme;
    env.widgetUnit = Unit;
    env.now = Moment;
    return env;
}

Job job(const char *id, JobState state, bool quiet = false)
{
    Job j;
    j.id = QLatin1String(id);
    j.title = QStringLiteral("Build ") + QLatin1String(id);
    j.state = state;
    j.quiet = quiet;
    // 185 seconds before Moment, which detailLine shows as "3m 5s" for a running job.
    j.started = Moment.addSecs(-185);
    // Running and NeedsYou are the states still open, so such jobs keep ended unset. Any other
    // state ended 5 seconds before Moment, after a run of 180 seconds.
    if (state != JobState::Running && state != JobState::NeedsYou)
        j.ended = Moment.addSecs(-5);
    return j;
}

// Every widget at every size, into one PNG when VELMARCH_WIDGET_SHEET is set;
// each must draw something and stay inside its card.
void drawAll(const QList<std::pair<QString, const PainterItem *>> &items, const Environment &env)
{
    const QByteArray path = qgetenv("VELMARCH_WIDGET_SHEET");
    // One row of 440 for each widget. The widths in Sizes add up to 1920, and the margin of 10
    // with five gaps of 20 brings x to 2030, inside the 2100. The tallest card, 420, fits its row
    // below the 10 at the top. A bigger entry in Sizes needs a bigger sheet, or its picture is
    // clipped.
    QImage sheet(2100, int(items.size()) * 440, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    for (qsizetype row = 0; row < items.size(); ++row) {
        int x = 10;
        for (const QSize &size : Sizes) {
            SCOPED_TRACE(items[row].first.toStdString() + " " + std::to_string(size.width()) + "x"
                         + std::to_string(size.height()));
            const QImage image = render(size, *items[row].second, env);
            const QRect ink = inkBounds(image, env.theme.background.toColor());
            EXPECT_FALSE(ink.isEmpty());
            painter.drawImage(x, int(row) * 440 + 10, image);
            x += size.width() + 20;
        }
    }
    // Ended by hand because the painter would otherwise still be active on the sheet while it is
    // saved.
    painter.end();
    if (!path.isEmpty())
        sheet.save(QString::fromUtf8(path));
}

} // namespace

TEST(WorkWidgets, everyKindDrawsAtEverySize)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    // The settings are registered before the controller and the timer store are built on these
    // defaults.
    registerAll(defaults);
    ManualClock clock(Moment);
    BreakController breaks(BreakController::Services{defaults, clock});
    breaks.start();
    // The break begins and ends at the same instant, as the clock is not moved. The break widgets
    // then draw from a controller that has been through a break instead of a fresh one.
    breaks.rest(BreakKind::Eye, BreakOrigin::Manual, clock.now());
    breaks.finish(false, true);
    TimerStore timers(defaults, clock);
    timers.start();
    JobStore jobs;
    jobs.update(job("a", JobState::NeedsYou));
    jobs.update(job("b", JobState::Running));
    jobs.update(job("c", JobState::Done));
    jobs.update(job("d", JobState::Failed));

    // The widgets hold on to stores declared above them. Locals are destroyed in reverse order, so
    // the stores outlive the widgets, and drawAll only borrows the pointers.
    AwayWidget away(&jobs);
    JobsWidget tally(&jobs);
    TimerWidget timer(timers);
    BreaksWidget breakRecord(&breaks);
    NextBreakWidget next(&breaks);
    ScreenTimeWidget screen(&breaks);
    BreakHistoryWidget history(&breaks);
    Environment env = environment();
    // With the controls on, the timer's buttons are part of what gets drawn on the tall and wide
    // cards.
    env.controlsVisible = true;
    drawAll({{QStringLiteral("away"), &away},
             {QStringLiteral("jobs"), &tally},
             {QStringLiteral("timers"), &timer},
             {QStringLiteral("breaks"), &breakRecord},
             {QStringLiteral("nextBreak"), &next},
             {QStringLiteral("screenTime"), &screen},
             {QStringLiteral("breakHistory"), &history}},
            env);
}

TEST(JobsWidget, tilesCountEveryState)
{
    const QList<Job> jobs{job("a", JobState::NeedsYou),
                          job("b", JobState::Done, true),
                          job("c", JobState::Done),
                          job("d", JobState::Failed)};
    const QList<JobsWidget::Tile> tiles = JobsWidget::tiles(jobs);
    // The list has a fixed length and order. No job here is running, yet the Running tile still
    // stands first with a count of 0.
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_EQ(tiles[0], (JobsWidget::Tile{QStringLiteral("Running"), 0, JobState::Running}));
    EXPECT_EQ(tiles[1], (JobsWidget::Tile{QStringLiteral("Need you"), 1, JobState::NeedsYou}));
    EXPECT_EQ(tiles[2].count, 2); // the quiet one counts too
    EXPECT_EQ(tiles[4].count, 1);
    for (const JobsWidget::Tile &tile : JobsWidget::tiles({}))
        EXPECT_EQ(tile.count, 0);
}

TEST(AwayWidget, summaryAndDetail)
{
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        std::optional<AwayWidget::Summary> summary;
    };
    // The summary names one state only. A job that needs you wins over a failed one, and the verb
    // follows the count: "1 needs you", "2 need you". Being quiet removes a finished job from the
    // summary but not a running one.
    const Case cases[] = {
        {"no jobs", {}, std::nullopt},
        {"only quiet finished jobs", {job("a", JobState::Finished, true)}, std::nullopt},
        {"one needs you",
         {job("a", JobState::NeedsYou), job("b", JobState::Failed)},
         AwayWidget::Summary{QStringLiteral("1 needs you"), JobState::NeedsYou}},
        {"two need you",
         {job("a", JobState::NeedsYou), job("b", JobState::NeedsYou)},
         AwayWidget::Summary{QStringLiteral("2 need you"), JobState::NeedsYou}},
        {"a quiet running job counts",
         {job("a", JobState::Running, true)},
         AwayWidget::Summary{QStringLiteral("1 running"), JobState::Running}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AwayWidget::summary(c.jobs), c.summary);
    }
    Job running = job("a", JobState::Running);
    // Shown as 42%, so the fraction is cut down to a whole percent: rounding 42.6 would give 43.
    running.progress = 0.426;
    running.detail = QStringLiteral("step 3");
    EXPECT_EQ(AwayWidget::detailLine(running, Moment, false),
              QStringLiteral("3m 5s · Running · 42% · step 3"));
    // The last argument leaves out the elapsed time and keeps the state, progress and detail.
    EXPECT_EQ(AwayWidget::detailLine(running, Moment, true),
              QStringLiteral("Running · 42% · step 3"));

    // Flood fills the card with the tint; halo keeps the theme's background.
    JobStore jobs;
    jobs.update(job("a", JobState::NeedsYou));
    AwayWidget widget(&jobs);
    const Environment env = environment();
    const QImage flood = render(QSize(200, 200), widget, env);
    // No signal has been set yet, so this also pins flood as the default. The pixel lies ten above
    // the bottom edge, at mid-width.
    EXPECT_NE(flood.pixelColor(100, 190), env.theme.background.toColor());
    widget.setSignal(AwaySignal::Halo);
    const QImage halo = render(QSize(200, 200), widget, env);
    EXPECT_NE(halo.pixelColor(100, 190), flood.pixelColor(100, 190));
    // A waiting job ticks by the second where no glow breathes.
    widget.setSignal(AwaySignal::Flood);
    // The job was in the store before the widget was first drawn, so its tint is the starting one
    // and no change is being eased. A change under way would ask for NextFrame instead.
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextSecond);
}

TEST(NextBreakWidget, texts)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    // Minutes are rounded up, so 61 seconds is already "2 min" and 0.2 is still "1 min". Only zero
    // or a time already past gives "Now".
    const Case cases[] = {{0, "Now"},
                          {-3, "Now"},
                          {0.2, "1 min"},
                          {59, "1 min"},
                          {60, "1 min"},
                          {61, "2 min"},
                          {1200, "20 min"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NextBreakWidget::timeText(c.seconds), QLatin1String(c.text));
    }
    // The share is capped at 1, though 5000 / 1200 is above 4.
    EXPECT_EQ(NextBreakWidget::fraction(5000, 1200), 1.0);
    // A length under one second counts as one second: 0.5 / 1 gives 0.5, where 0.5 / 0.2 would
    // have been capped at 1.
    EXPECT_EQ(NextBreakWidget::fraction(0.5, 0.2), 0.5);
    EXPECT_EQ(NextBreakWidget::accessibleLabel({BreakKind::Stretch, 0}),
              QStringLiteral("Stretch break in Now"));

    // Without a scheduler, or while breaks are off: the message.
    NextBreakWidget off(nullptr);
    EXPECT_FALSE(off.next(Moment));
}

TEST(ScreenTimeWidget, averageLeavesOutEmptyDays)
{
    // Builds one day for each number, the number being its screen time in seconds. The days all
    // carry the same date, since only the seconds matter to the average.
    const auto week = [](QList<double> screens) {
        QList<BreakStats::Dated> days;
        for (double s : screens)
            days.append({Moment, BreakDay{QString(), s, 0, 0, 0}});
        return days;
    };
    // With no day left to count, the result is 0 and not a division by zero.
    EXPECT_EQ(ScreenTimeWidget::average(week({0, 0, 0, 0, 0, 0, 0})), 0);
    EXPECT_EQ(ScreenTimeWidget::average(week({0, 0, 0, 0, 0, 0, 5400})), 5400);
    // Two days count, so (7200 + 3600) / 2 = 5400. Dividing by all seven would give about 1543.
    EXPECT_EQ(ScreenTimeWidget::average(week({7200, 0, 3600, 0, 0, 0, 0})), 5400);
}

TEST(BreakHistoryWidget, gridAndColours)
{
    const QDate wednesday(2026, 12, 16);
    const BreakHistoryWidget::Grid wide = BreakHistoryWidget::grid({300, 70}, wednesday, Qt::Monday);
    // Seven weekday rows share the height, 70 / 7 = 10, and the width then holds 300 / 10 = 30
    // columns.
    EXPECT_EQ(wide.cell, 10);
    EXPECT_EQ(wide.columns, 30);
    EXPECT_EQ(wide.first.dayOfWeek(), Qt::Monday);
    // The last of the 30 columns is the current week: 29 weeks after the first Monday, plus two
    // days, is Wednesday.
    EXPECT_EQ(wide.first.addDays(7 * 29 + 2), wednesday);
    // A width of 5 is less than one cell, but one column always remains. With weeks starting on
    // Sunday, that column begins three days before the Wednesday.
    const BreakHistoryWidget::Grid narrow = BreakHistoryWidget::grid({5, 70}, wednesday, Qt::Sunday);
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.first, QDate(2026, 12, 13));

    const Theme &dark = Theme::dark();
    QColor faded = dark.accent.toColor();
    // QColor compares exactly and stores alpha as an integer, so the expected colour is made with
    // the same 0.35.
    faded.setAlphaF(0.35f);
    // The third and fourth values decide the strength: 3 with 1 gives the full accent, while 2
    // with 1 and 0 with 2 give the faded one.
    EXPECT_EQ(BreakHistoryWidget::fill(wednesday, wednesday, {QString(), 0, 3, 1, 0}, dark),
              dark.accent.toColor());
    EXPECT_EQ(BreakHistoryWidget::fill(wednesday, wednesday, {QString(), 0, 2, 1, 0}, dark), faded);
    EXPECT_EQ(BreakHistoryWidget::fill(wednesday, wednesday, {QString(), 0, 0, 2, 0}, dark), faded);
    // The first date is the cell and the second is today. A day still to come has no colour at
    // all.
    EXPECT_FALSE(BreakHistoryWidget::fill(wednesday.addDays(1), wednesday, {}, dark));
    EXPECT_EQ(BreakHistoryWidget::streakTitle(1), QStringLiteral("1-day streak"));
}

TEST(TimerWidget, ringAndButtons)
{
    TimerRun run;
    run.minutes = 0;
    const TimerRun::Pomodoro plan;
    EXPECT_EQ(TimerWidget::left(run, plan, Moment), 0); // no division by a zero length
    run.minutes = 10;
    // Without a since the timer has not started, so the ring is full.
    EXPECT_EQ(TimerWidget::left(run, plan, Moment), 1);
    run.since = Moment.addSecs(-150);
    // 150 of 600 seconds are gone, which leaves three quarters.
    EXPECT_DOUBLE_EQ(TimerWidget::left(run, plan, Moment), 0.75);
    run.mode = TimerRun::Mode::Stopwatch;
    // The ten minutes play no part for a stopwatch. After 150 seconds, 0.5 matches 30 of 60
    // seconds into the third minute.
    EXPECT_DOUBLE_EQ(TimerWidget::left(run, plan, Moment), 0.5);

    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    ManualClock clock(Moment);
    TimerStore store(defaults, clock);
    TimerWidget widget(store);
    Environment env = environment();
    const QRectF tall(0, 0, 200, 420);
    // Buttons only with the controls, and only on tall or wide cards.
    EXPECT_FALSE(widget.tap({100, 380}, tall, env));
    env.controlsVisible = true;
    EXPECT_FALSE(widget.tap({100, 100}, QRectF(0, 0, 200, 200), env));
    render(QSize(200, 420), widget, env);
    // Comes to x = 100 - 5 - 20 = 75 and y = 420 - 21 - 20 = 379, left of the middle near the
    // bottom edge. The tap there starts the timer in the store.
    EXPECT_TRUE(widget.tap({100 - 0.05 * Unit / 2 - 20, 420 - 0.105 * Unit - 20}, tall, env));
    EXPECT_TRUE(store.run().isRunning());
}

TEST(AwayWidget, tintChangesEaseAndTheHaloBreathes)
{
    JobStore jobs;
    AwayWidget widget(&jobs);
    Environment env = environment();
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextMinute);
    // Taken before any job exists, so the widget has a calm tint to ease away from.
    const QColor calm = widget.look(env).background;

    jobs.update(job("a", JobState::Failed));
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextFrame); // the change starts
    const AwayFace::Look end = AwayFace::Look::of(AwayTint::Failed, AwaySignal::Flood, env.theme);
    env.now = Moment.addMSecs(400);
    const QColor halfway = widget.look(env).background;
    EXPECT_NE(halfway, calm);
    EXPECT_NE(halfway, end.background);
    // The change takes 800 ms from Moment: at 400 the colour is neither the old nor the new one,
    // and at 800 it is exactly the new one.
    env.now = Moment.addMSecs(800);
    EXPECT_EQ(widget.look(env).background, end.background);
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextMinute);

    widget.setSignal(AwaySignal::Halo);
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextFrame);
    // A breathing halo asks for each frame only while its face is the current one.
    env.isCurrentFace = false;
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextMinute);
}

TEST(TimerWidget, buttonsFadeWithTheControls)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    ManualClock clock(Moment);
    TimerStore store(defaults, clock);
    const QSize tall(200, 420);
    Environment hidden = environment();
    Environment shown = hidden;
    shown.controlsVisible = true;
    // What the card looks like with the buttons wholly out and wholly in.
    const QImage without = render(tall, TimerWidget(store), hidden);
    const QImage with = render(tall, TimerWidget(store), shown);
    ASSERT_NE(without, with);

    struct Case
    {
        int ms;
        qreal level;
        bool frames;
    };
    const Case showing[] = {{0, 0, true}, {125, 0.5, true}, {250, 1, false}};
    TimerWidget widget(store);
    // Sets the starting level to 0. If the first call already had the controls shown, the widget
    // would begin at 1 and there would be no fade to measure.
    EXPECT_EQ(widget.controlsLevel(hidden), 0);
    for (const Case &c : showing) {
        SCOPED_TRACE(c.ms);
        Environment env = shown;
        env.now = Moment.addMSecs(c.ms);
        // The call at 0 ms starts the fade, which runs evenly over 250 ms, so 125 ms is half. Once
        // it is complete no more frames are asked for.
        EXPECT_NEAR(widget.controlsLevel(env), c.level, 1e-6);
        EXPECT_EQ(widget.nextRedraw(env) == Redraw::NextFrame, c.frames);
        const QImage image = render(tall, widget, env);
        if (c.level == 0)
            EXPECT_EQ(image, without);
        else if (c.level == 1)
            EXPECT_EQ(image, with);
        else
            EXPECT_TRUE(image != without && image != with);
    }
    // Hiding again halfway through turns back from where the fade is.
    Environment env = hidden;
    env.now = Moment.addMSecs(1000);
    // The level is still 1 because this first call with the controls hidden only starts the fade
    // out.
    EXPECT_EQ(widget.controlsLevel(env), 1);
    env.now = Moment.addMSecs(1125);
    EXPECT_NEAR(widget.controlsLevel(env), 0.5, 1e-6);
    env.controlsVisible = true;
    // The direction turns at the same instant, so the level must stay at 0.5 and not jump to
    // either end.
    EXPECT_NEAR(widget.controlsLevel(env), 0.5, 1e-6);
    env.now = Moment.addMSecs(1375);
    EXPECT_EQ(widget.controlsLevel(env), 1);
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextMinute);

    // With less motion the buttons come and go at once and ask for no frames.
    TimerWidget still(store);
    EXPECT_TRUE(still.setReduceMotion(true));
    // The setter tells whether the value changed, so setting it again gives false.
    EXPECT_FALSE(still.setReduceMotion(true));
    EXPECT_EQ(still.controlsLevel(hidden), 0);
    // The same Moment as the call before, yet the level goes straight from 0 to 1.
    EXPECT_EQ(still.controlsLevel(shown), 1);
    EXPECT_NE(still.nextRedraw(shown), Redraw::NextFrame);
    EXPECT_EQ(render(tall, still, shown), with);
}

TEST(AwayWidget, withLessMotionTheHaloHoldsStillAndTintsShowAtOnce)
{
    JobStore jobs;
    AwayWidget widget(&jobs);
    widget.setSignal(AwaySignal::Halo);
    EXPECT_TRUE(widget.setReduceMotion(true));
    Environment env = environment();
    EXPECT_NE(widget.nextRedraw(env), Redraw::NextFrame);

    jobs.update(job("a", JobState::NeedsYou));
    EXPECT_NE(widget.nextRedraw(env), Redraw::NextFrame);
    const AwayFace::Look end = AwayFace::Look::of(AwayTint::NeedsYou, AwaySignal::Halo, env.theme);
    // env.now has not moved since the job came in, so the new tint is there without the 800 ms of
    // easing.
    EXPECT_EQ(widget.look(env).halo, end.halo);
    // The glow stands at full strength: any two moments draw the same halo.
    const QImage first = render(QSize(420, 200), widget, env);
    Environment later = env;
    later.now = Moment.addMSecs(1200);
    EXPECT_NE(widget.nextRedraw(later), Redraw::NextFrame);
    // Two pixels in from the left edge at half height, where the glow falls.
    EXPECT_EQ(render(QSize(420, 200), widget, later).pixelColor(2, 100), first.pixelColor(2, 100));

    // Motion back on: the halo breathes again.
    EXPECT_TRUE(widget.setReduceMotion(false));
    EXPECT_EQ(widget.nextRedraw(env), Redraw::NextFrame);
    // The first picture has the glow at full strength. Breathing, it is at another strength 1200
    // ms on, so the pixel differs.
    EXPECT_NE(render(QSize(420, 200), widget, later).pixelColor(2, 100), first.pixelColor(2, 100));
}
