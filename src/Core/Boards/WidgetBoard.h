#pragma once

#include "Core/Boards/WidgetGrid.h"
#include "Core/Boards/WidgetKind.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Look/RGB.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The card style of a board or of one widget.
enum class WidgetGlass { Liquid, Frosted, Clear, Tinted, Ink, Bare };

const QList<WidgetGlass> &allWidgetGlasses();
QString storedName(WidgetGlass glass);
std::optional<WidgetGlass> widgetGlassFromStoredName(const QString &name);

// The tint colour of a card.
enum class WidgetTint { Theme, Album, Graphite, Ocean, Violet, Rose, Amber, Fern };

const QList<WidgetTint> &allWidgetTints();
QString storedName(WidgetTint tint);
std::optional<WidgetTint> widgetTintFromStoredName(const QString &name);
QString title(WidgetTint tint);
// None for the theme's and the artwork's colour.
std::optional<RGB> rgb(WidgetTint tint);

// One widget on a board.
struct WidgetInstance
{
    QUuid id;
    WidgetKind kind = WidgetKind::DigitalClock;
    GridRect rect;
    std::optional<FaceStyle> look;
    std::optional<WidgetGlass> glass;
    std::optional<WidgetTint> tint;

    friend bool operator==(const WidgetInstance &, const WidgetInstance &) = default;
};

// One board: a 12 by 8 grid of widgets in drawing order. Placement keeps every
// widget inside the grid, none overlapping and every id unique; each change
// happens only when it succeeds.
struct WidgetBoard
{
    // The stored name of the board face it belongs to.
    QString id;
    WidgetGlass glass = WidgetGlass::Liquid;
    WidgetTint tint = WidgetTint::Theme;
    QList<WidgetInstance> widgets;

    friend bool operator==(const WidgetBoard &, const WidgetBoard &) = default;

    struct Entry
    {
        WidgetKind kind;
        qint64 column;
        qint64 row;
        WidgetSize size;
    };
    // Glass clear, tint theme, one new widget per entry; no placement test.
    static WidgetBoard laidOut(const QString &id, const QList<Entry> &entries);
    // An older board's two faces side by side, each on half the grid; a face
    // without a widget kind leaves its half empty.
    static WidgetBoard halves(const QString &id, Face left, Face right);

    // The widgets that keep the board's rules, first comer first: in the grid,
    // a new id, no overlap with one kept before.
    static QList<WidgetInstance> kept(const QList<WidgetInstance> &widgets);

    // A new widget at the first free place for the size (small when absent).
    std::optional<WidgetInstance> add(WidgetKind kind, std::optional<WidgetSize> size = {});
    void remove(const QUuid &id);
    // Moves a widget's origin; dropped onto exactly one widget, the two trade
    // origins when both still fit. True when the board changed.
    bool move(const QUuid &id, qint64 column, qint64 row);
    bool fits(const GridRect &rect, const std::optional<QUuid> &ignoring = {}) const;
    // Where the widget would go if resized: in place when it fits, else the
    // first free place.
    std::optional<GridRect> spot(const QUuid &id, WidgetSize size) const;
    // Which of small, medium and large the widget can be resized to.
    QList<WidgetSize> sizes(const QUuid &id) const;

    WidgetGlass effectiveGlass(const WidgetInstance &widget) const;
    WidgetTint effectiveTint(const WidgetInstance &widget) const;
    bool takesTint(const WidgetInstance &widget) const;
    bool usesAlbumTint() const;
};
