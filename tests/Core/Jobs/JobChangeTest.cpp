/*
 * Checks how wire messages, maps of string keys to string values, turn into changes to a job, and
 * how a Codex session combines its parent and subagents into one state. Most tests are tables:
 * each row gives a message and a prior job or session, a loop runs the row through jobChange,
 * CodexSession or cleanedText, and the outcome is compared with the row's expectation. The Codex
 * scenarios instead chain messages, each seeing the job that the previous one left. The current
 * time is always passed in as a fixed instant, so starts and ends can be compared exactly.
 */
#include "Core/Jobs/JobChange.h"

#include "Support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Message = QMap<QString, QString>;

// A fixed UTC instant keeps the results independent of the machine's clock and time zone. It has
// to be defined before the two instants below, which are computed from it during initialisation in
// order of definition.
const QDateTime s_now(QDate(2026, 5, 4), QTime(12, 0), QTimeZone::utc());
// Ten minutes before s_now, with s_endedEarlier halfway between at five. As the three instants
// differ, a test can tell a kept start or end from one newly set to s_now.
const QDateTime s_earlier = s_now.addSecs(-600);
const QDateTime s_endedEarlier = s_now.addSecs(-300);

// Builds the job that a message finds already in place. Its codexSession is left unset, so tests
// that need a session add one themselves.
Job held(const QString &id, JobState state)
{
    Job job;
    job.id = id;
    job.title = QStringLiteral("Held");
    job.state = state;
    job.started = s_earlier;
    // Only a finished state gets an end, matching what the tests expect of jobs made by jobChange.
    // A test that needs a finished job without an end overwrites the field afterwards.
    if (isFinished(state))
        job.ended = s_endedEarlier;
    return job;
}

// Reduces an optional JobChange to one comparable value, so a table row can state its expected
// result in a single word.
enum class Outcome { Ignored, Removed, Updated };

// An empty optional means the message was refused or had nothing to do. Kind is read only after
// that check, and whatever is not Remove counts as Updated.
Outcome outcomeOf(const std::optional<JobChange> &change)
{
    if (!change)
        return Outcome::Ignored;
    return change->kind == JobChange::Kind::Remove ? Outcome::Removed : Outcome::Updated;
}

// Used to build text whose length differs by unit: 116 copies of "e" plus a combining accent are
// 116 characters but 232 UTF-16 code units.
QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

// Feeds the messages in order, each seeing the job the previous one made.
std::optional<Job> afterAll(const QList<Message> &messages, std::optional<Job> job = std::nullopt)
{
    for (const Message &message : messages) {
        // The pointer refers to the job inside the optional, so that optional may only be
        // reassigned after the call has returned. Every message is applied at s_now, so a test
        // that needs time to pass must call jobChange itself.
        const std::optional<JobChange> change = jobChange(message, job ? &*job : nullptr, s_now);
        // A refused message leaves the job as it was, while a removal empties it, and the next
        // message then meets no job at all.
        if (change)
            job = change->kind == JobChange::Kind::Update ? std::optional(change->job)
                                                          : std::nullopt;
    }
    return job;
}

} // namespace

