#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <vector>

class QPainter;
struct Environment;

// The texts an item shows, as a screen reader reads an item that gives no
// words of its own: top to bottom, and left to right along a line. The item
// paints once, scaled, into a device that keeps only its texts; pieces drawn
// one after another on one line (digits drawn a cell at a time) join into one
// text, the lines of a wrapped paragraph too, and nothing drawn fully
// transparent counts. A part of the drawing that a reader hears as one
// element says so while it draws (label, group, hide).
class DrawnTexts
{
public:
    struct Text
    {
        QString text;
        QRectF rect; // in the item's coordinates
        // One element of its own: a labelled or grouped part of the drawing.
        bool element = false;
    };

    // Every text, elements as their words, in reading order.
    static QStringList of(const PainterItem &item, const QRectF &bounds, const Environment &env);
    static QList<Text> read(const PainterItem &item, const QRectF &bounds, const Environment &env);
    // The texts as a reader's pieces, in the order given: each element a
    // piece of its own, and the loose texts between two elements one piece,
    // so an element drawn before a text is heard before it.
    static std::vector<AccessiblePart> pieces(const QList<Text> &texts);

    // What the painter draws in rect is one element, heard as the label
    // instead. Nothing happens on any other device, where the label is never
    // made, so items call these as they draw.
    template<typename MakeLabel>
    static void label(QPainter &painter, const QRectF &rect, MakeLabel &&makeLabel)
    {
        if (reads(painter))
            labelAs(painter, rect, makeLabel());
    }
    // What the painter draws in rect is one element: its texts heard together.
    static void group(QPainter &painter, const QRectF &rect);
    // What the painter draws in rect is not read.
    static void hide(QPainter &painter, const QRectF &rect);
    // The painter keeps texts for a reader: it draws nothing on a screen.
    static bool reads(const QPainter &painter);

private:
    static void labelAs(QPainter &painter, const QRectF &rect, const QString &label);
};
