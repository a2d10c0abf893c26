#pragma once

#include "Support/Render.h"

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
