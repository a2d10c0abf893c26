/*
 * Decides whether a due break should wait, and names the reason. SmartPauseSignals::reason picks
 * one reason from a single reading of the signals. The two functions over idle holds judge whether
 * something plays full screen, and both count a hold through the same isOthersIdleBlock test.
 */
#include "Core/Breaks/SmartPause.h"

#include <algorithm>

QString rawValue(SmartPauseReason reason)
{
    switch (reason) {
    case SmartPauseReason::Call:
        return QStringLiteral("call");
    case SmartPauseReason::Sharing:
        return QStringLiteral("sharing");
    case SmartPauseReason::Fullscreen:
        return QStringLiteral("fullscreen");
    // Typing leaves the switch for the return below it, so the function returns a value on every
    // path while the switch still names each reason.
    case SmartPauseReason::Typing:
        break;
    }
    return QStringLiteral("typing");
}

QString phrase(SmartPauseReason reason)
{
    switch (reason) {
    case SmartPauseReason::Call:
        return QStringLiteral("you're on a call");
    case SmartPauseReason::Sharing:
        return QStringLiteral("your screen is shared");
    case SmartPauseReason::Fullscreen:
        return QStringLiteral("something plays full screen");
    case SmartPauseReason::Typing:
        break;
    }
    return QStringLiteral("you're typing");
}

std::optional<SmartPauseReason> SmartPauseSignals::reason() const
{
    if (call)
        return SmartPauseReason::Call;
    if (sharing)
        return SmartPauseReason::Sharing;
    if (fullscreen)
        return SmartPauseReason::Fullscreen;
    if (buttonDown)
        return SmartPauseReason::Typing;
    // Both limits must hold: 2 keys per second with the last key 1.9 seconds ago is typing, with
    // 2.0 seconds ago it is not. The default secondsSinceKey of 1e9 keeps an unfilled reading from
    // counting.
    if (secondsSinceKey < TypingSecondsSinceKey && keysPerSecond >= TypingKeysPerSecond)
        return SmartPauseReason::Typing;
    return std::nullopt;
}

// Window classes of presentation programs.
static const QStringList s_presenters = {
    QStringLiteral("libreoffice-impress"),
    QStringLiteral("impressive"),
    QStringLiteral("pdfpc"),
    QStringLiteral("pympress"),
};

static bool isOthersIdleBlock(const IdleHold &hold, qint64 ownPid)
{
    // what is a colon-separated list, so "idle:sleep" matches on its first part. A hold in "delay"
    // mode does not count.
    return hold.pid != ownPid && hold.mode == QLatin1String("block")
           && hold.what.split(u':').contains(QLatin1String("idle"));
}

bool othersHoldIdle(const QList<IdleHold> &holds, qint64 ownPid)
{
    return std::any_of(holds.cbegin(), holds.cend(), [ownPid](const IdleHold &hold) {
        return isOthersIdleBlock(hold, ownPid);
    });
}

bool fullscreenShowsMedia(const FrontProgram &front, const QList<IdleHold> &holds, qint64 ownPid)
{
    if (front.categories.contains(QLatin1String("game"), Qt::CaseInsensitive))
        return true;
    if (s_presenters.contains(front.windowClass, Qt::CaseInsensitive))
        return true;
    static const QStringList words = {QStringLiteral("video"),
                                      QStringLiteral("media"),
                                      QStringLiteral("playback"),
                                      QStringLiteral("movie"),
                                      QStringLiteral("playing")};
    for (const IdleHold &hold : holds) {
        if (!isOthersIdleBlock(hold, ownPid))
            continue;
        // A pid of 0 stands for an unknown front program; without this test a hold with pid 0
        // would match it.
        if (front.pid != 0 && hold.pid == front.pid)
            return true;
        // Matching is by substring, so "multimedia" counts too. The space keeps a word from
        // forming across the end of why and the start of who.
        const QString text = (hold.why + u' ' + hold.who).toLower();
        for (const QString &word : words) {
            if (text.contains(word))
                return true;
        }
    }
    return false;
}
