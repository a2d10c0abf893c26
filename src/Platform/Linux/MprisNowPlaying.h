#pragma once

#include "Core/NowPlaying/MprisReading.h"
#include "Core/NowPlaying/NowPlayingModel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QTimer>

class Clock;
class QNetworkAccessManager;
class QNetworkReply;
class MprisNowPlaying;

// Hears one player's signals; bound to its bus name so that no other
// client can speak for it.
class MprisPlayerLink final : public QObject
{
    Q_OBJECT

public:
    MprisPlayerLink(MprisNowPlaying &owner, QString busName);
    const QString busName;

public slots:
    void propertiesChanged(const QString &interface,
                           const QVariantMap &changed,
                           const QStringList &invalidated);
    void seeked(qlonglong microseconds);

private:
    MprisNowPlaying &m_owner;
};

// What plays, from every MPRIS player on the session bus: signals for
// status and track changes, a 2 s poll for the position, transport to the
// player whose item is shown.
class MprisNowPlaying final
    : public QObject
    , public NowPlayingSource
{
    Q_OBJECT

public:
    // The clock is not owned and outlives the source.
    MprisNowPlaying(QDBusConnection bus, const Clock &clock, QObject *parent = nullptr);
    ~MprisNowPlaying() override;

    void start(std::function<void(const NowPlayingState &)> report) override;
    void stop() override;
    void send(NowPlayingCommand command) override;

    // Whether `id` names an installed music player (its desktop entry says
    // Audio with Player or Music), in the standard folders or those given.
    static bool isMusicPlayer(const QString &id);
    static bool isMusicPlayer(const QString &id, const QStringList &folders);

private:
    friend class MprisPlayerLink;

    void addPlayer(const QString &busName);
    void removePlayer(const QString &busName);
    void readAll(const QString &busName);
    void readPosition(const QString &busName);
    void applyPlayer(const QString &busName, const QVariantMap &properties, bool fromPoll);
    void poll();
    void publish();
    void fetchArt(const QString &key, const QString &url);
    void artArrived(const QString &key, std::optional<QByteArray> bytes);
    double now() const;

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    QDBusConnection m_bus;
    const Clock &m_clock;
    std::function<void(const NowPlayingState &)> m_report;
    bool m_running = false;
    quint64 m_generation = 0;
    quint64 m_changes = 0;
    QHash<QString, MprisPlayer> m_players;
    QHash<QString, MprisPlayerLink *> m_links;
    QTimer m_poll;
    QString m_shown;
    std::optional<NowPlayingInfo> m_last;
    QString m_artKey;
    QString m_artUrl;
    QString m_artWanted;
    std::optional<QByteArray> m_art;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_artReply = nullptr;
};
