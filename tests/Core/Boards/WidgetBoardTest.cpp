#include "Core/Boards/WidgetBoard.h"

#include "BoardPrinters.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Fixed ids make failures readable.
QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

WidgetInstance widget(int n, GridRect rect, WidgetKind kind = WidgetKind::Note)
{
    return {id(n), kind, rect, {}, {}, {}};
}

WidgetBoard board(QList<WidgetInstance> widgets)
{
    return {QStringLiteral("deck1"), WidgetGlass::Clear, WidgetTint::Theme, widgets};
}

QList<GridRect> rects(const WidgetBoard &board)
{
    QList<GridRect> result;
    for (const WidgetInstance &w : board.widgets)
        result.append(w.rect);
    return result;
}

} // namespace

TEST(WidgetBoard, moveMovesSwapsOrChangesNothing)
{
    struct Case
    {
        const char *name;
        QList<WidgetInstance> widgets;
        int moving;
        qint64 column;
        qint64 row;
        bool changed;
        QList<GridRect> after;
    };
    const Case cases[] = {
        {"onto empty cells",
         {widget(1, {0, 0, 2, 2}), widget(2, {4, 0, 2, 2})},
         1,
         6,
         3,
         true,
         {{6, 3, 2, 2}, {4, 0, 2, 2}}},
        {"onto one widget: the two trade origins",
         {widget(1, {0, 0, 4, 4}), widget(2, {4, 0, 4, 2})},
         1,
         5,
         1,
         true,
         {{4, 0, 4, 4}, {0, 0, 4, 2}}},
        {"small into the adjacent small swaps",
         {widget(1, {0, 0, 2, 2}), widget(2, {2, 0, 2, 2})},
         1,
         1,
         0,
         true,
         {{2, 0, 2, 2}, {0, 0, 2, 2}}},
        {"a swap that would not fit",
         {widget(1, {0, 0, 2, 2}), widget(3, {2, 0, 2, 2}), widget(2, {4, 0, 4, 4})},
         1,
         4,
         0,
         false,
         {{0, 0, 2, 2}, {2, 0, 2, 2}, {4, 0, 4, 4}}},
        {"onto two widgets",
         {widget(1, {0, 4, 4, 4}), widget(2, {0, 0, 2, 2}), widget(3, {2, 0, 2, 2})},
         1,
         0,
         0,
         false,
         {{0, 4, 4, 4}, {0, 0, 2, 2}, {2, 0, 2, 2}}},
        {"out of the grid", {widget(1, {0, 0, 4, 2})}, 1, 10, 0, false, {{0, 0, 4, 2}}},
        {"a hostile origin",
         {widget(1, {0, 0, 4, 2})},
         1,
         std::numeric_limits<qint64>::max(),
         0,
         false,
         {{0, 0, 4, 2}}},
        {"an id not on the board", {widget(1, {0, 0, 2, 2})}, 9, 4, 4, false, {{0, 0, 2, 2}}},
        {"an empty board", {}, 1, 0, 0, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetBoard b = board(c.widgets);
        EXPECT_EQ(b.move(id(c.moving), c.column, c.row), c.changed);
        EXPECT_EQ(rects(b), c.after);
    }
}

TEST(WidgetBoard, addPlacesAtTheFirstFreeOriginOrNowhere)
{
    WidgetBoard b = board({widget(1, {0, 0, 4, 4})});
    const std::optional<WidgetInstance> added = b.add(WidgetKind::Moon);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->rect, GridRect(4, 0, 2, 2));
    EXPECT_EQ(added->kind, WidgetKind::Moon);
    EXPECT_FALSE(added->look || added->glass || added->tint);
    EXPECT_NE(added->id, id(1));
    EXPECT_EQ(b.widgets.size(), 2);
    EXPECT_EQ(b.widgets.last(), *added);

    const std::optional<WidgetInstance> large = b.add(WidgetKind::Cpu, WidgetSize::Large);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->rect, GridRect(6, 0, 4, 4));

    WidgetBoard full = board({widget(1, {0, 0, 12, 8})});
    EXPECT_FALSE(full.add(WidgetKind::Cpu, WidgetSize::Mini));
    EXPECT_EQ(full, board({widget(1, {0, 0, 12, 8})}));
}

TEST(WidgetBoard, removeTakesEveryWidgetWithTheId)
{
    WidgetBoard b = board(
        {widget(1, {0, 0, 1, 1}), widget(2, {1, 0, 1, 1}), widget(1, {2, 0, 1, 1})});
    b.remove(id(7));
    EXPECT_EQ(b.widgets.size(), 3);
    b.remove(id(1));
    EXPECT_EQ(b.widgets, QList<WidgetInstance>{widget(2, {1, 0, 1, 1})});
}

