/*
 * Sends commands over the session bus to a staged application that is held or stopped, then reads
 * its debug log to learn which calls it took and which it dropped. BusyApplication launches the
 * application and waits until it answers. The two fixtures built on it change only where the bus
 * socket lies, since that decides what happens to a caller who has already left. The tests share
 * one order: make the application stand still, send, let it go on, then read the log. The log
 * gathers in m_output for a whole test, so searches and counts also see earlier lines.
 */
#include "Shared/Agent.h"
#include "Support/CommandSend.h"
#include "Support/QtPrinters.h"
#include "Support/StagedApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <signal.h>

namespace {

// An upper bound for each wait, not a delay: a wait ends as soon as its condition holds. It is 10
// seconds longer than HoldMs, so a wait begun during a hold outlasts it.
constexpr int WaitMs = 30000;
// Longer than the tool or a second launch waits for an answer.
constexpr int HoldMs = 20000;

// What a finished program left behind. A code of -1 with no error text means that it never
// started.
struct Ran
{
    int code = -1;
    QString err;
};

// The staged application whose main thread is held, as a long piece of work
// on a loaded machine holds it, while the tool and second launches call it.
class BusyApplication : public StagedApp
{
protected:
    void SetUp() override
    {
        // No idle start: the display opens only when asked.
        stage(R"({"welcomeSeen": true, "autoStart": false, "currentFace": "digitalClock"})",
              {"dbus-daemon"});
        if (!staged())
            return;
        ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
        // Listening once a status gets through.
        const bool listening = QTest::qWaitFor(
            [&] {
                // A status sent before the application listens leaves no update in the log, so
                // each round sends a new one and then reads the log for up to 500 ms, until an
                // update shows or WaitMs is over.
                run(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
                    {QStringLiteral("status"), QStringLiteral("up")});
                return appSays(QStringLiteral("update \"cmd:"), 500);
            },
            WaitMs);
        ASSERT_TRUE(listening) << m_output.toStdString();
    }

    // A test may end early at a failed assertion with the application still stopped or held. A
    // stopped process acts on no ordinary request to quit, so it is woken before the base class
    // takes it down.
    void TearDown() override
    {
        // processId() is 0 once the process has ended, and kill() with 0 would signal the test's
        // own process group. SIGCONT does nothing to a process that is already running.
        if (m_app.state() != QProcess::NotRunning)
            ::kill(pid_t(m_app.processId()), SIGCONT);
        release();
        StagedApp::TearDown();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        // The tests wait for debug lines such as the updates, which the application logs only with
        // these categories turned on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        return env;
    }

    // Blocks until the program ends, so a test that must act while the program runs starts its own
    // QProcess instead. Only the error output is kept.
    Ran run(const QString &program, const QStringList &arguments, qint64 *pid = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        if (!process.waitForStarted(WaitMs))
            return {};
        // Taken while the process runs, because processId() is 0 after it has finished.
        if (pid)
            *pid = process.processId();
        process.waitForFinished(WaitMs);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // Stops one of the application's threads, its main thread unless told;
    // its other threads run on.
    void hold(qint64 thread = 0)
    {
        // On Linux the main thread's id equals the process id, so the process id names the main
        // thread when no other thread is given.
        m_hold.start(QStringLiteral(VELMARCH_HOLD_THREAD),
                     {QString::number(thread ? thread : m_app.processId()),
                      QString::number(HoldMs)});
        ASSERT_TRUE(m_hold.waitForStarted(WaitMs));
        // Nothing may be sent before the helper reports the thread as held, or the application
        // could handle the call while still running freely. Without that report the test is
        // skipped, as some machines do not let one process hold another's thread.
        m_hold.waitForReadyRead(WaitMs);
        if (!m_hold.readAllStandardOutput().startsWith("held"))
            GTEST_SKIP() << "cannot hold a thread here: "
                         << m_hold.readAllStandardError().toStdString();
    }

    // Ends the helper before its time is up. Does nothing when no helper runs, so TearDown can
    // call it after a test already has.
    void release()
    {
        if (m_hold.state() == QProcess::NotRunning)
            return;
        m_hold.terminate();
        m_hold.waitForFinished(WaitMs);
    }

    bool appSaysMatch(const QRegularExpression &pattern)
    {
        return QTest::qWaitFor(
            [&] {
                // The pattern is tried on all the output gathered so far, so a line read by an
                // earlier wait still counts. A pattern must therefore be specific enough not to
                // match older lines.
                m_output += QString::fromUtf8(m_app.readAll());
                return pattern.match(m_output).hasMatch();
            },
            WaitMs);
    }

    // The application's thread of that name; 0 when there is none.
    qint64 applicationThread(const QByteArray &name) const
    {
        // Linux lists each thread of a process as a folder named by its thread id, with the
        // thread's name in the file comm. The kernel keeps at most 15 characters of a name;
        // "command gate" has 12 and is found whole.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_app.processId()));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            // The file ends in a newline, which would spoil the comparison.
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
                return task.toLongLong();
        }
        return 0;
    }

