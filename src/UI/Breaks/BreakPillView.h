#pragma once

#include "Core/Breaks/BreakKind.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The pill's picture: a ten-second countdown ring, the break's kind and a
// hint, and the chips to put the break off or skip it.
struct BreakPillView
{
    enum class Chip { OneMinute, FiveMinutes, Skip };

    BreakKind kind = BreakKind::Eye;
    QDateTime ends;
    bool strict = false;
    bool mayPostpone = true;

    // Outer padding included: the capsule hangs 8 below the top.
    QSizeF size() const;
    QList<Chip> chips() const;
    QRectF chipRect(Chip chip) const;
    static QString title(Chip chip);
    // What hovering a chip, or a screen reader, says it does.
    static QString help(Chip chip);
    // The ring as its countdown reads ("Eye break in 10 seconds") and the chips.
    std::vector<AccessiblePart> accessibleParts(const QDateTime &now) const;
    // The whole seconds the ring reads.
    static int secondsLeft(const QDateTime &ends, const QDateTime &now);

    void paint(QPainter &painter, const QDateTime &now) const;

private:
    QRectF capsule() const;
    qreal textsWidth() const;
    qreal chipsWidth() const;
};