// Pins which messages are accepted, refused or treated as removals; the resulting fields are
// checked by the other tests. A bad id, title or state refuses the whole message, whereas a bad
// progress, app, tty, inode or detail still lets the update through.
TEST(JobChange, checksEveryField)
{
    const std::optional<Job> none;
    struct Case
    {
        const char *name;
        Message message;
        // The job held before the message. It matters most for "remove unfinished", which removes
        // a running or waiting job, or one that is not there, but leaves a done job alone.
        std::optional<Job> existing;
        Outcome expected;
    };
    // The length rows sit on both sides of a limit. For a whole id it is 120 characters: "cmd:" is
    // 4, so 116 more pass and 117 fail, and an accented letter made of two code units counts once.
    // What follows "codex:" is limited in UTF-8 bytes: 50 two-byte letters make 100 and pass, 51
    // make 102 and fail. The agent_id and turn_start rows show that both fields are accepted only
    // for Codex ids, together with a fitting state word, and never beside a remove key, whatever
    // its value.
    const Case cases[] = {
        {"plain update", {{"id", "cmd:a"}, {"title", "Build"}}, none, Outcome::Updated},
        {"id missing", {{"title", "Build"}}, none, Outcome::Ignored},
        {"id without a wire prefix", {{"id", "pid:1"}, {"title", "Build"}}, none, Outcome::Ignored},
        {"prefix without its colon", {{"id", "cmd"}, {"title", "Build"}}, none, Outcome::Ignored},
        {"id of 120 characters",
         {{"id", "cmd:" + QString(116, 'x')}, {"title", "T"}},
         none,
         Outcome::Updated},
        {"id of 121 characters",
         {{"id", "cmd:" + QString(117, 'x')}, {"title", "T"}},
         none,
         Outcome::Ignored},
        {"id length counts characters, not code units",
         {{"id", "cmd:" + repeated(QStringLiteral("e\u0301"), 116)}, {"title", "T"}},
         none,
         Outcome::Updated},
        {"codex id alone", {{"id", "codex:"}, {"title", "T"}}, none, Outcome::Ignored},
        {"codex id with a space", {{"id", "codex:a b"}, {"title", "T"}}, none, Outcome::Ignored},
        {"codex id with a tab", {{"id", "codex:a\tb"}, {"title", "T"}}, none, Outcome::Ignored},
        {"codex id with a line separator",
         {{"id", QStringLiteral("codex:a\u2028b")}, {"title", "T"}},
         none,
         Outcome::Ignored},
        {"codex id with a format character",
         {{"id", QStringLiteral("codex:a\u200Bb")}, {"title", "T"}},
         none,
         Outcome::Ignored},
        {"codex id of 100 bytes",
         {{"id", "codex:" + QString(100, 'a')}, {"title", "T"}},
         none,
         Outcome::Updated},
        {"codex id of 101 bytes",
         {{"id", "codex:" + QString(101, 'a')}, {"title", "T"}},
         none,
         Outcome::Ignored},
        {"codex id of 100 bytes in two-byte letters",
         {{"id", "codex:" + repeated(QStringLiteral("\u00E9"), 50)}, {"title", "T"}},
         none,
         Outcome::Updated},
        {"codex id of 102 bytes in two-byte letters",
         {{"id", "codex:" + repeated(QStringLiteral("\u00E9"), 51)}, {"title", "T"}},
         none,
         Outcome::Ignored},
        {"agent_id on another agent",
         {{"id", "claude:s"}, {"title", "T"}, {"agent_id", "a1"}, {"state", "running"}},
         none,
         Outcome::Ignored},
        {"agent_id with remove",
         {{"id", "codex:s"}, {"agent_id", "a1"}, {"remove", "1"}},
         none,
         Outcome::Ignored},
        {"agent_id with any remove value",
         {{"id", "codex:s"},
          {"title", "T"},
          {"agent_id", "a1"},
          {"state", "subagent-started"},
          {"remove", "no"}},
         none,
         Outcome::Ignored},
        {"agent_id empty",
         {{"id", "codex:s"}, {"title", "T"}, {"agent_id", ""}, {"state", "subagent-started"}},
         none,
         Outcome::Ignored},
        {"agent_id with a space",
         {{"id", "codex:s"}, {"title", "T"}, {"agent_id", "a 1"}, {"state", "subagent-started"}},
         none,
         Outcome::Ignored},
        {"agent_id of 101 bytes",
         {{"id", "codex:s"},
          {"title", "T"},
          {"agent_id", QString(101, 'a')},
          {"state", "subagent-started"}},
         none,
         Outcome::Ignored},
        {"agent_id with its state word",
         {{"id", "codex:s"}, {"title", "T"}, {"agent_id", "a1"}, {"state", "subagent-started"}},
         none,
         Outcome::Updated},
        {"agent_id without a state",
         {{"id", "codex:s"}, {"title", "T"}, {"agent_id", "a1"}},
         none,
         Outcome::Ignored},
        {"agent_id with a job state word",
         {{"id", "codex:s"}, {"title", "T"}, {"agent_id", "a1"}, {"state", "done"}},
         none,
         Outcome::Ignored},
        {"a subagent word without agent_id",
         {{"id", "codex:s"}, {"title", "T"}, {"state", "subagent-started"}},
         none,
         Outcome::Ignored},
        {"turn_start on another agent",
         {{"id", "claude:s"}, {"title", "T"}, {"turn_start", "1"}, {"state", "running"}},
         none,
         Outcome::Ignored},
        {"turn_start with agent_id",
         {{"id", "codex:s"},
          {"title", "T"},
          {"turn_start", "1"},
          {"agent_id", "a"},
          {"state", "running"}},
         none,
         Outcome::Ignored},
        {"turn_start not 1",
         {{"id", "codex:s"}, {"title", "T"}, {"turn_start", "true"}, {"state", "running"}},
         none,
         Outcome::Ignored},
        {"turn_start without a state",
         {{"id", "codex:s"}, {"title", "T"}, {"turn_start", "1"}},
         none,
         Outcome::Ignored},
        {"turn_start with another state",
         {{"id", "codex:s"}, {"title", "T"}, {"turn_start", "1"}, {"state", "done"}},
         none,
         Outcome::Ignored},
        {"turn_start with remove",
         {{"id", "codex:s"},
          {"title", "T"},
          {"turn_start", "1"},
          {"state", "running"},
          {"remove", "x"}},
         none,
         Outcome::Ignored},
        {"turn_start as it should be",
         {{"id", "codex:s"}, {"title", "T"}, {"turn_start", "1"}, {"state", "running"}},
         none,
         Outcome::Updated},
        {"remove 1 needs no title", {{"id", "cmd:a"}, {"remove", "1"}}, none, Outcome::Removed},
        {"remove 1 of a finished job",
         {{"id", "cmd:a"}, {"remove", "1"}},
         held("cmd:a", JobState::Done),
         Outcome::Removed},
        {"remove yes without a title", {{"id", "cmd:a"}, {"remove", "yes"}}, none, Outcome::Ignored},
        {"remove yes with a title updates",
         {{"id", "cmd:a"}, {"remove", "yes"}, {"title", "T"}},
         none,
         Outcome::Updated},
        {"remove unfinished of a done job",
         {{"id", "cmd:a"}, {"remove", "unfinished"}},
         held("cmd:a", JobState::Done),
         Outcome::Ignored},
        {"remove unfinished of a running job",
         {{"id", "cmd:a"}, {"remove", "unfinished"}},
         held("cmd:a", JobState::Running),
         Outcome::Removed},
        {"remove unfinished of a job that needs you",
         {{"id", "cmd:a"}, {"remove", "unfinished"}},
         held("cmd:a", JobState::NeedsYou),
         Outcome::Removed},
        {"remove unfinished of no job",
         {{"id", "cmd:a"}, {"remove", "unfinished"}},
         none,
         Outcome::Removed},
        {"remove still needs a valid id",
         {{"id", "cmd:" + QString(117, 'x')}, {"remove", "1"}},
         none,
         Outcome::Ignored},
        {"title missing", {{"id", "cmd:a"}}, none, Outcome::Ignored},
        {"title of control characters and spaces",
         {{"id", "cmd:a"}, {"title", QStringLiteral(" \u0001\t\n\u00A0 ")}},
         none,
         Outcome::Ignored},
        {"state raw value instead of the wire word",
         {{"id", "cmd:a"}, {"title", "T"}, {"state", "needsYou"}},
         none,
         Outcome::Ignored},
        {"state unknown",
         {{"id", "cmd:a"}, {"title", "T"}, {"state", "Running"}},
         none,
         Outcome::Ignored},
        {"state empty", {{"id", "cmd:a"}, {"title", "T"}, {"state", ""}}, none, Outcome::Ignored},
        {"an invalid optional field is not fatal",
         {{"id", "cmd:a"},
          {"title", "T"},
          {"progress", "abc"},
          {"app", "rel"},
          {"tty", "x"},
          {"ttyInode", "y"},
          {"detail", "\n"}},
         none,
         Outcome::Updated},
    };
    for (const Case &c : cases) {
        // Adds the row's name to a failure message. With EXPECT instead of ASSERT in the loop, one
        // failing row does not stop the rows after it.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcomeOf(jobChange(c.message, c.existing ? &*c.existing : nullptr, s_now)),
                  c.expected);
    }
}

