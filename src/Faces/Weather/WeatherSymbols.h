#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// The weather symbols, drawn by our own code: a sun, a moon, clouds and
// what falls from them. Multicolour draws them in their own colours;
// otherwise they are shades of the tint.
class WeatherSymbols final
{
public:
    static bool contains(const QString &name);
    static QStringList names();
    static void draw(QPainter &painter,
                     const QRectF &rect,
                     const QString &name,
                     const QColor &tint,
                     bool multicolour);
};
