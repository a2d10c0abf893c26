#include "Core/Boards/WidgetBoard.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QSize s_screen(1920, 1080);
const QDateTime s_start(QDate(2026, 5, 4), QTime(10, 0, 0));

struct World
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;

    World()
    {
        defaults.setString(SettingKey::weatherPlace, QStringLiteral("Oslo"));
        defaults.setDouble(SettingKey::weatherLatitude, 59.91);
        defaults.setDouble(SettingKey::weatherLongitude, 10.75);
        defaults.setString(SettingKey::countdownTitle, QStringLiteral("Launch"));
        defaults.setDouble(SettingKey::countdownDate, s_start.addDays(40).toSecsSinceEpoch());
    }
    FaceView::Context context() { return {jobs, false, {}}; }
};

// Every time and day widget on one full grid: eight small, four medium and
// two large cards.
WidgetBoard timeBoard()
{
    const struct
    {
        WidgetKind kind;
        GridRect rect;
    } placed[] = {
        {WidgetKind::DigitalClock, {0, 0, 2, 2}},
        {WidgetKind::AnalogClock, {2, 0, 2, 2}},
        {WidgetKind::WordClock, {4, 0, 2, 2}},
        {WidgetKind::DotClock, {6, 0, 2, 2}},
        {WidgetKind::Moon, {8, 0, 2, 2}},
        {WidgetKind::YearProgress, {10, 0, 2, 2}},
        {WidgetKind::WorldClocks, {0, 2, 4, 2}},
        {WidgetKind::Calendar, {4, 2, 4, 2}},
        {WidgetKind::CityDials, {8, 2, 4, 2}},
        {WidgetKind::BigDate, {0, 4, 4, 4}},
        {WidgetKind::DayProgress, {4, 4, 4, 4}},
        {WidgetKind::SunTimes, {8, 4, 4, 2}},
        {WidgetKind::Countdown, {8, 6, 2, 2}},
        {WidgetKind::Weather, {10, 6, 2, 2}},
    };
    WidgetBoard board;
    board.id = QStringLiteral("deck1");
    board.glass = WidgetGlass::Frosted;
    for (const auto &p : placed) {
        WidgetInstance widget;
        widget.id = QUuid::createUuid();
        widget.kind = p.kind;
        widget.rect = p.rect;
        board.widgets.append(widget);
    }
    return board;
}

} // namespace

// The anchor: one fill of the whole screen.
static void fullScreenFill(benchmark::State &state)
{
    QImage target(s_screen, QImage::Format_RGB32);
    const QRectF bounds{QPointF(), QSizeF(s_screen)};
    const QColor colour = Environment().theme.background.toColor();
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(bounds, colour);
    }
}
BENCHMARK(fullScreenFill)->Unit(benchmark::kMillisecond);

// One full frame of the board: at the turn of a minute every widget draws
// afresh (Arg 1); within a minute (Arg 0) they copy what they kept.
static void timeBoardFrame(benchmark::State &state)
{
    World world;
    WidgetBoardView view(world.context(), world.defaults);
    view.setBoard(timeBoard());
    QImage target(s_screen, QImage::Format_RGB32);
    const QRectF bounds{QPointF(), QSizeF(s_screen)};
    Environment env;
    const bool newMinute = state.range(0) != 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        env.now = newMinute ? s_start.addSecs(60 * (step % 1440)) : s_start.addSecs(1 + step % 58);
        QPainter painter(&target);
        painter.fillRect(bounds, env.theme.background.toColor());
        view.paint(painter, bounds, env);
    }
}
BENCHMARK(timeBoardFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The turns of the second between two minutes, with the board's face
// current (Arg 1) or not (Arg 0): a host wakes only when the board asks for
// the next second, and then repaints only the cards that change. Counts the
// rects repainted per tick.
static void timeBoardSecondTick(benchmark::State &state)
{
    World world;
    WidgetBoardView view(world.context(), world.defaults);
    view.setBoard(timeBoard());
    QImage target(s_screen, QImage::Format_RGB32);
    const QRectF bounds{QPointF(), QSizeF(s_screen)};
    Environment env;
    env.isCurrentFace = state.range(0) != 0;
    int second = 0;
    double dirtyArea = 0;
    double dirtyCards = 0;
    for (auto _ : state) {
        // Seconds 1 to 58 of each minute: ticks that turn no minute.
        env.now = s_start.addSecs(1 + second++ % 58);
        if (view.nextRedraw(env) == Redraw::NextMinute)
            continue;
        const QRegion dirty = view.dirtyRegion(bounds, env);
        for (const QRect &part : dirty)
            dirtyArea += double(part.width()) * part.height();
        dirtyCards += dirty.rectCount();
        if (dirty.isEmpty())
            continue;
        QPainter painter(&target);
        painter.setClipRegion(dirty);
        painter.fillRect(bounds, env.theme.background.toColor());
        view.paint(painter, bounds, env);
    }
    if (state.iterations() > 0) {
        state.counters["dirty_share"] = dirtyArea / double(state.iterations())
                                        / (bounds.width() * bounds.height());
        state.counters["dirty_rects"] = dirtyCards / double(state.iterations());
    }
}
BENCHMARK(timeBoardSecondTick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
