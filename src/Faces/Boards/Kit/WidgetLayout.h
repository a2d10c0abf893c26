#pragma once

#include <QSizeF>

// The measurements a widget lays itself out by: its whole area and the unit,
// the side of a 2×2 widget where it is drawn. Every font, gap and row of a
// widget is a fraction of the unit.
struct WidgetLayout
{
    QSizeF size;
    qreal unit = 0;

    // How many rows a list places in each column, in how many columns, and
    // by how much each row's height grows.
    struct ListFit
    {
        int perColumn = 1;
        int columns = 1;
        qreal scale = 1;

        friend bool operator==(const ListFit &, const ListFit &) = default;
    };

    // The unit in force: the host's when it set one, else one taken from the
    // widget's own size (tall widgets by their height).
    static qreal unitFor(const QSizeF &size, qreal hostUnit);

    // The padding of a padded frame, on every edge.
    qreal pad() const { return 0.105 * unit; }
    // Wider than a small widget (a 4×2 or larger).
    bool wide() const { return size.width() > 1.9 * unit; }
    // Taller than a small widget.
    bool tall() const { return size.height() > 1.5 * unit; }

    // How `count` rows, each `row` units high, fit into a padded frame under
    // an optional header. Short lists grow their rows a little, never shrink
    // them; an unusable row height gives one row in one column.
    ListFit list(int count, qreal row, int maxColumns, bool header) const;
};
