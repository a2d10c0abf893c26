/*
 * Checks how a job list is kept, trimmed, ordered and summarised, mostly by comparing the ids that
 * remain, and their order, with literal lists. The helper `job` builds a job whose times are
 * minute offsets from one fixed instant, and `ids` reduces a list to what the expectations
 * compare. Tests that change the list build a fresh store, feed it through `update` and read it
 * back through `jobs()`. Sorting, the test for outside jobs and the away summary are called
 * without a store instance, on jobs handed to them directly.
 */
#include "Core/Jobs/JobStore.h"

#include "Support/QtPrinters.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Given in UTC so that the offsets added to it mean the same instants whatever the local time zone
// of the machine.
const QDateTime s_start(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc());

// The end stays unset unless a minute is given, which is how the tests build a finished job
// without an end. Offsets may be negative: -60 starts the job at 08:00.
Job job(const QString &id,
        JobState state = JobState::Running,
        int startedMinute = 0,
        std::optional<int> endedMinute = std::nullopt)
{
    Job made;
    made.id = id;
    made.title = id;
    made.state = state;
    made.started = s_start.addSecs(startedMinute * 60);
    if (endedMinute)
        made.ended = s_start.addSecs(*endedMinute * 60);
    return made;
}

QStringList ids(const QList<Job> &jobs)
{
    QStringList list;
    for (const Job &j : jobs)
        list.append(j.id);
    return list;
}

} // namespace

// Updating a known id must overwrite the entry where it stands. After a, b and c, the changed a is
// still first, now done and renamed; removing and appending it would give b, c, a.
TEST(JobStore, updateReplacesInPlaceAndAppendsNewIds)
{
    JobStore store;
    store.update(job("cmd:a"));
    store.update(job("cmd:b"));
    store.update(job("cmd:c"));
    Job changed = job("cmd:a", JobState::Done, 0, 3);
    changed.title = QStringLiteral("renamed");
    store.update(changed);

    EXPECT_EQ(ids(store.jobs()), QStringList({"cmd:a", "cmd:b", "cmd:c"}));
    EXPECT_EQ(store.jobs().first().state, JobState::Done);
    EXPECT_EQ(store.jobs().first().title, QStringLiteral("renamed"));
}

