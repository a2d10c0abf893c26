/*
 * Follows the media players on the bus and reports one chosen track with its artwork. start()
 * subscribes to name changes and lists the names; a player found gets an entry in m_players and a
 * link object that receives its signals. Signals, polls and replies update that entry and end in
 * publish(), which picks a player, starts an artwork fetch if the track or URL changed, and calls
 * the report. Property reads are asynchronous: stop() raises m_generation, and replies that carry
 * an older number are dropped. send() addresses the player last published.
 */
#include "Platform/Linux/MprisNowPlaying.h"

#include "Core/BoundedReply.h"
#include "Core/Files/BoundedFile.h"
#include "Core/Time/Clock.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/DBusValue.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>

static const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
static const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
static const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Milliseconds. Half the poll interval, so a poll's reads of a hung player have given up before
// the next poll asks again.
static constexpr int CallTimeout = 1000;
static constexpr char MprisPeer[] = "a media player";

// A missing value or one of another type becomes an empty string, so callers need no error path.
static QString textOf(const QVariant &value, const char *what)
{
    return DBusValue::read<QString>(value, MprisPeer, what).value_or(QString());
}

// A GetAll answer; none for an error or another signature than a{sv}.
static std::optional<QVariantMap> propertiesOf(const QDBusMessage &reply)
{
    // The signature check must come before constFirst() below, which needs at least one argument.
    if (reply.type() != QDBusMessage::ReplyMessage
        || !DBusValue::has(reply, "a{sv}", MprisPeer, "its properties"))
        return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

MprisPlayerLink::MprisPlayerLink(MprisNowPlaying &owner, QString name)
    : busName(std::move(name))
    , m_owner(owner)
{}

void MprisPlayerLink::propertiesChanged(const QString &interface,
                                        const QVariantMap &changed,
                                        const QStringList &invalidated)
{
    // The same D-Bus signal also announces changes of other interfaces at this path; only those of
    // the player interface belong in the entry.
    if (interface != PlayerInterface)
        return;
    // Passing false makes applyPlayer() ignore a Position in the signal and ask for it separately
    // if the track or status changed.
    m_owner.applyPlayer(busName, changed, false);
    // Invalidated properties come as names without values, so the whole interface is read again.
    if (!invalidated.isEmpty())
        m_owner.readAll(busName);
}

void MprisPlayerLink::seeked(qlonglong microseconds)
{
    auto it = m_owner.m_players.find(busName);
    if (it == m_owner.m_players.end())
        return;
    // Microseconds to seconds: 90500000 becomes 90.5. The position and the time it was taken are
    // stored together, since a position means little without its moment. The signal carries the
    // new value, so no read follows.
    it->position = double(microseconds) / 1e6;
    it->positionAt = m_owner.now();
    m_owner.publish();
}

MprisNowPlaying::MprisNowPlaying(QDBusConnection bus, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_clock(clock)
{
    m_poll.setInterval(2000);
    // Single shot: poll() starts the timer again itself, and stop() ends the cycle.
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &MprisNowPlaying::poll);
}

MprisNowPlaying::~MprisNowPlaying()
{
    // Drops the bus connections and any artwork download while the members they use still exist.
    // stop() itself makes no report.
    stop();
}

double MprisNowPlaying::now() const
{
    // Seconds since the epoch with a fraction, the unit of positionAt: 1500 ms gives 1.5.
    return double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
}

void MprisNowPlaying::start(std::function<void(const NowPlayingState &)> report)
{
    // A second start() without a stop() begins afresh: the old players, links and pending replies
    // go before the new callback is set.
    stop();
    m_report = std::move(report);
    m_running = true;
    // Without a bus the caller still gets one answer, that nothing plays. No names are watched and
    // the poll timer stays off.
    if (!m_bus.isConnected()) {
        m_report(NowPlayingState::nothing());
        return;
    }
    // Subscribed before the names are listed, so a player that appears in between is not missed.
    // If it turns up both ways, addPlayer() ignores the second.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"),
                  QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"),
                  QStringLiteral("NameOwnerChanged"),
                  this,
                  SLOT(nameOwnerChanged(QString, QString, QString)));
    // Captured by value and compared when the answer arrives. If stop() ran meanwhile, the numbers
    // differ and the answer is dropped, even if start() has run again since.
    const quint64 generation = m_generation;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.interface()->asyncCall(
                                                    QStringLiteral("ListNames")),
                                                this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, watcher] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        QDBusPendingReply<QStringList> reply = *watcher;
        // A failed listing counts as an empty one. Players that appear later still arrive through
        // nameOwnerChanged().
        const QStringList names = reply.isValid() ? reply.value() : QStringList();
        for (const QString &name : names)
            if (Mpris::isPlayerBusName(name))
                addPlayer(name);
        // Needed even when no player was found: this is then the first report that nothing plays.
        publish();
    });
    m_poll.start();
}

