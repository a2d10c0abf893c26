/*
 * Checks what is read from /proc at three levels: parsers fed with recorded text, a reader that
 * lists a whole tree of processes, and a table that reuses one reading for a short time. The
 * parser tests use the recorded files as they are, and the listing test builds a small tree from
 * them in a temporary directory. Other tests fork a child and read the live /proc, so they first
 * wait until the child has reached a known point, and kill and reap it at the end. Between two
 * readings of the table they sleep past SharedFor, since the table may otherwise answer from the
 * earlier one.
 */
#include "Sources/ProcFiles.h"
#include "Sources/ProcReader.h"
#include "Sources/ProcessTable.h"
#include "Sources/TerminalSource.h"

#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <csignal>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// A file that does not open is noted as a failure and gives empty bytes, so the caller goes on. A
// fatal assertion is not possible in a function that returns a value.
static QByteArray sample(const QString &name)
{
    QFile file(QStringLiteral(VELMARCH_TEST_DATA "/proc/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

TEST(ProcFiles, statFieldsFromRecordedProcesses)
{
    struct Case
    {
        const char *name;
        const char *file;
        // In the terminal row, 34816 is 136 * 256, the device number of pts/0. After it come user
        // ticks, system ticks and the start time in ticks since boot: 1, 2 and 93726.
        ProcFiles::Stat expected;
    };
    // The first name itself contains a closing parenthesis and a space. A parser stopping at the
    // first parenthesis would take "name" for the state and shift every later field.
    const Case cases[] = {
        {"a name with spaces and parentheses runs to the last parenthesis",
         "odd-name/stat",
         {14883, "odd) name (x", 'S', 1, 14866, 0, 2, 1, 93720}},
        {"a group leader on a pseudo-terminal",
         "tty-leader/stat",
         {14891, "sleep", 'S', 14887, 14891, 34816, 1, 2, 93726}},
        {"a stopped process", "stopped/stat", {15291, "sleep", 'T', 15287, 15291, 0, 0, 1, 94613}},
        {"a kernel thread", "kernel-thread/stat", {2, "kthreadd", 'S', 0, 0, 0, 0, 0, 22}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ProcFiles::Stat> stat = ProcFiles::parseStat(sample(c.file));
        ASSERT_TRUE(stat);
        EXPECT_EQ(*stat, c.expected);
    }
    // Dereferenced without a check, because the loop has already parsed this file and a failure
    // there ends the test.
    EXPECT_TRUE(ProcFiles::parseStat(sample("stopped/stat"))->isStopped());
    // Well formed as far as it goes, but with too few fields: the result is none, not a partly
    // filled Stat.
    EXPECT_FALSE(ProcFiles::parseStat("123 (cut short) S 1 2"));
    EXPECT_FALSE(ProcFiles::parseStat(""));
}

TEST(ProcFiles, statusBootTimeAndArguments)
{
    EXPECT_EQ(ProcFiles::parseEffectiveUid(sample("listening/status")), 0u);
    // The Uid line holds the real, effective, saved and file system ids in that order. Only the
    // second column differs here, so reading the wrong one shows.
    EXPECT_EQ(ProcFiles::parseEffectiveUid("Name:\tx\nUid:\t1000\t1001\t1000\t1000\n"), 1001u);
    EXPECT_FALSE(ProcFiles::parseEffectiveUid("Name:\tx\n"));
    // Whole seconds since 1970. Start times in stat count from this moment.
    EXPECT_EQ(ProcFiles::parseBootTime(sample("stat")), 1797397963);
    EXPECT_FALSE(ProcFiles::parseBootTime("cpu 1 2 3\n"));

    // Arguments are separated by null bytes, so the spaces and parentheses in the path do not
    // split it.
    EXPECT_EQ(ProcFiles::parseCmdline(sample("odd-name/cmdline")),
              (QStringList{"/tmp/rec/odd) name (x", "301"}));
    EXPECT_EQ(ProcFiles::parseCmdline(sample("listening/cmdline"))->value(2), "http.server");
    // A kernel thread's cmdline is empty. That gives no value instead of an empty list, so callers
    // can tell it from real arguments.
    EXPECT_FALSE(ProcFiles::parseCmdline(sample("kernel-thread/cmdline")));
    // A process that rewrote its title keeps it as one word.
    EXPECT_EQ(ProcFiles::parseCmdline("sshd: me@pts/0"), QStringList{"sshd: me@pts/0"});
}

TEST(ProcFiles, listeningSocketsAndTerminals)
{
    // Compared as a set, so the order of rows in the table does not matter.
    EXPECT_EQ(ProcFiles::parseListeningInodes(sample("net-tcp")),
              (QSet<std::uint64_t>{1064, 32424}));
    EXPECT_EQ(ProcFiles::parseListeningInodes(sample("net-tcp6")), QSet<std::uint64_t>{36313});
    EXPECT_TRUE(ProcFiles::parseListeningInodes("").isEmpty());

    EXPECT_EQ(ProcFiles::socketInode("socket:[31314]"), 31314u);
    // The number alone is not enough: a pipe has an inode too, but it can never be a listening
    // socket.
    EXPECT_FALSE(ProcFiles::socketInode("pipe:[31314]"));
    EXPECT_FALSE(ProcFiles::socketInode("/dev/pts/0"));

    struct Case
    {
        const char *name;
        // The device number as stat gives it: for these values the low eight bits are the minor
        // number and the major number starts at bit 8.
        std::int32_t ttyNr;
        std::optional<QString> expected;
    };
    // Pseudo-terminals take 256 numbers per major, from 136 on, so major 137 with minor 44 is 256
    // + 44 = 300. Major 4 is shared: minor 2 is the console tty2, while 64 is already a serial
    // line and gets no name.
    const Case cases[] = {
        {"no terminal", 0, std::nullopt},
        {"first pseudo-terminal", 34816, QStringLiteral("pts/0")},
        {"pseudo-terminal 300 spills into the next major",
         (137 << 8) | 44,
         QStringLiteral("pts/300")},
        {"a virtual console", (4 << 8) | 2, QStringLiteral("tty2")},
        {"a serial line is no terminal of ours", (4 << 8) | 64, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcFiles::ttyName(c.ttyNr), c.expected);
    }
}

TEST(ProcReader, listReadsATreeAndKeepsTheUsersProcesses)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The tree needs its own stat file, since the boot time in it turns start ticks into dates.
    QFile::copy(QStringLiteral(VELMARCH_TEST_DATA "/proc/stat"), root.filePath("stat"));
    // Combines a recorded stat with a made-up owner, so one recording can belong to whichever user
    // the test needs.
    const auto add = [&](const QString &pid, const QString &from, const QByteArray &uid) {
        QDir(root.path()).mkdir(pid);
        QFile::copy(QStringLiteral(VELMARCH_TEST_DATA "/proc/") + from + "/stat",
                    root.filePath(pid + "/stat"));
        QFile status(root.filePath(pid + "/status"));
        // Inside the lambda a fatal failure returns only from the lambda; the test itself goes on.
        ASSERT_TRUE(status.open(QIODevice::WriteOnly));
        // All four columns get the same id, so the outcome does not hang on which one is read.
        status.write("Name:\tx\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\n");
    };
    add("14891", "tty-leader", "1000");
    add("15291", "stopped", "1000");
    add("14883", "odd-name", "1001");
    // Not a number, so it must be passed over as no process, as the other entries in a real /proc
    // are.
    QDir(root.path()).mkdir("self-like-entry");

    QList<TerminalSource::Proc> procs = TerminalSource::list(root.path(), 1000);
    // Sorted by pid because the listing promises no order, and the checks below go by index.
    std::sort(procs.begin(), procs.end(), [](const auto &a, const auto &b) {
        return a.pid < b.pid;
    });
    ASSERT_EQ(procs.size(), 2);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // The start is boot time plus ticks turned into milliseconds. At 100 ticks a second, 93726
    // ticks are 937260 ms. Multiplying before dividing keeps the 260 ms that whole seconds would
    // lose.
    TerminalSource::Proc leader{14891,
                                14887,
                                14891,
                                true,
                                false,
                                QDateTime::fromMSecsSinceEpoch(1797397963000LL
                                                                   + 93726LL * 1000 / ticks,
                                                               Qt::UTC),
                                "sleep",
                                34816};
    leader.cpuSeconds = 3.0 / double(ticks); // one tick of user time, two of system time
    EXPECT_EQ(procs[0], leader);
    EXPECT_TRUE(procs[1].stopped);
    EXPECT_FALSE(procs[1].hasTTY);

    EXPECT_TRUE(TerminalSource::list(root.filePath("missing"), 1000).isEmpty());

    // A copied tree's inodes say nothing of which process is which.
    const std::optional<ProcReader::BootClock> clock = ProcReader::bootClock(root.path());
    ASSERT_TRUE(clock);
    ProcReader::KeptProcs kept;
    // The predicate agrees to keep every process, so an empty result below comes from the reader
    // itself.
    EXPECT_EQ(ProcReader::list(root.path(), 1000, *clock, kept, [](const auto &) { return true; })
                  .size(),
              2);
    EXPECT_TRUE(kept.isEmpty());
}

TEST(ProcReader, aKeptProcessIsTakenAsItWasUntilItEnds)
{
    // The child only sleeps until it is killed, so it stays the same process with the same name
    // through each listing.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    // The iterator points into the list passed in. The lists are replaced between listings, so it
    // has to be looked up anew each time.
    const auto find = [](const QList<TerminalSource::Proc> &procs, pid_t pid) {
        return std::find_if(procs.cbegin(), procs.cend(), [&](const auto &p) {
            return p.pid == pid;
        });
    };
    const std::optional<ProcReader::BootClock> clock = ProcReader::bootClock(
        QStringLiteral("/proc"));
    ASSERT_TRUE(clock);
    const auto onlyChild = [child](const TerminalSource::Proc &p) { return p.pid == child; };
    ProcReader::KeptProcs kept;
    QList<TerminalSource::Proc> procs = ProcReader::list(QStringLiteral("/proc"),
                                                         ::geteuid(),
                                                         *clock,
                                                         kept,
                                                         onlyChild);
    ASSERT_NE(find(procs, child), procs.cend());
    ASSERT_EQ(kept.size(), 1);
    // Must hold before the lookups below, because the index operator would insert an empty entry
    // for a missing pid.
    ASSERT_TRUE(kept.contains(child));
    EXPECT_EQ(kept[child].proc, *find(procs, child));

    // A name the real process does not have. It can turn up in the next listing only if the kept
    // entry is used instead of a new reading.
    kept[child].proc.name = QStringLiteral("from before");
    procs = ProcReader::list(QStringLiteral("/proc"), ::geteuid(), *clock, kept, onlyChild);
    ASSERT_NE(find(procs, child), procs.cend());
    EXPECT_EQ(find(procs, child)->name, QStringLiteral("from before"))
        << "its stat is not read again";
    EXPECT_NE(find(procs, ::getpid()), procs.cend()) << "the others are still read";

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now. Killed but not waited for, it would stay in /proc as a
    // zombie.
    procs = ProcReader::list(QStringLiteral("/proc"), ::geteuid(), *clock, kept, onlyChild);
    EXPECT_EQ(find(procs, child), procs.cend()) << "an ended process drops out";
    EXPECT_TRUE(kept.isEmpty());
}

TEST(ProcessTable, keepsOnlyProcessesNoSourceWatches)
{
    // A fixed time, so that each row's age is exact however slowly the test runs.
    const qint64 now = 1797400000000LL;
    struct Case
    {
        const char *name;
        // Empty means the arguments could not be read; the lambda below turns it into no value.
        QStringList argv;
        bool hasTTY;
        bool stopped;
        bool exited;
        qint64 ageMs;
        bool kept;
    };
    // Shells and tools are judged by their arguments: bash running a backup script is kept, bash
    // running brew is not, and docker ps and docker build differ the same way. When a shell's
    // arguments are unreadable it is not kept, as it might be running a job. The two dbus-daemon
    // rows differ only in age, 60 s against 2 s.
    const Case cases[] = {
        {"dbus-daemon", {}, false, false, false, 60000, true},
        {"dbus-daemon", {}, false, false, false, 2000, false}, // may still exec
        {"zsh", {}, true, false, false, 60000, false},
        {"bash", {"bash", "/usr/local/bin/backup.sh"}, false, false, false, 60000, true},
        {"bash",
         {"bash", "/opt/Library/Homebrew/brew.sh", "upgrade"},
         false,
         false,
         false,
         60000,
         false},
        {"bash", {}, false, false, false, 60000, false}, // arguments unreadable
        {"docker", {"docker", "ps"}, false, false, false, 60000, true},
        {"docker", {"docker", "build", "."}, false, false, false, 60000, false},
        {"velmarch", {"velmarch", "hook"}, false, false, false, 60000, false},
        {"blender", {}, false, false, false, 60000, false},
        {"ghb", {}, false, false, false, 60000, false},
        {"cron", {}, false, true, false, 60000, false},
        {"cron", {}, false, false, true, 60000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.argv.join(u' ').toStdString() + " age "
                     + std::to_string(c.ageMs));
        TerminalSource::Proc process;
        process.pid = 400;
        process.name = QString::fromLatin1(c.name);
        process.hasTTY = c.hasTTY;
        process.stopped = c.stopped;
        process.exited = c.exited;
        process.started = QDateTime::fromMSecsSinceEpoch(now - c.ageMs, Qt::UTC);
        // Arguments are handed over as a function, so they are fetched only when the name does not
        // settle the matter. It must be asked about this process and no other.
        const auto arguments = [&c](std::int32_t pid) -> std::optional<QStringList> {
            EXPECT_EQ(pid, 400);
            return c.argv.isEmpty() ? std::nullopt : std::optional(c.argv);
        };
        EXPECT_EQ(ProcessTable::changesLittle(process, now, arguments), c.kept);
    }
}

TEST(ProcessTable, aRefreshReadsAgainOnlyKeptProcessesThatCouldExecIntoAJob)
{
    ProcReader::KeptProcs kept;
    const QStringList names{"dbus-daemon", "sleep", "bash", "sh", "Xvfb", "docker"};
    // Only pid, name and the made-up identity number differ, so what refresh drops here depends on
    // the name.
    for (int i = 0; i < names.size(); ++i) {
        TerminalSource::Proc process;
        process.pid = 500 + i;
        process.name = names.at(i);
        kept.insert(process.pid, {std::uint64_t(9000 + i), process});
    }
    ProcessTable::refresh(kept);
    QStringList left;
    for (const ProcReader::Kept &entry : std::as_const(kept))
        left.append(entry.proc.name);
    // Sorting makes the comparison independent of the container's order. Capitals sort before
    // small letters, which puts Xvfb first.
    left.sort();
    EXPECT_EQ(left, (QStringList{"Xvfb", "dbus-daemon", "sleep"}))
        << "a daemon is read once; a shell or a tool may exec into a job";
}

// A live child: its arguments are taken from the table's reading while it
// stays the same process, and read afresh once it execs.
TEST(ProcessTable, argumentsFollowAProcessThroughAnExec)
{
    // The child's shell blocks reading from this pipe, so the test decides when the exec happens.
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(feed[1]);
        ::dup2(feed[0], STDIN_FILENO);
        ::execlp("sh", "sh", "-c", "read line; exec sleep 30", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(feed[0]);
    // The name the kernel has for the child, without its line end; empty once the process is gone.
    const auto comm = [child] {
        QFile file(QStringLiteral("/proc/%1/comm").arg(child));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    const auto waitFor = [&](const QByteArray &name) {
        // Looks up to 500 times, 10 ms apart, so it gives up after about five seconds.
        for (int i = 0; i < 500 && comm() != name; ++i)
            ::usleep(10'000);
        return comm() == name;
    };

    ProcessTable table;
    // Right after the fork the child still carries this test's name and arguments. Reading before
    // its exec would record those.
    ASSERT_TRUE(waitFor("sh"));
    table.read();
    const QStringList shell{"sh", "-c", "read line; exec sleep 30"};
    EXPECT_EQ(table.arguments(child), shell);
    EXPECT_EQ(table.arguments(child), shell) << "asked again within a reading";

    // The newline completes the shell's read, and the shell then replaces itself with sleep under
    // the same pid.
    ASSERT_EQ(::write(feed[1], "\n", 1), 1);
    ASSERT_TRUE(waitFor("sleep"));
    ::usleep(std::chrono::microseconds(ProcessTable::SharedFor).count() + 100'000);
    // The pause above lasts 100 ms longer than SharedFor, so this takes a new reading and does not
    // reuse the one that saw the shell.
    table.read();
    EXPECT_EQ(table.arguments(child), (QStringList{"sleep", "30"}));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(feed[1]);
}

// This process listens on a port, a child of it does not: the table reads
// the namespace's port tables once and tells them apart as each process's
// own reading does.
TEST(ProcessTable, listeningComesFromTheNamespacesPortTables)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so the kernel picks a free one and parallel runs do not collide.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    // The child says when it has let go of the socket, or a busy machine
    // reads the tables while it still holds it.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(server);
        ::close(ready[0]);
        const char byte = 1;
        // Written only after the child has closed its copy of the socket, so the byte means the
        // child no longer holds it.
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child reports. The parent has closed its own writing end, so if the child
    // dies early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    ProcessTable table;
    table.read();
    struct Case
    {
        const char *name;
        std::int32_t pid;
        bool listens;
    };
    const Case cases[] = {
        {"this process", std::int32_t(::getpid()), true},
        {"its child, without the socket", std::int32_t(child), false},
        {"no such process", -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.isListening(c.pid), c.listens);
        // Reading one process on its own must agree with the shared table in every row, including
        // the pid that does not exist.
        EXPECT_EQ(ProcReader::isListening(c.pid), c.listens);
    }

    ::close(server);
    // The next reading reads the tables again.
    ::usleep(std::chrono::microseconds(ProcessTable::SharedFor).count() + 100'000);
    table.read();
    // Holds only while this test process has no other listening socket open.
    EXPECT_FALSE(table.isListening(::getpid()));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}
