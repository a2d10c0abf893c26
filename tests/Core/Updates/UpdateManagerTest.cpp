/*
 * Checks which pairs of feed address and key UpdateManager accepts, and how it behaves when
 * constructed with neither.
 */
#include "Core/Updates/UpdateManager.h"
#include "Support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(UpdateManager, acceptsOnlyAnHttpsFeedWithAThirtyTwoByteKey)
{
    // In Base64 31, 32 and 33 bytes all take 44 characters and differ only in padding, so the
    // length of the text cannot tell a good key from a bad one; it has to be decoded.
    const QString key32 = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    const QString key31 = QString::fromLatin1(QByteArray(31, 'k').toBase64());
    const QString key33 = QString::fromLatin1(QByteArray(33, 'k').toBase64());
    struct Case
    {
        const char *name;
        QString feed;
        QString key;
        bool valid;
    };
    // QByteArray's Base64 decoding skips foreign characters by default, so the key with a space in
    // it passes unless decoding is strict. The last case replaces the closing padding character
    // with one outside Latin-1.
    const Case cases[] = {
        {"https", "https://velmarch.app/appcast.xml", key32, true},
        {"scheme in capitals", "HTTPS://velmarch.app/appcast.xml", key32, true},
        {"http", "http://velmarch.app/appcast.xml", key32, false},
        {"no host", "https:///appcast.xml", key32, false},
        {"not an address", "appcast", key32, false},
        {"empty", "", "", false},
        {"short key", "https://velmarch.app/a", key31, false},
        {"long key", "https://velmarch.app/a", key33, false},
        {"space inside the key",
         "https://velmarch.app/a",
         key32.left(10) + " " + key32.mid(10),
         false},
        {"not latin-1", "https://velmarch.app/a", key32.left(43) + QChar(0x3D5), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateManager::isValidConfiguration(c.feed, c.key), c.valid);
    }
    // Surrounding white space is trimmed before the test.
    EXPECT_TRUE(
        UpdateManager(QStringLiteral(" https://velmarch.app/a\n"), key32 + "\n").isConfigured());
}

TEST(UpdateManager, withoutAnUpdaterOnlyTheSwitchMirrorChanges)
{
    UpdateManager updates{QString(), QString()};
    EXPECT_FALSE(updates.isConfigured());
    EXPECT_FALSE(updates.canCheckForUpdates());
    QSignalSpy changed(&updates, &UpdateManager::changed);
    // The second call sets the value already held, so the two calls together may emit changed just
    // once.
    updates.setAutomaticallyChecksForUpdates(false);
    updates.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updates.automaticallyChecksForUpdates());
    EXPECT_EQ(changed.count(), 1);
}
