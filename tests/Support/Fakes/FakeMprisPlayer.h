/*
 * Puts a scripted media player on a D-Bus bus over a connection of its own. One object carries two
 * adaptors, one for the root interface and one for the player interface. Status, metadata and
 * position live in the player adaptor, where property reads find them; play() and setStatus()
 * store there first and then send the change signal through announce().
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

class FakeMprisPlayer;

class FakeMprisRoot final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QString Identity READ identity)

public:
    FakeMprisRoot(QObject *parent, QString entry, QString identity)
        : QDBusAbstractAdaptor(parent)
        , m_entry(std::move(entry))
        , m_identity(std::move(identity))
    {}
    QString desktopEntry() const { return m_entry; }
    QString identity() const { return m_identity; }

private:
    QString m_entry;
    QString m_identity;
};

// The player side of MPRIS: scripted status, metadata and position, and a
// record of the transport calls it received.
class FakeMprisPlayerAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus MEMBER status)
    Q_PROPERTY(QVariantMap Metadata MEMBER metadata)
    Q_PROPERTY(qlonglong Position MEMBER position)
    Q_PROPERTY(double Rate MEMBER rate)

public:
    explicit FakeMprisPlayerAdaptor(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {}
    QString status = QStringLiteral("Stopped");
    QVariantMap metadata;
    qlonglong position = 0;
    double rate = 1.0;
    QStringList calls;

public slots:
    // Transport calls are only written down; status stays as it is until a test calls play() or
    // setStatus().
    void PlayPause() { calls << QStringLiteral("PlayPause"); }
    void Next() { calls << QStringLiteral("Next"); }
    void Previous() { calls << QStringLiteral("Previous"); }

signals:
    void Seeked(qlonglong position);
};

// The connection name is built from the suffix, so players alive at the same time need different
// suffixes: connectToBus() returns the existing connection for a name already in use.
class FakeMprisPlayer final : public QObject
{
    Q_OBJECT

public:
    // `suffix` goes after "org.mpris.MediaPlayer2.".
    FakeMprisPlayer(const QString &busAddress,
                    const QString &suffix,
                    const QString &desktopEntry = {},
                    const QString &identity = QStringLiteral("Fake"))
        : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-player-") + suffix))
        , m_name(QStringLiteral("org.mpris.MediaPlayer2.") + suffix)
    {
        // The parent deletes its adaptors, so nothing else has to own them. Registration with
        // default options exports the adaptors, which is why both are created before it.
        new FakeMprisRoot(this, desktopEntry, identity);
        m_player = new FakeMprisPlayerAdaptor(this);
        m_bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this);
        // The name is claimed last, so whoever sees it appear can already call the object.
        appear();
    }
    ~FakeMprisPlayer() override
    {
        // Undone in reverse: the name goes while the object still answers, and the connection
        // closes last.
        leave();
        m_bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // False when the name could not be taken. After leave() a test can call this again to bring
    // the player back with its state intact.
    bool appear() { return m_bus.registerService(m_name); }
    void leave() { m_bus.unregisterService(m_name); }
    const QStringList &calls() const { return m_player->calls; }

    // Lengths are in microseconds, so the default is 200 seconds. The position is not reset for a
    // new track.
    void play(const QString &title,
              const QString &artist,
              const QString &status = QStringLiteral("Playing"),
              qlonglong lengthUs = 200'000'000,
              const QString &trackId = QStringLiteral("/org/fake/track/1"),
              const QString &artUrl = {})
    {
        QVariantMap metadata{{"xesam:title", title},
                             {"xesam:artist", QStringList{artist}},
                             {"xesam:album", QStringLiteral("Album")},
                             {"mpris:length", lengthUs},
                             {"mpris:trackid", QVariant::fromValue(QDBusObjectPath(trackId))}};
        if (!artUrl.isEmpty())
            metadata.insert("mpris:artUrl", artUrl);
        // Stored before the signal goes out, so a client that reads the properties in response
        // gets the same values.
        m_player->metadata = metadata;
        m_player->status = status;
        announce({{"Metadata", metadata}, {"PlaybackStatus", status}});
    }
    void setStatus(const QString &status)
    {
        m_player->status = status;
        announce({{"PlaybackStatus", status}});
    }
    // Position changes silently, as players do; Seeked only when asked.
    void setPosition(qlonglong us, bool seeked = false)
    {
        m_player->position = us;
        if (seeked)
            emit m_player->Seeked(us);
    }

    // Any change, also one a broken player sends in the wrong types.
    void announce(const QVariantMap &changed)
    {
        // Built by hand because Qt does not send this signal for adaptor properties. The adaptor's
        // own fields are not touched here, so a later property read can differ from what was
        // announced.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                         QStringLiteral(
                                                             "org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // The last argument lists properties that changed without their value being sent; here
        // there are none.
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    QString m_name;
    FakeMprisPlayerAdaptor *m_player = nullptr;
};
