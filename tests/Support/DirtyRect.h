#pragma once

#include "Support/Render.h"

#include <QDateTime>
#include <QRegion>

#include <gtest/gtest.h>

// The item's dirty rect at env's moment covers every pixel that the next
// second changes: it is the whole frame when `whole`, else less than `share`
// of the frame's area.
template<typename Item, typename Env>
void expectDirtyCoversTheNextSecond(
    const Item &item, const Env &env, QSize size, bool whole, double share)
{
    Env next = env;
    next.now = env.now->addSecs(1);
    const QRect bounds(QPoint(0, 0), size);
    const QRectF dirty = item.dirtyRect(QRectF(bounds), env);
    const QRect changed = changedPixels(render(size, item, env), render(size, item, next));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_TRUE(dirty.toAlignedRect().contains(changed))
        << rectText(dirty) << " misses " << rectText(changed);
    if (whole)
        EXPECT_EQ(dirty, QRectF(bounds));
    else
        EXPECT_LT(dirty.width() * dirty.height(), share * size.width() * size.height());
}

// Repainting only the item's dirty region at env's moment, over the picture
// of that moment, gives the picture of the turn at `next`, which differs:
// the region is less than `share` of the frame's area.
template<typename Item, typename Env>
void expectPartRepaintMatchesWhole(
    const Item &item, const Env &env, const QDateTime &next, QSize size, double share)
{
    Env later = env;
    later.now = next;
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    const QRegion dirty = item.dirtyRegion(bounds, env);
    // The first paint of a large new text can differ from later ones by a
    // few levels at its edges, so each moment is painted once beforehand.
    render(size, item, env);
    render(size, item, later);
    QImage partial = render(size, item, env);
    const QImage whole = render(size, item, later);
    ASSERT_GT(largestDifference(partial, whole), 0) << "the turn changes nothing";
    {
        QPainter painter(&partial);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setClipRegion(dirty);
        painter.fillRect(bounds, later.theme.background.toColor());
        item.paint(painter, bounds, later);
    }
    EXPECT_EQ(largestDifference(partial, whole), 0)
        << "the region " << rectText(dirty.boundingRect()) << " misses "
        << rectText(changedPixels(partial, whole));
    qint64 area = 0;
    for (const QRect &part : dirty)
        area += qint64(part.width()) * part.height();
    EXPECT_LT(double(area), share * size.width() * size.height());
}
