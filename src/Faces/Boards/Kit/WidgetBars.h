#pragma once

#include "Faces/Boards/Kit/WidgetLayout.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

// A bar chart of equal columns standing on the bottom edge, with optional
// labels under them. One bar (the last unless told) is drawn in the tint and
// its label in the primary colour; the rest are faint.
namespace WidgetBars {

struct Column
{
    QRectF bar;
    // Empty when the column has no label.
    QRectF label;
    bool highlighted = false;
};

// Where each column's bar and label go in the rect.
QList<Column> columns(const QRectF &rect,
                      const QList<double> &values,
                      qsizetype labelCount,
                      std::optional<int> highlight,
                      const WidgetLayout &layout);
void draw(QPainter &painter,
          const QRectF &rect,
          const QList<double> &values,
          const QStringList &labels,
          std::optional<int> highlight,
          const QColor &tint,
          const QColor &faint,
          const WidgetLayout &layout,
          const QColor &labelPrimary,
          const QColor &labelSecondary);

} // namespace WidgetBars
