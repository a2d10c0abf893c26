#pragma once

#include "Core/System/SystemSnapshot.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
struct Environment;

// Processor, memory, disk and network in one card, the uptime in the header.
namespace SystemSummaryWidget {

struct Row
{
    QString symbol;
    QString title;
    QString value;
    std::optional<double> fraction;

    friend bool operator==(const Row &, const Row &) = default;
};

// The rows a card of this size shows: three on a small card, four otherwise.
QList<Row> rows(const SystemSnapshot &snapshot, const QSizeF &size, qreal unit);

void paint(QPainter &painter,
           const QRectF &bounds,
           const Environment &env,
           const SystemSnapshot &snapshot);

} // namespace SystemSummaryWidget
