#pragma once

#include "Core/Clocks/BraunDial.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/DialLayer.h"

struct Theme;

// The Braun look of the Analog Clock face: a plain round plate on a soft
// shadow, sixty ticks, twelve numerals, slim hands and a coloured second
// hand with a round counterweight. Black or white plate; the night palette
// replaces both.
class BraunClockFace final : public ClockLook
{
public:
    struct Colours
    {
        RGB plate;
        RGB ink;
        RGB second;

        friend bool operator==(const Colours &, const Colours &) = default;
    };

    explicit BraunClockFace(bool sweep = false, BraunDial dial = BraunDial::Dark);

    bool readSettings(const Defaults &defaults) override;
    bool setSweep(bool sweep);
    bool setDial(BraunDial dial);

    static qreal side(const QSizeF &size, qreal typeScale);
    static Colours colours(BraunDial dial, const Theme &theme);
    ClockTimeline timeline(const Environment &env) const;
    QRectF dialRect(const QRectF &bounds, qreal typeScale) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    bool m_sweep = false;
    BraunDial m_dial = BraunDial::Dark;
    DialLayer m_layer;
};
