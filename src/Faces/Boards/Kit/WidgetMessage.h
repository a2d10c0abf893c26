#pragma once

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
struct Environment;
struct WidgetLayout;

// The empty, permission and error state of a widget: a symbol at the top,
// the title (and, on larger widgets, a detail) at the bottom, and an optional
// action capsule under them.
struct WidgetMessage
{
    QString symbol;
    QString title;
    std::optional<QString> detail;
    // The action's label; the item runs the action when a tap lands in the
    // capsule that draw() returns.
    std::optional<QString> action;

    // Only widgets wider than 1.9 units or taller than 1.5 show the detail.
    static bool showsDetail(const WidgetLayout &layout);
    // The capsule's height for a unit.
    static qreal actionHeight(qreal unit);

    // Draws the message over the whole widget area (a padded frame of its
    // own) and returns the action capsule's rect, empty without an action.
    QRectF draw(QPainter &painter, const QRectF &bounds, const Environment &env) const;
};
