#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Core/Look/Theme.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

class Defaults;

// The rules of the board editor that need no widgets: where a drag lands,
// what the gallery lists and what the inspector offers.
namespace BoardEditing {

// Where a drag of one widget would land, tried on a copy of the board.
struct Drag
{
    QUuid id;
    GridRect rect;
    bool fits = false;

    friend bool operator==(const Drag &, const Drag &) = default;
};
// None for a widget not on the board.
std::optional<Drag> drag(const WidgetBoard &board,
                         const QUuid &id,
                         const QPointF &translation,
                         const QSizeF &box);
// The origin to move to when the drag ends; none when it may not land or
// lands where the widget already is.
std::optional<std::pair<qint64, qint64>> drop(const WidgetBoard &board, const Drag &drag);

// The palette boards are drawn in outside the display.
Theme theme(const Defaults &defaults);

// The widget the inspector shows: the picked one when it is on the board,
// else the first; none on an empty board.
std::optional<WidgetInstance> shown(const WidgetBoard &board, const std::optional<QUuid> &picked);
QString countLabel(qsizetype count);

// The gallery's kinds, by category in gallery order; a query (trimmed of
// spaces and tabs) matches titles and category names and overrides the
// category.
QList<WidgetKind> galleryKinds(std::optional<WidgetCategory> category, const QString &query);
QString galleryFooter(const std::optional<QString> &added, bool full, const QString &boardTitle);
QString addedSentence(WidgetKind kind, WidgetSize size, const QString &boardTitle);
bool hasRoom(const WidgetBoard &board, WidgetSize size);
// The preview of a size at a unit of 84 with gaps of 10.
QSizeF previewSize(WidgetSize size);
QString categorySymbol(WidgetCategory category);

// The inspector's size rows: the sizes the widget can take, and its own
// size whatever the board allows.
std::optional<WidgetSize> sizeOf(const GridRect &rect);
QList<WidgetSize> offeredSizes(const WidgetBoard &board, const WidgetInstance &widget);

// The look rows: the first row (tagged none) and the looks after it.
struct Looks
{
    QString firstTitle;
    QList<FaceStyle> rest;
};
// None when the kind has fewer than two looks.
std::optional<Looks> looks(WidgetKind kind);
// The look the picker shows: world clocks and the calendar show their first
// look as no look.
std::optional<FaceStyle> shownLook(const WidgetInstance &widget);

struct Step
{
    const char *symbol;
    const char *name;
    qint64 columns;
    qint64 rows;
};
const QList<Step> &steps();
bool canStep(const WidgetBoard &board, const WidgetInstance &widget, const Step &step);

// Where a kind's settings live, when outside this page.
std::optional<QString> sourceNote(WidgetKind kind);
QString glassTitle(WidgetGlass glass);

} // namespace BoardEditing
