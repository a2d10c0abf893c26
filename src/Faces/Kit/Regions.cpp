#include "Faces/Kit/Regions.h"

#include <span>

namespace Regions {

namespace {

QRegion unite(std::span<const QRect> rects)
{
    constexpr std::size_t Few = 8;
    if (rects.size() <= Few) {
        QRegion region;
        for (const QRect &rect : rects)
            region += rect;
        return region;
    }
    const std::size_t half = rects.size() / 2;
    return unite(rects.first(half)) + unite(rects.subspan(half));
}

} // namespace

QRegion united(const QList<QRect> &rects)
{
    return unite(std::span<const QRect>(rects.constData(), std::size_t(rects.size())));
}

QRegion grown(const QRegion &region, int margin)
{
    QList<QRect> rects;
    rects.reserve(region.rectCount());
    for (const QRect &rect : region)
        rects.append(rect.adjusted(-margin, -margin, margin, margin));
    return united(rects);
}

} // namespace Regions
