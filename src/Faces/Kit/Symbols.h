#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// Symbols by their system names ("moon.stars.fill"), drawn from a vendored
// subset of Material Design Icons and tinted in one colour.
class Symbols final
{
public:
    // Lets a table of names say that they are symbol names, so the test
    // that every name used resolves finds them too.
    static constexpr const char *name(const char *symbol) { return symbol; }

    static bool contains(const QString &name);
    static QStringList names();
    // The SVG resource behind a name; empty for an unknown name.
    static QString resource(const QString &name);

    // Draws the symbol as large as fits, centred in the rect. An unknown
    // name draws nothing and is logged once.
    static void draw(QPainter &painter, const QRectF &rect, const QString &name, const QColor &tint);
};