    // One plain dbus-send with no answer wanted: it exits as soon as the
    // message is written, as a script's does.
    void postAndForget(const QString &id)
    {
        // dbus-send splits the dictionary at its commas into key, value, key, value, so an id must
        // not contain a comma.
        const Ran sent = run(QStringLiteral("dbus-send"),
                             oneWaySend(QStringLiteral("dict:string:string:id,%1,title,T").arg(id)));
        ASSERT_EQ(sent.code, 0) << sent.err.toStdString();
    }

    // The ids whose updates the application logged, once it logged its
    // decision on every call it was sent (each update, or a dropped call).
    QStringList appUpdated(const QStringList &ids)
    {
        // Every one-way call ends in one of two log lines, and their sum is compared with the
        // number of ids: for 30 ids, 28 updates and 2 drops are enough. The counts cover the whole
        // log, so a caller passes all the ids sent so far in its test, and they must begin with
        // "cmd:oneway".
        const auto decided = [&] {
            return m_output.count(QStringLiteral("update \"cmd:oneway"))
                       + m_output.count(QStringLiteral("dropped a call from"))
                   >= ids.size();
        };
        const bool allDecided = QTest::qWaitFor(
            [&] {
                m_output += QString::fromUtf8(m_app.readAll());
                return decided();
            },
            WaitMs);
        // A timeout fails the test but does not end it, so the ids that did arrive are still
        // returned and the caller can name the missing ones.
        EXPECT_TRUE(allDecided) << m_output.toStdString();
        QStringList updated;
        for (const QString &id : ids) {
            // The closing quote keeps "cmd:oneway-send1" from matching the line of
            // "cmd:oneway-send10". The result follows the order of ids, not the order in which the
            // updates were logged.
            if (m_output.contains(QStringLiteral("update \"%1\"").arg(id)))
                updated.append(id);
        }
        return updated;
    }

    QProcess m_hold;
};

// Connects, waits, sends one message with no answer wanted, and
// disconnects at once.
bool sendOnceAndLeave(const QByteArray &address, const QString &id, std::chrono::milliseconds wait)
{
    DBusError error;
    dbus_error_init(&error);
    // A private connection, because libdbus does not allow a shared one to be closed by its user.
    // It must register with the bus before it can send to a named service.
    DBusConnection *connection = dbus_connection_open_private(address.constData(), &error);
    if (connection && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        // Cleared so that one check below covers both a failed connect and a failed registration.
        connection = nullptr;
    }
    dbus_error_free(&error);
    if (!connection)
        return false;
    // The pause lies between registering and sending, so the bus has known this caller for that
    // long when the message comes.
    std::this_thread::sleep_for(wait);
    DBusMessage *call = dbus_message_new_method_call("com.velmarch.Velmarch",
                                                     "/com/velmarch/Velmarch",
                                                     "com.velmarch",
                                                     "command");
    const QByteArray idText = id.toUtf8();
    const char *fields[] = {"id", idText.constData(), "title", "T"};
    DBusMessageIter args;
    DBusMessageIter dict;
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &dict);
    // The fields lie as key and value in turn: i = 0 adds id, i = 2 adds title. The strings are
    // copied into the message.
    for (int i = 0; i < 4; i += 2) {
        DBusMessageIter entry;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &fields[i]);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &fields[i + 1]);
        dbus_message_iter_close_container(&dict, &entry);
    }
    dbus_message_iter_close_container(&args, &dict);
    dbus_message_set_no_reply(call, TRUE);
    const bool sent = dbus_connection_send(connection, call, nullptr);
    dbus_message_unref(call);
    // Sending only queues the message. The flush blocks until it is written to the socket, so
    // closing right after does not lose it. A true result says that it was queued, not that the
    // application took it.
    dbus_connection_flush(connection);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return sent;
}

} // namespace