// Each accepted state word is sent for a job that does not exist yet, so every field of the result
// must come from the message, from s_now or from a default.
TEST(JobChange, stateWordsAndTheFieldsOfANewJob)
{
    struct Case
    {
        const char *state; // nullptr: absent
        JobState expected;
    };
    const Case cases[] = {
        {nullptr, JobState::Running},
        {"running", JobState::Running},
        {"needs-you", JobState::NeedsYou},
        {"done", JobState::Done},
        {"failed", JobState::Failed},
        {"finished", JobState::Finished},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state ? c.state : "absent");
        // The spaces around the title are there to show that the stored title is the cleaned one,
        // not the raw text.
        Message message{{"id", "gemini:42"}, {"title", " Fix the build "}};
        // An absent state means running, whereas a state key with an empty value refuses the
        // message, so the key must be left out here rather than set to an empty string.
        if (c.state)
            message.insert("state", QString::fromLatin1(c.state));
        const std::optional<JobChange> change = jobChange(message, nullptr, s_now);
        // The lines below dereference the optional, so the test has to stop here if the message
        // was refused.
        ASSERT_TRUE(change);
        const Job &job = change->job;
        EXPECT_EQ(job.id, QStringLiteral("gemini:42"));
        EXPECT_EQ(job.title, QStringLiteral("Fix the build"));
        EXPECT_EQ(job.state, c.expected);
        EXPECT_EQ(job.started, s_now);
        // A new job that arrives already finished starts and ends at the same instant. Which
        // states count as finished is taken from isFinished, not repeated in the table.
        EXPECT_EQ(job.ended, isFinished(c.expected) ? std::optional(s_now) : std::nullopt);
        EXPECT_FALSE(job.quiet);
        EXPECT_EQ(job.detail, std::nullopt);
        EXPECT_EQ(job.progress, std::nullopt);
        EXPECT_EQ(job.host, std::nullopt);
        EXPECT_EQ(job.codexSession, std::nullopt);
    }
}

// Progress is a fraction forced into the range 0 to 1: "1.5" becomes 1.0 and "-3" becomes 0.0.
// Text that is not entirely a finite number gives no progress at all, so "0.5 " with its trailing
// space, "50%", "nan" and "1e999", which overflows a double, all end up empty.
TEST(JobChange, progressIsClampedAndNeverCarriedOver)
{
    struct Case
    {
        const char *text; // nullptr: absent
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"0.25", 0.25},
        {"1.5", 1.0},
        {"-3", 0.0},
        {"0", 0.0},
        {"1e-1", 0.1},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"1e999", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"0.5 ", std::nullopt},
        {"50%", std::nullopt},
        {nullptr, std::nullopt},
    };
    Job existing = held("cmd:a", JobState::Running);
    // No row expects 0.5, so a value carried over from the existing job would show up as a
    // failure, also in the row without a progress key.
    existing.progress = 0.5;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        Message message{{"id", "cmd:a"}, {"title", "T"}};
        if (c.text)
            message.insert("progress", QString::fromLatin1(c.text));
        const std::optional<JobChange> change = jobChange(message, &existing, s_now);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->job.progress, c.expected);
    }
}

