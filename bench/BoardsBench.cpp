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

} // namespace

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
