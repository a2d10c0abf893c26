/*
 * Passes the scheduler's orders on to one pill and one curtain, both built in the constructor and
 * used again for each break. Each show asks the controller for the desk screen afresh, so a
 * changed desk screen counts from the next show.
 */
#include "UI/Breaks/BreakWindows.h"

#include "Core/Breaks/BreakController.h"
#include "UI/Breaks/BreakCurtain.h"
#include "UI/Breaks/BreakPill.h"

static QScreen *deskScreen(const BreakController &controller)
{
    // The controller's callback may be unset, so it is tested before the call.
    return controller.deskScreen ? controller.deskScreen() : nullptr;
}

BreakWindows::BreakWindows(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_pill(new BreakPill(clock, this))
    , m_curtain(new BreakCurtain(clock, this))
{}

void BreakWindows::showPill(BreakController &controller)
{
    m_pill->show(controller, deskScreen(controller));
}

void BreakWindows::closePill()
{
    m_pill->close();
}

void BreakWindows::showCurtain(BreakController &controller,
                               BreakKind kind,
                               const QDateTime &ends,
                               double length)
{
    m_curtain->show(controller, kind, ends, length, deskScreen(controller));
}

void BreakWindows::closeCurtain()
{
    m_curtain->close();
}
