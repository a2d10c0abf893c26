#include "Platform/Linux/SessionAwakeState.h"
#include "Support/DBusMock.h"

#include <QDBusInterface>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(SessionAwakeState, onlyOthersBlockingIdleKeepTheDisplayAwake)
{
    struct Case
    {
        const char *name;
        Inhibitor inhibitor;
        bool keptAwake;
    };
    const quint32 own = 4242;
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

    EXPECT_TRUE(displayKeptAwake(QList<SessionInhibitor>{{"org.videolan.vlc", 8 | 4}},
                                 "com.velmarch.Velmarch"));
    EXPECT_FALSE(displayKeptAwake(QList<SessionInhibitor>{{"org.videolan.vlc", 4}},
                                  "com.velmarch.Velmarch"));
    EXPECT_FALSE(displayKeptAwake(QList<SessionInhibitor>{{"com.velmarch.Velmarch", 8}},
                                  "com.velmarch.Velmarch"));
}

TEST(SessionAwakeState, readsLogindsInhibitorsAndFallsBackQuietly)
{
    auto bus = QDBusConnection::sessionBus();
    SessionAwakeState nothing(bus, bus);
    EXPECT_FALSE(nothing.displayKeptAwakeByOthers()) << "no service: not kept awake";
    EXPECT_FALSE(nothing.screenSaverActive());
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
    EXPECT_TRUE(nothing.displayKeptAwakeByOthers());
}
