/*
 * Answers a paint device's metric queries from a pixel size alone, deriving millimetres from a
 * fixed resolution and giving zero for a metric it does not list.
 */
#include "Faces/Kit/UnseenDeviceMetrics.h"

#include <QtMath>

int unseenDeviceMetric(QPaintDevice::PaintDeviceMetric metric, const QSize &size)
{
    constexpr int dpi = 96;
    switch (metric) {
    case QPaintDevice::PdmWidth:
        return size.width();
    case QPaintDevice::PdmHeight:
        return size.height();
    case QPaintDevice::PdmWidthMM:
        // 960 pixels give 960 * 25.4 / 96 = 254 mm.
        return qRound(size.width() * 25.4 / dpi);
    case QPaintDevice::PdmHeightMM:
        return qRound(size.height() * 25.4 / dpi);
    case QPaintDevice::PdmNumColors:
        return 0;
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
        return dpi;
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        // This metric is a fixed-point integer, so a ratio of 1 is the scale factor itself.
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
