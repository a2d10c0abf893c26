/*
 * Puts a CommandChannel on a private bus under load and awkward timing: a flood of huge messages,
 * callers of another user, a main thread that is held, and callers that leave at once. The fixture
 * starts the daemon, connects the application and starts the channel; the tests then send from
 * libdbus threads or a child process and read the result from the JobStore. The main thread has to
 * turn its event loop for jobs to arrive in the store. Where earlier calls must be settled first,
 * a further call is sent and its answer awaited before the store is checked.
 */
#include "Core/Jobs/CommandChannel.h"

#include "Core/Jobs/JobStore.h"

#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Message = QMap<QString, QString>;

// A bus of the test's own that admits every user, with the session bus's
// generous size limits, so floods and other users' calls stay off the shared one.
class OpenBus
{
public:
    // A step that fails returns early and leaves address() empty, which the fixture's SetUp takes
    // as the reason to skip the test.
    OpenBus()
    {
        if (!m_folder.isValid())
            return;
        // Other users must reach the socket inside.
        ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The folder's path replaces %1, so the socket is the file "bus" inside it. The policy
        // lets all users connect, send and own names, so that it is the channel, not the bus
        // policy, that decides about a caller.
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
</busconfig>
)")
                       .arg(m_folder.path())
                       .toUtf8());
        // Closing writes out what QFile still buffers, so the daemon started next reads the whole
        // configuration.
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config,
                        QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        // The daemon prints its address to standard output, and this waits up to about ten seconds
        // for the full line. If nothing comes, readLine gives nothing and the address stays empty.
        // The socket's mode is changed only after this wait, because the daemon creates that file
        // itself.
        while (!m_daemon.canReadLine() && waited.elapsed() < 10000)
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ::chmod(QFile::encodeName(m_folder.filePath(QStringLiteral("bus"))).constData(), 0777);
    }
    ~OpenBus()
    {
        // The wait lets the daemon end by itself; a QProcess destroyed while its program still
        // runs would kill it.
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    const QString &address() const { return m_address; }

private:
    // Declared before the process, so it is destroyed after it and the folder with the socket is
    // removed last.
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

// Each test gets its own daemon, store, connection and channel, so jobs or queued messages from
// one test cannot show up in another.
class CommandChannelAttack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QtDBus can only marshal a map of strings inside a QVariant once the type is registered;
        // the tests that call through QDBusMessage depend on it.
        qDBusRegisterMetaType<Message>();
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        m_app = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("app"));
        ASSERT_TRUE(m_app.isConnected());
        m_channel = std::make_unique<CommandChannel>(m_store, m_app);
        ASSERT_TRUE(m_channel->start());
    }
    void TearDown() override
    {
        // The channel goes before the connection it was built on is dropped. This also runs after
        // SetUp has skipped, when the pointer is still null and no connection has the name.
        m_channel.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    }

    bool hasJob(const QString &id) const
    {
        for (const Job &job : m_store.jobs()) {
            if (job.id == id)
                return true;
        }
        return false;
    }

    // The answer goes out as soon as the call is accepted; the store takes it
    // at the next turn of its own thread's loop.
    bool waitForJob(const QString &id) const
    {
        QElapsedTimer waited;
        waited.start();
        while (!hasJob(id) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return hasJob(id);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // store outlives the channel that refers to it, and the daemon goes last.
    OpenBus m_bus;
    JobStore m_store;
    // QDBusConnection has no default constructor, so this is a placeholder until SetUp assigns the
    // real connection.
    QDBusConnection m_app{QString()};
    std::unique_ptr<CommandChannel> m_channel;
};

// Builds the command call through libdbus, so a plain thread can send it without a Qt connection.
// The caller owns the returned message and must either unref it or pass it to callAndWait, which
// does so.
DBusMessage *commandCall(const std::string &destination, const Message &message)
{
    DBusMessage *call = dbus_message_new_method_call(destination.c_str(),
                                                     "/com/velmarch/Velmarch",
                                                     "com.velmarch",
                                                     "command");
    DBusMessageIter args;
    DBusMessageIter dict;
    dbus_message_iter_init_append(call, &args);
    // The signature given here is that of one element, "{ss}"; together with the array type the
    // argument becomes "a{ss}".
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &dict);
    for (auto it = message.cbegin(); it != message.cend(); ++it) {
        // The byte arrays must live until both strings are appended, because the pointers below
        // point into them. libdbus copies the text, so they may go at the end of the round.
        const QByteArray key = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        const char *keyText = key.constData();
        const char *valueText = value.constData();
        DBusMessageIter entry;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &keyText);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &valueText);
        dbus_message_iter_close_container(&dict, &entry);
    }
    // Containers are closed from the inside out: each entry before the next one is opened, and the
    // dictionary last. The message is not complete until then.
    dbus_message_iter_close_container(&args, &dict);
    return call;
}

