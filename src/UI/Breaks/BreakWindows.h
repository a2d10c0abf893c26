/*
 * Declares the scheduler's screen interface as a QObject that hands each order to a pill or a
 * curtain.
 */
#pragma once

#include "Core/Breaks/BreakScreens.h"

#include <QObject>

class BreakCurtain;
class BreakPill;
class Clock;

// The scheduler's pill and curtain on this desktop.
class BreakWindows final
    : public QObject
    , public BreakScreens
{
    Q_OBJECT

public:
    explicit BreakWindows(const Clock &clock, QObject *parent = nullptr);

    BreakPill &pill() const { return *m_pill; }
    BreakCurtain &curtain() const { return *m_curtain; }

    void showPill(BreakController &controller) override;
    void closePill() override;
    void showCurtain(BreakController &controller,
                     BreakKind kind,
                     const QDateTime &ends,
                     double length) override;
    void closeCurtain() override;

private:
    // Both are set in the constructor and not replaced afterwards, which is why pill() and
    // curtain() dereference them unchecked.
    BreakPill *m_pill;
    BreakCurtain *m_curtain;
};