// Detail goes through the same kind of cleaning as a title, but with a limit of 120 characters.
// The job starts with an old detail, so each empty result also proves that a missing or blank
// detail clears it instead of keeping it.
TEST(JobChange, detailIsCleanedAndNeverCarriedOver)
{
    Job existing = held("cmd:a", JobState::Running);
    existing.detail = QStringLiteral("old detail");
    // Returns the detail left after one update. The id and title are valid and a bad detail does
    // not refuse a message, so there is a change to read from.
    const auto detailOf = [&](const std::optional<QString> &detail) {
        Message message{{"id", "cmd:a"}, {"title", "T"}};
        // Tests whether the optional is set, not whether the string has text. A null QString is
        // therefore still sent as a key with an empty value, which is a different case from
        // sending no key.
        if (detail)
            message.insert("detail", *detail);
        return jobChange(message, &existing, s_now)->job.detail;
    };
    EXPECT_EQ(detailOf(std::nullopt), std::nullopt);
    EXPECT_EQ(detailOf(QString()), std::nullopt);
    EXPECT_EQ(detailOf(QStringLiteral("\r\n")), std::nullopt);
    EXPECT_EQ(detailOf(QStringLiteral("line one\nline two")), QStringLiteral("line one line two"));
    // Over-long text is cut so that the ellipsis fits within the limit: 121 letters become 119
    // plus the ellipsis, 120 characters in all. Exactly 120 letters stay unchanged.
    EXPECT_EQ(detailOf(QString(121, 'd')), QString(119, 'd') + QChar(0x2026));
    EXPECT_EQ(detailOf(QString(120, 'd')), QString(120, 'd'));
}

