#pragma once

#include <QPaintDevice>
#include <QSize>

// The metrics of a device that records drawing and shows nothing: its size in
// pixels at 96 dots an inch, 32 bits deep, at one device pixel a pixel.
int unseenDeviceMetric(QPaintDevice::PaintDeviceMetric metric, const QSize &size);
