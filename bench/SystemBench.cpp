#include "Core/Boards/BoardDocument.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/System/ProcHostStats.h"
#include "Core/System/SystemStatsModel.h"
#include "Faces/Boards/BoardFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/System/SystemFace.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char **environ;

using namespace std::chrono;

// One full reading of the sampler on this machine, the slow part included:
// the boot clock moves on 31 s between readings so none is skipped as fresh.
static void systemSample(benchmark::State &state)
{
    ProcHostStats host;
    nanoseconds boot = hours(1);
    SystemStatsModel model(host, nullptr, [&] { return boot; });
    for (auto _ : state) {
        boot += seconds(31);
        benchmark::DoNotOptimize(model.poll());
    }
    benchmark::DoNotOptimize(model.snapshot().memoryTotal);
}
BENCHMARK(systemSample)->Unit(benchmark::kMicrosecond);

// The anchor: `top -bn1`, which prints the same processor, memory, swap and
// uptime figures, run to the end with its output thrown away.
static void topBatch(benchmark::State &state)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char top[] = "top";
    char batch[] = "-bn1";
    char *argv[] = {top, batch, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "top", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("top cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(topBatch)->Unit(benchmark::kMicrosecond);

namespace {

SystemSnapshot busySnapshot()
{
    SystemSnapshot s;
    s.cpu = 0.42;
    s.memoryUsed = 12ull << 30;
    s.memoryTotal = 16ull << 30;
    s.diskFree = 20'000'000'000ull;
    s.diskTotal = 500'000'000'000ull;
    s.down = 1'250'000;
    s.up = 80'000;
    s.uptime = 26 * 3600;
    s.battery = BatterySource::Reading{82, false, true, -1};
    for (int i = 0; i < SystemSnapshot::HistoryLength; ++i) {
        s.cpuHistory.append(0.2 + 0.02 * i);
        s.memoryHistory.append(0.7);
        s.downHistory.append(1000.0 * (i % 7));
        s.upHistory.append(300.0 * (i % 5));
    }
    return s;
}

const QSize FullHd(1920, 1080);

} // namespace

// The anchor: one fill of a 1080p frame.
static void fullFrameFill(benchmark::State &state)
{
    QImage frame(FullHd, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), QColor(20, 20, 24));
    }
}
BENCHMARK(fullFrameFill)->Unit(benchmark::kMicrosecond);

// Drawing a system widget afresh over a whole 1080p screen (what a frame
// costs when new figures arrive, every 2 s at most), unit as on a board two
// cards high.
static void systemWidgetDrawing(benchmark::State &state)
{
    const auto kind = WidgetKind(state.range(0));
    QImage frame(FullHd, QImage::Format_ARGB32_Premultiplied);
    Environment env;
    env.widgetUnit = 540;
    env.now = QDateTime(QDate(2026, 12, 16), QTime(15, 0));
    const SystemSnapshot snapshot = busySnapshot();
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame.rect(), env.theme.background.toColor());
        SystemWidget::paint(painter, QRectF(QPointF(), QSizeF(FullHd)), env, kind, snapshot, 8);
    }
    state.SetLabel(storedName(kind).toStdString());
}
BENCHMARK(systemWidgetDrawing)
    ->Arg(int(WidgetKind::System))
    ->Arg(int(WidgetKind::Cpu))
    ->Arg(int(WidgetKind::Network))
    ->Arg(int(WidgetKind::Disk))
    ->Arg(int(WidgetKind::MacBattery))
    ->Unit(benchmark::kMicrosecond);

// Fixed figures from a host that never changes.
class SteadyHost final : public HostStats
{
public:
    std::optional<Ticks> cpuTicks() override { return Ticks{m_busy += 40, m_total += 100}; }
    std::optional<Memory> memory() override { return Memory{12ull << 30, 16ull << 30, 0, 0}; }
    Interfaces interfaceBytes() override
    {
        m_bytes += 250000;
        return {{QStringLiteral("eth0"), {m_bytes, m_bytes / 10}}};
    }
    std::optional<double> uptime() override { return 26 * 3600; }
    std::optional<Volume> volume() override
    {
        return Volume{20'000'000'000ull, 500'000'000'000ull};
    }
    std::optional<double> temperature() override { return std::nullopt; }
    int processorCount() override { return 8; }

private:
    std::uint64_t m_busy = 0;
    std::uint64_t m_total = 0;
    std::uint32_t m_bytes = 0;
};