// The app path decides what happens to the host. A valid one replaces the whole host, so the old
// tty and inode are not merged in; a missing or invalid one keeps the old host entire, even when
// the message carries a good tty.
TEST(JobChange, hostComesFromACanonicalAppPath)
{
    // All three parts differ from the values in the rows, so any part leaking from the old host
    // into a new one makes the comparison fail.
    const JobHost previous{QStringLiteral("/usr/bin/old"), QStringLiteral("pts/1"), 7};
    struct Case
    {
        const char *name;
        Message fields;
        std::optional<JobHost> expected; // with `previous` held before
    };
    const std::optional<JobHost> kept = previous;
    // Within a valid app, a tty that is refused is dropped along with its inode, because an inode
    // is kept only beside a tty. The inode is an unsigned 64-bit number: 18446744073709551615 is
    // the largest that fits, and one more is dropped without losing the tty. The path limit is 400
    // characters, the leading slash included, so 399 letters pass and 400 fail. Dots are refused
    // only when "." or ".." is an entire path component.
    const Case cases[] = {
        {"app, tty and inode",
         {{"app", "/usr/bin/kitty"}, {"tty", "pts/4"}, {"ttyInode", "1234"}},
         JobHost{"/usr/bin/kitty", QStringLiteral("pts/4"), 1234}},
        {"a bundle-style path still counts",
         {{"app", "/opt/Term.app"}},
         JobHost{"/opt/Term.app", {}, {}}},
        {"tty in the mac form",
         {{"app", "/usr/bin/xterm"}, {"tty", "ttys003"}},
         JobHost{"/usr/bin/xterm", QStringLiteral("ttys003"), {}}},
        {"the largest inode",
         {{"app", "/a"}, {"tty", "tty1"}, {"ttyInode", "18446744073709551615"}},
         JobHost{"/a", QStringLiteral("tty1"), 18446744073709551615ull}},
        {"an inode past 64 bits is dropped",
         {{"app", "/a"}, {"tty", "tty1"}, {"ttyInode", "18446744073709551616"}},
         JobHost{"/a", QStringLiteral("tty1"), {}}},
        {"an inode with a sign is dropped",
         {{"app", "/a"}, {"tty", "tty1"}, {"ttyInode", "+5"}},
         JobHost{"/a", QStringLiteral("tty1"), {}}},
        {"an inode without a tty is dropped",
         {{"app", "/a"}, {"ttyInode", "5"}},
         JobHost{"/a", {}, {}}},
        {"six digits are not a terminal, nor is its inode kept",
         {{"app", "/a"}, {"tty", "ttys123456"}, {"ttyInode", "5"}},
         JobHost{"/a", {}, {}}},
        {"a tty that climbs out of /dev",
         {{"app", "/a"}, {"tty", "pts/../../etc/passwd"}},
         JobHost{"/a", {}, {}}},
        {"a tty without an app keeps the old host", {{"tty", "pts/4"}, {"ttyInode", "9"}}, kept},
        {"no app keeps the old host", {}, kept},
        {"an app with /../ keeps the old host",
         {{"app", "/usr/bin/../bin/sh"}, {"tty", "pts/4"}},
         kept},
        {"a relative app", {{"app", "usr/bin/sh"}}, kept},
        {"a doubled slash", {{"app", "/usr//bin/sh"}}, kept},
        {"a dot folder", {{"app", "/usr/./bin/sh"}}, kept},
        {"a trailing slash", {{"app", "/usr/bin/"}}, kept},
        {"the root alone", {{"app", "/"}}, kept},
        {"a trailing parent", {{"app", "/usr/bin/.."}}, kept},
        {"a trailing dot", {{"app", "/usr/bin/."}}, kept},
        {"a control character", {{"app", "/usr/bin/s\nh"}}, kept},
        {"an empty app", {{"app", ""}}, kept},
        {"an app of 400 characters",
         {{"app", "/" + QString(399, 'a')}},
         JobHost{"/" + QString(399, 'a'), {}, {}}},
        {"an app of 401 characters", {{"app", "/" + QString(400, 'a')}}, kept},
        {"dots inside names are fine",
         {{"app", "/opt/my..app/.bin/x."}},
         JobHost{"/opt/my..app/.bin/x.", {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Job existing = held("cmd:a", JobState::Running);
        existing.host = previous;
        Message message = c.fields;
        // Added here because without a valid id and title the message would be refused before its
        // host fields mattered.
        message.insert("id", "cmd:a");
        message.insert("title", "T");
        const std::optional<JobChange> change = jobChange(message, &existing, s_now);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->job.host, c.expected);
    }
    // With no existing job there is no host to fall back on, so an invalid path leaves the host
    // empty.
    const Message fresh{{"id", "cmd:b"}, {"title", "T"}, {"app", "/usr/bin/../x"}};
    EXPECT_EQ(jobChange(fresh, nullptr, s_now)->job.host, std::nullopt);
}

// Two rules are pinned. The start moves to now only when a finished job becomes unfinished;
// otherwise an existing job keeps it. The end is set to now when the state changes to a finished
// one, including done to failed, is kept when the same finished state arrives again, and is
// cleared when the job becomes unfinished.
TEST(JobChange, startedAndEndedFollowTheStateChange)
{
    struct Case
    {
        const char *name;
        std::optional<JobState> before; // none: no existing job
        std::optional<QDateTime> endedBefore;
        const char *state;
        QDateTime started;
        std::optional<QDateTime> ended;
    };
    const Case cases[] = {
        {"a new running job starts now", std::nullopt, {}, "running", s_now, {}},
        {"a new done job starts and ends now", std::nullopt, {}, "done", s_now, s_now},
        {"running again keeps its start", JobState::Running, {}, "running", s_earlier, {}},
        {"running to needs you keeps its start", JobState::Running, {}, "needs-you", s_earlier, {}},
        {"running to done ends now", JobState::Running, {}, "done", s_earlier, s_now},
        {"done to running restarts", JobState::Done, s_endedEarlier, "running", s_now, {}},
        {"failed to needs you restarts", JobState::Failed, s_endedEarlier, "needs-you", s_now, {}},
        {"a second done keeps its end",
         JobState::Done,
         s_endedEarlier,
         "done",
         s_earlier,
         s_endedEarlier},
        {"a second done keeps even no end",
         JobState::Done,
         std::nullopt,
         "done",
         s_earlier,
         std::nullopt},
        {"done to failed ends now", JobState::Done, s_endedEarlier, "failed", s_earlier, s_now},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Job> existing;
        if (c.before) {
            existing = held("cmd:a", *c.before);
            // Replaces the end chosen by held, so that a done job without an end can be tested. A
            // second "done" must leave that gap alone rather than fill it with s_now.
            existing->ended = c.endedBefore;
        }
        const Message message{{"id", "cmd:a"},
                              {"title", "T"},
                              {"state", QString::fromLatin1(c.state)}};
        const std::optional<JobChange> change = jobChange(message,
                                                          existing ? &*existing : nullptr,
                                                          s_now);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->job.started, c.started);
        EXPECT_EQ(change->job.ended, c.ended);
    }
}

// Follows one session through its messages: the job stays running while a subagent is open, even
// after the parent reports done, and finishes when that subagent ends.
TEST(JobChange, codexSubagentsHoldTheJobOpen)
{
    const Message base{{"id", "codex:s1"}, {"title", "Session"}};
    // Copies the base message and adds fields; an added key that already exists in the base
    // replaces its value.
    const auto with = [&](std::initializer_list<std::pair<QString, QString>> fields) {
        Message message = base;
        for (const auto &[key, value] : fields)
            message.insert(key, value);
        return message;
    };
    const Message subStarted = with({{"agent_id", "a1"}, {"state", "subagent-started"}});
    const Message parentDone = with({{"state", "done"}});
    const Message subEnded = with({{"agent_id", "a1"}, {"state", "subagent-ended"}});

    std::optional<Job> job = afterAll({subStarted, parentDone});
    ASSERT_TRUE(job);
    EXPECT_EQ(job->state, JobState::Running) << "the parent is done but a subagent runs";
    EXPECT_EQ(job->ended, std::nullopt);

    // Differs from the time of the parent's "done", so the end checked below can only come from
    // the message that closed the last subagent.
    const QDateTime later = s_now.addSecs(30);
    const std::optional<JobChange> end = jobChange(subEnded, &*job, later);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->job.state, JobState::Done);
    EXPECT_EQ(end->job.ended, later);

    // The job itself was not changed by the call above, so a1 is still open in it. The message is
    // refused because of the unknown id, not because the session has no subagents.
    EXPECT_FALSE(jobChange(with({{"agent_id", "nobody"}, {"state", "subagent-ended"}}), &*job, s_now))
        << "ending a subagent that is not open";
}