void MprisNowPlaying::stop()
{
    // Makes a repeated stop() harmless, including the one at the head of start() and the one in
    // the destructor.
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    m_poll.stop();
    m_bus.disconnect(QStringLiteral("org.freedesktop.DBus"),
                     QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus"),
                     QStringLiteral("NameOwnerChanged"),
                     this,
                     SLOT(nameOwnerChanged(QString, QString, QString)));
    // keys() returns a separate list, so removePlayer() may change the hash during the loop.
    for (const QString &name : m_players.keys())
        removePlayer(name);
    m_last.reset();
    m_shown.clear();
    if (m_artReply) {
        // abort() makes the reply emit finished with an error, so its handler deletes the reply
        // but stores no picture.
        m_artReply->abort();
        m_artReply = nullptr;
    }
    m_report = {};
}

void MprisNowPlaying::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!m_running || !Mpris::isPlayerBusName(name))
        return;
    // Covers three cases. A new name has nothing to remove and is added; a name without a new
    // owner is only removed; a name that passes to another owner is removed and added, so no state
    // of the old owner stays.
    removePlayer(name);
    if (!newOwner.isEmpty())
        addPlayer(name);
    publish();
}

void MprisNowPlaying::addPlayer(const QString &busName)
{
    if (m_players.contains(busName))
        return;
    MprisPlayer player;
    player.busName = busName;
    // m_changes only grows, so a higher number marks a later change. A player just added counts as
    // the latest until another one changes.
    player.changed = ++m_changes;
    m_players.insert(busName, player);
    auto *link = new MprisPlayerLink(*this, busName);
    link->setParent(this);
    m_links.insert(busName, link);
    // Subscribed before the first readAll() below, so a change made while that read is under way
    // is still heard.
    m_bus.connect(busName,
                  PlayerPath,
                  DBusNames::properties,
                  QStringLiteral("PropertiesChanged"),
                  link,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(busName,
                  PlayerPath,
                  PlayerInterface,
                  QStringLiteral("Seeked"),
                  link,
                  SLOT(seeked(qlonglong)));

    const quint64 generation = m_generation;
    QDBusMessage root = QDBusMessage::createMethodCall(busName,
                                                       PlayerPath,
                                                       DBusNames::properties,
                                                       QStringLiteral("GetAll"));
    root << RootInterface;
    // A player that quits just before the call must not be launched again by the bus just to
    // answer it.
    root.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(root, CallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, watcher, busName] {
        watcher->deleteLater();
        const std::optional<QVariantMap> properties = propertiesOf(watcher->reply());
        // Looked up again because the player may have left while the call was pending; an iterator
        // from before the call could be stale.
        auto it = m_players.find(busName);
        if (generation != m_generation || it == m_players.end() || !properties)
            return;
        const QString entry = textOf(properties->value(QStringLiteral("DesktopEntry")),
                                     "DesktopEntry");
        // An entry name that fails the check is stored as empty, so it never reaches the desktop
        // entry lookup below.
        it->desktopEntry = Mpris::isValidId(entry) ? entry : QString();
        // The text comes from another process, so its length is capped at 200 characters. The
        // desktop entry's name is looked up only when the rest is blank.
        it->identity = textOf(properties->value(QStringLiteral("Identity")), "Identity").left(200);
        if (it->identity.trimmed().isEmpty())
            it->entryName = DesktopEntries::nameOf(it->desktopEntry,
                                                   DesktopEntries::applicationFolders());
        it->musicPlayer = isMusicPlayer(Mpris::playerId(busName, it->desktopEntry));
        publish();
    });
    readAll(busName);
}

