/*
 * Fills in the moment to draw and trims a line's rect away from what covers it.
 */
#include "Faces/Kit/Environment.h"

#include <algorithm>

Environment Environment::at(const QDateTime &live) const
{
    Environment result = *this;
    if (!result.now)
        result.now = live;
    return result;
}

QRectF clearOf(const QRectF &line, const QRectF &over)
{
    if (over.isEmpty() || !line.intersects(over))
        return line;
    QRectF kept = line;
    // A line from 0 to 100 under a rect from 80 to 120 ends at 80; max stops the width going
    // negative when the rect covers the whole line.
    if (over.center().x() >= line.center().x())
        kept.setRight(std::max(line.left(), over.left()));
    else
        kept.setLeft(std::min(line.right(), over.right()));
    return kept;
}
