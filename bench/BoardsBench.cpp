#include "Core/Boards/WidgetBoard.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QSize s_screen(1920, 1080);
const QDateTime s_start(QDate(2026, 5, 4), QTime(10, 0, 5));

struct World
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;

    World() { registerAll(defaults); }
    FaceView::Context context() { return {jobs, false, {}}; }
};

// Twenty-four 2 by 2 widgets fill the grid; the digital clock at the top left
// is drawn as its face so that one card changes every minute.
WidgetBoard fullBoard()
{
    WidgetBoard board;
    board.id = QStringLiteral("deck1");
    board.glass = WidgetGlass::Frosted;
    const QList<WidgetKind> &kinds = allWidgetKinds();
    for (int i = 0; i < 24; ++i) {
        WidgetInstance widget;
        widget.id = QUuid::createUuid();
        widget.kind = i == 0 ? WidgetKind::DigitalClock : kinds[(i * 7) % kinds.size()];
        widget.rect = GridRect{(i % 6) * 2, (i / 6) * 2, 2, 2};
        if (i == 0)
            widget.look = FaceStyle::Swiss;
        board.widgets.append(widget);
    }
    return board;
}

// With `board`, each frame repaints only the board's changing cards.
void paintFrames(benchmark::State &state,
                 const PainterItem &item,
                 const WidgetBoardView *board = nullptr)
{
    QImage target(s_screen, QImage::Format_RGB32);
    const QRectF bounds{QPointF(), QSizeF(s_screen)};
    Environment env;
    int second = 0;
    double dirtyArea = 0;
    for (auto _ : state) {
        env.now = s_start.addSecs(second++ % 3600);
        QPainter painter(&target);
        if (board) {
            const QRegion dirty = board->dirtyRegion(bounds, env);
            for (const QRect &part : dirty)
                dirtyArea += double(part.width()) * part.height();
            painter.setClipRegion(dirty);
        }
        painter.fillRect(bounds, env.theme.background.toColor());
        item.paint(painter, bounds, env);
    }
    // The share of the screen repainted on an average tick.
    if (board && state.iterations() > 0)
        state.counters["dirty_share"] = dirtyArea / double(state.iterations())
                                        / (bounds.width() * bounds.height());
}

// Every cell of the 12 by 8 grid taken by widgets of every kind in turn: a
// band of 2 by 2 cards, a band of 2 by 1, a band of 1 by 1 and a band of 4 by 2.
WidgetBoard packedBoard()
{
    WidgetBoard board;
    board.id = QStringLiteral("deck1");
    board.glass = WidgetGlass::Frosted;
    const QList<WidgetKind> &kinds = allWidgetKinds();
    auto add = [&](qint64 column, qint64 row, qint64 width, qint64 height) {
        WidgetInstance widget;
        widget.id = QUuid::createUuid();
        widget.kind = kinds[board.widgets.size() % kinds.size()];
        widget.rect = GridRect{column, row, width, height};
        board.widgets.append(widget);
    };
    for (qint64 c = 0; c < 12; c += 2)
        add(c, 0, 2, 2);
    for (qint64 r = 2; r < 4; ++r)
        for (qint64 c = 0; c < 12; c += 2)
            add(c, r, 2, 1);
    for (qint64 r = 4; r < 6; ++r)
        for (qint64 c = 0; c < 12; ++c)
            add(c, r, 1, 1);
    for (qint64 c = 0; c < 12; c += 4)
        add(c, 6, 4, 2);
    return board;
}

} // namespace

// The anchor: one fill of the whole screen.
static void fullScreenFill(benchmark::State &state)
{
    QImage target(s_screen, QImage::Format_RGB32);
    const QRectF bounds{QPointF(), QSizeF(s_screen)};
    const Environment env;
    int frame = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        QColor colour = env.theme.background.toColor();
        colour.setRed((colour.red() + frame++) % 256);
        painter.fillRect(bounds, colour);
    }
}
BENCHMARK(fullScreenFill)->Unit(benchmark::kMillisecond);

// A full frame of the packed board, every card drawn.
static void packedBoardFrame(benchmark::State &state)
{
    World world;
    WidgetBoardView view(world.context(), world.defaults);
    view.setBoard(packedBoard());
    paintFrames(state, view);
    state.counters["widgets"] = double(view.board().widgets.size());
}
BENCHMARK(packedBoardFrame)->Unit(benchmark::kMillisecond);

// The packed board's repaint after one widget's data changed: the board
// reports that card alone, and only it is drawn again.
static void packedBoardOneChanged(benchmark::State &state)
{
    World world;
    WidgetBoardView view(world.context(), world.defaults);
    const WidgetBoard board = packedBoard();
    view.setBoard(board);
    QImage target(s_screen, QImage::Format_RGB32);
    const QRectF bounds{QPointF(), QSizeF(s_screen)};
    Environment env;
    env.now = s_start;
    double dirtyArea = 0;
    const QUuid changed = board.widgets.at(board.widgets.size() / 2).id;
    for (auto _ : state) {
        view.widgetChanged(changed);
        const QRegion dirty = view.changedRegion(bounds);
        for (const QRect &part : dirty)
            dirtyArea += double(part.width()) * part.height();
        QPainter painter(&target);
        painter.setClipRegion(dirty);
        painter.fillRect(bounds, env.theme.background.toColor());
        view.paint(painter, bounds, env);
    }
    if (state.iterations() > 0)
        state.counters["dirty_share"] = dirtyArea / double(state.iterations())
                                        / (bounds.width() * bounds.height());
}
BENCHMARK(packedBoardOneChanged)->Unit(benchmark::kMillisecond);

// The anchor: one full frame of the digital clock face.
static void digitalClockFrame(benchmark::State &state)
{
    World world;
    const auto clock = FaceView::makeItem(Face::DigitalClock,
                                          std::nullopt,
                                          world.context(),
                                          world.defaults);
    paintFrames(state, *clock);
}
BENCHMARK(digitalClockFrame)->Unit(benchmark::kMillisecond);

// One full frame of a board with every cell taken.
static void fullBoardFrame(benchmark::State &state)
{
    World world;
    WidgetBoardView view(world.context(), world.defaults);
    view.setBoard(fullBoard());
    paintFrames(state, view);
}
BENCHMARK(fullBoardFrame)->Unit(benchmark::kMillisecond);

// The board's repaint at the turn of a second or minute: only the cards
// whose content changes.
static void fullBoardTick(benchmark::State &state)
{
    World world;
    WidgetBoardView view(world.context(), world.defaults);
    view.setBoard(fullBoard());
    paintFrames(state, view, &view);
}
BENCHMARK(fullBoardTick)->Unit(benchmark::kMillisecond);