void MprisNowPlaying::removePlayer(const QString &busName)
{
    m_players.remove(busName);
    // take() gives null for a name without a link, so removing an unknown player does nothing.
    if (MprisPlayerLink *link = m_links.take(busName)) {
        m_bus.disconnect(busName,
                         PlayerPath,
                         DBusNames::properties,
                         QStringLiteral("PropertiesChanged"),
                         link,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.disconnect(busName,
                         PlayerPath,
                         PlayerInterface,
                         QStringLiteral("Seeked"),
                         link,
                         SLOT(seeked(qlonglong)));
        link->deleteLater();
    }
}

void MprisNowPlaying::readAll(const QString &busName)
{
    const quint64 generation = m_generation;
    QDBusMessage call = QDBusMessage::createMethodCall(busName,
                                                       PlayerPath,
                                                       DBusNames::properties,
                                                       QStringLiteral("GetAll"));
    // GetAll on the player interface, unlike the root interface read in addPlayer(), normally
    // includes Position. One call therefore refreshes status, metadata and position, and
    // applyPlayer() is told so with true.
    call << PlayerInterface;
    call.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, watcher, busName] {
        watcher->deleteLater();
        const std::optional<QVariantMap> properties = propertiesOf(watcher->reply());
        if (generation != m_generation || !properties)
            return;
        applyPlayer(busName, *properties, true);
    });
}

void MprisNowPlaying::readPosition(const QString &busName)
{
    const quint64 generation = m_generation;
    QDBusMessage call = QDBusMessage::createMethodCall(busName,
                                                       PlayerPath,
                                                       DBusNames::properties,
                                                       QStringLiteral("Get"));
    call << PlayerInterface << QStringLiteral("Position");
    call.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation, watcher, busName] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        auto it = m_players.find(busName);
        if (generation != m_generation || it == m_players.end() || !reply.isValid())
            return;
        const std::optional<qlonglong> position = DBusValue::read<qlonglong>(reply.value().variant(),
                                                                             MprisPeer,
                                                                             "Position");
        if (!position)
            return;
        // Stamped on arrival of the answer, not when the call was sent, so the delay of the call
        // is not counted as playing time.
        it->position = double(*position) / 1e6;
        it->positionAt = now();
        publish();
    });
}

// Metadata arrives as a{sv} with nested D-Bus types; keep only the plain
// values the reading uses.
static QVariantMap plainMetadata(const QVariant &value)
{
    const QVariantMap raw = DBusValue::read<QVariantMap>(value, MprisPeer, "Metadata")
                                .value_or(QVariantMap());
    QVariantMap plain;
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        // Object paths become plain strings, as some players send mpris:trackid that way. Values
        // still in D-Bus form are read as string lists, such as xesam:artist; one that is no such
        // list becomes an empty list.
        QVariant v = DBusValue::unwrapped(it.value());
        if (v.userType() == qMetaTypeId<QDBusObjectPath>())
            v = v.value<QDBusObjectPath>().path();
        else if (v.userType() == qMetaTypeId<QDBusArgument>())
            v = DBusValue::read<QStringList>(v, MprisPeer, "a list in Metadata")
                    .value_or(QStringList());
        plain.insert(it.key(), v);
    }
    return plain;
}

