#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QString>

class BreakController;
struct BreakStats;

// Today's break record on the desk display: the streak, the screen-balance
// ring, today's numbers and the week's dots.
class BreakFace final : public PainterItem
{
public:
    static constexpr qreal BaseWidth = 900;
    static constexpr qreal BaseHeight = 600;

    // The scheduler holds the live statistics; none shows an empty record.
    explicit BreakFace(const BreakController *breaks);

    // "breaksOn" and "breakEvery"; false when nothing changed.
    bool setSettings(bool on, int everyMinutes);

    // "12-day streak"; "1-day streak".
    static QString streakText(int streak);
    // "3 of 4", or "None yet".
    static QString breaksTakenText(int taken, int skipped);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The streak, then the balance.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    const BreakController *m_breaks;
    bool m_on = false;
    int m_every = 20;
};
