/*
 * Checks how the process table becomes terminal jobs. Candidates are picked by age, process group
 * and terminal, a title is made from their arguments or the command is turned down, and lookups
 * add folder, host and terminal device. The pieces are tested alone first, with tables of command
 * lines and options, then together on a FakeSystem whose answers are plain maps. The last test
 * runs a real command in a pseudo-terminal and follows it until it ends.
 */
#include "Sources/TerminalSource.h"

#include "Core/Settings/Defaults.h"
#include "Sources/ProcReader.h"
#include "Sources/ProcessTable.h"
#include "Support/QtPrinters.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using TerminalSource::Proc;

// Splits at "|" and not at spaces, so a word such as "make test" can hold a space of its own.
static QStringList words(const char *line)
{
    return QString::fromUtf8(line).split(u'|');
}

TEST(TerminalSource, titles)
{
    struct Case
    {
        const char *name;
        const char *argv; // words separated by "|"
        // True for a process without a terminal, for which far fewer commands count: "bash
        // backup.sh" has a title in a terminal and none here.
        bool background;
        // No value means the command is not shown as a job at all.
        std::optional<QString> expected;
    };
    // The title is the command and at most two plain words; an option, path or assignment ends it.
    // Wrappers, interpreters and known global options are taken off first: "nohup|nice|-n|3|make"
    // loses nohup, then nice with its value 3, and leaves make. Commands that wait for a user or
    // run without end, such as shells, editors and followers, have no title, unless an option
    // limits them, as --until does for docker logs.
    const Case cases[] = {
        {"login shell", "-zsh", false, std::nullopt},
        {"shell with a switch", "zsh|-l", false, std::nullopt},
        {"bare bash", "/bin/bash", false, std::nullopt},
        {"shell script", "bash|build.sh", false, "build.sh"},
        {"npm through node", "node|/opt/homebrew/bin/npm|run|build", false, "npm run build"},
        {"python module", "python3|-m|pytest|-x", false, "pytest"},
        {"python script", "python3|train.py|--epochs|10", false, "train.py"},
        {"shell code", "bash|-lc|make test", false, "make test"},
        {"code switch without code", "bash|-c", false, std::nullopt},
        {"bare REPL", "deno", false, std::nullopt},
        {"REPL with words", "deno|run|main.ts", false, "deno run main.ts"},
        {"remote session", "ssh|host", false, std::nullopt},
        {"follower", "tail|-f|log", false, std::nullopt},
        {"coding agent", "claude", false, std::nullopt},
        {"editor by path, any case", "/usr/bin/Vim|notes.txt", false, std::nullopt},
        {"three words at most", "cargo|build|--release", false, "cargo build"},
        {"options end the title", "make|-j8|all", false, "make"},
        {"paths end the title", "go|test|./...", false, "go test"},
        {"paths end the title 2", "pytest|tests/unit", false, "pytest"},
        {"assignments end the title", "make|CC=clang|all", false, "make"},
        {"lower-cased command", "/usr/local/bin/Make|all", false, "make all"},
        {"nice with a separate value", "nice|-n|10|make", false, "make"},
        {"nice with a long value", "nice|--adjustment=5|make|all", false, "make all"},
        {"nice with an attached value", "nice|-n10|make", false, "make"},
        {"old nice", "nice|-5|make", false, "make"},
        {"time with a format", "/usr/bin/time|-f|%e|make", false, "make"},
        {"time with an output and a switch", "time|-a|-o|t.log|cargo|test", false, "cargo test"},
        {"wrappers stack", "nohup|nice|-n|3|make", false, "make"},
        {"only a wrapper", "time|-p", false, std::nullopt},
        {"compose with global options",
         "docker|--context|prod|compose|-f|dev.yml|up|--abort-on-container-exit",
         false,
         "docker compose up"},
        {"compose up runs forever", "docker|compose|up", false, std::nullopt},
        {"compose up detached", "docker|compose|up|-d", false, std::nullopt},
        {"compose up with exit code",
         "docker|compose|up|--exit-code-from|web",
         false,
         "docker compose up"},
        {"compose up watching beats abort",
         "docker|compose|up|--watch|--abort-on-container-exit",
         false,
         std::nullopt},
        {"compose up no-start", "docker-compose|up|--no-start", false, "docker-compose up"},
        {"brew verbose", "brew|-v|install|wget", false, "brew install wget"},
        {"docker-compose", "docker-compose|build|web", false, "docker-compose build web"},
        {"docker build", "docker|build|.", false, "docker build"},
        {"docker logs following", "docker|logs|-f|web", false, std::nullopt},
        {"docker logs until", "docker|logs|-f|--until|10m|web", false, "docker logs"},
        {"docker logs once", "docker|logs|web", false, "docker logs web"},
        {"docker stats", "docker|stats", false, std::nullopt},
        {"docker stats once", "docker|stats|--no-stream", false, "docker stats"},
        {"docker events", "docker|system|events", false, std::nullopt},
        {"docker events until", "docker|events|--until=1h", false, "docker events"},
        {"docker attach", "docker|container|attach|web", false, std::nullopt},
        {"compose watch", "docker|compose|watch", false, std::nullopt},
        {"unknown docker option stops the walk", "docker|--weird|build", false, "docker"},
        {"background docker build", "docker|build|.", true, "docker build"},
        {"background docker run", "docker|run|x", true, std::nullopt},
        {"background brew through bash",
         "bash|/opt/homebrew/bin/brew|install|wget",
         true,
         "brew install wget"},
        {"background brew through ruby",
         "ruby|/opt/homebrew/Library/Homebrew/brew.rb|install|wget",
         true,
         "brew install wget"},
        {"background brew bundle", "brew|bundle", true, "brew bundle"},
        {"background brew bundle with a file",
         "brew|bundle|--file|Brewfile|install",
         true,
         "brew bundle install"},
        {"background brew bundle check", "brew|bundle|check", true, std::nullopt},
        {"background script", "bash|backup.sh", true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalSource::title(words(c.argv), c.background), c.expected);
    }
}

