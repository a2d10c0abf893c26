/*
 * Checks once, at construction, whether the feed address and key are well formed, and keeps the
 * automatic-check switch, announcing its changes.
 */
#include "Core/Updates/UpdateManager.h"

#include <QCoreApplication>
#include <QUrl>

// Trims both texts first, since isValidConfiguration does not trim and refuses a key with a line
// break at its end.
UpdateManager::UpdateManager(const QString &feedURL, const QString &publicEDKey, QObject *parent)
    : QObject(parent)
    , m_configured(isValidConfiguration(feedURL.trimmed(), publicEDKey.trimmed()))
{}

bool UpdateManager::isValidConfiguration(const QString &feedURL, const QString &publicEDKey)
{
    const QUrl url(feedURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty())
        return false;
    // Latin-1 round trip first: a character outside it must not decode as '?'.
    const QByteArray text = publicEDKey.toLatin1();
    if (QString::fromLatin1(text) != publicEDKey)
        return false;
    // Without the abort option the decoder would skip bad characters, and a damaged key could
    // still come out at 32 bytes.
    const auto key = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return key && key.decoded.size() == 32;
}

QString UpdateManager::shortVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("?") : version;
}

void UpdateManager::setAutomaticallyChecksForUpdates(bool on)
{
    // Setting the same value again stays silent, so a listener that writes the value back cannot
    // start a loop.
    if (m_automatic == on)
        return;
    m_automatic = on;
    emit changed();
}