TEST_F(BusyApplication, aCommandsEndArrivesWhileTheMainThreadIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(hold());
    qint64 pid = 0;
    const Ran tool = run(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
                         {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("true")},
                         &pid);
    // Looked at before release(), which ends the helper. If the hold had run out earlier, the
    // answers could have come from a main thread that was running again.
    const bool heldThroughout = m_hold.state() == QProcess::Running;
    release();

    EXPECT_EQ(tool.code, 0);
    EXPECT_EQ(tool.err, QString()) << "both messages were answered";
    EXPECT_TRUE(heldThroughout);
    // The tool's process id is part of the update's id: for a tool with pid 4242 a line such as
    // update "cmd:4242:7" done matches, so updates of the statuses sent in SetUp do not.
    EXPECT_TRUE(
        appSaysMatch(QRegularExpression(QStringLiteral("update \"cmd:%1:\\d+\" done").arg(pid))))
        << m_output.toStdString();
}

TEST_F(BusyApplication, aToggleFromASecondLaunchIsHonouredWhileTheMainThreadIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(hold());
    const Ran second = run(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"),
                           {QStringLiteral("--toggle-display")});
    const bool heldThroughout = m_hold.state() == QProcess::Running;
    release();

    EXPECT_EQ(second.code, 0);
    EXPECT_FALSE(second.err.contains(QStringLiteral("did not answer"))) << second.err.toStdString();
    EXPECT_TRUE(heldThroughout);
    // The display was not opened at the start, so a toggle that got through shows as an opening in
    // the log.
    EXPECT_TRUE(appSays(QStringLiteral("display opened on"))) << m_output.toStdString();
}

TEST_F(BusyApplication, aCommandsEndWaitsOutAStoppedApplication)
{
    // Every thread stands still, as on a machine that swaps.
    const auto pid = pid_t(m_app.processId());
    ::kill(pid, SIGSTOP);
    // Started here and not through run(), which would block until the tool ends while the
    // application it waits for is still stopped.
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
               {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("true")});
    ASSERT_TRUE(tool.waitForStarted(WaitMs));
    const qint64 toolPid = tool.processId();
    // Past the wait for the start, within the wait for the end.
    QTest::qSleep(3000);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(tool.waitForFinished(WaitMs));

    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(tool.readAllStandardError(), QByteArray()) << "the end was answered";
    EXPECT_TRUE(appSaysMatch(
        QRegularExpression(QStringLiteral("update \"cmd:%1:\\d+\" done").arg(toolPid))))
        << m_output.toStdString();
}

TEST_F(BusyApplication, aCallerThatLeftBeforeItWasNamedIsNotCalledAnotherUser)
{
    const auto pid = pid_t(m_app.processId());
    ::kill(pid, SIGSTOP);
    // Sent with no answer wanted; the sender is gone when the application wakes.
    postAndForget(QStringLiteral("cmd:gone"));
    ::kill(pid, SIGCONT);

    ASSERT_TRUE(appSays(QStringLiteral("dropped a call from"))) << m_output.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("the bus could not name its user")))
        << m_output.toStdString();
    // Checked after the lines about the drop were waited for; before that, the log could lack the
    // words simply because the application had not written them yet.
    EXPECT_FALSE(m_output.contains(QStringLiteral("not our user")));
}

TEST_F(BusyApplication, oneWayMessagesFromCallersThatLeftBeforeTheirCallWasReadAreTaken)
{
    // The thread that reads calls stands still, as on a loaded machine, while
    // callers send one message with no answer wanted and leave at once.
    const qint64 gate = applicationThread("command gate");
    ASSERT_NE(gate, 0);
    // Only this thread is held, so the rest of the application, and the bus itself, go on while
    // the callers come and leave.
    ASSERT_NO_FATAL_FAILURE(hold(gate));

    // A script connects, works a moment, sends and disconnects.
    const QByteArray address
        = environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toUtf8();
    QStringList fromScripts;
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("cmd:oneway-script%1").arg(i);
        ASSERT_TRUE(sendOnceAndLeave(address, id, std::chrono::milliseconds(100)));
        fromScripts.append(id);
    }
    // Plain dbus-send connects, sends and exits straight away: the
    // application may not even have read that it connected before it is gone.
    QStringList fromDbusSend;
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("cmd:oneway-send%1").arg(i);
        ASSERT_NO_FATAL_FAILURE(postAndForget(id));
        fromDbusSend.append(id);
    }
    // One hold has to span both loops, the ten pauses of 100 ms and the twenty runs of dbus-send
    // included, so all 30 calls are sent before HoldMs is over.
    const bool heldThroughout = m_hold.state() == QProcess::Running;
    release();
    EXPECT_TRUE(heldThroughout);

    const QStringList updated = appUpdated(fromScripts + fromDbusSend);
    for (const QString &id : fromScripts)
        EXPECT_TRUE(updated.contains(id)) << id.toStdString();
    const auto fromDbusSendTaken = std::count_if(fromDbusSend.cbegin(),
                                                 fromDbusSend.cend(),
                                                 [&](const QString &id) {
                                                     return updated.contains(id);
                                                 });
    // With 20 sent, 10 taken is enough (20 >= 20) and 9 is not (18 < 20). The scripts above, which
    // stay connected for a moment, must all be taken.
    EXPECT_GE(fromDbusSendTaken * 2, fromDbusSend.size()) << "most of them";
    EXPECT_FALSE(m_output.contains(QStringLiteral("not our user")));
}

