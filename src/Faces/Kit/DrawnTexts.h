#pragma once

#include <QRectF>
#include <QStringList>

class PainterItem;
struct Environment;

// The texts an item shows, in the order it draws them, as a screen reader
// reads an item that gives no words of its own. The item paints once, scaled,
// into a device that keeps only its texts; pieces drawn one after another on one
// line (digits drawn a cell at a time) join into one text, and nothing drawn
// fully transparent counts.
class DrawnTexts
{
public:
    static QStringList of(const PainterItem &item, const QRectF &bounds, const Environment &env);
};
