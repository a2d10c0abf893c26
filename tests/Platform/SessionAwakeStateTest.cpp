/*
 * Checks who keeps the display awake, whether the screen saver is active, and how the program
 * takes and gives back its own hold. Tables cover the filtering of holds from logind, GNOME and
 * KDE, where the program's own must not count. Live tests then read the same lists from mocked
 * services, and a last one uses a fake screen saver on a private bus. That one answers on a second
 * thread because some calls block the test's thread, while cookies and news of services come back
 * through the event loop. There, services and holds come and go in a fixed order that the expected
 * cookies depend on.
 */
#include "Platform/Linux/SessionAwakeState.h"
#include "Support/DBusMock.h"
#include "Support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <unistd.h>

namespace {

const QString s_saver = QStringLiteral("org.freedesktop.ScreenSaver");

// A screen saver on the test's private bus. It answers on a thread of its
// own, so the blocking calls of the code under test reach it.
class FakeScreenSaver final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // The test's thread writes and reads these while the slots run on the saver's thread, hence
    // the atomics.
    std::atomic<bool> active = false;
    std::atomic<int> inhibits = 0;
    std::atomic<int> getActives = 0;

    // Returns a copy made under the lock, so the caller can compare it while UnInhibit appends on
    // the other thread.
    QList<uint> released() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_released;
    }

public slots:
    // Cookies follow the count of calls, so the first hold gets 101 and the second 102. The
    // released list then shows which hold was given back.
    uint Inhibit(const QString &, const QString &) { return uint(100 + ++inhibits); }
    void UnInhibit(uint cookie)
    {
        const QMutexLocker lock(&m_mutex);
        m_released.append(cookie);
    }
    // Counts the calls, so a test can tell an answer from the service from one given without
    // asking.
    bool GetActive()
    {
        ++getActives;
        return active;
    }

private:
    mutable QMutex m_mutex;
    QList<uint> m_released;
};