// Each layout fills the store exactly, so the added job forces one eviction. The added job counts
// when the rule is chosen: with more than thirty outside jobs, the first finished outside job
// goes, or else the oldest outside one. With thirty or fewer, the first finished job of any source
// goes, or else the oldest internal one. So 29 outside jobs plus one stay at thirty and `i29`
// goes, while 30 plus one make 31 and `o0` goes.
TEST(JobStore, capEvictsByTheOutsideAndFinishedRules)
{
    // Jobs are described as "o" (from outside) or "i" (made here), upper case
    // when finished; the n-th gets the id <kind><n>.
    struct Case
    {
        const char *name;
        QString layout;
        char added;
        QString expectedGone;
    };
    const QString thirtyOneOutside = QString(31, 'o');
    const Case cases[] = {
        {"over thirty outside: the first finished outside job goes",
         "oooooOoooo" + QString(21, 'o') + "IIiiiiiii",
         'o',
         "o5"},
        {"over thirty outside, none finished: the oldest outside job goes, even with a finished "
         "internal one",
         "iI" + thirtyOneOutside + "iiiiiii",
         'o',
         "o2"},
        {"ten outside, none finished: the oldest internal job goes",
         "oooooooooo" + QString(30, 'i'),
         'i',
         "i10"},
        {"at most thirty outside: the first finished job of any source goes",
         "oooOoooooo" + QString(26, 'i') + "iiIi",
         'i',
         "o3"},
        {"all from outside: the rule of more than thirty applies", QString(40, 'o'), 'o', "o0"},
        {"all from outside with one finished", QString(39, 'o') + "O", 'o', "o39"},
        {"thirty outside jobs still spare the unfinished outside ones",
         QString(29, 'o') + QString(11, 'i'),
         'o',
         "i29"},
        {"the thirty-first outside job tips the rule over",
         QString(30, 'o') + QString(10, 'i'),
         'o',
         "o0"},
        {"a job that arrives finished among forty unfinished goes at once",
         QString(40, 'i'),
         'I',
         "i40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A shorter layout would leave room for the added job and evict nothing, so the case would
        // no longer test the cap.
        ASSERT_EQ(c.layout.size(), JobStore::MaxJobs);
        JobStore store;
        // The added job is the last letter and gets number 40, so it can itself be the one that
        // goes, as in the last case.
        const QString layout = c.layout + QLatin1Char(c.added);
        QStringList expected;
        for (qsizetype n = 0; n < layout.size(); ++n) {
            const QChar kind = layout.at(n);
            // The prefix decides the source: `cmd:` counts as outside, `pid:` does not. The number
            // is the position in the whole layout, shared by both kinds, so the first `i` after
            // ten `o` is `i10`.
            const QString id = (kind.toLower() == QLatin1Char('o') ? QStringLiteral("cmd:o%1")
                                                                   : QStringLiteral("pid:i%1"))
                                   .arg(n);
            store.update(job(id, kind.isUpper() ? JobState::Done : JobState::Running));
            // Leaves out only the job that should go and keeps insertion order, so the final
            // comparison also proves that the survivors were not reordered.
            if (!id.endsWith(QLatin1Char(':') + c.expectedGone))
                expected.append(id);
        }
        ASSERT_EQ(expected.size(), JobStore::MaxJobs) << "the expected id is not in the layout";
        EXPECT_EQ(ids(store.jobs()), expected);
    }
}

// The signal reports calls, not differences: repeating an identical update, removing an absent id
// and clearing with nothing finished each emit it once. A listener therefore cannot take `changed`
// as proof that the list differs.
TEST(JobStore, everyCallCountsAsAChange)
{
    JobStore store;
    QSignalSpy changed(&store, &JobStore::changed);
    store.update(job("cmd:a"));
    store.update(job("cmd:a"));
    store.remove(QStringLiteral("cmd:nobody"));
    store.clearFinished();
    store.clearFinished(s_start);
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(ids(store.jobs()), QStringList({"cmd:a"}));
}

// The second removal names an id that was never stored and must leave the list as it is.
TEST(JobStore, removeDropsEveryJobWithTheId)
{
    JobStore store;
    store.update(job("cmd:a"));
    store.update(job("cmd:b"));
    store.remove(QStringLiteral("cmd:a"));
    EXPECT_EQ(ids(store.jobs()), QStringList({"cmd:b"}));
    store.remove(QStringLiteral("cmd:zzz"));
    EXPECT_EQ(ids(store.jobs()), QStringList({"cmd:b"}));
}

// Done, failed and finished jobs all go, with or without an end time: `cmd:fin` has none. A job
// that needs the user counts as unfinished, like a running one.
TEST(JobStore, clearFinishedKeepsTheUnfinished)
{
    JobStore store;
    store.update(job("cmd:run", JobState::Running));
    store.update(job("cmd:done", JobState::Done, 0, 1));
    store.update(job("cmd:wait", JobState::NeedsYou));
    store.update(job("cmd:fail", JobState::Failed, 0, 1));
    store.update(job("cmd:fin", JobState::Finished));
    store.clearFinished();
    EXPECT_EQ(ids(store.jobs()), QStringList({"cmd:run", "cmd:wait"}));
}

// The comparison with the cut at minute 10 is strict: an end at minute 9 goes, one at exactly 10
// stays. `cmd:noEnd`, which is done but has no end and started before the cut, goes too. The
// running job started 70 minutes before the cut and stays, so age alone removes nothing.
TEST(JobStore, clearFinishedEndedBeforeDropsOnlyWhatEndedEarlier)
{
    const QDateTime cut = s_start.addSecs(10 * 60);
    JobStore store;
    store.update(job("cmd:early", JobState::Done, 0, 9));
    store.update(job("cmd:atCut", JobState::Done, 0, 10));
    store.update(job("cmd:late", JobState::Failed, 0, 11));
    store.update(job("cmd:noEnd", JobState::Done));
    store.update(job("cmd:running", JobState::Running, -60));
    store.clearFinished(cut);
    EXPECT_EQ(ids(store.jobs()), QStringList({"cmd:atCut", "cmd:late", "cmd:running"}));
}

// Waiting and failed jobs come before running ones, and done and finished jobs form one group
// after them. Waiting jobs put the earliest start first, ended ones the latest end first. Equal
// keys keep the input order, so the sort has to be stable.
TEST(JobStore, sortedOrder)
{
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        QStringList expected;
    };
    // Where the end is missing, the start stands in for it: `cmd:started9` ranks as minute 9 and
    // beats an end at minute 5. In the last case z and w tie although their states differ, because
    // both ended at minute 3.
    const Case cases[] = {
        {"failed before every running job",
         {job("cmd:r1", JobState::Running, -30), job("cmd:f", JobState::Failed, 0, 5)},
         {"cmd:f", "cmd:r1"}},
        {"needs you first, earliest start first",
         {job("cmd:late", JobState::NeedsYou, 5),
          job("cmd:r", JobState::Running),
          job("cmd:early", JobState::NeedsYou, 1)},
         {"cmd:early", "cmd:late", "cmd:r"}},
        {"running before done and finished",
         {job("cmd:d", JobState::Done, 0, 1), job("cmd:r", JobState::Running, 50)},
         {"cmd:r", "cmd:d"}},
        {"done and finished interleave, most recently ended first",
         {job("cmd:finHourAgo", JobState::Finished, 0, 0),
          job("cmd:doneMinuteAgo", JobState::Done, 0, 59),
          job("cmd:fin30", JobState::Finished, 0, 30)},
         {"cmd:doneMinuteAgo", "cmd:fin30", "cmd:finHourAgo"}},
        {"a finished job without an end ranks by its start",
         {job("cmd:ended5", JobState::Done, 0, 5), job("cmd:started9", JobState::Done, 9)},
         {"cmd:started9", "cmd:ended5"}},
        {"two failed jobs: the later end first",
         {job("cmd:f1", JobState::Failed, 0, 1), job("cmd:f2", JobState::Failed, 0, 2)},
         {"cmd:f2", "cmd:f1"}},
        {"equal keys keep the store order",
         {job("cmd:x", JobState::Running),
          job("cmd:y", JobState::Running),
          job("cmd:z", JobState::Done, 0, 3),
          job("cmd:w", JobState::Finished, 0, 3)},
         {"cmd:x", "cmd:y", "cmd:z", "cmd:w"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(JobStore::sorted(c.jobs)), c.expected);
    }
}

// The prefix counts only with its colon and in lower case: `claude` and `Claude:1` are not from
// outside, while `gemini:` with nothing after the colon is.
TEST(JobStore, isFromOutsideByWirePrefix)
{
    struct Case
    {
        const char *id;
        bool expected;
    };
    const Case cases[] = {
        {"claude:1", true},
        {"codex:s", true},
        {"gemini:", true},
        {"cursor:x", true},
        {"antigravity:x", true},
        {"cmd:make", true},
        {"battery", false},
        {"pid:12:1700000000", false},
        {"timer:countdown", false},
        {"claude", false},
        {"Claude:1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(JobStore::isFromOutside(job(QString::fromLatin1(c.id))), c.expected);
    }
}

// A job is listed when its state differs from the one in `before`, or when its id is missing
// there, unless it is running or quiet. `cmd:stillDone` was done both times, so it appears only
// when `before` is empty.
TEST(JobStore, awaySummaryListsChangedJobsThatAreNotRunningOrQuiet)
{
    // In the first case the battery goes from running to done, so only this flag keeps it out of
    // the summary.
    Job quiet = job("battery", JobState::Done, 0, 4);
    quiet.quiet = true;
    const QList<Job> after = {
        job("cmd:stillDone", JobState::Done, 0, 1),
        job("cmd:nowDone", JobState::Done, 0, 2),
        job("cmd:nowWaiting", JobState::NeedsYou, 3),
        job("cmd:stillRunning", JobState::Running),
        job("cmd:new", JobState::Failed, 0, 3),
        job("cmd:newRunning", JobState::Running),
        quiet,
    };
    struct Case
    {
        const char *name;
        QHash<QString, JobState> before;
        QStringList expected;
    };
    // The expected order differs from that of `after`: waiting, then failed, then done with the
    // later end first, so `cmd:nowDone` (minute 2) precedes `cmd:stillDone` (minute 1).
    const Case cases[] = {
        {"changes since the user left",
         {{"cmd:stillDone", JobState::Done},
          {"cmd:nowDone", JobState::Running},
          {"cmd:nowWaiting", JobState::Running},
          {"cmd:stillRunning", JobState::Running},
          {"battery", JobState::Running}},
         {"cmd:nowWaiting", "cmd:new", "cmd:nowDone"}},
        {"empty before lists every non-quiet job that is not running",
         {},
         {"cmd:nowWaiting", "cmd:new", "cmd:nowDone", "cmd:stillDone"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(awaySummary(c.before, after)), c.expected);
    }
}
