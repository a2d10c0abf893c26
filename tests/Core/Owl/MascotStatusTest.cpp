/*
 * Checks which mood and caption a list of jobs, the night flag and the break flag lead to. The job
 * helper builds jobs whose times hang on one fixed moment, and that same moment is passed to
 * MascotStatus::status as the present, so ages are exact and the real clock plays no part. A
 * single table then sets the rules against each other to show which one wins.
 */
#include "Core/Owl/MascotStatus.h"

#include "Core/Jobs/Job.h"
#include "Support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime s_now(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());

// Builds a job that started ten minutes before s_now. The title doubles as the id, so jobs in one
// list need different titles to have different ids. A negative endedSecondsAgo puts the end after
// s_now.
Job job(const QString &title,
        JobState state,
        bool quiet = false,
        std::optional<double> endedSecondsAgo = {})
{
    Job j;
    j.id = title;
    j.title = title;
    j.state = state;
    j.quiet = quiet;
    j.started = s_now.addSecs(-600);
    // Milliseconds keep the fraction that the edge case needs: 179.9 becomes about 179,900 ms
    // before s_now, just inside the 180 s limit.
    if (endedSecondsAgo)
        j.ended = s_now.addMSecs(qint64(-*endedSecondsAgo * 1000));
    return j;
}

} // namespace

// GoogleTest finds this printer by argument-dependent lookup, which would not look inside the
// unnamed namespace above, so it stands outside. It makes a failed comparison show the mood and
// caption.
void PrintTo(const MascotStatus &status, std::ostream *os)
{
    *os << rawValue(status.mood).toStdString() << " \"" << status.caption.toStdString() << '"';
}

TEST(MascotStatus, firstRuleThatAppliesDecides)
{
    using S = JobState;
    using M = MascotMood;
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        bool night;
        bool onBreak;
        MascotStatus expected;
    };
    // Together the cases fix this order: needs-you, failure, fresh done, break, running jobs,
    // night, idle. A quiet job is passed over by the first three rules but still counts as
    // running, so a, quiet b and c give "Watching 3 jobs". A done job is fresh from 0 s up to, but
    // not including, 180 s after its end.
    const Case cases[] = {
        {"nothing by day", {}, false, false, {M::Idle, "All quiet. Coffee time."}},
        {"nothing at night", {}, true, false, {M::Sleeping, "Night shift. Shh."}},
        {"quiet needs-you is ignored, the running job counts",
         {job("build", S::Running), job("deploy", S::NeedsYou, true)},
         false,
         false,
         {M::Working, "Watching 1 job"}},
        {"needs-you comes before an earlier failure",
         {job("tests", S::Failed), job("claude", S::NeedsYou)},
         false,
         false,
         {M::NeedsYou, "claude needs you"}},
        {"the first needs-you is named",
         {job("a", S::NeedsYou), job("b", S::NeedsYou)},
         false,
         false,
         {M::NeedsYou, "a needs you"}},
        {"a failure shows the needs-you owl",
         {job("tests", S::Failed), job("lint", S::Failed)},
         false,
         false,
         {M::NeedsYou, "tests failed"}},
        {"quiet failure is ignored",
         {job("tests", S::Failed, true)},
         false,
         false,
         {M::Idle, "All quiet. Coffee time."}},
        {"failure beats a fresh done",
         {job("render", S::Done, false, 5), job("tests", S::Failed)},
         false,
         false,
         {M::NeedsYou, "tests failed"}},
        {"done 179.9 s ago celebrates",
         {job("render", S::Done, false, 179.9)},
         false,
         false,
         {M::Celebrating, "render is done!"}},
        {"done exactly 180 s ago does not",
         {job("render", S::Done, false, 180)},
         false,
         false,
         {M::Idle, "All quiet. Coffee time."}},
        {"done just now celebrates",
         {job("render", S::Done, false, 0)},
         false,
         false,
         {M::Celebrating, "render is done!"}},
        {"the latest done is named",
         {job("older", S::Done, false, 10), job("newer", S::Done, false, 5)},
         false,
         false,
         {M::Celebrating, "newer is done!"}},
        {"equal end times name the earlier in the list",
         {job("first", S::Done, false, 5), job("second", S::Done, false, 5)},
         false,
         false,
         {M::Celebrating, "first is done!"}},
        {"done in the future does not celebrate",
         {job("clock skew", S::Done, false, -3)},
         false,
         false,
         {M::Idle, "All quiet. Coffee time."}},
        {"done without an end time does not celebrate",
         {job("odd", S::Done)},
         false,
         false,
         {M::Idle, "All quiet. Coffee time."}},
        {"quiet done does not celebrate",
         {job("timer", S::Done, true, 1)},
         true,
         false,
         {M::Sleeping, "Night shift. Shh."}},
        {"celebration beats a break",
         {job("render", S::Done, false, 1)},
         false,
         true,
         {M::Celebrating, "render is done!"}},
        {"on break with a running job",
         {job("build", S::Running)},
         false,
         true,
         {M::Stretching, "Stretch, and look far away."}},
        {"on break with a needs-you job",
         {job("claude", S::NeedsYou)},
         false,
         true,
         {M::NeedsYou, "claude needs you"}},
        {"three running at night",
         {job("a", S::Running), job("b", S::Running, true), job("c", S::Running)},
         true,
         false,
         {M::Working, "Watching 3 jobs"}},
        {"finished jobs never count",
         {job("old", S::Finished, false, 1), job("older", S::Finished, false, 2)},
         false,
         false,
         {M::Idle, "All quiet. Coffee time."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MascotStatus::status(c.jobs, c.night, c.onBreak, s_now), c.expected);
    }
}
