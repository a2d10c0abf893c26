#pragma once

#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/DialLayer.h"

// The Edge look of the Analog Clock face: minute ticks and four numerals
// run along the border of the whole screen, long hands turn about its
// centre.
class EdgeClockFace final : public ClockLook
{
public:
    explicit EdgeClockFace(bool sweep = false);

    bool readSettings(const Defaults &defaults) override;
    bool setSweep(bool sweep);

    // How far the border of a w × h rect lies from its centre along the
    // angle; infinite for an empty rect.
    static qreal edgeDistance(qreal width, qreal height, qreal angle);
    ClockTimeline timeline(const Environment &env) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    bool m_sweep = false;
    DialLayer m_layer;
};