// A connection of its own to the bus, greeted; null when the bus refused it.
DBusConnection *connectPrivately(const std::string &address)
{
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other users of libdbus in the process, so a test can
    // close it to play a caller that leaves. Registering sends the greeting that gives it its
    // unique name; if that fails, the connection is closed and released here.
    DBusConnection *connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    dbus_error_free(&error);
    return connection;
}

// libdbus wants a private connection closed before its last reference is dropped. Messages still
// queued are lost on closing, so callers that do not wait for an answer flush first.
void closePrivately(DBusConnection *connection)
{
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

// Sends the call, which it takes, and waits; true when it was answered.
bool callAndWait(DBusConnection *connection, DBusMessage *call, int timeoutMs)
{
    DBusError error;
    dbus_error_init(&error);
    // Blocks the calling thread. An error reply and a timeout both come back as null with the
    // error set, so a refused call counts as not answered, just like one that got no reply.
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection,
                                                                   call,
                                                                   timeoutMs,
                                                                   &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    const bool answered = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    if (reply)
        dbus_message_unref(reply);
    return answered;
}

} // namespace

TEST_F(CommandChannelAttack, aBacklogOfHugeMessagesDoesNotWedgeTheChannel)
{
    // About 100 MB queued for the application at once, then one valid message
    // that waits for its answer, all from a connection on a thread of its own.
    const std::string address = m_bus.address().toStdString();
    const std::string destination = m_app.baseService().toStdString();
    // Both flags are written by the sending thread and read by the main one. The second lets the
    // waiting loop end early when the connection cannot be made or the valid call gets no answer.
    std::atomic<bool> answered = false;
    std::atomic<bool> failed = false;
    std::thread flood([&] {
        DBusConnection *connection = connectPrivately(address);
        if (!connection) {
            failed = true;
            return;
        }
        // Each title is 10 * 1024 * 1024 = 10,485,760 bytes as UTF-8, so ten messages carry
        // 104,857,600 bytes of title.
        const QString huge(10 * 1024 * 1024, u'x');
        for (int i = 0; i < 10; ++i) {
            DBusMessage *call = commandCall(destination,
                                            {{"id", QStringLiteral("cmd:flood%1").arg(i)},
                                             {"title", huge}});
            // With no reply wanted, the flood brings back no answers, and the only one awaited is
            // that of the valid message.
            dbus_message_set_no_reply(call, TRUE);
            dbus_connection_send(connection, call, nullptr);
            dbus_message_unref(call);
        }
        // Flushing blocks until the queue is written, so the flood is ahead of the valid message
        // on the same connection.
        dbus_connection_flush(connection);
        answered = callAndWait(connection,
                               commandCall(destination, {{"id", "cmd:valid"}, {"title", "T"}}),
                               60000);
        failed = !answered;
        closePrivately(connection);
    });

    // The display keeps painting: the main thread's longest pause is measured.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestPause = 0;
    QTimer painter;
    painter.setInterval(16);
    QObject::connect(&painter, &QTimer::timeout, [&] {
        // restart returns the time since the previous tick, so the maximum is the longest gap
        // between ticks. Ticks at 16, 32 and 532 ms give gaps of 16, 16 and 500, and the result is
        // 500.
        longestPause = std::max(longestPause, sinceTick.restart());
    });
    painter.start();

    QElapsedTimer waited;
    waited.start();
    while (!(answered || failed) && waited.elapsed() < 90000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The thread uses local variables by reference, so it must have ended before the test returns.
    flood.join();

    EXPECT_TRUE(answered) << "the valid message was answered";
    EXPECT_LT(waited.elapsed(), 20000) << "within seconds, not after bus timeouts";
    // The answer can arrive before the store has the job, hence the wait. Only then is the absence
    // of the flood's first job checked, since that message was sent earlier.
    EXPECT_TRUE(waitForJob(QStringLiteral("cmd:valid")));
    EXPECT_FALSE(hasJob(QStringLiteral("cmd:flood0"))) << "oversized messages are refused";
    EXPECT_LT(longestPause, 2000) << "the main thread never waited on the bus";
}

TEST_F(CommandChannelAttack, anotherUsersCallIsRefusedEvenWhenItLeavesAtOnce)
{
    // The call is sent by a child process that setpriv switches to another user id, which an
    // ordinary user may not do.
    if (::geteuid() != 0)
        GTEST_SKIP() << "sending as another user needs root";
    struct Case
    {
        const char *name;
        bool waitsForAnswer;
    };
    const Case cases[] = {
        {"a caller that leaves at once", false},
        {"a caller that waits for the answer", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag becomes 0 or 1, giving "cmd:foreign-0" and "cmd:foreign-1", so a job from one
        // round cannot be taken for that of the other.
        const QString id = QStringLiteral("cmd:foreign-%1").arg(int(c.waitsForAnswer));
        QStringList args{QStringLiteral("--reuid=65534"),
                         QStringLiteral("--regid=65534"),
                         QStringLiteral("--clear-groups"),
                         QStringLiteral("dbus-send"),
                         QStringLiteral("--bus=") + m_bus.address(),
                         QStringLiteral("--type=method_call"),
                         QStringLiteral("--dest=") + m_app.baseService(),
                         QStringLiteral("/com/velmarch/Velmarch"),
                         QStringLiteral("com.velmarch.command"),
                         QStringLiteral("dict:string:string:id,%1,title,T").arg(id)};
        // Indexes 0 to 2 are setpriv's options and 3 is the program name, so index 4 is the first
        // argument of dbus-send. With this option it waits for the reply; without it, it exits
        // once the call is sent.
        if (c.waitsForAnswer)
            args.insert(4, QStringLiteral("--print-reply"));
        QProcess sender;
        sender.start(QStringLiteral("setpriv"), args);
        ASSERT_TRUE(sender.waitForStarted(5000));
        // The application's event loop must turn for a waiting sender to end.
        QElapsedTimer waited;
        waited.start();
        while (sender.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            sender.waitForFinished(10);
        }
        ASSERT_EQ(sender.exitStatus(), QProcess::NormalExit);
        // A sender that waits sees the refusal as an error and exits with a non-zero code. One
        // that does not wait exits with 0 although its call is refused, so for it only the store
        // shows the result.
        if (c.waitsForAnswer)
            EXPECT_NE(sender.exitCode(), 0) << "it is told no";
        else
            EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();

        // Our own call, answered only after every earlier call was decided.
        QDBusConnection own = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("own"));
        QDBusMessage call = QDBusMessage::createMethodCall(m_app.baseService(),
                                                           QStringLiteral("/com/velmarch/Velmarch"),
                                                           QStringLiteral("com.velmarch"),
                                                           QStringLiteral("command"));
        call << QVariant::fromValue(Message{{"id", "cmd:own"}, {"title", "T"}});
        // Sent without blocking, so that the main thread can go on turning the loop while the
        // answer is pending.
        QDBusPendingCall pending = own.asyncCall(call, 20000);
        while (!pending.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
        QDBusConnection::disconnectFromBus(QStringLiteral("own"));

        EXPECT_TRUE(waitForJob(QStringLiteral("cmd:own")));
        // The absence means something only at this point, after the later call has been answered
        // and its job has arrived.
        EXPECT_FALSE(hasJob(id));
    }
}

TEST_F(CommandChannelAttack, aCallerIsNamedAndAnsweredWhileTheMainThreadIsBusy)
{
    // The tool's way: wait a second for the answer to the first message, then
    // send the last one and leave at once, while the main thread is held.
    const std::string address = m_bus.address().toStdString();
    const std::string destination = m_app.baseService().toStdString();
    std::atomic<bool> answered = false;
    std::thread tool([&] {
        DBusConnection *connection = connectPrivately(address);
        if (!connection)
            return;
        // A refusal or more than 1000 ms without an answer leaves the flag false, as does a failed
        // connection above.
        answered = callAndWait(connection,
                               commandCall(destination,
                                           {{"id", "cmd:busy"},
                                            {"title", "T"},
                                            {"state", "running"}}),
                               1000);
        DBusMessage *done = commandCall(destination,
                                        {{"id", "cmd:busy"}, {"title", "T"}, {"state", "done"}});
        dbus_message_set_no_reply(done, TRUE);
        // Sending only queues the message; the flush below gets it out before the connection
        // closes.
        dbus_connection_send(connection, done, nullptr);
        dbus_message_unref(done);
        dbus_connection_flush(connection);
        closePrivately(connection);
    });
    // The main thread sleeps without turning its loop for 2.5 seconds, longer than the one second
    // the tool waits. An answer within that second therefore cannot come from the main thread's
    // loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    tool.join();

    QElapsedTimer waited;
    waited.start();
    // The first message already creates the job as running, so its presence alone would not prove
    // that the last message was taken; the state has to be compared.
    const auto isDone = [&] {
        for (const Job &job : m_store.jobs()) {
            if (job.id == QStringLiteral("cmd:busy"))
                return job.state == JobState::Done;
        }
        return false;
    };
    while (!isDone() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_TRUE(answered) << "answered within the second the tool waits";
    EXPECT_TRUE(hasJob(QStringLiteral("cmd:busy")));
    EXPECT_TRUE(isDone()) << "the last message of a caller named before it left is taken";
}

TEST_F(CommandChannelAttack, aCallerThatSendsOneMessageAndLeavesAtOnceIsHeard)
{
    // As a script does: connect, do some work, send one message with no
    // answer wanted, and disconnect at once. The bus forgets a caller's user
    // the moment it leaves, before the message is read.
    constexpr int Callers = 20;
    const std::string address = m_bus.address().toStdString();
    const std::string destination = m_app.baseService().toStdString();
    int taken = 0;
    // All callers use the same job id and would leave a single job, so the messages are counted by
    // the store's change signal. The titles T0 to T19 make each one a different update.
    QObject::connect(&m_store, &JobStore::changed, [&] { ++taken; });
    std::atomic<int> sent = 0;
    std::atomic<bool> finished = false;
    std::thread callers([&] {
        for (int i = 0; i < Callers; ++i) {
            DBusConnection *connection = connectPrivately(address);
            if (!connection)
                continue;
            // Stands for the script's work, and leaves time to learn the caller's user while it is
            // still connected.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            DBusMessage *call = commandCall(destination,
                                            {{"id", "cmd:once"},
                                             {"title", QStringLiteral("T%1").arg(i)}});
            dbus_message_set_no_reply(call, TRUE);
            // A caller that could not connect or queue its message is not counted, and the
            // comparison with Callers then fails.
            if (dbus_connection_send(connection, call, nullptr))
                ++sent;
            dbus_message_unref(call);
            dbus_connection_flush(connection);
            closePrivately(connection);
        }
        finished = true;
    });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    callers.join();

    // A caller that waits is answered only after every earlier call was decided.
    QDBusConnection own = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("own"));
    QDBusMessage last = QDBusMessage::createMethodCall(m_app.baseService(),
                                                       QStringLiteral("/com/velmarch/Velmarch"),
                                                       QStringLiteral("com.velmarch"),
                                                       QStringLiteral("command"));
    last << QVariant::fromValue(Message{{"id", "cmd:last"}, {"title", "T"}});
    QDBusPendingCall pending = own.asyncCall(last, 60000);
    while (!pending.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("own"));
    // Once the last job is in the store, the changes before it have been counted too.
    EXPECT_TRUE(waitForJob(QStringLiteral("cmd:last")));

    EXPECT_EQ(sent, Callers);
    // With all 20 messages taken the signal has come 21 times, the last caller's included, and 21
    // - 1 equals the 20 sent.
    EXPECT_EQ(taken - 1, sent) << "messages taken, besides the last caller's";
}
