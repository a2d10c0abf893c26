/*
 * Drives the display's face host through two situations: a frame between two faces, and a track
 * change on a board of cards. HostRig ties the stores, a fixed clock and a hand-stepped motion
 * time to one FaceContainerView. The first benchmark paints straight into an image; the second
 * shows the widget, lets the event loop paint it and has PaintedArea add up the pixels. Both write
 * their settings before building the rig, because its face store is constructed from them.
 */
#include "Core/Boards/BoardDocument.h"
#include "Core/Faces/FaceStore.h"
#include "Core/Jobs/JobStore.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Boards/WidgetView.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Display/FaceMaker.h"

#include "Support/ManualClock.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// The display's face host over the stored faces, on a fixed clock and a
// motion time the bench steps by hand.
struct HostRig
{
    // The lambdas hold this and a reference to the caller's defaults, so the rig must stay where
    // it was built and the defaults must outlive it.
    explicit HostRig(Defaults &defaults, NowPlayingModel *music = nullptr)
        : store(defaults)
        , host(
              store,
              [this, &defaults, music](Face face) {
                  FacePageContext context{jobs, defaults, clock};
                  context.nowPlaying = music;
                  return makeFace(face, context);
              },
              nullptr,
              clock,
              [this] { return now; })
    {}

    // Members are built in this order. The host comes last because it takes the store and the
    // clock, and its lambdas read jobs and now; it is also destroyed first.
    JobStore jobs;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc())};
    FaceStore store;
    MotionTime now{};
    FaceContainerView host;
};

} // namespace

// One frame of the row springing to the next face: two pages, the controls
// and the drift, as the display draws it at its frame rate.
static void rowSpringFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    defaults.setStringList(QStringLiteral("facesOn"),
                           {"digitalClock", "analogClock", "worldClocks"});
    defaults.setString(QStringLiteral("currentFace"), QStringLiteral("digitalClock"));
    HostRig rig(defaults);
    FaceContainerView &host = rig.host;
    host.resize(size);
    host.setControlsVisible(true);
    host.setDrift({5, -3});
    // One move, then 120 ms of motion time. Nothing steps now inside the loop, so every pass
    // paints the same point of the spring.
    rig.store.move(+1);
    rig.now += std::chrono::milliseconds(120);
    for (auto _ : state) {
        QPainter painter(&image);
        host.paint(painter, QRectF(QPointF(), QSizeF(size)));
    }
}
BENCHMARK(rowSpringFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

namespace {

// Counts the pixels the host is asked to paint.
struct PaintedArea final : QObject
{
    double pixels = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The rectangles of a QRegion do not overlap, so their areas simply add up: parts of
            // 100 by 50 and 20 by 10 count 5200 pixels.
            for (const QRect &part : static_cast<QPaintEvent *>(event)->region())
                pixels += double(part.width()) * part.height();
        }
        // False passes the event on, so the host still paints.
        return false;
    }
};

// What plays changes on a shown board of twenty-four cards, one of them a
// mini player: the anchor repaints the whole screen, as every change did
// before; the other repaints the cards the change reaches.
void boardMusicChange(benchmark::State &state, bool whole)
{
    const QSize size(1920, 1080);
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    WidgetBoard board = BoardDocument::standard().board(Face::Board1);
    board.glass = WidgetGlass::Frosted;
    board.tint = WidgetTint::Theme;
    board.widgets.clear();
    const QList<WidgetKind> &kinds = allWidgetKinds();
    // k goes round the kinds while i counts the cards taken, so a rejected kind is followed by the
    // next one in the same place. The limit of eight rounds ends the loop if too few kinds
    // qualify.
    for (qsizetype k = 0; board.widgets.size() < 24 && k < 8 * kinds.size(); ++k) {
        const int i = int(board.widgets.size());
        // Cards are 2 by 2, six to a row: card 9, the mini player, gets position 6, 2 and card 23
        // gets 10, 6.
        WidgetInstance widget{QUuid::createUuid(),
                              i == 9 ? WidgetKind::MiniPlayer : kinds[k % kinds.size()],
                              GridRect{(i % 6) * 2, (i / 6) * 2, 2, 2},
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
        // Faces drawn in a card and other music cards read every change.
        if (i != 9
            && (WidgetView::choose(widget, defaults).face
                || WidgetBoardView::reads(widget.kind, false, WidgetModel::NowPlaying)))
            continue;
        board.widgets.append(widget);
    }
    BoardDocument document = BoardDocument::standard();
    document.set(board);
    defaults.setString(QString::fromLatin1(SettingKey::widgetBoards), document.json().value_or(""));
    defaults.setStringList(QStringLiteral("facesOn"), {storedName(Face::Board1)});
    defaults.setString(QStringLiteral("currentFace"), storedName(Face::Board1));
    FakeNowPlayingSource player;
    NowPlayingModel music(player);
    HostRig rig(defaults, &music);
    FaceContainerView &host = rig.host;
    host.resize(size);
    Environment env;
    env.isCurrentFace = true;
    host.setEnvironment(env);
    rig.now += std::chrono::seconds(5);
    host.show();
    QCoreApplication::processEvents();
    // Counting starts after the first events are handled, which keeps the painting of the first
    // show out of painted_share.
    PaintedArea painted;
    host.installEventFilter(&painted);
    NowPlayingInfo info;
    info.artist = QStringLiteral("An Artist");
    info.playing = true;
    int turn = 0;
    for (auto _ : state) {
        // The two titles alternate, so each state differs from the one before it.
        info.title = turn++ % 2 ? QStringLiteral("One Song") : QStringLiteral("Another Song");
        music.setState(NowPlayingState::playing(info));
        if (whole)
            host.update();
        // update() only schedules a paint; handling events here brings the painting into the timed
        // pass.
        QCoreApplication::processEvents();
    }
    host.removeEventFilter(&painted);
    // Average share of the screen painted per pass: 1036800 pixels over two passes are 518400
    // each, or 0.25 of 1920 by 1080.
    if (state.iterations() > 0)
        state.counters["painted_share"] = painted.pixels / double(state.iterations())
                                          / (double(size.width()) * size.height());
}

} // namespace

static void boardMusicChangeWhole(benchmark::State &state)
{
    boardMusicChange(state, true);
}
BENCHMARK(boardMusicChangeWhole)->Unit(benchmark::kMillisecond);

static void boardMusicChangeCards(benchmark::State &state)
{
    boardMusicChange(state, false);
}
BENCHMARK(boardMusicChangeCards)->Unit(benchmark::kMillisecond);