// The application stays stopped for all three hooks, so none of them can get an answer. Each must
// still end by itself with code 0, print nothing and keep within the limit.
TEST_F(BusyApplication, aHookEndsWellBeforeItsAgentKillsItWhileTheApplicationIsStopped)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        const char *event;
    };
    const Case cases[] = {
        {"Claude Code stops", {QStringLiteral("claude-hook")}, "claude/Stop.json"},
        {"Claude Code's session ends", {QStringLiteral("claude-hook")}, "claude/SessionEnd.json"},
        {"Codex stops", {QStringLiteral("agent-hook"), QStringLiteral("codex")}, "codex/Stop.json"},
    };
    const auto pid = pid_t(m_app.processId());
    ::kill(pid, SIGSTOP);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess hook;
        hook.setProcessEnvironment(environment());
        // The hook reads its event from standard input, here a recorded one from the test data.
        hook.setStandardInputFile(QStringLiteral(VELMARCH_TEST_DATA "/hooks/")
                                  + QLatin1String(c.event));
        QElapsedTimer took;
        took.start();
        hook.start(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"), c.arguments);
        ASSERT_TRUE(hook.waitForFinished(WaitMs));
        const auto tookMs = std::chrono::milliseconds(took.elapsed());
        EXPECT_EQ(hook.exitCode(), 0);
        EXPECT_EQ(hook.readAllStandardOutput(), QByteArray());
        // The shortest time any agent gives its hook, start of the tool included.
        EXPECT_LT(tookMs, shortestHookLimit()) << tookMs.count() << " ms";
    }
    ::kill(pid, SIGCONT);
}

namespace {

// Said once, however many such messages come.
const QString s_refusedOnce = QStringLiteral("one-way messages whose sender left before the bus "
                                             "named its user are refused");

// The application on a bus laid out as a desktop session's: its socket in a
// folder only our user may enter, as /run/user/<uid>/bus lies.
class DesktopSessionBus : public BusyApplication
{
protected:
    // The folder and the address must be ready before the base SetUp runs, because that is where
    // the application is staged and launched.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QString folder = m_home.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_busListen = QStringLiteral("unix:path=") + folder + QStringLiteral("/bus");
        BusyApplication::SetUp();
    }
};

} // namespace

TEST_F(DesktopSessionBus, everySingleOneWayMessageIsTaken)
{
    QStringList ids;
    for (int i = 0; i < 50; ++i) {
        const QString id = QStringLiteral("cmd:oneway-%1").arg(i);
        ASSERT_NO_FATAL_FAILURE(postAndForget(id));
        ids.append(id);
        // Now and then, as a script posts them.
        QTest::qSleep(100);
    }

    // appUpdated() returns the ids in the order given, so equality means that none is missing; it
    // does not prove the order of arrival.
    EXPECT_EQ(appUpdated(ids), ids) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("dropped a call from")));
}

