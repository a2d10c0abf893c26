#pragma once

#include "Faces/PainterItem.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

class QFont;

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

    // Where the time is drawn: all that changes from one second to the next.
    QRectF timeRect(const QRectF &bounds) const;

private:
    QFont timeFont(const QRectF &bounds) const;
    void drawTitle(QPainter &painter, const QRectF &bounds, const Environment &env) const;
    void drawTime(QPainter &painter, const QRectF &bounds, const Environment &env) const;
    const QImage &glyph(QChar character, const QFont &font, const QColor &ink) const;

    State m_state;
    // Large glyphs are outlines Qt fills anew on every paint; one image per
    // character keeps a ticking clock cheap.
    mutable QHash<QChar, QImage> m_glyphs;
    mutable QString m_glyphsKey;
};
