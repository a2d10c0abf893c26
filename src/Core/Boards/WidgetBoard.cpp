/*
 * Applies the placement rules of a widget board and settles which glass and tint each card ends up
 * with. Positions are tested with GridRect::isInGrid and GridRect::overlaps, and free places come
 * from WidgetGrid::firstFree. laidOut and halves build boards without those tests, so their input
 * has to fit already, while kept filters a list down to the widgets that pass. The glass and tint
 * enums are turned into stored names and back through tables indexed by enum value.
 */
#include "Core/Boards/WidgetBoard.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace {

// The order must match WidgetGlass, since a value is used as an index here and an index is cast
// back to a value: Tinted is 3 and finds "tinted".
constexpr std::array<const char16_t *, 6> s_glassNames
    = {u"liquid", u"frosted", u"clear", u"tinted", u"ink", u"bare"};
constexpr std::array<const char16_t *, 8> s_tintNames
    = {u"theme", u"album", u"graphite", u"ocean", u"violet", u"rose", u"amber", u"fern"};

// The comparison is exact, so "Ocean" finds nothing while "ocean", at index 3, becomes
// WidgetTint::Ocean.
template<typename Enum, size_t N>
std::optional<Enum> fromName(const std::array<const char16_t *, N> &names, const QString &name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QStringView(names.at(i)))
            return Enum(i);
    }
    return std::nullopt;
}

template<typename Enum, size_t N>
QList<Enum> everyCase()
{
    QList<Enum> list;
    for (size_t i = 0; i < N; ++i)
        list.append(Enum(i));
    return list;
}

// An empty optional never equals a value, so without an id the rects of all widgets are returned.
QList<GridRect> rectsExcept(const QList<WidgetInstance> &widgets, const std::optional<QUuid> &id)
{
    QList<GridRect> rects;
    for (const WidgetInstance &widget : widgets) {
        if (widget.id != id)
            rects.append(widget.rect);
    }
    return rects;
}

} // namespace

const QList<WidgetGlass> &allWidgetGlasses()
{
    static const QList<WidgetGlass> list = everyCase<WidgetGlass, s_glassNames.size()>();
    return list;
}

QString storedName(WidgetGlass glass)
{
    return QString::fromUtf16(s_glassNames.at(size_t(glass)));
}

std::optional<WidgetGlass> widgetGlassFromStoredName(const QString &name)
{
    return fromName<WidgetGlass>(s_glassNames, name);
}

const QList<WidgetTint> &allWidgetTints()
{
    static const QList<WidgetTint> list = everyCase<WidgetTint, s_tintNames.size()>();
    return list;
}

QString storedName(WidgetTint tint)
{
    return QString::fromUtf16(s_tintNames.at(size_t(tint)));
}

std::optional<WidgetTint> widgetTintFromStoredName(const QString &name)
{
    return fromName<WidgetTint>(s_tintNames, name);
}

QString title(WidgetTint tint)
{
    switch (tint) {
    case WidgetTint::Theme:
        return QStringLiteral("Theme");
    case WidgetTint::Album:
        return QStringLiteral("Album Art");
    default:
        break;
    }
    const QString name = storedName(tint);
    return name.left(1).toUpper() + name.mid(1);
}

std::optional<RGB> rgb(WidgetTint tint)
{
    // Scales 0 to 255 down to 0 to 1; dividing by 255.0 keeps the fraction, so 10 gives about
    // 0.039 and not 0.
    const auto bytes = [](int r, int g, int b) { return RGB{r / 255.0, g / 255.0, b / 255.0}; };
    switch (tint) {
    case WidgetTint::Theme:
    case WidgetTint::Album:
        return std::nullopt;
    case WidgetTint::Graphite:
        return bytes(142, 142, 147);
    case WidgetTint::Ocean:
        return bytes(10, 132, 255);
    case WidgetTint::Violet:
        return bytes(160, 92, 255);
    case WidgetTint::Rose:
        return bytes(255, 79, 139);
    case WidgetTint::Amber:
        return bytes(255, 159, 10);
    case WidgetTint::Fern:
        return bytes(48, 200, 94);
    }
    return std::nullopt;
}

WidgetBoard WidgetBoard::laidOut(const QString &id, const QList<Entry> &entries)
{
    WidgetBoard board{id, WidgetGlass::Clear, WidgetTint::Theme, {}};
    for (const Entry &entry : entries) {
        const auto [width, height] = span(entry.size);
        board.widgets.append(
            {QUuid::createUuid(), entry.kind, {entry.column, entry.row, width, height}, {}, {}, {}});
    }
    return board;
}

WidgetBoard WidgetBoard::halves(const QString &id, Face left, Face right)
{
    WidgetBoard board{id, WidgetGlass::Clear, WidgetTint::Theme, {}};
    const auto place = [&](Face face, qint64 column) {
        // The left half covers columns 0 to 5 and the right one 6 to 11, so they touch without
        // overlapping.
        if (const std::optional<WidgetKind> kind = widgetKind(face))
            board.widgets.append({QUuid::createUuid(), *kind, {column, 0, 6, 8}, {}, {}, {}});
    };
    place(left, 0);
    place(right, 6);
    return board;
}