void MprisNowPlaying::applyPlayer(const QString &busName,
                                  const QVariantMap &properties,
                                  bool fromPoll)
{
    // A reply or signal for a player already removed must not create an entry again.
    auto it = m_players.find(busName);
    if (it == m_players.end())
        return;
    bool changed = false;
    // Signals carry only what changed. A property that is absent keeps its stored value; it isn't
    // cleared.
    if (properties.contains(QStringLiteral("PlaybackStatus"))) {
        const QString status = textOf(properties.value(QStringLiteral("PlaybackStatus")),
                                      "PlaybackStatus");
        changed = changed || status != it->status;
        it->status = status;
    }
    if (properties.contains(QStringLiteral("Metadata"))) {
        QVariantMap metadata = plainMetadata(properties.value(QStringLiteral("Metadata")));
        // The track is told by id and title together, so a new title under the same id counts as a
        // change. A change of artwork alone is stored but doesn't make the player the latest one
        // to change.
        const auto key = [](const QVariantMap &m) {
            return QStringList{m.value(QStringLiteral("mpris:trackid")).toString(),
                               m.value(QStringLiteral("xesam:title")).toString()};
        };
        changed = changed || key(metadata) != key(it->metadata);
        it->metadata = std::move(metadata);
    }
    if (changed)
        it->changed = ++m_changes;
    // A full read uses its own Position. Otherwise a changed status or track makes the old
    // position doubtful, so it is asked for by itself; an unchanged track costs no extra call.
    if (fromPoll && properties.contains(QStringLiteral("Position"))) {
        if (const std::optional<qlonglong> position
            = DBusValue::read<qlonglong>(properties.value(QStringLiteral("Position")),
                                         MprisPeer,
                                         "Position")) {
            it->position = double(*position) / 1e6;
            it->positionAt = now();
        }
    } else if (changed) {
        readPosition(busName);
    }
    publish();
}

void MprisNowPlaying::poll()
{
    if (!m_running)
        return;
    // The answers arrive later and each one publishes by itself. The timer starts again without
    // waiting for them.
    for (const QString &name : m_players.keys())
        readAll(name);
    m_poll.start();
}

void MprisNowPlaying::publish()
{
    if (!m_running || !m_report)
        return;
    // The chosen index refers to this list, not to the hash, so both must come from the same
    // snapshot.
    const QList<MprisPlayer> players = m_players.values();
    const int index = Mpris::chosen(players);
    if (index < 0) {
        m_shown.clear();
        m_last.reset();
        m_report(NowPlayingState::nothing());
        return;
    }
    const MprisPlayer &player = players[index];
    // Remembered so that send() reaches the player whose track is on display, even if another one
    // changes before the next publish.
    m_shown = player.busName;
    // Dereferenced without a check, so Mpris::chosen() may only pick a player for which
    // Mpris::reading() has a value.
    NowPlayingInfo info = *Mpris::reading(player);
    // The art follows the player's current URL too: many players send it in a later change
    // of the same track, once they have the picture.
    const QString url = player.metadata.value(QStringLiteral("mpris:artUrl")).toString();
    // The URL is compared apart: a data: URL may be megabytes, too much to copy at every poll.
    const QString key = QStringList{info.title, info.artist, info.album}.join(QChar(0x1f));
    // With title, artist, album and URL unchanged, polls keep the artwork and start no new fetch.
    // Otherwise the old picture is dropped first, so it never shows beside the new track.
    if (key != m_artKey || url != m_artUrl) {
        m_artKey = key;
        m_artUrl = url;
        m_art.reset();
        fetchArt(key, url);
    }
    // Read after fetchArt(), which fills m_art at once for file and data URLs. For HTTP it is
    // still empty here, and artArrived() publishes again once the picture is there.
    info.artwork = m_art;
    // m_last is reset when no player is chosen and on stop(), so nothing is carried over such a
    // gap.
    if (m_last)
        info = info.keepingReading(*m_last, now());
    m_last = info;
    m_report(NowPlayingState::playing(info));
}

