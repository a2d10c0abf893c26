/*
 * Checks CommandChannel both over the session bus and through its static functions. In the bus
 * tests a second connection of the same process sends to a channel on the shared session
 * connection, and a blocking call serves as the marker that earlier messages were handled. The
 * other tests need no bus: they pass tables of cases or a fixed time straight to the rules for
 * callers, for message size and for changes to the store.
 */
#include "Core/Jobs/CommandChannel.h"

#include "Core/Jobs/JobStore.h"

#include "Support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Message = QMap<QString, QString>;

// An upper bound in milliseconds, not a pause: a call returns as soon as its answer is in.
constexpr int BusWaitMs = 20000;

// The sender is a connection apart from sessionBus(), so its calls travel over the bus and arrive
// with a caller name of their own.
class CommandChannelBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus";
        qDBusRegisterMetaType<Message>();
        m_sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("sender"));
        ASSERT_TRUE(m_sender.isConnected());
    }

    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("sender")); }

    QDBusMessage call(const QString &member) const
    {
        // Addressed to the unique name of this process's connection, so the call cannot end up at
        // another running application.
        QDBusMessage message
            = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                             QStringLiteral("/com/velmarch/Velmarch"),
                                             QStringLiteral("com.velmarch"),
                                             member);
        message.setAutoStartService(false);
        return message;
    }

    // Sent the way the tool sends: no reply wanted.
    void sendCommand(const QVariant &dictionary) const
    {
        const QDBusMessage message = call(QStringLiteral("command")) << dictionary;
        // True only means the message was queued. A refusal by the channel does not show here, so
        // the tests look at the store afterwards.
        ASSERT_TRUE(m_sender.send(message));
    }

    // Calls from one connection are handled in order, so once this returns
    // every earlier message from the sender has been handled.
    QDBusMessage openSettingsAndWait() const
    {
        // BlockWithGui keeps this thread's event loop turning during the wait, and the store needs
        // that loop to take its jobs.
        return m_sender.call(call(QStringLiteral("openSettings")), QDBus::BlockWithGui, BusWaitMs);
    }

    QDBusConnection m_sender{QString()};
};

} // namespace

TEST_F(CommandChannelBus, aCallReachesTheStore)
{
    JobStore store;
    CommandChannel channel(store, QDBusConnection::sessionBus());
    ASSERT_TRUE(channel.start());
    QSignalSpy settings(&channel, &CommandChannel::openSettingsRequested);

    sendCommand(
        QVariant::fromValue(Message{{"id", "cmd:x"}, {"title", "T"}, {"state", "needs-you"}}));
    const QDBusMessage reply = openSettingsAndWait();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    ASSERT_EQ(store.jobs().size(), 1);
    EXPECT_EQ(store.jobs().first().id, QStringLiteral("cmd:x"));
    EXPECT_EQ(store.jobs().first().state, JobState::NeedsYou);
    // The one request counted is the marker call itself.
    EXPECT_EQ(settings.count(), 1);
}

TEST_F(CommandChannelBus, anotherUsersCallIsDropped)
{
    JobStore store;
    // The third argument is the user whose calls are accepted. With our id plus one, say 1001 for
    // a user with 1000, our own calls count as those of another user.
    CommandChannel channel(store, QDBusConnection::sessionBus(), ::getuid() + 1);
    ASSERT_TRUE(channel.start());
    QSignalSpy settings(&channel, &CommandChannel::openSettingsRequested);

    sendCommand(QVariant::fromValue(Message{{"id", "cmd:x"}, {"title", "T"}}));
    const QDBusMessage reply = openSettingsAndWait();
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"))
        << "told no, once its user is known";

    EXPECT_TRUE(store.jobs().isEmpty());
    EXPECT_EQ(settings.count(), 0);
}

TEST_F(CommandChannelBus, aDictionaryWithANumberIsRefused)
{
    JobStore store;
    CommandChannel channel(store, QDBusConnection::sessionBus());
    ASSERT_TRUE(channel.start());

    // A QVariantMap travels as "a{sv}" and not as "a{ss}", so the dictionary as a whole has the
    // wrong type, and its valid id and title do not help.
    sendCommand(QVariantMap{{"id", "cmd:x"}, {"title", "T"}, {"progress", 0.5}});
    ASSERT_EQ(openSettingsAndWait().type(), QDBusMessage::ReplyMessage);

    EXPECT_TRUE(store.jobs().isEmpty());
}

TEST(CommandChannel, callerUserRule)
{
    using Reach = BusSocket::Reach;
    struct Case
    {
        const char *name;
        // Empty when the caller's user could not be learned because it had left.
        std::optional<uid_t> callerUid;
        Reach reach;
        bool accepted;
    };
    const uid_t own = 1000;
    // A known user id decides alone: 0 against our 1000 is refused whatever the reach. The reach
    // matters only when the id is missing, and then only OurUserOnly lets the call through.
    const Case cases[] = {
        {"our own user", own, Reach::Unproved, true},
        {"our own user on a bus only we reach", own, Reach::OurUserOnly, true},
        {"another user", 0, Reach::Unproved, false},
        {"another user, even on a bus only we reach", 0, Reach::OurUserOnly, false},
        {"a caller that left, on a bus others may reach", std::nullopt, Reach::Unproved, false},
        {"a caller that left, on a bus only we reach", std::nullopt, Reach::OurUserOnly, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandChannel::accepts(c.callerUid, own, c.reach), c.accepted);
    }
}

