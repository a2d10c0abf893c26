/*
 * Checks the rules behind editing a widget board without opening a window: trying a drag and
 * turning it into a move, listing and labelling the gallery, and deciding which sizes, looks and
 * steps are offered. Boards are built by hand with widget() and passed to the BoardEditing
 * functions, whose answers are compared with expected places, texts and flags. A rect is column,
 * row, width and height, on a grid of 12 columns and 8 rows. The drag and step tests also compare
 * the board with an earlier copy, since asking must not change it.
 */
#include "UI/Settings/Widgets/BoardEditing.h"
#include "Core/Boards/WidgetBoard.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Each call makes a new id, so widgets of the same kind and place can still be told apart. The
// empty braces leave the look, glass and tint unset.
WidgetInstance widget(WidgetKind kind, GridRect rect)
{
    return WidgetInstance{QUuid::createUuid(), kind, rect, {}, {}, {}};
}

const QSizeF Box(480, 300);

// The distance between two cells of the box, on a board of square cells.
qreal cellStep()
{
    // Measured from left edge to left edge, so any gap between cells is included and a multiple of
    // the step is exactly that many columns.
    return WidgetGrid::frame({1, 0, 1, 1}, Box, true).left()
           - WidgetGrid::frame({0, 0, 1, 1}, Box, true).left();
}

