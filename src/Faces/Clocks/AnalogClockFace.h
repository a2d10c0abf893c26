#pragma once

#include "Core/Look/RGB.h"
#include "Faces/Clocks/ClockTextLine.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Kit/PainterItem.h"

#include <QDate>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <optional>
#include <utility>

class Defaults;
class QTimeZone;
struct Theme;

// The Classic look of the Analog Clock face: a round dial of sixty ticks
// with hour, minute and second hands, and the long date beneath. It always
// has a second hand, which sweeps when "analogSweep" is on.
class AnalogClockFace final : public PainterItem
{
public:
    // Degrees clockwise from 12 o'clock.
    struct HandAngles
    {
        double hour = 0;
        double minute = 0;
        double second = 0;

        friend bool operator==(const HandAngles &, const HandAngles &) = default;
    };

    struct Layout
    {
        QRectF dial;
        ClockTextLine::Fit date;
        QPointF dateBaselineStart;
    };

    explicit AnalogClockFace(bool sweep = false);

    bool setSweep(bool sweep); // false when nothing changed
    bool sweep() const { return m_sweep; }

    // The zone decides the local time; every dial shares this.
    static HandAngles handAngles(const QDateTime &at, bool sweep, const QTimeZone &zone);
    // The dial's side: 72% of the shorter side at type scale 1, at most 78%.
    static qreal side(const QSizeF &size, qreal typeScale);

    ClockTimeline timeline(const Environment &env) const;
    Layout layout(const QRectF &bounds, qreal typeScale, const QString &date) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The time: hour and minute in the user's locale.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;
    // Within the dial, only where the hands that move lay and will lie.
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override;
    // A sweeping hand needs no more frames than its timeline's.
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;

private:
    struct LayoutKey
    {
        QRectF bounds;
        qreal typeScale = 0;
        QDate day;

        friend bool operator==(const LayoutKey &, const LayoutKey &) = default;
    };

    // The dial and the date stay put through the day at one size.
    const Layout &dayLayout(const QRectF &bounds, qreal typeScale, const QDate &day) const;

    struct TicksKey
    {
        QSize pixels;
        qreal pixelRatio = 0;
        RGB primary;
        RGB secondary;
        qreal side = 0;  // the dial's, which its pixels round
        double hour = 0; // the hour hand's angle: it stands still through the minute

        friend bool operator==(const TicksKey &, const TicksKey &) = default;
    };

    // The ticks and the hour hand; false when they were drawn as strokes
    // and the hour hand is still to be drawn.
    bool drawTicks(QPainter &painter, const QRectF &dial, const Theme &theme, double hour) const;
    void drawHands(QPainter &painter,
                   const QRectF &dial,
                   const HandAngles &angles,
                   const Theme &theme,
                   bool hourDrawn) const;
    void drawDate(QPainter &painter, const Layout &layout, const Theme &theme) const;
    void renderTicks(const TicksKey &key) const;

    bool m_sweep = false;
    mutable TicksKey m_ticksKey;
    mutable QImage m_ticks;
    mutable std::optional<std::pair<LayoutKey, Layout>> m_layout;
    ClockTextLine m_date;
};
