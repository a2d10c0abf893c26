#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// Software updates. The distribution updates the package on this system, so
// no updater is ever created: the manager only checks the build's feed and
// key and mirrors the automatic-check switch.
class UpdateManager final : public QObject
{
    Q_OBJECT

public:
    UpdateManager(const QString &feedURL, const QString &publicEDKey, QObject *parent = nullptr);

    // An https address with a host, and a base64 key of exactly 32 bytes.
    static bool isValidConfiguration(const QString &feedURL, const QString &publicEDKey);
    // The application's version, "?" when the build has none.
    static QString shortVersion();

    bool isConfigured() const { return m_configured; }
    bool canCheckForUpdates() const { return false; }
    std::optional<QDateTime> lastUpdateCheckDate() const { return std::nullopt; }
    bool automaticallyChecksForUpdates() const { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool on);
    // Nothing to check with: there is no updater.
    void checkForUpdates() {}

signals:
    void changed();

private:
    bool m_configured = false;
    bool m_automatic = true;
};
