#pragma once

#include "Core/System/SystemSnapshot.h"

#include <QRectF>

class QPainter;
struct Environment;

// The receive and send rates, with a chart of their recent history when
// the card has room.
namespace NetworkWidget {

enum class Layout { Tall, Strip, Compact };
Layout layout(const QSizeF &size, qreal unit);
// The chart's top: the larger history value, and at least 1 byte per second.
double peak(const SystemSnapshot &snapshot);

void paint(QPainter &painter,
           const QRectF &bounds,
           const Environment &env,
           const SystemSnapshot &snapshot);

} // namespace NetworkWidget