TEST(TerminalSource, optionParsing)
{
    // Stands in for a command's own option table. The parser cannot know by itself whether the
    // word after an option is its value or an operand.
    const auto kind = [](const QString &name) {
        if (name == "-f" || name == "--file")
            return TerminalSource::OptionKind::TakesValue;
        if (name == "-d" || name == "-w" || name == "--all")
            return TerminalSource::OptionKind::Switch;
        return TerminalSource::OptionKind::Unknown;
    };
    using Pairs = QList<QPair<QString, QString>>;
    struct Case
    {
        const char *name;
        const char *words;
        // Whether options may follow operands. If not, the first operand ends the parsing and all
        // that follows goes to rest.
        bool interspersed;
        QStringList rest;
        Pairs pairs;
    };
    // In a cluster each letter is looked up in turn: "-dw" is two switches, but in "-fdev.yml" the
    // f takes a value, so the remainder is that value. A switch without a value is stored as
    // "true". An unknown option stops the parsing and stays in rest, because it is not known
    // whether the next word belongs to it. A double dash is dropped and ends the options.
    const Case cases[] = {
        {"cluster of switches", "-dw|up", false, {"up"}, {{"-d", "true"}, {"-w", "true"}}},
        {"attached value", "-fdev.yml|up", false, {"up"}, {{"-f", "dev.yml"}}},
        {"value after equals", "--file=x.yml|up", false, {"up"}, {{"--file", "x.yml"}}},
        {"switch given a value", "--all=false|up", false, {"up"}, {{"--all", "false"}}},
        {"separate value", "-f|x|-d|up", false, {"up"}, {{"-f", "x"}, {"-d", "true"}}},
        {"missing value", "-f", false, {}, {{"-f", ""}}},
        {"double dash", "-d|--|-w", false, {"-w"}, {{"-d", "true"}}},
        {"unknown option", "-d|--nope|up", false, {"--nope", "up"}, {{"-d", "true"}}},
        {"interspersed operands are passed over",
         "up|-d|web|-f|x",
         true,
         {},
         {{"-d", "true"}, {"-f", "x"}}},
        {"a lone dash is an operand", "-|-d", false, {"-", "-d"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TerminalSource::Options options = TerminalSource::parseOptions(words(c.words),
                                                                             c.interspersed,
                                                                             kind);
        EXPECT_EQ(options.rest, c.rest);
        EXPECT_EQ(options.pairs, c.pairs);
    }

    // Built by hand to test the queries alone: "-d" and "--detach" are two names of one switch
    // with opposite values, and "-u" has lost its value.
    const TerminalSource::Options options{{}, {{"-d", "TRUE"}, {"--detach", "0"}, {"-u", ""}}};
    EXPECT_FALSE(options.enabled({"-d", "--detach"})) << "the last pair decides";
    // "TRUE" in capitals counts as on. A switch that was not given, such as "-x" below, is off.
    EXPECT_TRUE(options.enabled({"-d"}));
    EXPECT_FALSE(options.enabled({"-x"}));
    // An empty value, as stored for an option at the end of the line, counts as no value.
    EXPECT_FALSE(options.hasValue("-u"));
    EXPECT_TRUE(options.hasValue("-d"));
}

static const QDateTime s_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

static Proc proc(std::int32_t pid,
                 std::int32_t ppid,
                 std::int32_t pgid,
                 const char *name,
                 int ageSeconds,
                 bool tty = true,
                 bool stopped = false)
{
    // The age becomes a start time before s_now. 34817 is (136 << 8) | 1, the number of pts/1, the
    // one device FakeSystem knows.
    return {pid, ppid, pgid, tty, stopped, s_now.addSecs(-ageSeconds), name, tty ? 34817 : 0};
}

TEST(TerminalSource, candidatesAreOldGroupLeadersOnATerminal)
{
    // Each row that is left out fails for one main reason. An age of exactly 30 is enough, a
    // leader is a process whose pid equals its group, and a pager in the group rules out the
    // leader too, since git is then waiting for a reader.
    const QList<Proc> procs = {
        proc(100, 1, 100, "gnome-terminal-", 900, false),
        proc(200, 100, 200, "zsh", 900),
        proc(300, 200, 300, "make", 30), // exactly at the threshold
        proc(301, 300, 300, "cc1", 29),  // not a leader
        proc(400, 200, 400, "git", 600), // pages through less
        proc(401, 400, 400, "less", 600),
        proc(500, 200, 500, "cargo", 600, true, true), // suspended
        proc(600, 200, 600, "npm", 29),                // too young
        proc(700, 1, 700, "dockerd", 900, false),      // no terminal
    };
    QList<std::int32_t> pids;
    for (const Proc &p : TerminalSource::candidates(procs, s_now, 30))
        pids.append(p.pid);
    // The shell is still among them. Candidates are chosen without looking at arguments; it is the
    // title that turns shells down later.
    EXPECT_EQ(pids, (QList<std::int32_t>{200, 300}));
}

namespace {

struct FakeSystem
{
    // A pid missing from a map is answered with no value, as for a process that cannot be read.
    QHash<std::int32_t, QStringList> arguments;
    QSet<std::int32_t> listening;
    QHash<std::int32_t, Proc> outside; // other users' processes
    QHash<std::int32_t, QString> folders;
    QHash<std::int32_t, QString> executables;

    TerminalSource::Lookups lookups() const
    {
        // The order must match the fields of Lookups: arguments, listening, process, folder,
        // executable, terminal device. The functions hold this, so they see later changes to the
        // maps and must not outlive the FakeSystem.
        return {[this](std::int32_t pid) -> std::optional<QStringList> {
                    if (!arguments.contains(pid))
                        return std::nullopt;
                    return arguments.value(pid);
                },
                [this](std::int32_t pid) { return listening.contains(pid); },
                [this](std::int32_t pid) -> std::optional<Proc> {
                    if (!outside.contains(pid))
                        return std::nullopt;
                    return outside.value(pid);
                },
                [this](std::int32_t pid) -> std::optional<QString> {
                    if (!folders.contains(pid))
                        return std::nullopt;
                    return folders.value(pid);
                },
                [this](std::int32_t pid) -> std::optional<QString> {
                    if (!executables.contains(pid))
                        return std::nullopt;
                    return executables.value(pid);
                },
                [](const QString &name) -> std::optional<std::uint64_t> {
                    // Only this one device exists, with an invented number that can be recognised
                    // in the host of a job.
                    if (name == "pts/1")
                        return 77;
                    return std::nullopt;
                }};
    }
};

} // namespace

static QStringList titles(const TerminalSource::Reading &reading)
{
    QStringList result;
    for (const Job &job : reading.jobs)
        result.append(job.title);
    return result;
}

TEST(TerminalSource, readingTurnsCommandsIntoJobs)
{
    FakeSystem system;
    // Every process is old enough, so age plays no part. The parent links matter: 300 leads
    // through the shell 200 to kitty at 100, and 330 leads through 340, which is not in this list,
    // to 350.
    const QList<Proc> procs = {
        proc(100, 1, 100, "kitty", 900, false),
        proc(200, 100, 200, "bash", 900),
        proc(300, 200, 300, "npm", 600), // npm run build
        proc(310, 200, 310, "npm", 600), // npm run dev, whose node child listens
        proc(311, 310, 310, "node", 600),
        proc(320, 200, 320, "make", 600),  // arguments unreadable
        proc(330, 340, 330, "cargo", 600), // under "velmarch run" via another user's process
        proc(350, 200, 350, "velmarch", 600),
        proc(400, 1, 400, "docker", 600, false), // docker build, no terminal
        proc(410, 1, 410, "docker", 600, false), // docker run, no terminal
        proc(420, 1, 420, "node", 600, false),   // not a background name
    };
    system.arguments = {
        {200, {"-bash"}},
        {300, {"node", "/usr/bin/npm", "run", "build"}},
        {310, {"node", "/usr/bin/npm", "run", "dev"}},
        {311, {"node", "server.js"}},
        {330, {"cargo", "build"}},
        {350, {"velmarch", "run", "--", "sh", "-c", "cargo build"}},
        {400, {"docker", "build", "."}},
        {410, {"docker", "run", "x"}},
        {420, {"node", "worker.js"}},
    };
    // The missing link for 330. Without this lookup the walk up would end at 340, and cargo would
    // be listed as a command of its own.
    system.outside = {{340, proc(340, 350, 340, "sudo", 600)}};
    // The listening process is the child 311, yet it rules out the leader 310, since the two share
    // a group.
    system.listening = {311};
    // The detail is the last part of the folder, "site" for 300. The root has no last part and is
    // shown as "/".
    system.folders = {{300, "/home/me/src/site"}, {320, "/"}};
    // pid 1 has a readable executable on purpose, so that only the rule about pid 1 keeps it from
    // becoming a host.
    system.executables = {{100, "/usr/bin/kitty"}, {1, "/sbin/init"}};

    const TerminalSource::Reading reading = TerminalSource::read(procs, s_now, 30, system.lookups());
    // make has no readable arguments and falls back on its process name. Of the three without a
    // terminal only docker build is left: docker run and node do not count in the background.
    EXPECT_EQ(titles(reading), (QStringList{"npm run build", "make", "docker build"}));

    const Job &build = reading.jobs[0];
    // The start time is part of the id, so a later process with the same pid gets another id.
    EXPECT_EQ(build.id, QStringLiteral("pid:300:%1").arg(s_now.addSecs(-600).toSecsSinceEpoch()));
    EXPECT_EQ(build.detail, "site");
    EXPECT_EQ(build.state, Job::State::Running);
    EXPECT_EQ(build.started, s_now.addSecs(-600));
    EXPECT_EQ(build.host, (JobHost{"/usr/bin/kitty", QStringLiteral("pts/1"), 77}));
    EXPECT_EQ(reading.jobs[1].detail, "/");

    // pid 1 is never a host; a terminal-less job without a host ancestor has none.
    EXPECT_FALSE(reading.jobs[2].host);

    // Alive covers the whole table and not just the jobs, so a command that stops counting can be
    // told from one that ended. The last entry, node, is alive without being a job.
    EXPECT_EQ(reading.alive.size(), procs.size());
    EXPECT_TRUE(reading.alive.contains(TerminalSource::id(procs[10])));
}

// A zombie stays in the table until its parent collects it; counted as
// alive, the finished command would be removed instead of shown finished.
TEST(TerminalSource, anExitedProcessIsNeitherAJobNorAlive)
{
    FakeSystem system;
    // Old enough, on a terminal and with a good title, so nothing but the exited flag set next can
    // keep it out. The daemon is the same test for a process without a terminal.
    Proc build = proc(300, 200, 300, "make", 600);
    build.exited = true;
    Proc daemon = proc(400, 1, 400, "docker", 600, false);
    daemon.exited = true;
    const QList<Proc> procs = {proc(200, 100, 200, "bash", 900), build, daemon};
    system.arguments = {{200, {"-bash"}}, {300, {"make"}}, {400, {"docker", "build", "."}}};

    const TerminalSource::Reading reading = TerminalSource::read(procs, s_now, 30, system.lookups());
    EXPECT_TRUE(reading.jobs.isEmpty());
    EXPECT_FALSE(reading.alive.contains(TerminalSource::id(build)));
    EXPECT_FALSE(reading.alive.contains(TerminalSource::id(daemon)));
    EXPECT_TRUE(reading.alive.contains(TerminalSource::id(procs[0])));
}

TEST(TerminalSource, aToolCommandEndsWithItsProcess)
{
    // One process for each way to judge an id: the same start, another start, and a zombie. pid 13
    // is left out as the one that is gone.
    QHash<std::int32_t, ProcFiles::Stat> table;
    table.insert(10, {.pid = 10, .state = 'S', .startTicks = 500});
    table.insert(11, {.pid = 11, .state = 'S', .startTicks = 900}); // a later process, same pid
    table.insert(12, {.pid = 12, .state = 'Z', .startTicks = 700});
    const auto stat = [&table](std::int32_t pid) -> std::optional<ProcFiles::Stat> {
        if (!table.contains(pid))
            return std::nullopt;
        return table.value(pid);
    };
    // An id is "cmd:", pid and start ticks. 10 matches and still runs; 11 has the start 900 and
    // not 600, so its pid was given to a later process; 12 is a zombie; 13 is missing. The last
    // four have another prefix or no valid pid, and are passed over instead of being reported as
    // ended.
    const QStringList ids = {"cmd:10:500",
                             "cmd:11:600",
                             "cmd:12:700",
                             "cmd:13:800",
                             "pid:13:800",
                             "claude:13",
                             "cmd:x:1",
                             "cmd:0:0"};
    EXPECT_EQ(TerminalSource::endedCommands(ids, stat),
              QStringList({"cmd:11:600", "cmd:12:700", "cmd:13:800"}));

    // The same on the real process table, with a shell that exits.
    QProcess shell;
    // read blocks until its input ends, so the shell lives exactly as long as the test wants.
    shell.start("sh", {"-c", "read line"});
    ASSERT_TRUE(shell.waitForStarted());
    // The start ticks can only be read while the shell is running, so the id is built before it is
    // told to exit.
    const std::optional<ProcFiles::Stat> started = ProcReader::stat(std::int32_t(shell.processId()));
    ASSERT_TRUE(started);
    const QString id = QStringLiteral("cmd:%1:%2").arg(shell.processId()).arg(started->startTicks);
    EXPECT_TRUE(TerminalSource::endedCommands({id}, &ProcReader::stat).isEmpty());
    // Closing its input ends the read and with it the shell.
    shell.closeWriteChannel();
    // Waiting also collects the child, after which its pid is no longer in the process table.
    ASSERT_TRUE(shell.waitForFinished());
    EXPECT_EQ(TerminalSource::endedCommands({id}, &ProcReader::stat), QStringList{id});
}

TEST(TerminalSource, hostWithoutATerminalDeviceHasNoTerminal)
{
    FakeSystem system;
    Proc shell = proc(200, 100, 200, "make", 600);
    // Replaces the pts/1 that proc() has filled in.
    shell.tty = (136 << 8) | 9; // pts/9, which the fake does not know
    system.executables = {{100, "/usr/bin/xterm"}};
    // The parent is missing from the list passed to read(), so the host is found through the
    // lookup of single processes.
    system.outside = {{100, proc(100, 1, 100, "xterm", 900, false)}};
    const TerminalSource::Reading reading = TerminalSource::read({shell},
                                                                 s_now,
                                                                 30,
                                                                 system.lookups());
    ASSERT_EQ(reading.jobs.size(), 1);
    // The job keeps its host application, but without a known device both the terminal's name and
    // its number stay empty.
    EXPECT_EQ(reading.jobs[0].host, (JobHost{"/usr/bin/xterm", std::nullopt, std::nullopt}));
}

TEST(TerminalSource, thresholdSetting)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    struct Case
    {
        const char *name;
        std::optional<double> stored;
        double expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, 30},
        {"zero", 0, 30},
        {"negative", -10, 30},
        {"two minutes", 120, 120},
        {"fractional", 12.5, 12.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so the value of an earlier case has to be removed before
        // "absent" can be tested.
        if (c.stored)
            defaults.setDouble("terminalThreshold", *c.stored);
        else
            defaults.remove("terminalThreshold");
        EXPECT_EQ(TerminalSource::threshold(defaults), c.expected);
    }
    // Text is not taken as a number, even when it looks like one, so the default applies.
    defaults.setString("terminalThreshold", "60");
    EXPECT_EQ(TerminalSource::threshold(defaults), 30);
}

// A real command on a real terminal: `script` gives it a pseudo-terminal of its own.
TEST(TerminalSource, aCommandRunningInATerminalBecomesAJobUntilItEnds)
{
    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        GTEST_SKIP() << "needs script(1) for a pseudo-terminal";
    QProcess terminal;
    // The command ends by itself after 30 s, so it cannot stay behind for long if the test stops
    // early.
    terminal.start(script, {"-qfec", "sleep 30", "/dev/null"});
    ASSERT_TRUE(terminal.waitForStarted());

    // Judged a minute from now, the command is past any threshold.
    const auto jobsNow = [] {
        // Each call builds a new table, so the loops below see processes come and go.
        ProcessTable table;
        return TerminalSource::read(table, QDateTime::currentDateTime().addSecs(60), 5).jobs;
    };
    // Other commands may be running on the machine, so the job is found by its title and not by
    // its place in the list.
    const auto sleepJob = [](const QList<Job> &jobs) -> std::optional<Job> {
        for (const Job &job : jobs) {
            if (job.title == "sleep 30")
                return job;
        }
        return std::nullopt;
    };
    QElapsedTimer waited;
    waited.start();
    std::optional<Job> job;
    // The command starts some time after script does, so the table is read every 50 ms for up to
    // 10 s.
    while (!(job = sleepJob(jobsNow())) && waited.elapsed() < 10000)
        QThread::msleep(50);
    ASSERT_TRUE(job.has_value()) << "the command never showed up as a job";
    EXPECT_TRUE(job->id.startsWith("pid:"));
    EXPECT_EQ(job->state, Job::State::Running);
    ASSERT_TRUE(job->host.has_value());
    EXPECT_TRUE(job->host->tty.value_or("").startsWith("pts/"));

    // SIGKILL leaves script no chance to end its child. The command's own pid is therefore cut out
    // of the job id, so that "pid:4321:..." gives 4321, and is sent a signal too.
    terminal.kill();
    terminal.waitForFinished();
    ::kill(job->id.section(':', 1, 1).toInt(), SIGTERM);
    waited.restart();
    // A signal takes a moment to work, so the job may still be listed at first. The last check
    // then reads the table once more.
    while (sleepJob(jobsNow()) && waited.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_FALSE(sleepJob(jobsNow()).has_value()) << "the ended command is still a job";
}
