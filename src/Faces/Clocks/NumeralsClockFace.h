#pragma once

#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/DialLayer.h"

// The Numerals look of the Analog Clock face: a faint round dial with a
// ring of minute dots, twelve bold numerals, three hands and a centre cap.
class NumeralsClockFace final : public ClockLook
{
public:
    explicit NumeralsClockFace(bool sweep = false);

    bool readSettings(const Defaults &defaults) override;
    bool setSweep(bool sweep);

    static qreal side(const QSizeF &size, qreal typeScale);
    ClockTimeline timeline(const Environment &env) const;
    QRectF dialRect(const QRectF &bounds, qreal typeScale) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    bool m_sweep = false;
    DialLayer m_layer;
};