void MprisNowPlaying::fetchArt(const QString &key, const QString &url)
{
    // At most one download is current; a new track or URL ends the one before, whatever kind of
    // source follows.
    if (m_artReply) {
        m_artReply->abort();
        m_artReply = nullptr;
    }
    switch (Mpris::artSource(url)) {
    case Mpris::ArtSource::None:
        return;
    case Mpris::ArtSource::File: {
        // A path any player names: never a FIFO or device, never past the cap.
        BoundedFile::Read read = BoundedFile::read(QUrl(url).toLocalFile(), Mpris::MaxArtBytes);
        // A failed read leaves m_art empty, as publish() set it, and the track is shown without a
        // picture.
        if (QByteArray *bytes = std::get_if<QByteArray>(&read))
            m_art = std::move(*bytes);
        return;
    }
    case Mpris::ArtSource::Data:
        m_art = Mpris::dataArt(url);
        return;
    case Mpris::ArtSource::Http:
        break;
    }
    // Created at the first HTTP picture only, then kept for later ones; this object is its parent.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(nullptr);
    }
    QNetworkRequest request{QUrl(url)};
    // Manual for both loading and saving: art requests send no stored cookies and keep none from
    // the answer.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Ten seconds without progress ends the transfer with an error, and the track stays without a
    // picture.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = m_network->get(request);
    // Marks this reply as the current one; the handler below compares against it.
    m_artReply = reply;
    BoundedReply *body = BoundedReply::watch(reply, Mpris::MaxArtBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, key] {
        reply->deleteLater();
        // A reply for an art URL the player has since replaced is not shown.
        const bool current = m_artReply == reply;
        if (current)
            m_artReply = nullptr;
        if (!current || reply->error() != QNetworkReply::NoError)
            return;
        if (std::optional<QByteArray> bytes = body->body())
            artArrived(key, std::move(*bytes));
    });
}

void MprisNowPlaying::artArrived(const QString &key, std::optional<QByteArray> bytes)
{
    // The key is checked again because the picture belongs to one title, artist and album. A
    // mismatch leaves the present artwork alone.
    if (!m_running || key != m_artKey)
        return;
    m_art = std::move(bytes);
    publish();
}

void MprisNowPlaying::send(NowPlayingCommand command)
{
    // An empty m_shown, or a player that has left the bus, makes the command a no-op.
    if (!m_running || !m_players.contains(m_shown) || !Mpris::isPlayerBusName(m_shown))
        return;
    QString method;
    switch (command) {
    case NowPlayingCommand::TogglePlayPause:
        method = QStringLiteral("PlayPause");
        break;
    case NowPlayingCommand::Next:
        method = QStringLiteral("Next");
        break;
    case NowPlayingCommand::Previous:
        method = QStringLiteral("Previous");
        break;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_shown, PlayerPath, PlayerInterface, method);
    call.setAutoStartService(false);
    // Sent without waiting for an answer. The effect shows up through the player's own signals or
    // the next poll.
    m_bus.send(call);
}

bool MprisNowPlaying::isMusicPlayer(const QString &id)
{
    QStringList folders = DesktopEntries::applicationFolders();
    // Flatpak and Snap export their desktop entries to folders of their own, added here after the
    // standard ones.
    folders << QStringLiteral("/var/lib/flatpak/exports/share/applications")
            << QDir::homePath() + QStringLiteral("/.local/share/flatpak/exports/share/applications")
            << QStringLiteral("/var/lib/snapd/desktop/applications");
    return isMusicPlayer(id, folders);
}

bool MprisNowPlaying::isMusicPlayer(const QString &id, const QStringList &folders)
{
    if (!Mpris::isValidId(id))
        return false;
    // Accepted by id in any letter case, before any desktop entry is looked at.
    if (id.compare(QLatin1String("spotify"), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList categories = DesktopEntries::categoriesOf(id, folders)
                                       .split(u';', Qt::SkipEmptyParts);
    // Audio alone isn't enough: "Audio;Player;" passes, while "Audio;Recorder;" and
    // "Video;Player;" do not. An id without categories fails too.
    return categories.contains(QLatin1String("Audio"))
           && (categories.contains(QLatin1String("Player"))
               || categories.contains(QLatin1String("Music")));
}
