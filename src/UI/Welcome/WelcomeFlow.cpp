/*
 * Holds the rules of the walkthrough: which step is current, what each step is called and which
 * buttons it offers. go() is the one method that changes the step, and back() and next() pass
 * through it. The static methods depend only on their arguments, so a caller can ask about a step
 * without going there.
 */
#include "UI/Welcome/WelcomeFlow.h"

#include "Core/PlatformTexts.h"
#include <QObject>

#include <algorithm>

void WelcomeFlow::go(int target)
{
    // Going back from step 0 gives -1, which clamps to 0 and returns below with the direction and
    // the demo unchanged.
    target = std::clamp(target, 0, StepCount - 1);
    if (target == step)
        return;
    // Must be set before step is overwritten, as it compares the old step with the new one.
    forward = step < target;
    step = target;
    demo = 0;
}

QString WelcomeFlow::title(int step)
{
    switch (step) {
    case 0:
        return PlatformTexts::welcomeWatchTitle;
    case 1:
        return PlatformTexts::welcomeTryTitle;
    case 2:
        return QObject::tr("When should it appear?");
    case 3:
        return QObject::tr("Pick your faces");
    case 4:
        return QObject::tr("Rest your eyes");
    default:
        return QObject::tr("A few extras");
    }
}

QString WelcomeFlow::subtitle(int step)
{
    switch (step) {
    case 0:
        return {};
    case 1:
        return QObject::tr("Try each one as often as you like; nothing here changes your display.");
    case 2:
        return QObject::tr("Velmarch can start by itself once you've stepped away.");
    case 3:
        return QObject::tr("Swipe between them on the display, or use the arrow keys.");
    case 4:
        return QObject::tr("I'll watch your desk while you look away.");
    default:
        return QObject::tr("All optional. Everything here is also in Settings.");
    }
}

QList<WelcomeButton> WelcomeFlow::leading(int step)
{
    if (step >= StepCount - 1)
        return {};
    return {WelcomeButton::Skip};
}

QList<WelcomeButton> WelcomeFlow::trailing(int step)
{
    if (step <= 0)
        return {WelcomeButton::Continue};
    if (step >= StepCount - 1)
        return {WelcomeButton::Back, WelcomeButton::ShowItNow, WelcomeButton::Done};
    return {WelcomeButton::Back, WelcomeButton::Continue};
}

WelcomeButton WelcomeFlow::defaultButton(int step)
{
    // Has to agree with trailing(): Done is offered only on the last step, Continue on the others.
    return step >= StepCount - 1 ? WelcomeButton::Done : WelcomeButton::Continue;
}

QString WelcomeFlow::label(WelcomeButton button)
{
    switch (button) {
    case WelcomeButton::Skip:
        return QObject::tr("Skip");
    case WelcomeButton::Back:
        return QObject::tr("Back");
    case WelcomeButton::Continue:
        return QObject::tr("Continue");
    case WelcomeButton::ShowItNow:
        return QObject::tr("Show It Now");
    case WelcomeButton::Done:
        return QObject::tr("Done");
    }
    return {};
}

QString WelcomeFlow::progressLabel(int step)
{
    return QObject::tr("Step %1 of %2").arg(step + 1).arg(StepCount);
}

bool lidPastAfter(std::optional<double> angle, double threshold, bool wasPast)
{
    if (!angle)
        return false;
    // With a threshold of 130 the lid becomes past at 130, stays past at 126 and stops at 125. An
    // angle of NaN fails both comparisons and is not past.
    return *angle >= threshold || (wasPast && *angle > threshold - 5);
}
