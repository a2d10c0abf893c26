#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/DialLayer.h"

#include <QHash>
#include <QRectF>
#include <QSet>

// The Word Clock look of the Clock face: the time told on a grid of words,
// the words of the current time lit and glowing, the rest faint, and four
// dots below for the minutes past the last five.
class WordClockFace final : public ClockLook
{
public:
    struct Cell
    {
        QString id;
        QString word;
        QRectF rect;
    };

    struct Layout
    {
        qreal unit = 0;
        qreal scale = 1; // how far the rows shrank to fit
        QList<QList<Cell>> rows;
        QList<QRectF> dots;
        QRectF area; // everything drawn, glow included
    };

    explicit WordClockFace(ClockFont font = ClockFont::Rounded);

    bool readSettings(const Defaults &defaults) override;
    bool setFont(ClockFont font);

    static qreal unit(const QSizeF &size, qreal typeScale);
    // The words lit at env's minute, and how many of the four dots are on.
    QSet<QString> litWords(const Environment &env) const;
    static int dotsOn(const Environment &env);
    Layout layout(const QRectF &bounds, qreal typeScale) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The lit sentence, each word capitalised: "It Is Ten Minutes Past Three".
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    QFont cellFont(qreal size, bool lit) const;

    ClockFont m_font;
    DialLayer m_layer;
};