// A frame of the system face on a 1080p screen between two samples: what the
// host repaints every frame while the figures stand.
static void systemFaceFrame(benchmark::State &state)
{
    const auto kind = WidgetKind(state.range(0));
    SteadyHost host;
    nanoseconds boot = hours(1);
    SystemStatsModel model(host, nullptr, [&] { return boot; });
    for (int i = 0; i < SystemSnapshot::HistoryLength; ++i) {
        boot += seconds(2);
        model.poll();
    }
    SystemFace face(kind, &model);
    QImage frame(FullHd, QImage::Format_ARGB32_Premultiplied);
    Environment env;
    env.widgetUnit = 540;
    env.isCurrentFace = false; // the sampler stays as it is
    env.now = QDateTime(QDate(2026, 12, 16), QTime(15, 0));
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame.rect(), env.theme.background.toColor());
        face.paint(painter, QRectF(QPointF(), QSizeF(FullHd)), env);
    }
    state.SetLabel(storedName(kind).toStdString());
}
BENCHMARK(systemFaceFrame)
    ->Arg(int(WidgetKind::System))
    ->Arg(int(WidgetKind::Cpu))
    ->Arg(int(WidgetKind::Network))
    ->Arg(int(WidgetKind::MacBattery))
    ->Unit(benchmark::kMicrosecond);

// A 1080p board of nine system widgets: every widget drawn afresh because
// new figures arrived (the dearest frame, once per sample), the figures
// standing, and plain cards in the same places as the anchor.
static void systemBoardNewFigures(benchmark::State &state)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    SteadyHost host;
    nanoseconds boot = hours(1);
    SystemStatsModel model(host, nullptr, [&] { return boot; });
    for (int i = 0; i < SystemSnapshot::HistoryLength; ++i) {
        boot += seconds(2);
        model.poll();
    }
    JobStore jobs;
    FaceView::Context context{jobs, false, {}};
    context.system = &model;
    // Argument 2 puts plain cards in the same places: the board's own cost.
    const bool plain = state.range(0) == 2;
    const auto at = [plain](WidgetKind kind, GridRect rect) {
        return WidgetInstance{QUuid::createUuid(),
                              plain ? WidgetKind::Moon : kind,
                              rect,
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
    };
    WidgetBoard board;
    board.id = storedName(Face::Board1);
    board.glass = WidgetGlass::Frosted;
    board.widgets = {at(WidgetKind::System, {0, 0, 4, 4}),
                     at(WidgetKind::Cpu, {4, 0, 4, 2}),
                     at(WidgetKind::Memory, {8, 0, 2, 2}),
                     at(WidgetKind::Disk, {10, 0, 2, 2}),
                     at(WidgetKind::Network, {4, 2, 4, 2}),
                     at(WidgetKind::Uptime, {8, 2, 2, 2}),
                     at(WidgetKind::MacBattery, {10, 2, 2, 2}),
                     at(WidgetKind::Network, {0, 4, 6, 4}),
                     at(WidgetKind::Cpu, {6, 4, 6, 4})};
    BoardDocument document = BoardDocument::standard();
    document.set(board);
    defaults.setString(SettingKey::widgetBoards, *document.json());
    BoardFace face(Face::Board1, context, defaults);
    QImage frame(FullHd, QImage::Format_ARGB32_Premultiplied);
    Environment env;
    env.isCurrentFace = false;
    env.now = QDateTime(QDate(2026, 12, 16), QTime(15, 0));
    const bool fresh = state.range(0) == 1;
    for (auto _ : state) {
        if (fresh) {
            boot += seconds(2);
            model.poll();
        }
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(frame.rect(), env.theme.background.toColor());
        face.paint(painter, QRectF(QPointF(), QSizeF(FullHd)), env);
    }
    state.SetLabel(plain ? "plain cards" : fresh ? "new figures" : "figures standing");
}
BENCHMARK(systemBoardNewFigures)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