TEST(BoardEditing, ADragIsTriedOnACopyAndOnlyAnAllowedNewPlaceIsMoved)
{
    struct Case
    {
        const char *name;
        QList<GridRect> others;
        GridRect dragged;
        qreal cells; // to the right
        GridRect shown;
        // Kept apart from the next flag because a drag that ends where it began fits and yet is no
        // move, as in the first case.
        bool fits;
        bool moves;
    };
    // A drag of 0.4 cells rounds back to column 0. One of 400 cells is held at column 10, the last
    // where a width of 2 still ends at 12. In the refused case the widget lands on columns 3 to 6
    // and so touches both the one at column 4 and the one at column 6, which leaves no single
    // partner to swap with.
    const Case cases[] = {
        {"less than half a cell stays", {}, {0, 0, 2, 2}, 0.4, {0, 0, 2, 2}, true, false},
        {"far past the edge stops at the last column",
         {},
         {0, 0, 2, 2},
         400,
         {10, 0, 2, 2},
         true,
         true},
        {"onto one of the same size swaps", {{4, 0, 2, 2}}, {0, 0, 2, 2}, 4, {4, 0, 2, 2}, true, true},
        {"over two others is refused",
         {{4, 0, 2, 2}, {6, 0, 2, 2}},
         {0, 0, 4, 2},
         3,
         {3, 0, 4, 2},
         false,
         false},
        {"a free place", {{4, 0, 2, 2}}, {0, 0, 2, 2}, 1, {1, 0, 2, 2}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetBoard board;
        for (const GridRect &rect : c.others)
            board.widgets.append(widget(WidgetKind::Cpu, rect));
        const WidgetInstance moving = widget(WidgetKind::DigitalClock, c.dragged);
        // Added last, so that widgets.last() finds it again after the move, a swap included.
        board.widgets.append(moving);
        const WidgetBoard before = board;

        // The 3 is a slight slip downwards, too small to change the row: each expected place stays
        // in row 0.
        const auto drag = BoardEditing::drag(board, moving.id, {c.cells * cellStep(), 3}, Box);
        ASSERT_TRUE(drag);
        EXPECT_EQ(drag->rect, c.shown);
        EXPECT_EQ(drag->fits, c.fits);
        EXPECT_EQ(board, before) << "only a copy is moved";
        const auto drop = BoardEditing::drop(board, *drag);
        EXPECT_EQ(drop.has_value(), c.moves);
        if (drop) {
            // The drop only names a target column and row. The board changes here, and move() has
            // to accept what drop() offered, including the trade of places in the swap case.
            EXPECT_TRUE(board.move(moving.id, drop->first, drop->second));
            EXPECT_EQ(board.widgets.last().rect, c.shown);
        }
    }
    WidgetBoard empty;
    // An id that is on no board gives no drag at all.
    EXPECT_FALSE(BoardEditing::drag(empty, QUuid::createUuid(), {10, 0}, Box));
    // A box of no size keeps the widget where it is.
    WidgetBoard one;
    one.widgets.append(widget(WidgetKind::Cpu, {2, 2, 2, 2}));
    // Without a cell size the offset of 500 cannot be counted in cells, so the drag still exists
    // but offers no move.
    const auto still = BoardEditing::drag(one, one.widgets.first().id, {500, 500}, {});
    ASSERT_TRUE(still);
    EXPECT_EQ(still->rect, (GridRect{2, 2, 2, 2}));
    EXPECT_FALSE(BoardEditing::drop(one, *still));
}

TEST(BoardEditing, TheGalleryListsByCategoryUnlessAQueryIsTyped)
{
    const QList<WidgetKind> day = widgetKinds(WidgetCategory::Day);
    // A query of nothing but white space counts as no query, so the category decides.
    EXPECT_EQ(BoardEditing::galleryKinds(WidgetCategory::Day, u" \t "_qs), day);
    // No category means every kind, starting with those of the Time category.
    EXPECT_EQ(BoardEditing::galleryKinds(std::nullopt, QString()).size(), allWidgetKinds().size());
    EXPECT_EQ(BoardEditing::galleryKinds(std::nullopt, QString()).first(),
              widgetKinds(WidgetCategory::Time).first());

    // Case and surrounding spaces make no difference. Asking under Desk shows that the weather
    // kinds are found by the query and not by the category.
    for (const QString &query : {u"weather"_qs, u"WEATHER"_qs, u"  Weather "_qs}) {
        SCOPED_TRACE(query.toStdString());
        const QList<WidgetKind> found = BoardEditing::galleryKinds(WidgetCategory::Desk, query);
        for (WidgetKind kind : widgetKinds(WidgetCategory::Weather))
            EXPECT_TRUE(found.contains(kind)) << title(kind).toStdString();
    }
    // The category plays no part while a query is there.
    EXPECT_TRUE(BoardEditing::galleryKinds(WidgetCategory::Day, u"analog"_qs)
                    .contains(WidgetKind::AnalogClock));
    EXPECT_TRUE(BoardEditing::galleryKinds(std::nullopt, u"zzqx"_qs).isEmpty());
}

TEST(BoardEditing, TheGalleryFooterAndSizesFollowTheRoomLeft)
{
    // Only a 2 by 2 place is free, at the bottom right.
    WidgetBoard board;
    // The first widget fills rows 0 to 5 and the second fills columns 0 to 9 of rows 6 and 7. That
    // leaves columns 10 and 11 of the last two rows, where the Small one added below must go.
    board.widgets.append(widget(WidgetKind::Cpu, {0, 0, 12, 6}));
    board.widgets.append(widget(WidgetKind::Memory, {0, 6, 10, 2}));
    EXPECT_TRUE(BoardEditing::hasRoom(board, WidgetSize::Small));
    EXPECT_FALSE(BoardEditing::hasRoom(board, WidgetSize::Medium));
    EXPECT_FALSE(BoardEditing::hasRoom(board, WidgetSize::Large));
    const auto added = board.add(WidgetKind::Moon, WidgetSize::Small);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->rect, (GridRect{10, 6, 2, 2}));
    EXPECT_FALSE(BoardEditing::hasRoom(board, WidgetSize::Small));

    const QString sentence = BoardEditing::addedSentence(WidgetKind::Moon,
                                                         WidgetSize::Small,
                                                         u"Widgets 2"_qs);
    EXPECT_EQ(sentence, u"Moon, Small, is on Widgets 2."_qs);
    struct Case
    {
        std::optional<QString> added;
        bool full;
        QString footer;
    };
    // What was just added comes first, with the note about a full board joined to it. Only when
    // nothing was added does the footer tell how to make room or what to click.
    const Case cases[] = {
        {sentence, false, sentence},
        {sentence, true, sentence + u" Widgets 2 is now full."_qs},
        {std::nullopt,
         true,
         u"Widgets 2 is full. Remove a widget or make one smaller to add another."_qs},
        {std::nullopt, false, u"Click a size to put it on Widgets 2."_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.footer.toStdString());
        EXPECT_EQ(BoardEditing::galleryFooter(c.added, c.full, u"Widgets 2"_qs), c.footer);
    }
    EXPECT_EQ(BoardEditing::previewSize(WidgetSize::Small), QSizeF(84, 84));
    // A Medium preview is as wide as two Small ones and a gap of 10: 84 + 10 + 84 = 178. Large has
    // that length on both sides.
    EXPECT_EQ(BoardEditing::previewSize(WidgetSize::Medium), QSizeF(178, 84));
    EXPECT_EQ(BoardEditing::previewSize(WidgetSize::Large), QSizeF(178, 178));
}

