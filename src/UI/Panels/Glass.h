#pragma once

#include <QColor>

class QPainter;
class QPainterPath;

// The background of small floating panels. Nothing here blurs what lies
// behind, so glass is a dark translucent fill with a thin light rim, and
// fully opaque when no compositor would blend it.
class Glass final
{
public:
    enum class Backing { Translucent, Opaque };

    static QColor fill(Backing backing);
    static void paint(QPainter &painter, const QPainterPath &shape, Backing backing);
};