TEST_F(DesktopSessionBus, oneWayMessagesSentWhileTheApplicationStandsStillAreTaken)
{
    struct Case
    {
        const char *name;
        std::function<void()> standStill;
        std::function<void()> goOn;
    };
    const auto pid = pid_t(m_app.processId());
    // Looked up once for both cases, as the same process, and so the same thread, lives through
    // the whole test.
    const qint64 gate = applicationThread("command gate");
    ASSERT_NE(gate, 0);
    const Case cases[] = {
        {"stopped, as on a machine that swaps",
         [pid] { ::kill(pid, SIGSTOP); },
         [pid] { ::kill(pid, SIGCONT); }},
        {"the thread that reads calls held", [this, gate] { hold(gate); }, [this] { release(); }},
    };
    QStringList sent;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.standStill();
        // A failed assertion or a skip inside hold() leaves only that function, so it has to be
        // noticed here before anything is sent.
        if (HasFatalFailure() || IsSkipped())
            return;
        QStringList ids;
        for (int i = 0; i < 10; ++i) {
            // The number sent so far keeps the ids of the rounds apart: the first round uses
            // cmd:oneway-0-0 to 0-9, the second cmd:oneway-10-0 to 10-9.
            const QString id = QStringLiteral("cmd:oneway-%1-%2").arg(sent.size()).arg(i);
            ASSERT_NO_FATAL_FAILURE(postAndForget(id));
            ids.append(id);
        }
        c.goOn();
        sent += ids;
        // All ids so far are passed, not just this round's. With only the 10 new ones, the 10
        // decisions logged in the first round would end the second round's wait at once.
        const QStringList updated = appUpdated(sent);
        for (const QString &id : ids)
            EXPECT_TRUE(updated.contains(id)) << id.toStdString();
    }
    EXPECT_FALSE(m_output.contains(QStringLiteral("dropped a call from")))
        << m_output.toStdString();
}

namespace {

struct OpenLayout
{
    const char *name;
    const char *kind; // the address's kind; it names a socket in the test's folder
};

// GoogleTest finds this by the argument's type and prints the layout's name in its messages
// instead of the raw bytes.
void PrintTo(const OpenLayout &layout, std::ostream *os)
{
    *os << layout.name;
}

// The application on a bus whose socket anyone may open: nothing proves that
// a caller who left was ours.
class OpenSocketBus
    : public BusyApplication
    , public ::testing::WithParamInterface<OpenLayout>
{
protected:
    void SetUp() override
    {
        // A QTemporaryDir is open to its owner alone, so the rights are widened until others may
        // enter and read, though not write.
        ASSERT_TRUE(m_open.isValid());
        ASSERT_TRUE(QFile::setPermissions(m_open.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther));
        // With "unix:abstract=" the path is just a name and no file is made, so the folder's
        // rights guard nothing; the folder then only keeps the name unique.
        m_busListen = QLatin1String(GetParam().kind) + m_open.filePath(QStringLiteral("bus"));
        BusyApplication::SetUp();
    }

    QTemporaryDir m_open;
};

// Each row becomes a test of its own. The name ends up in the test's name, so it may hold only
// letters, digits and underscores.
const OpenLayout s_openLayouts[] = {
    {"folderAnyoneMayEnter", "unix:path="},
    {"abstractSocket", "unix:abstract="},
};

} // namespace

TEST_P(OpenSocketBus, aSenderThatCannotBeNamedIsStillRefusedAndThatIsSaidOnce)
{
    const auto pid = pid_t(m_app.processId());
    ::kill(pid, SIGSTOP);
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("cmd:oneway-unnamed%1").arg(i);
        ASSERT_NO_FATAL_FAILURE(postAndForget(id));
        ids.append(id);
    }
    ::kill(pid, SIGCONT);

    // This waits until all three calls are decided, so the counts below are taken from a log that
    // already holds every refusal.
    EXPECT_EQ(appUpdated(ids), QStringList()) << m_output.toStdString();
    // The reason is logged for each call, 3 times here, while the general notice in s_refusedOnce
    // must appear once for all of them.
    EXPECT_EQ(m_output.count(QStringLiteral("the bus could not name its user")), ids.size());
    EXPECT_FALSE(m_output.contains(QStringLiteral("not our user")));
    // A caller that waits for the answer is still heard.
    run(QStringLiteral(VELMARCH_STAGE_DIR "/libexec/velmarch/velmarch"),
        {QStringLiteral("status"), QStringLiteral("after")});
    EXPECT_TRUE(appSays(QStringLiteral("update \"cmd:"))) << m_output.toStdString();
    EXPECT_EQ(m_output.count(s_refusedOnce), 1) << m_output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts,
                         OpenSocketBus,
                         ::testing::ValuesIn(s_openLayouts),
                         [](const ::testing::TestParamInfo<OpenLayout> &info) {
                             // Names the tests by layout, as in a name ending in /abstractSocket,
                             // where GoogleTest would otherwise number them /0 and /1.
                             return std::string(info.param.name);
                         });
