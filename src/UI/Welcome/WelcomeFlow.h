#pragma once

#include <QList>
#include <QString>

#include <optional>

enum class WelcomeButton { Skip, Back, Continue, ShowItNow, Done };

// The walkthrough's six steps and how the bar moves between them. Skipping
// or finishing writes nothing: every page's controls write their keys at once.
struct WelcomeFlow
{
    static constexpr int StepCount = 6;

    int step = 0;
    // Whether the last change went to a later step; pages slide accordingly.
    bool forward = true;
    // The intro's demo state; every step change starts it again.
    int demo = 0;

    void go(int target);
    void back() { go(step - 1); }
    void next() { go(step + 1); }

    static QString title(int step);
    // The line under the heading of steps 1 to 5; empty for the intro.
    static QString subtitle(int step);
    // The buttons before and after the bar's flexible space.
    static QList<WelcomeButton> leading(int step);
    static QList<WelcomeButton> trailing(int step);
    // What Return presses.
    static WelcomeButton defaultButton(int step);
    static QString label(WelcomeButton button);
    static QString progressLabel(int step);
};

// Whether the lid counts as past the threshold, with 5 degrees of hysteresis
// on the way back; no angle is never past.
bool lidPastAfter(std::optional<double> angle, double threshold, bool wasPast);
