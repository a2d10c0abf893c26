#pragma once

#include <QList>
#include <QString>

#include <optional>

// Why a due break waits, in order of precedence.
enum class SmartPauseReason { Call, Sharing, Fullscreen, Typing };

QString rawValue(SmartPauseReason reason);
// "you're on a call" and so on, for the status line.
QString phrase(SmartPauseReason reason);

// One reading of the signals smart pause looks at.
struct SmartPauseSignals
{
    bool call = false;
    bool sharing = false;
    bool fullscreen = false;
    bool buttonDown = false;
    double keysPerSecond = 0;
    double secondsSinceKey = 1e9;

    // Typing is this fast a rate with the last key this recent.
    static constexpr double TypingKeysPerSecond = 2;
    static constexpr double TypingSecondsSinceKey = 2;

    std::optional<SmartPauseReason> reason() const;
};

// One program keeping the display awake, as the session lists it.
struct IdleHold
{
    QString what; // "idle:sleep"
    QString who;
    QString why;
    QString mode; // "block" or "delay"
    qint64 pid = 0;
};

// What is known of the program whose window fills a screen in front.
struct FrontProgram
{
    qint64 pid = 0;
    QString windowClass; // WM_CLASS class part
    QString categories;  // Categories= of its desktop entry, when found
};

// Whether the full-screen program in front shows media: a game, a
// presentation program, or anyone holding the display awake for the front
// program or for something that plays. Our own holds never count.
bool fullscreenShowsMedia(const FrontProgram &front, const QList<IdleHold> &holds, qint64 ownPid);
// Whether another program blocks idle: where the front window cannot be seen,
// that stands for something playing full screen.
bool othersHoldIdle(const QList<IdleHold> &holds, qint64 ownPid);
