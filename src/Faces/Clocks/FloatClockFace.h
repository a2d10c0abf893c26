#pragma once

#include "Core/Time/Spring.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/OptionsClockLook.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>

#include <optional>

// The Float look of the Clock face: one row of huge heavy rounded digits
// without separators, each in its own colour, nudged up and down in turn,
// each changing digit rolling to its new value on a spring.
class FloatClockFace final : public OptionsClockLook
{
public:
    static constexpr Spring Roll{0.6, 0.75};

    struct Glyph
    {
        QChar character;
        QColor colour;
        QPointF baseline;
        qreal advance = 0;
    };

    explicit FloatClockFace(const ClockOptions &options = {});

    static const QList<RGB> &colours();
    static qreal size(const QSizeF &area, qreal typeScale, int characters);
    ClockTimeline timeline(const Environment &env) const;
    QString digits(const Environment &env) const;
    QList<Glyph> layout(const QRectF &bounds, const Environment &env, const QString &digits) const;
    // Seconds into the roll of env's entry; none at rest.
    std::optional<double> rollTime(const Environment &env) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The time, with its seconds when they show.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    QDateTime previousEntry(const Environment &env) const;
    void drawGlyph(QPainter &painter, const Glyph &glyph, qreal size, qreal dy, qreal opacity) const;

    mutable QDateTime m_painted;
    mutable QDateTime m_rollEntry;
    // Glyph images by character, colour and size: big glyphs cost a path
    // fill each otherwise.
    mutable QHash<QString, QImage> m_glyphs;
    mutable qreal m_glyphSize = 0;
};
