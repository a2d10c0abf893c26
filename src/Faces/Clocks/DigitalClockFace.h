#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Clocks/ClockTextLine.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

// The Digital look of the Clock face: the time in large digits, the seconds
// beside it when they are on, and the long date beneath, centred. It follows
// the clock settings and draws in the palette's text colours only, over
// whatever lies behind it.
class DigitalClockFace final : public PainterItem
{
public:
    // What one entry shows.
    struct Texts
    {
        QString time;
        QString seconds; // empty while seconds are off
        QString date;

        friend bool operator==(const Texts &, const Texts &) = default;
    };

    explicit DigitalClockFace(const ClockOptions &options = {});

    bool setOptions(const ClockOptions &options); // false when nothing changed
    const ClockOptions &options() const { return m_options; }

    // The size of the time's digits before any fitting.
    static qreal base(const QSizeF &size, qreal typeScale, bool seconds);
    // Ticks every second only while seconds show on the current face.
    ClockTimeline timeline(const Environment &env) const;
    Texts texts(const Environment &env) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The time: hour and minute in the user's locale.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    struct Layout
    {
        ClockTextLine::Fit time;
        ClockTextLine::Fit seconds;
        ClockTextLine::Fit date;
        qreal gap = 0;
        qreal rowWidth = 0;
        qreal rowAscent = 0;
        qreal rowHeight = 0;
        qreal spacing = 0;

        qreal height() const { return rowHeight + spacing + date.height(); }
    };

    // The texts but the seconds and the layout they take change once a
    // minute at most; ticks only swap the seconds in.
    struct MinuteTexts
    {
        qint64 minute = 0;
        ClockOptions options;
        QString time;
        QString date;
    };
    struct LayoutKey
    {
        QSizeF size;
        qreal typeScale = 0;
        ClockOptions options;
        QString time;
        QString date;
        qsizetype secondsLength = 0;

        friend bool operator==(const LayoutKey &, const LayoutKey &) = default;
    };

    Layout layout(const QSizeF &size, qreal typeScale, const Texts &texts) const;
    Layout measureLayout(const QSizeF &size, qreal typeScale, const Texts &texts) const;
    Layout layoutAt(qreal base, qreal width, const Texts &texts) const;
    void drawTime(QPainter &painter,
                  const QPointF &top,
                  const Layout &layout,
                  const Environment &env) const;
    void drawDate(QPainter &painter,
                  const QPointF &top,
                  const Layout &layout,
                  const Environment &env) const;

    ClockOptions m_options;
    ClockTextLine m_time;
    ClockTextLine m_seconds;
    ClockTextLine m_date;
    mutable std::optional<MinuteTexts> m_minuteTexts;
    mutable std::optional<std::pair<LayoutKey, Layout>> m_layout;
};