// Takes a session past the number of subagents it tracks by id. Those that do not fit are summed
// up in a single overflow state, which stays until a turn starts after the parent's turn has
// ended.
TEST(JobChange, codexOverflowNeedsYouUntilTheNextTurn)
{
    const auto message = [](std::initializer_list<std::pair<const char *, QString>> fields) {
        Message made{{"id", "codex:s2"}, {"title", "Session"}};
        for (const auto &[key, value] : fields)
            made.insert(QString::fromLatin1(key), value);
        return made;
    };
    QList<Message> messages;
    // Sends one subagent more than the limit. Ids count from a0, so the one that does not fit is
    // numbered MaxSubagents itself.
    for (int n = 0; n < CodexSession::MaxSubagents + 1; ++n)
        messages.append(
            message({{"agent_id", QStringLiteral("a%1").arg(n)}, {"state", "subagent-started"}}));
    std::optional<Job> job = afterAll(messages);
    ASSERT_TRUE(job && job->codexSession);
    EXPECT_EQ(job->codexSession->subagents.size(), CodexSession::MaxSubagents);
    // This literal has to follow the limit: a64 is the id left out when MaxSubagents is 64.
    EXPECT_FALSE(job->codexSession->subagents.contains(QStringLiteral("a64")));
    EXPECT_EQ(job->codexSession->overflow, JobState::Running);
    EXPECT_EQ(job->state, JobState::Running);

    // The map is still full, so an unknown subagent that waits cannot be stored. It raises the
    // overflow from running to needs-you instead, and that decides the state of the job.
    job = afterAll({message({{"agent_id", "other"}, {"state", "needs-you"}})}, job);
    EXPECT_EQ(job->codexSession->overflow, JobState::NeedsYou);
    EXPECT_EQ(job->state, JobState::NeedsYou);

    // Ending every subagent leaves the overflow in place.
    QList<Message> endings;
    for (int n = 0; n < CodexSession::MaxSubagents; ++n)
        endings.append(
            message({{"agent_id", QStringLiteral("a%1").arg(n)}, {"state", "subagent-ended"}}));
    // The parent must report done before the turn start below, because a turn start during a
    // running turn is a plain update and would leave the overflow in place.
    endings.append(message({{"state", "done"}}));
    job = afterAll(endings, job);
    EXPECT_EQ(job->state, JobState::NeedsYou);

    job = afterAll({message({{"turn_start", "1"}, {"state", "running"}})}, job);
    EXPECT_EQ(job->codexSession->overflow, std::nullopt);
    EXPECT_EQ(job->state, JobState::Running);
    EXPECT_EQ(job->started, s_now);
}

// Compares the same turn start on a finished session and on one whose parent is done while a
// subagent is still open. The parent's turn has ended in both, but only the first gets a new start
// time.
TEST(JobChange, codexTurnStartRestartsTheClockOnlyAfterTheTurnEnded)
{
    Job done = held("codex:s3", JobState::Done);
    // The values are, in order, the parent's state, whether its turn has ended, the open
    // subagents, and the overflow.
    done.codexSession = CodexSession{JobState::Done, true, {}, std::nullopt};
    const Message turn{{"id", "codex:s3"},
                       {"title", "T"},
                       {"turn_start", "1"},
                       {"state", "running"}};
    // Neither s_now nor s_earlier, so a restarted clock cannot be confused with a kept one.
    const QDateTime later = s_now.addSecs(5);

    const std::optional<JobChange> restarted = jobChange(turn, &done, later);
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->job.started, later);
    EXPECT_EQ(restarted->job.state, JobState::Running);
    EXPECT_FALSE(restarted->job.codexSession->parentTurnEnded);

    // A subagent still open keeps the old turn's clock: the start comes only
    // from the finished-to-unfinished rule, which does not apply here.
    Job doneWithSubagent = held("codex:s3", JobState::Running);
    doneWithSubagent.codexSession = CodexSession{JobState::Done,
                                                 true,
                                                 {{QStringLiteral("a"), {true, false}}},
                                                 std::nullopt};
    const std::optional<JobChange> open = jobChange(turn, &doneWithSubagent, later);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->job.started, s_earlier);

    Message noState = turn;
    noState.remove("state");
    // A turn start needs its state word even when the job exists; the default of running for an
    // absent state does not apply to it.
    EXPECT_FALSE(jobChange(noState, &done, later));
}

// A Codex job may be held without any session. Its session is then built from the job's own state,
// so a done job counts as a parent whose turn has ended, and the turn start reopens it with a new
// start time.
TEST(JobChange, codexJobWithoutASessionStartsOneFromItsState)
{
    const Job done = held("codex:s4", JobState::Done);
    const Message turn{{"id", "codex:s4"},
                       {"title", "T"},
                       {"turn_start", "1"},
                       {"state", "running"}};
    const std::optional<JobChange> change = jobChange(turn, &done, s_now);
    ASSERT_TRUE(change && change->job.codexSession);
    EXPECT_EQ(change->job.codexSession->parent, JobState::Running);
    EXPECT_FALSE(change->job.codexSession->parentTurnEnded);
    EXPECT_EQ(change->job.started, s_now);
}

