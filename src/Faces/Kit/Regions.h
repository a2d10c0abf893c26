#pragma once

#include <QList>
#include <QRegion>

// Regions of many small rectangles (a frame's scattered changes): built by
// uniting halves, since adding the rectangles one by one takes time growing
// with the square of their number.
namespace Regions {

QRegion united(const QList<QRect> &rects);
// Each rectangle grown by `margin` pixels on every side, united.
QRegion grown(const QRegion &region, int margin);

} // namespace Regions
