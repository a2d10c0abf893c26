#pragma once

#include "Platform/BatterySource.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
struct Environment;
struct Theme;

// This machine's own battery as a ring with its charge and state.
namespace MacBatteryWidget {

// Red when low off power, green while charging, else the accent.
QColor tint(const BatterySource::Reading &reading, const Theme &theme);
// "1 h 35 m to full", "Charging", "On power", "On battery".
QString status(const BatterySource::Reading &reading);
// "Battery 82 percent, On power".
QString accessibleLabel(const BatterySource::Reading &reading);

void paint(QPainter &painter,
           const QRectF &bounds,
           const Environment &env,
           const std::optional<BatterySource::Reading> &reading);

} // namespace MacBatteryWidget
