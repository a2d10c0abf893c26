#pragma once

#include "Faces/Kit/PainterItem.h"

class BreakController;
class Defaults;

// The break record in a card: the streak, today's balance ring and figures,
// and the week's dots, as much as the card has room for.
class BreaksWidget final : public PainterItem
{
public:
    // Not owned; none shows an empty record.
    explicit BreaksWidget(const BreakController *breaks);

    // The eye-break interval in minutes; false when nothing changed.
    bool setEvery(int minutes);
    bool applySettings(const Defaults &defaults);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextMinute; }

private:
    const BreakController *m_breaks;
    int m_every = 20;
};