TEST(BoardEditing, TheInspectorOffersTheWidgetsOwnSizeAndTheLooksOfItsFace)
{
    WidgetBoard board;
    board.glass = WidgetGlass::Liquid;
    const WidgetInstance mini = widget(WidgetKind::Cpu, {0, 0, 1, 1});
    // Six of the 12 columns over all 8 rows, which is what the Half size means.
    const WidgetInstance half = widget(WidgetKind::Weather, {6, 0, 6, 8});
    board.widgets = {mini, half};
    EXPECT_EQ(BoardEditing::sizeOf(mini.rect), WidgetSize::Mini);
    EXPECT_TRUE(BoardEditing::offeredSizes(board, mini).contains(WidgetSize::Mini));
    EXPECT_FALSE(board.takesTint(mini)) << "a mini card is bare whatever its glass";
    EXPECT_EQ(BoardEditing::sizeOf(half.rect), WidgetSize::Half);
    // The list still starts at Small for a widget that is Half; its own size is in it as well, so
    // that a picker can show the present state.
    EXPECT_EQ(BoardEditing::offeredSizes(board, half).first(), WidgetSize::Small);
    EXPECT_TRUE(BoardEditing::offeredSizes(board, half).contains(WidgetSize::Half));
    // A rect that matches no named size gives no size, not the nearest one.
    EXPECT_EQ(BoardEditing::sizeOf({0, 0, 3, 3}), std::nullopt);

    const auto cities = BoardEditing::looks(WidgetKind::WorldClocks);
    ASSERT_TRUE(cities);
    EXPECT_EQ(cities->firstTitle, u"Cities"_qs);
    // The first look has only a title and is not repeated among the rest, because it stands for
    // having no look of its own.
    EXPECT_EQ(cities->rest, QList<FaceStyle>{FaceStyle::Map});
    WidgetInstance world = widget(WidgetKind::WorldClocks, {0, 0, 4, 2});
    // A stored look that equals the first entry is reported as none, so both ways of storing it
    // show the same entry.
    world.look = FaceStyle::Cities;
    EXPECT_EQ(BoardEditing::shownLook(world), std::nullopt);
    world.look = FaceStyle::Map;
    EXPECT_EQ(BoardEditing::shownLook(world), FaceStyle::Map);

    const auto clock = BoardEditing::looks(WidgetKind::DigitalClock);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->firstTitle, u"As the Clock face"_qs);
    EXPECT_EQ(clock->rest.size(), 10);
    EXPECT_EQ(BoardEditing::looks(WidgetKind::NowPlaying)->firstTitle,
              u"As the Now Playing face"_qs);
    // Kinds without a choice of look give nothing, not an empty list.
    EXPECT_FALSE(BoardEditing::looks(WidgetKind::Weather));
    EXPECT_FALSE(BoardEditing::looks(WidgetKind::Cpu));
    EXPECT_FALSE(BoardEditing::sourceNote(WidgetKind::Cpu));
    EXPECT_EQ(BoardEditing::sourceNote(WidgetKind::CityDials),
              u"Its cities are set under Faces \u203A World Clocks."_qs);
    EXPECT_EQ(BoardEditing::countLabel(0), u"0 widgets"_qs);
    EXPECT_EQ(BoardEditing::countLabel(1), u"1 widget"_qs);
    EXPECT_EQ(BoardEditing::countLabel(9), u"9 widgets"_qs);
}

TEST(BoardEditing, APlaceButtonIsOfferedOnlyWhenTheStepSucceeds)
{
    const auto &steps = BoardEditing::steps();
    // A name that matches no step falls back to the first one, so the directions in the table must
    // be spelled exactly as in steps().
    const auto step = [&](const char *name) {
        for (const auto &s : steps) {
            if (QLatin1String(s.name) == QLatin1String(name))
                return s;
        }
        return steps.first();
    };
    struct Case
    {
        const char *name;
        GridRect moving;
        QList<GridRect> others;
        const char *direction;
        bool offered;
    };
    // In the last case a trade would put the small at column 2 and the medium at column 0. The
    // medium then spans columns 0 to 3 and covers the small, so the step is refused. Two smalls
    // end up on columns 0 to 1 and 2 to 3 and stay clear of each other.
    const Case cases[] = {
        {"left from column 0", {0, 3, 2, 2}, {}, "left", false},
        {"right at the right edge", {10, 3, 2, 2}, {}, "right", false},
        {"up from row 0", {4, 0, 2, 2}, {}, "up", false},
        {"down into free room", {4, 0, 2, 2}, {}, "down", true},
        {"two minis trade places", {0, 0, 1, 1}, {{1, 0, 1, 1}}, "right", true},
        // The two trade origins and neither overlaps afterwards.
        {"a small into a small beside it", {0, 0, 2, 2}, {{2, 0, 2, 2}}, "right", true},
        {"a small into a medium beside it", {0, 0, 2, 2}, {{2, 0, 4, 2}}, "right", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WidgetBoard board;
        for (const GridRect &rect : c.others)
            board.widgets.append(widget(WidgetKind::Cpu, rect));
        const WidgetInstance moving = widget(WidgetKind::Moon, c.moving);
        board.widgets.append(moving);
        const WidgetBoard before = board;
        EXPECT_EQ(BoardEditing::canStep(board, moving, step(c.direction)), c.offered);
        EXPECT_EQ(board, before);
    }
}

} // namespace
