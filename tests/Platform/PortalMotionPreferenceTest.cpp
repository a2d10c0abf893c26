/*
 * Checks that the desktop's animation switch becomes a reduced motion preference, with motion left
 * on whenever there is no usable answer. A fake portal on a private bus answers the first read and
 * sends later changes, while the preference listens on a second connection. Replies and signals
 * are handled in the event loop, so the tests have to wait before they look at the result. A last
 * table checks the unwrapping of values without a bus.
 */
#include "Platform/Linux/PortalMotionPreference.h"

#include "Support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The settings portal as the desktop runs it: Read answers a variant wrapped
// in a variant, and a change goes out as SettingChanged.
class FakeSettingsPortal final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // A variant and not a bool, so a test can also make the portal answer with the wrong type.
    QVariant animations = true;
    // Counts calls to Read, including those answered with an error.
    int reads = 0;

    // Keeps a handle to the same connection for later signals and error replies. The object is
    // exported before the name is taken, so a client that sees the name finds it there.
    bool registerOn(QDBusConnection bus)
    {
        m_bus = bus;
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                  this,
                                  QDBusConnection::ExportAllSlots)
               && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    // Sends the signal without touching animations, so a fresh read would still return the old
    // value.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

public slots:
    // Qt fills in the last parameter with the incoming call. It is not part of the D-Bus signature
    // and serves here to build the error reply.
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message)
    {
        ++reads;
        if (group != u"org.gnome.desktop.interface"_qs || key != u"enable-animations"_qs) {
            m_bus.send(message.createErrorReply(u"org.freedesktop.portal.Error.NotFound"_qs,
                                                u"Requested setting not found"_qs));
            return {};
        }
        // The return type makes the outer variant and the inner QDBusVariant the second, so false
        // travels as a boolean inside two variants.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }

private:
    // QDBusConnection has no default constructor, so this holds a placeholder until registerOn()
    // replaces it.
    QDBusConnection m_bus{QString()};
};

// A private bus with one connection for the service and one for the client. The bus is declared
// first, so it is destroyed after both handles.
struct Buses
{
    PrivateBus bus;
    QDBusConnection server{QString()};
    QDBusConnection client{QString()};

    // The tag keeps connection names apart between tests, as in "motion-follow-server". False
    // means there is no bus or a connection failed, and the tests then skip.
    bool open(const QString &tag)
    {
        if (bus.address().isEmpty())
            return false;
        server = QDBusConnection::connectToBus(bus.address(), tag + u"-server"_qs);
        client = QDBusConnection::connectToBus(bus.address(), tag + u"-client"_qs);
        m_tag = tag;
        return server.isConnected() && client.isConnected();
    }
    ~Buses()
    {
        // An empty tag means open() returned before it connected, so there is nothing to
        // disconnect.
        if (!m_tag.isEmpty()) {
            QDBusConnection::disconnectFromBus(m_tag + u"-server"_qs);
            QDBusConnection::disconnectFromBus(m_tag + u"-client"_qs);
        }
    }

private:
    QString m_tag;
};

TEST(PortalMotionPreferenceTest, ReadsTheSwitchWithoutBlockingAndFollowsItsChanges)
{
    Buses buses;
    if (!buses.open(u"motion-follow"_qs))
        GTEST_SKIP() << "no dbus-daemon";
    FakeSettingsPortal portal;
    portal.animations = false;
    ASSERT_TRUE(portal.registerOn(buses.server));

    PortalMotionPreference preference(buses.client);
    // The answer comes later: until then motion stays on.
    EXPECT_FALSE(preference.reduced());
    // No event loop has run since the preference was built, so the spy is in place before the
    // first answer can be handled.
    QSignalSpy spy(&preference, &MotionPreference::reducedChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preference.reduced(); }, 5000));
    EXPECT_EQ(portal.reads, 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());

    // portal.animations is still false, so motion can come back only through the value in the
    // signal.
    portal.change(u"org.gnome.desktop.interface"_qs, u"enable-animations"_qs, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preference.reduced(); }, 5000));
    EXPECT_EQ(spy.count(), 2);

    // Other settings, and values of the wrong type, change nothing.
    portal.change(u"org.gnome.desktop.interface"_qs, u"gtk-theme"_qs, false);
    portal.change(u"org.freedesktop.appearance"_qs, u"enable-animations"_qs, false);
    portal.change(u"org.gnome.desktop.interface"_qs, u"enable-animations"_qs, u"false"_qs);
    portal.change(u"org.gnome.desktop.interface"_qs, u"enable-animations"_qs, 0);
    // Nothing should happen, so there is no condition to wait for. The fixed time lets the four
    // signals arrive, and one wrongly taken as false would turn reduced on.
    QTest::qWait(200);
    EXPECT_FALSE(preference.reduced());
    EXPECT_EQ(spy.count(), 2);

    // The same key with a real boolean false still works after the ignored values.
    portal.change(u"org.gnome.desktop.interface"_qs, u"enable-animations"_qs, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preference.reduced(); }, 5000));
}

TEST(PortalMotionPreferenceTest, NoPortalOrAnOddAnswerKeepsMotionOn)
{
    Buses buses;
    if (!buses.open(u"motion-none"_qs))
        GTEST_SKIP() << "no dbus-daemon";
    {
        // The inner scope ends this preference before the portal appears, so it cannot add to the
        // read count checked below.
        PortalMotionPreference preference(buses.client);
        QTest::qWait(300);
        EXPECT_FALSE(preference.reduced());
    }
    FakeSettingsPortal portal;
    portal.animations = u"no"_qs;
    ASSERT_TRUE(portal.registerOn(buses.server));
    PortalMotionPreference preference(buses.client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.reads == 1; }, 5000));
    // The count shows that the portal was asked, but its reply still has to travel back and be
    // handled.
    QTest::qWait(100);
    EXPECT_FALSE(preference.reduced());

    PortalMotionPreference disconnected{QDBusConnection(u"not-connected"_qs)};
    EXPECT_FALSE(disconnected.reduced());
}

TEST(PortalMotionPreferenceTest, UnwrapsOnlyBooleans)
{
    struct Case
    {
        const char *name;
        QVariant value;
        // Empty means that the value says nothing about animations, which is not the same as
        // false.
        std::optional<bool> expected;
    };
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(false));
    QVariant deep = QVariant(true);
    // Ten layers around a plain true: the type inside is right, so the depth alone is the reason
    // to reject it. Two layers are still accepted.
    for (int i = 0; i < 10; ++i)
        deep = QVariant::fromValue(QDBusVariant(deep));
    const Case cases[] = {
        {"plain true", true, true},
        {"plain false", false, false},
        {"wrapped", wrapped, false},
        {"wrapped twice", QVariant::fromValue(QDBusVariant(wrapped)), false},
        {"too deep", deep, std::nullopt},
        {"string", u"true"_qs, std::nullopt},
        {"number", 1, std::nullopt},
        {"empty", QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortalMotionPreference::animationsEnabled(c.value), c.expected);
    }
}

} // namespace

#include "PortalMotionPreferenceTest.moc"
