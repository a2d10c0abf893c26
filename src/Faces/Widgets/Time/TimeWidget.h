#pragma once

#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetLayout.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QFont>
#include <QImage>

#include <algorithm>
#include <optional>
#include <utility>

class Defaults;
class QLocale;
class QPainter;

// The date a widget draws: a fixed one, drawn once, or the start of the
// host's current minute, redrawn at every minute boundary.
struct MinuteClock
{
    std::optional<QDateTime> fixed;

    QDateTime date(const Environment &env) const
    {
        return fixed ? *fixed : ClockTimeline::everyMinute().entry(env.moment());
    }
    Redraw redraw() const { return fixed ? Redraw::Never : Redraw::NextMinute; }
};

// The size classes every widget chooses its layout by. A size exactly on a
// threshold takes the smaller class.
struct CardSize
{
    qreal w = 0;
    qreal h = 0;
    qreal u = 0;

    bool tall() const { return h > 1.5 * u; }
    bool wide() const { return w > 1.9 * u; }
    bool extraWide() const { return w > 3.2 * u; }
    // The room inside the frame's padding, never negative.
    qreal innerWidth() const { return std::max<qreal>(0, w - 0.21 * u); }
    qreal innerHeight() const { return std::max<qreal>(0, h - 0.21 * u); }
};

// What a time widget draws with: its padded frame, its size class, the date
// it shows and the room inside the padding.
struct TimeCard
{
    WidgetFrame frame;
    CardSize size;
    QDateTime date;
    QRectF area;
};

// A widget of the time and the day on a board. It draws inside the card's
// padded frame and redraws at the turn of each minute unless its date is
// fixed. What it draws is kept until the moment it shows, its size, palette
// or settings change, so a repaint within the minute only copies pixels.
class TimeWidget : public PainterItem
{
public:
    explicit TimeWidget(std::optional<QDateTime> now = std::nullopt)
        : m_clock{std::move(now)}
    {}

    // Re-reads the settings the widget shows; false when nothing changed.
    bool applySettings(const Defaults &defaults);

    Redraw nextRedraw(const Environment &) const override { return m_clock.redraw(); }
    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

    // Draws afresh, without the kept pixels.
    virtual void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const = 0;

    const MinuteClock &clock() const { return m_clock; }

protected:
    virtual bool readSettings(const Defaults &) { return false; }
    // The card to draw in; none while the date is unknown or there is no room.
    std::optional<TimeCard> card(const QRectF &bounds, const Environment &env) const;
    // The moment the drawing shows; the kept pixels last while it stays.
    virtual QDateTime shownMoment(const Environment &env) const { return m_clock.date(env); }
    // Widgets whose data change between minutes draw afresh every time.
    virtual bool keepsPixels() const { return true; }
    // Drops the kept pixels after a change the environment does not show.
    void forget() const { m_kept.reset(); }

    MinuteClock m_clock;

private:
    struct Kept
    {
        QImage image;
        QSizeF size;
        QPointF fraction;
        qreal pixelRatio = 1;
        QDateTime moment;
        Environment env;
    };
    mutable std::optional<Kept> m_kept;
};

namespace TimeText {

// The rounded system face at a pixel size (never below one pixel).
QFont rounded(qreal size, QFont::Weight weight);
QColor secondary(const Theme &theme);
QColor withAlpha(const RGB &colour, qreal alpha);
// The sizes of a layout, with the inner room of its padded frame.
CardSize size(const WidgetLayout &layout);
// One line of text; returns the width it took.
qreal line(QPainter &painter,
           const QRectF &rect,
           const QString &text,
           const QFont &font,
           const QColor &colour,
           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
           qreal minimumScale = 1.0,
           bool fixedDigits = false);
qreal width(const QFont &font, const QString &text, bool fixedDigits = false);
// An hour alone as the locale writes it: "6 AM" or "06".
QString hourLabel(int hour, const QLocale &locale);
// A time as hour and minute without a day period ("6:42"), or in the
// locale's short style ("6:42 AM").
QString shortTime(const QDateTime &moment, bool withPeriod, const QLocale &locale);
qreal height(const QFont &font);
// The date in the locale's complete style, then the time in its short one,
// as the clock widgets read.
QString dateAndTime(const QDateTime &moment, const QLocale &locale);

} // namespace TimeText