// Each row sends one event for subagent "x" and checks the return value, the map and the combined
// state. A waiting subagent gives needs-you, otherwise an open one gives running, and only with
// none left does the parent's done show through.
TEST(CodexSession, subagentEvents)
{
    using Event = CodexSession::SubagentEvent;
    using Subagent = CodexSession::Subagent;
    struct Case
    {
        const char *name;
        QMap<QString, Subagent> before;
        Event event;
        // Tells whether the event counts, which is not the same as whether it changed the map:
        // "running" from an unknown subagent counts yet stores nothing, while "ended" from an
        // unknown one does not count.
        bool accepted;
        QMap<QString, Subagent> after;
        JobState state; // with the parent done
    };
    const Subagent started{true, false};
    const Subagent waiting{true, true};
    // Known only from a needs-you event, with no start seen. Once it stops waiting nothing is left
    // to keep it open, so a running event removes it, whereas a started one stays in the map.
    const Subagent waitingUnannounced{false, true};
    const Case cases[] = {
        {"started adds it", {}, Event::Started, true, {{"x", started}}, JobState::Running},
        {"needs you adds it waiting",
         {},
         Event::NeedsYou,
         true,
         {{"x", waitingUnannounced}},
         JobState::NeedsYou},
        {"needs you keeps started",
         {{"x", started}},
         Event::NeedsYou,
         true,
         {{"x", waiting}},
         JobState::NeedsYou},
        {"started keeps waiting",
         {{"x", waitingUnannounced}},
         Event::Started,
         true,
         {{"x", waiting}},
         JobState::NeedsYou},
        {"running clears waiting",
         {{"x", waiting}},
         Event::Running,
         true,
         {{"x", started}},
         JobState::Running},
        {"running from one never started drops it",
         {{"x", waitingUnannounced}},
         Event::Running,
         true,
         {},
         JobState::Done},
        {"running from an unknown one counts", {}, Event::Running, true, {}, JobState::Done},
        {"ended removes it",
         {{"x", waiting}, {"y", started}},
         Event::Ended,
         true,
         {{"y", started}},
         JobState::Running},
        {"ended of an unknown one does not count",
         {{"y", started}},
         Event::Ended,
         false,
         {{"y", started}},
         JobState::Running},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CodexSession session{JobState::Done, true, c.before, std::nullopt};
        EXPECT_EQ(session.receive(c.event, QStringLiteral("x")), c.accepted);
        EXPECT_EQ(session.subagents, c.after);
        EXPECT_EQ(session.state(), c.state);
    }
}

// With the map full, an event from an unknown subagent can only touch the overflow. That value is
// only ever raised here, from empty to running to needs-you; a later start does not lower it, and
// an end does not clear it, since the overflow holds no ids to match.
TEST(CodexSession, overflowSummarisesWhatDidNotFit)
{
    using Event = CodexSession::SubagentEvent;
    struct Case
    {
        const char *name;
        std::optional<JobState> before;
        Event event;
        std::optional<JobState> after;
    };
    const Case cases[] = {
        {"a running one when none overflowed", std::nullopt, Event::Started, JobState::Running},
        {"a waiting one", std::nullopt, Event::NeedsYou, JobState::NeedsYou},
        {"a waiting one after a running one", JobState::Running, Event::NeedsYou, JobState::NeedsYou},
        {"a running one does not lower needs you",
         JobState::NeedsYou,
         Event::Started,
         JobState::NeedsYou},
        {"ended of an unknown one changes nothing",
         JobState::Running,
         Event::Ended,
         JobState::Running},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CodexSession session;
        // Fills the map to its limit with ids that are plain numbers, so "new" below cannot match
        // one of them.
        for (int n = 0; n < CodexSession::MaxSubagents; ++n)
            session.subagents.insert(QString::number(n), {true, false});
        session.overflow = c.before;
        session.receive(c.event, QStringLiteral("new"));
        EXPECT_EQ(session.subagents.size(), CodexSession::MaxSubagents);
        EXPECT_EQ(session.overflow, c.after);
    }
    CodexSession full;
    for (int n = 0; n < CodexSession::MaxSubagents; ++n)
        full.subagents.insert(QString::number(n), {true, false});
    EXPECT_TRUE(full.receive(Event::NeedsYou, QStringLiteral("7")));
    EXPECT_EQ(full.overflow, std::nullopt)
        << "a subagent already in the map is updated, not overflowed";
    EXPECT_TRUE(full.subagents.value(QStringLiteral("7")).waiting);
}