// Keeps the event loop running so that replies and service news are handled, and returns as soon
// as the condition holds or after about ten seconds.
bool eventually(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(SessionAwakeState, onlyOthersBlockingIdleKeepTheDisplayAwake)
{
    struct Case
    {
        const char *name;
        Inhibitor inhibitor;
        bool keptAwake;
    };
    // Compared with the last field of an inhibitor, its process id.
    const quint32 own = 4242;
    // The first field is a list split at colons and matched by whole words, so
    // "sleep:idle:shutdown" counts and "idlex" does not. The mode must be "block", since a delay
    // does not keep the display on.
    const Case cases[] = {
        {"a video player", {"idle", "mpv", "playing", "block", 1000, 77}, true},
        {"idle among others", {"sleep:idle:shutdown", "x", "", "block", 1000, 77}, true},
        {"only delays", {"idle", "x", "", "delay", 1000, 77}, false},
        {"sleep only", {"sleep", "x", "", "block", 1000, 77}, false},
        {"a word containing idle", {"idlex", "x", "", "block", 1000, 77}, false},
        {"our own hold", {"idle", "velmarch", "", "block", 1000, own}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayKeptAwake(QList<Inhibitor>{c.inhibitor}, own), c.keptAwake);
    }
    EXPECT_FALSE(displayKeptAwake(QList<Inhibitor>{}, own));

    // The flags are bits, and 8 is the one for idle. 8 | 4 contains it and counts, while 4 alone,
    // which stands for suspend, does not.
    EXPECT_TRUE(displayKeptAwake(QList<SessionInhibitor>{{"org.videolan.vlc", 8 | 4}},
                                 "com.velmarch.Velmarch"));
    EXPECT_FALSE(displayKeptAwake(QList<SessionInhibitor>{{"org.videolan.vlc", 4}},
                                  "com.velmarch.Velmarch"));
    // The idle bit is set here, but the app id is our own, so the hold is left out.
    EXPECT_FALSE(displayKeptAwake(QList<SessionInhibitor>{{"com.velmarch.Velmarch", 8}},
                                  "com.velmarch.Velmarch"));
}

TEST(SessionAwakeState, othersHoldsComeFromEverySessionListButOurOwn)
{
    const QString own = QStringLiteral("com.velmarch.Velmarch");
    const QList<Inhibitor> logind = {{"idle", "mpv", "playing", "block", 1000, 77}};
    const QList<SessionInhibitor> gnome = {
        {"org.gnome.Totem", 8, "Playing a movie"},
        {"org.gnome.Nautilus", 4, "Copying files"}, // suspend only
        {own, 8, "anything"},
        {"", 8, "Desk display is showing"}, // the portal's hold for us
    };
    // The second entry names no program, so its reason is the only thing that marks it as ours.
    const QList<PowerInhibition> kde = {{"firefox", "Playing video"},
                                        {"", "Desk display is showing"}};
    // The last argument is the reason of the hold we have now. It removes the nameless entries
    // from both desktop lists, and Nautilus drops out because it lacks the idle bit.
    const QList<IdleHold> holds = othersIdleHolds(logind,
                                                  gnome,
                                                  kde,
                                                  own,
                                                  QStringLiteral("Desk display is showing"));
    QStringList who;
    for (const IdleHold &hold : holds) {
        who.append(hold.who);
        // GNOME and KDE entries carry no mode of their own, so the result gives every hold the
        // same form as logind's.
        EXPECT_EQ(hold.mode, "block");
        EXPECT_TRUE(hold.what.contains("idle"));
    }
    // The order is part of the check: logind first, then GNOME, then KDE.
    EXPECT_EQ(who, QStringList({"mpv", "org.gnome.Totem", "firefox"}));
    // Once our hold is gone, a hold with that reason is another program's.
    EXPECT_EQ(othersIdleHolds({}, {}, kde, own, std::nullopt).size(), 2);
}

TEST(SessionAwakeState, readsGnomeAndKdeHoldsAndIgnoresAWrongTypedList)
{
    DBusMock gnome("org.gnome.SessionManager",
                   {"org.gnome.SessionManager",
                    "/org/gnome/SessionManager",
                    "org.gnome.SessionManager"});
    DBusMock kde("org.freedesktop.PowerManagement",
                 {"org.freedesktop.PowerManagement",
                  "/org/freedesktop/PowerManagement/Inhibit",
                  "org.freedesktop.PowerManagement.Inhibit"});
    if (!gnome.ready() || !kde.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    const QString inhibitor = QStringLiteral("org.gnome.SessionManager.Inhibitor");
    const QString sm = QStringLiteral("/org/gnome/SessionManager");
    const QString pm = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
    // The session manager's one inhibitor is its own object, which is enough here.
    ASSERT_TRUE(gnome.addMethod(sm, "", "GetInhibitors", "", "ao", "ret = ['" + sm + "']"));
    ASSERT_TRUE(gnome.addMethod(sm, inhibitor, "GetAppId", "", "s", "ret = 'org.gnome.Totem'"));
    ASSERT_TRUE(gnome.addMethod(sm, inhibitor, "GetFlags", "", "u", "ret = 8"));
    ASSERT_TRUE(gnome.addMethod(sm, inhibitor, "GetReason", "", "s", "ret = 'Playing a movie'"));
    ASSERT_TRUE(kde.addMethod(pm,
                              "",
                              "ListInhibitions",
                              "",
                              "a(ss)",
                              "ret = [('firefox', 'Playing video')]"));
    auto bus = QDBusConnection::sessionBus();
    // Both arguments are the same connection, so every service is looked for on the session bus.
    SessionAwakeState state(bus, bus);
    QStringList who;
    for (const IdleHold &hold : state.idleHolds())
        who.append(hold.who + u'/' + hold.why);
    // Looks for the expected holds instead of comparing the whole list, since other programs on
    // this bus may hold something too.
    EXPECT_TRUE(who.contains("org.gnome.Totem/Playing a movie")) << who.join(", ").toStdString();
    EXPECT_TRUE(who.contains("firefox/Playing video")) << who.join(", ").toStdString();

    // The reply now holds pairs of numbers instead of pairs of strings. The KDE list has to be
    // dropped without taking GNOME's hold with it.
    ASSERT_TRUE(kde.addMethod(pm, "", "ListInhibitions", "", "a(ii)", "ret = [(1, 2)]"));
    who.clear();
    for (const IdleHold &hold : state.idleHolds())
        who.append(hold.who);
    EXPECT_FALSE(who.contains("firefox"));
    EXPECT_TRUE(who.contains("org.gnome.Totem"));
}

TEST(SessionAwakeState, readsLogindsInhibitorsAndFallsBackQuietly)
{
    auto bus = QDBusConnection::sessionBus();
    SessionAwakeState nothing(bus, bus);
    EXPECT_FALSE(nothing.displayKeptAwakeByOthers()) << "no service: not kept awake";
    EXPECT_FALSE(nothing.screenSaverActive());
    // There is no service to take the hold, so the two calls just have to return.
    nothing.holdDisplayAwake("Desk display is showing");
    nothing.releaseDisplayAwake();

    DBusMock logind("org.freedesktop.login1", {"--template", "logind"});
    if (!logind.ready())
        GTEST_SKIP() << "needs a private session bus and python3-dbusmock";
    QDBusInterface manager("org.freedesktop.login1",
                           "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager",
                           bus);
    // The mock records the inhibitor with pid 123456, which is not ours.
    const QDBusMessage held = manager.call("Inhibit", "idle", "player", "video", "block");
    ASSERT_EQ(held.type(), QDBusMessage::ReplyMessage) << held.errorMessage().toStdString();
    // The object is the one that said no before logind was there, so that answer must not stick.
    EXPECT_TRUE(nothing.displayKeptAwakeByOthers());
}

TEST(SessionAwakeState, asksOnlyServicesOnTheBusAndHoldsWithoutWaiting)
{
    PrivateBus daemon;
    if (daemon.address().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon";
    QDBusConnection bus = QDBusConnection::connectToBus(daemon.address(), "awake-client");
    QDBusConnection peer = QDBusConnection::connectToBus(daemon.address(), "awake-saver");
    // Two connections are needed because the saver has to be a separate peer that can join and
    // leave the bus while the state keeps its own connection.
    ASSERT_TRUE(bus.isConnected() && peer.isConnected());
    {
        SessionAwakeState state(bus, bus);
        // Once the bus said what runs, a missing screen saver is not asked.
        ASSERT_TRUE(eventually([&] { return !state.mayAnswer(s_saver); }));
        EXPECT_FALSE(state.screenSaverActive());
        EXPECT_FALSE(state.displayKeptAwakeByOthers());
        state.holdDisplayAwake("Desk display is showing");
        state.releaseDisplayAwake();

        // One that comes later is.
        FakeScreenSaver saver;
        QThread thread;
        // The saver must be on its running thread before it is exported. On the test's thread it
        // could not answer while screenSaverActive() blocks there.
        saver.moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(peer.registerObject("/org/freedesktop/ScreenSaver",
                                        &saver,
                                        QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer.registerService(s_saver));
        ASSERT_TRUE(eventually([&] { return state.mayAnswer(s_saver); }));
        saver.active = true;
        EXPECT_TRUE(state.screenSaverActive());
        // Exactly one call shows that this answer came from the saver and that the earlier
        // question, asked before it existed, did not reach it.
        EXPECT_EQ(saver.getActives, 1);

        // Holding returns at once; the cookie that comes back is released,
        // also when the release came before the answer.
        state.holdDisplayAwake("Desk display is showing");
        EXPECT_TRUE(eventually([&] { return saver.inhibits == 1; }));
        // The saver has counted the call, but its answer still has to be handled here. This gives
        // cookie 101 the chance to arrive before the release.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        state.releaseDisplayAwake();
        EXPECT_TRUE(eventually([&] { return saver.released() == QList<uint>{101}; }));
        state.holdDisplayAwake("Desk display is showing");
        // No events are processed between the hold and this release, so cookie 102 is not known
        // yet. It has to be given back once the answer comes in.
        state.releaseDisplayAwake();
        EXPECT_TRUE(eventually([&] { return saver.released() == QList<uint>({101, 102}); }));

        peer.unregisterService(s_saver);
        EXPECT_TRUE(eventually([&] { return !state.mayAnswer(s_saver); }));
        // The saver object is still exported and still says active, so false shows that the state
        // goes by the name on the bus.
        EXPECT_FALSE(state.screenSaverActive());
        // The thread has to end inside this scope, before it and the saver living on it are
        // destroyed.
        thread.quit();
        thread.wait();
    }
    QDBusConnection::disconnectFromBus("awake-client");
    QDBusConnection::disconnectFromBus("awake-saver");
}

#include "SessionAwakeStateTest.moc"