TEST(CommandChannel, oversizedMessagesAreRefusedUnread)
{
    struct Case
    {
        const char *name;
        Message message;
        bool oversized;
    };
    Message manyKeys;
    // Counting up to and including the limit gives MaxMessageEntries + 1 different keys, one too
    // many.
    for (int i = 0; i <= CommandChannel::MaxMessageEntries; ++i)
        manyKeys.insert(QStringLiteral("k%1").arg(i), QStringLiteral("v"));
    // Key and value count together. "title" has 5 characters, so a value of MaxMessageLength - 5
    // reaches the limit exactly and passes, while MaxMessageLength - 4 is one over and is refused.
    const Case cases[] = {
        {"an ordinary message", {{"id", "cmd:x"}, {"title", QString(400, u'x')}}, false},
        {"a title at the limit",
         {{"title", QString(CommandChannel::MaxMessageLength - 5, u'x')}},
         false},
        {"a title past the limit",
         {{"title", QString(CommandChannel::MaxMessageLength - 4, u'x')}},
         true},
        {"a long key", {{QString(CommandChannel::MaxMessageLength + 1, u'k'), "v"}}, true},
        {"too many keys", manyKeys, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandChannel::isOversized(c.message), c.oversized);
    }
}

TEST(CommandChannel, receiveAppliesTheChangeToTheExistingJob)
{
    const QDateTime now(QDate(2026, 5, 4), QTime(12, 0), QTimeZone::utc());
    JobStore store;
    CommandChannel::receive({{"id", "cmd:a"}, {"title", "A"}}, store, now);
    CommandChannel::receive({{"id", "cmd:b"}, {"title", "B"}, {"state", "done"}}, store, now);
    // Arrives 9 seconds after the first message for the same id, yet the job must keep 12:00:00 as
    // its start and its place at the front of the list.
    CommandChannel::receive({{"id", "cmd:a"}, {"title", "A"}, {"state", "failed"}},
                            store,
                            now.addSecs(9));
    ASSERT_EQ(store.jobs().size(), 2);
    EXPECT_EQ(store.jobs().at(0).state, JobState::Failed);
    EXPECT_EQ(store.jobs().at(0).started, now) << "the update saw the job it replaces";

    QSignalSpy changed(&store, &JobStore::changed);
    // The job cmd:b is already done, so a request to remove it only if unfinished changes nothing.
    // The next message is ignored for its state: the accepted spelling is "needs-you", and the
    // valid title does not save it.
    CommandChannel::receive({{"id", "cmd:b"}, {"remove", "unfinished"}}, store, now);
    CommandChannel::receive({{"id", "cmd:b"}, {"state", "needsYou"}, {"title", "B"}}, store, now);
    EXPECT_EQ(changed.count(), 0) << "an ignored message leaves the store alone";
    CommandChannel::receive({{"id", "cmd:b"}, {"remove", "1"}}, store, now);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(store.jobs().size(), 1);
    EXPECT_EQ(store.jobs().first().id, QStringLiteral("cmd:a"));
}

TEST_F(CommandChannelBus, aThemePackPathIsPassedOnOnlyWhenAbsoluteAndFromOurUser)
{
    struct Case
    {
        const char *name;
        QString path;
        uid_t uid;
        bool passed;
    };
    // The huge path is a slash plus MaxPathLength characters, one over the limit. It is absolute
    // and from our user, so only its length can be the reason for refusal.
    const Case cases[] = {
        {"absolute", "/home/me/Mine.velmarch", ::getuid(), true},
        {"relative", "Mine.velmarch", ::getuid(), false},
        {"empty", "", ::getuid(), false},
        {"huge", "/" + QString(CommandChannel::MaxPathLength, u'a'), ::getuid(), false},
        {"another user", "/home/me/Mine.velmarch", ::getuid() + 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JobStore store;
        // The accepted user is fixed when the channel is made, so each case builds its own.
        CommandChannel channel(store, QDBusConnection::sessionBus(), c.uid);
        ASSERT_TRUE(channel.start());
        QSignalSpy imports(&channel, &CommandChannel::importPackRequested);
        const QDBusMessage reply = m_sender.call(call(QStringLiteral("importPack")) << c.path,
                                                 QDBus::BlockWithGui,
                                                 BusWaitMs);
        EXPECT_EQ(reply.type() == QDBusMessage::ReplyMessage, c.passed)
            << reply.errorMessage().toStdString();
        // An assertion rather than an expectation, because the lines below read the first recorded
        // signal.
        ASSERT_EQ(imports.count(), c.passed ? 1 : 0);
        if (c.passed) {
            EXPECT_EQ(imports.first().first().toString(), c.path);
        }
        // The session connection outlives the round and holds one object per path, so the path is
        // freed for the next round's channel to register.
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/com/velmarch/Velmarch"));
    }
}