QList<WidgetInstance> WidgetBoard::kept(const QList<WidgetInstance> &widgets)
{
    QList<WidgetInstance> result;
    QSet<QUuid> ids;
    for (const WidgetInstance &widget : widgets) {
        if (!widget.rect.isInGrid() || ids.contains(widget.id))
            continue;
        const bool overlaps = std::any_of(result.cbegin(),
                                          result.cend(),
                                          [&](const WidgetInstance &earlier) {
                                              return earlier.rect.overlaps(widget.rect);
                                          });
        if (overlaps)
            continue;
        // Only kept widgets register their id, so one dropped for its place does not block a later
        // widget with the same id.
        ids.insert(widget.id);
        result.append(widget);
    }
    return result;
}

std::optional<WidgetInstance> WidgetBoard::add(WidgetKind kind, std::optional<WidgetSize> size)
{
    const auto [width, height] = span(size.value_or(WidgetSize::Small));
    const std::optional<GridRect> place = WidgetGrid::firstFree(width,
                                                                height,
                                                                rectsExcept(widgets, {}));
    if (!place)
        return std::nullopt;
    const WidgetInstance widget{QUuid::createUuid(), kind, *place, {}, {}, {}};
    widgets.append(widget);
    return widget;
}

void WidgetBoard::remove(const QUuid &id)
{
    widgets.removeIf([&](const WidgetInstance &widget) { return widget.id == id; });
}

// Works on a copy and assigns it back only after every check has passed, so a refused move leaves
// the board untouched. On free cells the widget simply moves, on one widget the two trade origins,
// and on two or more the final check refuses.
bool WidgetBoard::move(const QUuid &id, qint64 column, qint64 row)
{
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(), [&](const auto &widget) {
        return widget.id == id;
    });
    if (found == widgets.cend())
        return false;
    const qsizetype moving = found - widgets.cbegin();

    QList<WidgetInstance> copy = widgets;
    WidgetInstance &moved = copy[moving];
    const qint64 oldColumn = moved.rect.column;
    const qint64 oldRow = moved.rect.row;
    moved.rect.column = column;
    moved.rect.row = row;
    if (!moved.rect.isInGrid())
        return false;

    QList<qsizetype> hit;
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        if (i != moving && widgets.at(i).rect.overlaps(moved.rect))
            hit.append(i);
    }
    // The moved widget takes the other's origin, not the cell it was dropped on. A 2 by 2 at
    // column 0, dropped at column 5 on a 4 by 2 at column 4, ends at 4 and the other at 0. Had it
    // come from column 10, the 4 by 2 would reach 14 and the move would fail.
    if (hit.size() == 1) {
        WidgetInstance &other = copy[hit.first()];
        moved.rect.column = other.rect.column;
        moved.rect.row = other.rect.row;
        other.rect.column = oldColumn;
        other.rect.row = oldRow;
    }

    // Checks the whole board, as a traded widget may now leave the grid or hit a third one.
    // Widgets are told apart by id, so this relies on ids being unique. An overlap between two
    // other widgets also refuses the move.
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const WidgetInstance &widget = copy.at(i);
        if (!widget.rect.isInGrid())
            return false;
        for (const WidgetInstance &other : std::as_const(copy)) {
            if (other.id != widget.id && other.rect.overlaps(widget.rect))
                return false;
        }
    }
    widgets = copy;
    return true;
}

bool WidgetBoard::fits(const GridRect &rect, const std::optional<QUuid> &ignoring) const
{
    if (!rect.isInGrid())
        return false;
    return std::none_of(widgets.cbegin(), widgets.cend(), [&](const WidgetInstance &widget) {
        return widget.id != ignoring && widget.rect.overlaps(rect);
    });
}

// Changes nothing; the caller has to apply the rect. The widget's own cells count as free in both
// tests, so it may grow over them. A small widget at column 10 cannot become medium in place, as
// 10 + 4 passes 12, so the search takes over.
std::optional<GridRect> WidgetBoard::spot(const QUuid &id, WidgetSize size) const
{
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(), [&](const auto &widget) {
        return widget.id == id;
    });
    if (found == widgets.cend())
        return std::nullopt;
    const auto [width, height] = span(size);
    const GridRect inPlace{found->rect.column, found->rect.row, width, height};
    if (fits(inPlace, id))
        return inPlace;
    return WidgetGrid::firstFree(width, height, rectsExcept(widgets, id));
}

QList<WidgetSize> WidgetBoard::sizes(const QUuid &id) const
{
    QList<WidgetSize> result;
    for (WidgetSize size : {WidgetSize::Small, WidgetSize::Medium, WidgetSize::Large}) {
        if (spot(id, size))
            result.append(size);
    }
    return result;
}

// A 1 by 1 widget is bare whatever glass it or the board has chosen; otherwise its own glass wins
// over the board's.
WidgetGlass WidgetBoard::effectiveGlass(const WidgetInstance &widget) const
{
    if (widget.rect.width == 1 && widget.rect.height == 1)
        return WidgetGlass::Bare;
    return widget.glass.value_or(glass);
}

WidgetTint WidgetBoard::effectiveTint(const WidgetInstance &widget) const
{
    return widget.tint.value_or(tint);
}

// Goes by the effective glass, so a 1 by 1 widget never takes a tint, even on a liquid board.
bool WidgetBoard::takesTint(const WidgetInstance &widget) const
{
    const WidgetGlass effective = effectiveGlass(widget);
    return effective == WidgetGlass::Liquid || effective == WidgetGlass::Frosted
           || effective == WidgetGlass::Tinted;
}

// An album tint on a card whose glass takes no tint, such as clear or ink, does not count.
bool WidgetBoard::usesAlbumTint() const
{
    return std::any_of(widgets.cbegin(), widgets.cend(), [&](const WidgetInstance &widget) {
        return takesTint(widget) && effectiveTint(widget) == WidgetTint::Album;
    });
}
