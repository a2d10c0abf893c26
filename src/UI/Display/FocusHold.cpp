/*
 * A single-shot timer drives check, which has two stages told apart by m_stolenAt. While that is
 * invalid, a look only asks whether the focus was lost; once it is set, DisplayRules decides at
 * each look whether to wait, stop or end the display.
 */
#include "UI/Display/FocusHold.h"

#include "Core/Time/Clock.h"
#include "UI/Display/DisplayRules.h"

#include <QTimer>

using namespace std::chrono;

FocusHold::FocusHold(Probes probes, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_probes(std::move(probes))
    , m_clock(clock)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FocusHold::check);
}

void FocusHold::hold()
{
    m_holding = true;
    m_stolenAt = {};
    m_timer->start(DisplayRules::FocusFirstCheck);
}

void FocusHold::stop()
{
    m_holding = false;
    m_stolenAt = {};
    m_timer->stop();
}

void FocusHold::check()
{
    if (!m_holding)
        return;
    if (!m_stolenAt.isValid()) {
        // With the focus still here the timer is not started again; applicationResigned starts the
        // next watch through hold.
        if (m_probes.applicationActive())
            return;
        // The time of the theft is set once, so the later looks measure from the first loss and
        // not from the last look.
        m_stolenAt = m_clock.now();
        emit takeBack();
        m_timer->start(DisplayRules::FocusCheckEvery);
        return;
    }
    // A refused focus request leaves us here: one look per quarter second.
    const double sinceStolen = double(m_stolenAt.msecsTo(m_clock.now())) / 1000.0;
    switch (DisplayRules::focusCheck(true,
                                     m_probes.applicationActive(),
                                     m_probes.screenLocked(),
                                     m_probes.idleSeconds(),
                                     sinceStolen)) {
    case DisplayRules::FocusCheck::Stop:
        // The focus is back: m_holding stays true, but no look is due until hold runs again.
        m_stolenAt = {};
        return;
    case DisplayRules::FocusCheck::DismissWithoutLock:
        // Stopped before the signal, so a slot that calls hold() again is not undone afterwards.
        stop();
        emit screenLocked();
        return;
    case DisplayRules::FocusCheck::Dismiss:
        stop();
        emit userLeft();
        return;
    case DisplayRules::FocusCheck::Wait:
        m_timer->start(DisplayRules::FocusCheckEvery);
        return;
    }
}

void FocusHold::applicationResigned()
{
    // Recent input means the user left by their own act. An unknown idle time reads 0 and so
    // counts as recent.
    if (m_probes.idleSeconds()
        < double(duration_cast<seconds>(DisplayRules::InputBeforeResign).count()))
        emit userLeft();
    else
        hold();
}
