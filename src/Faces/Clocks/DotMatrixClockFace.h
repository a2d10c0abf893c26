#pragma once

#include "Core/Clocks/DotFont.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/OptionsClockLook.h"

#include <QImage>
#include <QRectF>

// The Dot Matrix look of the Clock face: the time as a board of round dots
// in a 5 × 7 font, lit dots glowing in the accent colour, unlit ones faint,
// and the long date in small monospaced capitals below.
class DotMatrixClockFace final : public OptionsClockLook
{
public:
    static constexpr int Border = 2;

    struct Layout
    {
        qreal pitch = 0;
        int columns = 0; // of the whole canvas, border included
        QRectF canvas;
        ClockTextLine::Fit date;
        QPointF dateBaseline;
    };

    explicit DotMatrixClockFace(const ClockOptions &options = {});

    static qreal pitch(const QSizeF &size, qreal typeScale, int boardColumns);
    ClockTimeline timeline(const Environment &env) const;
    // The time as drawn ("12:34", "12:34:56").
    QString text(const Environment &env) const;
    Layout layout(const QRectF &bounds,
                  qreal typeScale,
                  const QString &text,
                  const QString &date) const;
    // The centre of a dot cell of the canvas.
    static QPointF dotCentre(const QRectF &canvas, qreal pitch, int column, int row);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    struct BoardKey
    {
        QString text;
        qreal pitch = 0;
        qreal pixelRatio = 0;
        RGB unlit;
        RGB lit;
        bool light = false;
        bool night = false;

        friend bool operator==(const BoardKey &, const BoardKey &) = default;
    };

    QString date(const Environment &env) const;
    void renderBoard(const BoardKey &key) const;

    mutable BoardKey m_key;
    mutable QImage m_board;
    ClockTextLine m_date;
};