// Covers what the parent's own state does to a session. A turn start has its special effect only
// if the previous turn ended: it then clears the ended flag and the overflow. During a running
// turn it acts like any other update and the overflow stays.
TEST(CodexSession, parentUpdatesAndTurnStarts)
{
    struct Case
    {
        const char *name;
        CodexSession before;
        JobState state;
        bool startsTurn;
        // The value updateParent must return. It is true only when the ended turn had no subagent
        // open; with one open the session is still cleared for the new turn, but reports no
        // restart.
        bool restarts;
        CodexSession after;
    };
    const QMap<QString, CodexSession::Subagent> one{{QStringLiteral("a"), {true, false}}};
    // In the last row a plain "running" after the end changes the parent's state but leaves the
    // ended flag set, so a later turn start can still be recognised as a new turn.
    const Case cases[] = {
        {"done ends the turn",
         {JobState::Running, false, {}, {}},
         JobState::Done,
         false,
         false,
         {JobState::Done, true, {}, {}}},
        {"needs you does not end it",
         {JobState::Running, false, {}, {}},
         JobState::NeedsYou,
         false,
         false,
         {JobState::NeedsYou, false, {}, {}}},
        {"a turn start after the end restarts",
         {JobState::Done, true, {}, JobState::NeedsYou},
         JobState::Running,
         true,
         true,
         {JobState::Running, false, {}, {}}},
        {"a turn start with a subagent open clears but does not restart",
         {JobState::Done, true, one, JobState::Running},
         JobState::Running,
         true,
         false,
         {JobState::Running, false, one, {}}},
        {"a turn start within a turn is a plain update",
         {JobState::Running, false, {}, JobState::NeedsYou},
         JobState::Running,
         true,
         false,
         {JobState::Running, false, {}, JobState::NeedsYou}},
        {"running after the end keeps the end until a turn start",
         {JobState::Done, true, {}, {}},
         JobState::Running,
         false,
         false,
         {JobState::Running, true, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // updateParent changes the session in place, so it works on a copy, and its return value
        // has to be checked before the result is compared.
        CodexSession session = c.before;
        EXPECT_EQ(session.updateParent(c.state, c.startsTurn), c.restarts);
        EXPECT_EQ(session, c.after);
    }
}

// "running" and "needs-you" are also job state words; a message's agent_id decides which meaning
// applies. "done" belongs to jobs alone, and the bare "started" is refused because the full word
// is needed.
TEST(CodexSession, eventWords)
{
    using Event = CodexSession::SubagentEvent;
    EXPECT_EQ(subagentEventNamed(QStringLiteral("subagent-started")), Event::Started);
    EXPECT_EQ(subagentEventNamed(QStringLiteral("running")), Event::Running);
    EXPECT_EQ(subagentEventNamed(QStringLiteral("needs-you")), Event::NeedsYou);
    EXPECT_EQ(subagentEventNamed(QStringLiteral("subagent-ended")), Event::Ended);
    EXPECT_EQ(subagentEventNamed(QStringLiteral("done")), std::nullopt);
    EXPECT_EQ(subagentEventNamed(QStringLiteral("started")), std::nullopt);
}

// Cleaning turns control and format characters into spaces one by one, so "\r\n" leaves two, then
// trims the ends and shortens what remains. Text with nothing left gives an empty optional rather
// than an empty string. A line separator is kept here, although it is refused inside a Codex id.
TEST(JobChange, cleanedText)
{
    struct Case
    {
        const char *name;
        QString value;
        // Counts characters as a reader sees them, so a letter with a combining accent or a flag
        // counts as one. It also bounds the input: only the first four times this many Unicode
        // scalars are read, 320 for a limit of 80.
        qsizetype limit;
        std::optional<QString> expected;
    };
    const QString ellipsis(QChar(0x2026));
    // One visible character made of two scalars and four code units. 81 flags are 162 scalars,
    // within the 320 that are read, but 324 code units, so counting code units would cut the text
    // too early.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    // One scalar stored as two code units, which joins the character before it. "a" and 318 of
    // these make 319 scalars, so "b" is the 320th and is kept while "c" is cut off. No ellipsis
    // follows, because the visible characters are far below 80.
    const QString stem = QStringLiteral("\U0001D165");
    // The cut at 320 scalars comes before trimming, and trimming before the character limit. With
    // 319 spaces and "ab", the "a" is the last scalar read, and trimming then leaves just that
    // letter. With 320 spaces the "x" is never reached, so the result is empty.
    const Case cases[] = {
        {"plain text stays", "Build", 80, QStringLiteral("Build")},
        {"ends are trimmed", "  Build \t", 80, QStringLiteral("Build")},
        {"no-break spaces are trimmed too",
         QStringLiteral("\u00A0Build\u3000"),
         80,
         QStringLiteral("Build")},
        {"line breaks become spaces", "make\nall\r\nnow", 80, QStringLiteral("make all  now")},
        {"format characters become spaces", QStringLiteral("a\u00ADb"), 80, QStringLiteral("a b")},
        {"empty", "", 80, std::nullopt},
        {"only controls and spaces", QStringLiteral("\u0001 \u007F\n "), 80, std::nullopt},
        {"exactly the limit", QString(80, 'x'), 80, QString(80, 'x')},
        {"one past the limit", QString(81, 'x'), 80, QString(79, 'x') + ellipsis},
        {"a hundred characters", QString(100, 'x'), 80, QString(79, 'x') + ellipsis},
        {"the limit in combined characters",
         repeated(QStringLiteral("e\u0301"), 80),
         80,
         repeated(QStringLiteral("e\u0301"), 80)},
        {"flags are one character each", flag.repeated(81), 80, flag.repeated(79) + ellipsis},
        {"a line separator is not a control",
         QStringLiteral("a\u2028b"),
         80,
         QStringLiteral("a\u2028b")},
        {"only the first four times the limit in scalars is read",
         QString(319, ' ') + "ab",
         80,
         QStringLiteral("a")},
        {"the cut counts scalars, not code units",
         "a" + stem.repeated(318) + "bc",
         80,
         "a" + stem.repeated(318) + "b"},
        {"spaces past the cut are never reached", QString(320, ' ') + "x", 80, std::nullopt},
        {"detail limit", QString(130, 'y'), 120, QString(119, 'y') + ellipsis},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanedText(c.value, c.limit), c.expected);
    }
}