TEST(WidgetBoard, fitsIgnoresOnlyTheGivenWidget)
{
    const WidgetBoard b = board({widget(1, {0, 0, 4, 4}), widget(2, {4, 0, 2, 2})});
    EXPECT_TRUE(board({}).fits({0, 0, 12, 8}));
    EXPECT_FALSE(board({}).fits({0, 0, 13, 8}));
    EXPECT_FALSE(b.fits({2, 0, 2, 2}));
    EXPECT_TRUE(b.fits({2, 0, 2, 2}, id(1)));
    EXPECT_FALSE(b.fits({2, 0, 4, 2}, id(1)));
    EXPECT_TRUE(b.fits({6, 0, 2, 2}));
}

TEST(WidgetBoard, spotAndSizesOfAResize)
{
    // In place when it fits, else the first free origin.
    const WidgetBoard corner = board({widget(1, {10, 6, 2, 2})});
    EXPECT_EQ(corner.spot(id(1), WidgetSize::Small), GridRect(10, 6, 2, 2));
    EXPECT_EQ(corner.spot(id(1), WidgetSize::Large), GridRect(0, 0, 4, 4));
    EXPECT_EQ(corner.sizes(id(1)),
              (QList<WidgetSize>{WidgetSize::Small, WidgetSize::Medium, WidgetSize::Large}));
    EXPECT_TRUE(corner.sizes(id(5)).isEmpty());
    EXPECT_EQ(corner.spot(id(5), WidgetSize::Small), std::nullopt);

    // A crowded board leaves room only for what is there now.
    const WidgetBoard crowded = board(
        {widget(1, {0, 0, 2, 2}), widget(2, {2, 0, 10, 8}), widget(3, {0, 2, 2, 6})});
    EXPECT_EQ(crowded.sizes(id(1)), QList<WidgetSize>{WidgetSize::Small});
}

TEST(WidgetBoard, effectiveLookFallsBackToTheBoard)
{
    WidgetBoard b = board(
        {widget(1, {0, 0, 1, 1}), widget(2, {1, 0, 2, 2}), widget(3, {3, 0, 2, 2})});
    b.glass = WidgetGlass::Liquid;
    b.tint = WidgetTint::Album;
    b.widgets[2].glass = WidgetGlass::Ink;
    b.widgets[2].tint = WidgetTint::Fern;

    EXPECT_EQ(b.effectiveGlass(b.widgets[0]), WidgetGlass::Bare);
    EXPECT_FALSE(b.takesTint(b.widgets[0]));
    EXPECT_EQ(b.effectiveGlass(b.widgets[1]), WidgetGlass::Liquid);
    EXPECT_EQ(b.effectiveTint(b.widgets[1]), WidgetTint::Album);
    EXPECT_EQ(b.effectiveGlass(b.widgets[2]), WidgetGlass::Ink);
    EXPECT_EQ(b.effectiveTint(b.widgets[2]), WidgetTint::Fern);
    EXPECT_TRUE(b.usesAlbumTint());

    // A 1 by 1 widget alone never follows the artwork.
    b.widgets.removeLast();
    b.widgets.removeLast();
    EXPECT_FALSE(b.usesAlbumTint());
}

TEST(WidgetBoard, halvesPutsEachFaceOnHalfTheGrid)
{
    const WidgetBoard b = WidgetBoard::halves("deck2", Face::Photos, Face::Note);
    EXPECT_EQ(b.id, "deck2");
    EXPECT_EQ(b.glass, WidgetGlass::Clear);
    ASSERT_EQ(b.widgets.size(), 2);
    EXPECT_EQ(b.widgets[0].kind, WidgetKind::Photos);
    EXPECT_EQ(b.widgets[0].rect, GridRect(0, 0, 6, 8));
    EXPECT_EQ(b.widgets[1].kind, WidgetKind::Note);
    EXPECT_EQ(b.widgets[1].rect, GridRect(6, 0, 6, 8));
    EXPECT_NE(b.widgets[0].id, b.widgets[1].id);

    // A board face has no widget kind: its half stays empty.
    const WidgetBoard oneSided = WidgetBoard::halves("deck1", Face::Board2, Face::Away);
    ASSERT_EQ(oneSided.widgets.size(), 1);
    EXPECT_EQ(oneSided.widgets[0].rect.column, 6);
}

TEST(WidgetTint, namesTitlesAndColours)
{
    EXPECT_EQ(title(WidgetTint::Album), "Album Art");
    EXPECT_EQ(title(WidgetTint::Ocean), "Ocean");
    EXPECT_EQ(rgb(WidgetTint::Theme), std::nullopt);
    EXPECT_EQ(rgb(WidgetTint::Rose), (RGB{1.0, 79 / 255.0, 139 / 255.0}));
    EXPECT_EQ(widgetTintFromStoredName("rose"), WidgetTint::Rose);
    EXPECT_EQ(widgetTintFromStoredName("Rose"), std::nullopt);
    EXPECT_EQ(widgetGlassFromStoredName("bare"), WidgetGlass::Bare);
    EXPECT_EQ(widgetGlassFromStoredName("glass"), std::nullopt);
}
