#pragma once

#include "Faces/PainterItem.h"

#include <QString>

// What the desk display shows until the real faces are hosted: the face's
// title and, for the clock, the time.
class StandInFaceItem final : public PainterItem
{
public:
    struct State
    {
        QString title;
        bool showsTime = false;
        bool seconds = false;

        friend bool operator==(const State &, const State &) = default;
    };

    bool setState(const State &state); // false when nothing changed
    const State &state() const { return m_state; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    State m_state;
};
