/*
 * Checks how processor use turns into render jobs, in two stages. RenderSource::sample reduces a
 * process list to processor seconds and a path per app, asking two callbacks for the figures. A
 * Watch then compares each sample with the one before and turns the rate into running jobs. It
 * carries state from call to call, so the order of the samples in a test matters, and the first
 * one only sets a baseline. Fixed times let the rates be worked out by hand.
 */
#include "Sources/RenderSource.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using RenderSource::ProcessID;
using RenderSource::Sample;

static const QDateTime s_t0(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
// An hour before s_t0, so a process with this start is older than the intervals measured below.
static const QDateTime s_launch = s_t0.addSecs(-3600);

// A sample t seconds after t0 with the given processor seconds per app.
static Sample at(int t, QMap<QString, QMap<ProcessID, double>> cpu = {})
{
    // Wall time and monotonic time move together, so at(10, ...) after at(0, ...) is an interval
    // of 10 s, in which 6 more processor seconds make a rate of 0.6.
    return {cpu, {{"Blender", "/usr/bin/blender"}}, s_t0.addSecs(t), std::chrono::seconds(t)};
}

static QStringList titles(const QList<Job> &jobs)
{
    QStringList result;
    for (const Job &job : jobs)
        result.append(job.title);
    return result;
}

TEST(RenderSource, samplesTheRenderingApplications)
{
    const auto proc = [](std::int32_t pid, const char *name, bool tty) {
        return TerminalSource::Proc{pid, 1, pid, tty, false, s_launch, name, tty ? 34816 : 0};
    };
    const QList<TerminalSource::Proc> procs = {
        proc(10, "blender", false),
        proc(11, "Blender", false),
        proc(12, "blender", true), // blender -b in a terminal
        proc(13, "ghb", false),
        proc(14, "handbrake", false),
        proc(15, "gimp", false),
        proc(16, "HandBrakeCLI", false), // time unreadable
    };
    // A different figure for each pid shows a mix-up: 10 must give 15.0 and 13 must give 19.5.
    // Without a value, pid 16 stays out of the sample.
    const auto cpu = [](std::int32_t pid) -> std::optional<double> {
        if (pid == 16)
            return std::nullopt;
        return pid * 1.5;
    };
    const auto path = [](std::int32_t pid) -> std::optional<QString> {
        if (pid == 10)
            return std::nullopt; // a later process supplies it
        if (pid == 13)
            return QStringLiteral("/usr/bin/ghb");
        // pid 14 would get this path too, so the expected "/usr/bin/ghb" shows that the first path
        // found for an app is kept.
        return QStringLiteral("/usr/bin/blender");
    };
    const Sample sample = RenderSource::sample(procs, s_t0, 5s, cpu, path);
    const Sample expected{{{"Blender", {{{10, s_launch}, 15.0}, {{11, s_launch}, 16.5}}},
                           {"HandBrake", {{{13, s_launch}, 19.5}, {{14, s_launch}, 21.0}}}},
                          {{"Blender", "/usr/bin/blender"}, {"HandBrake", "/usr/bin/ghb"}},
                          s_t0,
                          5s};
    EXPECT_EQ(sample, expected);
}

TEST(RenderSource, sustainedRatesStartAndStopRenders)
{
    const ProcessID blender{10, s_launch};
    RenderSource::Watch watch;
    EXPECT_TRUE(watch.jobs(at(0, {{"Blender", {{blender, 100}}}})).isEmpty()) << "first sample";
    EXPECT_TRUE(watch.jobs(at(10, {{"Blender", {{blender, 106}}}})).isEmpty()) << "one at 0.6";
    // 100 to 106 to 112 is 0.6 twice. The second busy interval in a row starts the render, and the
    // job's id and start time come from this sample, not from the first busy one.
    QList<Job> jobs = watch.jobs(at(20, {{"Blender", {{blender, 112}}}}));
    ASSERT_EQ(titles(jobs), QStringList{"Blender"});
    EXPECT_EQ(jobs[0].id,
              QStringLiteral("render:Blender:%1").arg(s_t0.addSecs(20).toSecsSinceEpoch()));
    EXPECT_EQ(jobs[0].detail, "Rendering");
    EXPECT_EQ(jobs[0].started, s_t0.addSecs(20));
    EXPECT_EQ(jobs[0].host, (JobHost{"/usr/bin/blender", std::nullopt, std::nullopt}));

    // Between the thresholds it stays; below 0.15 twice it stops.
    EXPECT_EQ(watch.jobs(at(30, {{"Blender", {{blender, 114}}}})).size(), 1);
    // 114 to 115 is 0.1, the first quiet interval. 115 to 117 is 0.2 and breaks the run, so 117 to
    // 118 counts as the first again and the missing app at 70 is the second.
    EXPECT_EQ(watch.jobs(at(40, {{"Blender", {{blender, 115}}}})).size(), 1);
    EXPECT_EQ(watch.jobs(at(50, {{"Blender", {{blender, 117}}}})).size(), 1) << "0.2 resets";
    EXPECT_EQ(watch.jobs(at(60, {{"Blender", {{blender, 118}}}})).size(), 1);
    EXPECT_TRUE(watch.jobs(at(70)).isEmpty()) << "quit: rate 0";
}

TEST(RenderSource, oneBusySampleBetweenQuietOnesStartsNothing)
{
    const ProcessID blender{10, s_launch};
    RenderSource::Watch watch;
    double seconds = 0;
    const double rates[] = {0.1, 0.6, 0.1, 0.6, 0.1};
    watch.jobs(at(0, {{"Blender", {{blender, seconds}}}}));
    for (int i = 0; i < 5; ++i) {
        // The counters are cumulative, so a rate of 0.6 adds 6 seconds to the running total.
        seconds += rates[i] * 10;
        EXPECT_TRUE(watch.jobs(at(10 * (i + 1), {{"Blender", {{blender, seconds}}}})).isEmpty());
    }
}

TEST(RenderSource, processesCountedByIdentity)
{
    struct Case
    {
        const char *name;
        QMap<ProcessID, double> before;
        QMap<ProcessID, double> after;
        bool renders;
    };
    const ProcessID old{10, s_launch};
    const ProcessID fresh{10, s_t0.addSecs(5)}; // the same pid, started within the interval
    const ProcessID missed{11, s_launch};       // older than the interval, not seen before
    // In the rendering cases the fresh process started 5 s into the interval, so its 7 seconds all
    // belong to it: a rate of 0.7.
    const Case cases[] = {
        {"a new process counts all of its time", {{old, 50}}, {{old, 50}, {fresh, 7}}, true},
        {"a reused pid counts as new", {{old, 50}}, {{fresh, 7}}, true},
        {"an old process the last sample missed adds nothing", {}, {{missed, 500}}, false},
        {"a counter running backwards adds nothing", {{old, 500}}, {{old, 10}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderSource::Watch watch;
        watch.jobs(at(0, {{"Blender", c.before}}));
        watch.jobs(at(10, {{"Blender", c.after}}));
        // A second interval at the same rate decides.
        QMap<ProcessID, double> next = c.after;
        // Six more seconds per process keep a render busy for its second interval, for example 7
        // to 13 is 0.6. Unchanged counters give a rate of 0.
        for (auto it = next.begin(); it != next.end(); ++it)
            it.value() += c.renders ? 6 : 0;
        EXPECT_EQ(watch.jobs(at(20, {{"Blender", next}})).size(), c.renders ? 1 : 0);
    }
}

TEST(RenderSource, aSampleNotLaterThanTheLastKeepsTheRenders)
{
    const ProcessID blender{10, s_launch};
    const ProcessID ghb{20, s_launch};
    RenderSource::Watch watch;
    watch.jobs(at(0, {{"Blender", {{blender, 0}}}, {"HandBrake", {{ghb, 0}}}}));
    watch.jobs(at(10, {{"Blender", {{blender, 6}}}, {"HandBrake", {{ghb, 9}}}}));
    const QList<Job> running = watch.jobs(
        at(20, {{"Blender", {{blender, 12}}}, {"HandBrake", {{ghb, 18}}}}));
    EXPECT_EQ(titles(running), (QStringList{"Blender", "HandBrake"}));

    // The clock did not move: nothing is judged and nothing ends.
    Sample same = at(20, {{"Blender", {{blender, 12}}}});
    // Even with the apps gone, the equal time alone must keep both renders.
    same.apps.clear();
    EXPECT_EQ(watch.jobs(same), running);
    // The empty sample still replaces the last one.
    EXPECT_EQ(watch.last, same);
    // Both processes are now older than the interval and absent from the last sample, so they add
    // nothing. That is one quiet interval, too few to end a render.
    EXPECT_EQ(watch.jobs(at(30, {{"Blender", {{blender, 18}}}, {"HandBrake", {{ghb, 27}}}})),
              running);
}
