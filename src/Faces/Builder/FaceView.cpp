/*
 * Hosts one face: builds the painter item for the face and its look, keeps it up to date with
 * settings and models, and passes painting, redraw timing, taps and reading through to it. A
 * change of look keeps the old item beside the new one while the two slide, and during that time
 * most questions are answered for the whole area instead of by the item. Model and settings
 * changes come in as signals and leave as changed; a board narrows this to the cards concerned.
 * The item is built in the constructor and later code uses it without checking for null.
 */
#include "Faces/Builder/FaceView.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/Clocks/ClockOptions.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/System/BatteriesModel.h"
#include "Core/System/SystemStatsModel.h"
#include "Core/Time/Clock.h"
#include "Core/Timers/TimerStore.h"
#include "Core/Weather/WeatherModel.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Boards/BoardFace.h"
#include "Faces/Breaks/BreakFace.h"
#include "Faces/Builder/StandInFace.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/BedsideClockFace.h"
#include "Faces/Clocks/BigDateFace.h"
#include "Faces/Clocks/BraunClockFace.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Clocks/DotMatrixClockFace.h"
#include "Faces/Clocks/EdgeClockFace.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Clocks/FloatClockFace.h"
#include "Faces/Clocks/GlassClockFace.h"
#include "Faces/Clocks/NumeralsClockFace.h"
#include "Faces/Clocks/SolarClockFace.h"
#include "Faces/Clocks/StackedClockFace.h"
#include "Faces/Clocks/SwissClockFace.h"
#include "Faces/Clocks/WordClockFace.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Clocks/WorldMapFace.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Note/NoteFace.h"
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Faces/Owl/BuddyFace.h"
#include "Faces/Photos/PhotosFace.h"
#include "Faces/Photos/PhotosSlideshow.h"
#include "Faces/Timers/TimersFace.h"
#include "Faces/Weather/WeatherFace.h"
#include "Faces/Widgets/Time/TimeWidget.h"
#include "Faces/Widgets/Work/AwayWidget.h"
#include "Faces/Widgets/Work/BreaksWidget.h"
#include "Sources/LyricsModel.h"

#include <QPainter>

#include <cmath>

// Now playing keeps one view whatever its look; every other face gets a new
// view per look, which is what slides.
static std::optional<FaceStyle> identity(Face face, std::optional<FaceStyle> look)
{
    // Dropping the look makes any two Now Playing looks compare equal in refresh, which then
    // updates the item in place instead of starting a slide.
    return face == Face::NowPlaying ? std::nullopt : look;
}

// Now playing plays one of its own looks; cover when it has none.
// The items that move on their own and can hold still.
static void passReduceMotion(PainterItem &item, bool reduce)
{
    // Each cast is tried on its own, and an item that matches none is left alone. A new kind of
    // item that animates by itself has to be added here to hear of the setting.
    if (auto *buddy = dynamic_cast<BuddyFace *>(&item))
        buddy->setReduceMotion(reduce);
    if (auto *away = dynamic_cast<AwayFace *>(&item))
        away->setReduceMotion(reduce);
    if (auto *look = dynamic_cast<ClockLook *>(&item))
        look->setReduceMotion(reduce);
    if (auto *timers = dynamic_cast<TimersFace *>(&item))
        timers->setReduceMotion(reduce);
    if (auto *nowPlaying = dynamic_cast<NowPlayingFace *>(&item))
        nowPlaying->setReduceMotion(reduce);
    if (auto *board = dynamic_cast<BoardFace *>(&item))
        board->setReduceMotion(reduce);
}

static FaceStyle nowPlayingStyle(std::optional<FaceStyle> look)
{
    // A look that belongs to another face is not in the list, so it ends up as Cover just like a
    // missing one.
    return look && styles(Face::NowPlaying).contains(*look) ? *look : FaceStyle::Cover;
}

static void paintLayer(QPainter &painter,
                       const PainterItem &item,
                       const QRectF &bounds,
                       const Environment &env,
                       const LookTransition::Layer &layer)
{
    if (layer.opacity <= 0)
        return;
    painter.save();
    // Multiplied into the painter's current opacity, so a caller that is already fading the whole
    // view keeps its fade. The layer's own share is capped at 1.
    painter.setOpacity(painter.opacity() * qMin<qreal>(1, layer.opacity));
    // The offset is a fraction of the height: 0.5 in bounds 600 high moves the layer down by 300.
    painter.translate(0, layer.offset * bounds.height());
    item.paint(painter, bounds, env);
    painter.restore();
}

FaceView::FaceView(Face face,
                   std::optional<FaceStyle> look,
                   Context context,
                   const Defaults &defaults,
                   const Clock &clock,
                   QObject *parent)
    : QObject(parent)
    , m_face(face)
    , m_given(look)
    , m_context(std::move(context))
    , m_defaults(defaults)
    , m_clock(clock)
{
    // Must come before refresh, because building the item hands it m_context.lyrics. The model is
    // made only when there is a fetcher and the context brought no model of its own; this view is
    // its parent and so deletes it.
    if (m_face == Face::NowPlaying && m_context.lyricsFetch && !m_context.lyrics) {
        const QUrl base = m_context.lyricsFetch->base();
        m_context.lyrics = new LyricsModel(*m_context.lyricsFetch,
                                           base.isEmpty() ? LyricsSource::defaultBaseUrl() : base,
                                           {},
                                           {},
                                           this);
        connect(m_context.lyrics, &LyricsModel::stateChanged, this, &FaceView::changed);
    }
    // Builds the first item. Nothing is emitted for it, and the photos check at the end of this
    // constructor needs the item to exist.
    refresh();
    connect(&m_defaults, &Defaults::changed, this, &FaceView::onDefaultChanged);
    const FaceViewKind shown = kind();
    const bool board = shown == FaceViewKind::Board;
    // A board follows the models through connectBoard, which redraws by card; the whole-view
    // connections below would undo that, so they are skipped.
    if (board) {
        connectBoard();
        return;
    }
    if (shown == FaceViewKind::Away || shown == FaceViewKind::Buddy)
        connect(&m_context.jobs, &JobStore::changed, this, &FaceView::changed);
    if (shown == FaceViewKind::NowPlaying && m_context.nowPlaying)
        connect(m_context.nowPlaying, &NowPlayingModel::stateChanged, this, &FaceView::changed);
    if (m_context.calendar && m_face == Face::Calendar)
        connect(m_context.calendar, &CalendarModel::changed, this, &FaceView::changed);
    if (m_context.weather && m_face == Face::Weather)
        connect(m_context.weather, &WeatherModel::changed, this, &FaceView::changed);
    if (shown == FaceViewKind::Break && m_context.breaks)
        connect(m_context.breaks, &BreakController::statsChanged, this, &FaceView::changed);
    if (shown == FaceViewKind::Timers && m_context.timers)
        connect(m_context.timers, &TimerStore::changed, this, &FaceView::changed);
    if (auto *photos = dynamic_cast<PhotosFace *>(m_item.get()))
        connect(&photos->slideshow(), &PhotosSlideshow::changed, this, &FaceView::changed);
}

void FaceView::connectBoard()
{
    // Each model redraws only the widgets that read it.
    auto follow = [this](const auto *model, auto signal, WidgetModel which) {
        // Most models in the context are optional; one that is absent is simply not followed.
        if (!model)
            return;
        // The board is looked up when the signal arrives and not captured, since refresh can
        // replace m_item. It is told of the change before cardsChanged goes out, so that a
        // listener asking for the changed region gets an answer that includes it.
        connect(model, signal, this, [this, which] {
            if (auto *board = dynamic_cast<BoardFace *>(m_item.get()))
                board->view().modelChanged(which);
            cardsChanged();
        });
    };
    follow(&m_context.jobs, &JobStore::changed, WidgetModel::Jobs);
    follow(m_context.nowPlaying, &NowPlayingModel::stateChanged, WidgetModel::NowPlaying);
    follow(m_context.calendar, &CalendarModel::changed, WidgetModel::Calendar);
    follow(m_context.weather, &WeatherModel::changed, WidgetModel::Weather);
    follow(m_context.system, &SystemStatsModel::changed, WidgetModel::System);
    follow(m_context.batteries, &BatteriesModel::changed, WidgetModel::Batteries);
    follow(m_context.breaks, &BreakController::statsChanged, WidgetModel::Breaks);
    follow(m_context.breaks, &BreakController::phaseChanged, WidgetModel::Breaks);
    follow(m_context.timers, &TimerStore::changed, WidgetModel::Timers);
    connectBoardWidgets();
}

void FaceView::connectBoardWidgets()
{
    // This runs again after settings changes on a board, so the earlier connections go first.
    // Otherwise each run would add another, and one slide would send several updates.
    for (const QMetaObject::Connection &connection : std::as_const(m_widgetConnections))
        disconnect(connection);
    m_widgetConnections.clear();
    auto *board = dynamic_cast<BoardFace *>(m_item.get());
    if (!board)
        return;
    // Each photos widget runs its own slideshow.
    for (const QUuid &id : board->view().ids()) {
        auto *photos = dynamic_cast<PhotosFace *>(board->view().item(id));
        if (!photos)
            continue;
        // Only the id is captured. The widget is found again through the current board when its
        // slideshow moves on, so no pointer to a removed widget is kept.
        m_widgetConnections.append(
            connect(&photos->slideshow(), &PhotosSlideshow::changed, this, [this, id] {
                if (auto *shown = dynamic_cast<BoardFace *>(m_item.get()))
                    shown->view().widgetChanged(id);
                cardsChanged();
            }));
    }
}

void FaceView::cardsChanged()
{
    // The flag is up only while changed is being emitted, so changedRegion has to be asked from a
    // directly connected slot; a queued one would find it down. Restoring the former value, not
    // false, keeps an outer call's flag intact when emits nest.
    const bool was = std::exchange(m_cardsOnly, true);
    emit changed();
    m_cardsOnly = was;
}

std::optional<QRegion> FaceView::changedRegion(const QRectF &bounds) const
{
    const auto *board = dynamic_cast<const BoardFace *>(m_item.get());
    // No value means the change can't be narrowed to cards: it came by another route, the item
    // isn't a board, or a slide is moving the whole view.
    if (!m_cardsOnly || !board || isTransitioning())
        return std::nullopt;
    return board->view().changedRegion(bounds);
}

void FaceView::setControlsVisible(bool visible)
{
    if (m_context.controlsVisible == visible)
        return;
    // Stored for every face, since a timers item built later takes its starting value from the
    // context. Only a timers item on show needs a redraw now.
    m_context.controlsVisible = visible;
    if (auto *timers = dynamic_cast<TimersFace *>(m_item.get())) {
        timers->setControlsVisible(visible);
        emit changed();
    }
}

FaceView::~FaceView() = default;

bool FaceView::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return false;
    // Kept as well as passed on: transition reads it for the slide, and refresh hands it to the
    // next item. The result tells the caller whether anything changed.
    m_reduceMotion = reduce;
    passReduceMotion(*m_item, reduce);
    emit changed();
    return true;
}

std::optional<FaceStyle> FaceView::resolvedLook(Face face,
                                                std::optional<FaceStyle> given,
                                                const std::optional<QString> &storedName)
{
    // A look given to the constructor wins over the stored one, so such a view keeps its look when
    // the stored style changes.
    return given ? given : styleNamed(face, storedName);
}

qreal FaceView::typeScale(std::optional<double> saved)
{
    // A missing, infinite or not-a-number value gives plain size. Without the finite test an
    // infinite value would land on one of the bounds instead.
    if (!saved || !std::isfinite(*saved))
        return 1.0;
    return qBound(MinimumTypeScale, qreal(*saved), MaximumTypeScale);
}

bool FaceView::passesCoversBackdrop(Face face, bool isCurrent, bool reported)
{
    // A board never counts as covering the backdrop, whatever its item reports, and neither does a
    // face that isn't the current one.
    return reported && isCurrent && !isBoard(face);
}

bool FaceView::isBuilt(FaceViewKind kind)
{
    switch (kind) {
    case FaceViewKind::AnalogClock:
    case FaceViewKind::Break:
    case FaceViewKind::Away:
    case FaceViewKind::Buddy:
    case FaceViewKind::Calendar:
    case FaceViewKind::DigitalClock:
    case FaceViewKind::NowPlaying:
    case FaceViewKind::Weather:
    case FaceViewKind::WorldClocks:
    case FaceViewKind::SwissClock:
    case FaceViewKind::StackedClock:
    case FaceViewKind::BedsideClock:
    case FaceViewKind::BigDate:
    case FaceViewKind::DotMatrixClock:
    case FaceViewKind::BraunClock:
    case FaceViewKind::NumeralsClock:
    case FaceViewKind::EdgeClock:
    case FaceViewKind::WordClock:
    case FaceViewKind::WorldMap:
    case FaceViewKind::SolarClock:
    case FaceViewKind::FlipClock:
    case FaceViewKind::FloatClock:
    case FaceViewKind::GlassClock:
    case FaceViewKind::Board:
    case FaceViewKind::Note:
    case FaceViewKind::Photos:
    case FaceViewKind::Timers:
        return true;
    default:
        return false;
    }
}

bool FaceView::applySettings(PainterItem &item, const Defaults &defaults)
{
    // The first cast that matches returns, so an item type that also derives from one tested
    // further down must be tested before it. The result says whether the item changed and needs
    // drawing again; items with no settings here give false.
    if (auto *board = dynamic_cast<BoardFace *>(&item))
        return board->applySettings();
    if (auto *widget = dynamic_cast<TimeWidget *>(&item))
        return widget->applySettings(defaults);
    if (auto *digital = dynamic_cast<DigitalClockFace *>(&item))
        return digital->setOptions(ClockOptions::read(defaults));
    // The interval is clamped while still 64 bits wide and narrowed afterwards, so a stored
    // 5000000000 becomes 10000 and not whatever its low bits spell.
    if (auto *breaks = dynamic_cast<BreakFace *>(&item))
        return breaks->setSettings(defaults.boolValue(BreakSettings::On),
                                   int(std::clamp<qint64>(defaults.integer(BreakSettings::Every),
                                                          0,
                                                          10000)));
    if (auto *analog = dynamic_cast<AnalogClockFace *>(&item))
        return analog->setSweep(defaults.boolValue(SettingKey::analogSweep));
    if (auto *calendar = dynamic_cast<CalendarFace *>(&item))
        return calendar->setHidesNames(defaults.boolValue(SettingKey::calendarHidesNames));
    if (auto *weather = dynamic_cast<WeatherFace *>(&item))
        return weather->setPlace(WeatherFace::Place::read(defaults));
    if (auto *away = dynamic_cast<AwayFace *>(&item))
        return away->applySettings(defaults);
    if (auto *away = dynamic_cast<AwayWidget *>(&item))
        return away->applySettings(defaults);
    if (auto *breaks = dynamic_cast<BreaksWidget *>(&item))
        return breaks->applySettings(defaults);
    if (auto *look = dynamic_cast<ClockLook *>(&item))
        return look->readSettings(defaults);
    if (auto *note = dynamic_cast<NoteFace *>(&item))
        return note->setNote(defaults.string(NoteFace::Key));
    if (auto *world = dynamic_cast<WorldClocksFace *>(&item)) {
        // Both setters must run. Calling setOptions on the left of the || ensures that; with saved
        // first, a change of cities would skip the options.
        const bool saved = world->setSaved(defaults.string(SettingKey::worldCities));
        return world->setOptions(ClockOptions::read(defaults)) || saved;
    }
    return false;
}

std::unique_ptr<PainterItem> FaceView::makeItem(Face face,
                                                std::optional<FaceStyle> look,
                                                const Context &context,
                                                const Defaults &defaults)
{
    // Boards get the whole context and the defaults because they fill themselves with widgets;
    // other faces take just the models they read.
    std::unique_ptr<PainterItem> item = isBoard(face)
                                            ? std::make_unique<BoardFace>(face, context, defaults)
                                            : makeBareItem(face, look, context);
    if (auto *clockLook = dynamic_cast<ClockLook *>(item.get()))
        clockLook->setSoundPlayer(context.sound);
    // Settings go in before the item is ever painted, so its first frame is already right. The
    // returned flag is of no use here, as nothing has been drawn yet.
    applySettings(*item, defaults);
    return item;
}

std::unique_ptr<PainterItem> FaceView::makeBareItem(Face face,
                                                    std::optional<FaceStyle> look,
                                                    const Context &context)
{
    FaceViewKind kind = faceViewKind(face, look);
    if (!isBuilt(kind)) {
        const QList<FaceStyle> &offered = styles(face);
        kind = faceViewKind(face,
                            offered.isEmpty() ? std::nullopt
                                              : std::optional<FaceStyle>(offered.first()));
    }
    switch (kind) {
    case FaceViewKind::Away:
        return std::make_unique<AwayFace>(context.jobs);
    case FaceViewKind::Buddy:
        return std::make_unique<BuddyFace>(context.jobs, context.breakResting);
    case FaceViewKind::Break:
        return std::make_unique<BreakFace>(context.breaks);
    case FaceViewKind::DigitalClock:
        return std::make_unique<DigitalClockFace>();
    case FaceViewKind::AnalogClock:
        return std::make_unique<AnalogClockFace>();
    case FaceViewKind::WorldClocks:
        return std::make_unique<WorldClocksFace>();
    case FaceViewKind::Calendar:
        return std::make_unique<CalendarFace>(context.calendar);
    case FaceViewKind::Weather:
        return std::make_unique<WeatherFace>(context.weather);
    case FaceViewKind::SwissClock:
        return std::make_unique<SwissClockFace>();
    case FaceViewKind::StackedClock:
        return std::make_unique<StackedClockFace>();
    case FaceViewKind::BedsideClock:
        return std::make_unique<BedsideClockFace>();
    case FaceViewKind::BigDate:
        return std::make_unique<BigDateFace>();
    case FaceViewKind::DotMatrixClock:
        return std::make_unique<DotMatrixClockFace>();
    case FaceViewKind::BraunClock:
        return std::make_unique<BraunClockFace>();
    case FaceViewKind::NumeralsClock:
        return std::make_unique<NumeralsClockFace>();
    case FaceViewKind::EdgeClock:
        return std::make_unique<EdgeClockFace>();
    case FaceViewKind::WordClock:
        return std::make_unique<WordClockFace>();
    case FaceViewKind::WorldMap:
        return std::make_unique<WorldMapFace>();
    case FaceViewKind::SolarClock:
        return std::make_unique<SolarClockFace>();
    case FaceViewKind::FlipClock:
        return std::make_unique<FlipClockFace>();
    case FaceViewKind::FloatClock:
        return std::make_unique<FloatClockFace>();
    case FaceViewKind::GlassClock:
        return std::make_unique<GlassClockFace>();
    case FaceViewKind::Note:
        return std::make_unique<NoteFace>();
    case FaceViewKind::Photos:
        if (context.defaults)
            return std::make_unique<PhotosFace>(*context.defaults);
        return std::make_unique<StandInFace>(face);
    case FaceViewKind::Timers:
        if (context.timers)
            return std::make_unique<TimersFace>(*context.timers, context.controlsVisible);
        return std::make_unique<StandInFace>(face);
    case FaceViewKind::NowPlaying: {
        // Uses the look as asked for, not the fallback kind, and nowPlayingStyle settles it to one
        // this face offers.
        auto nowPlaying = std::make_unique<NowPlayingFace>(context.nowPlaying,
                                                           nowPlayingStyle(look));
        nowPlaying->setLyrics(context.lyrics, context.defaults);
        return nowPlaying;
    }
    default:
        return std::make_unique<StandInFace>(face);
    }
}

void FaceView::refresh()
{
    const std::optional<FaceStyle> next = resolvedLook(m_face,
                                                       m_given,
                                                       m_defaults.string(SettingKey::style(m_face)));
    // Testing m_item lets the first call through even when no look is resolved and next equals the
    // initial m_look.
    if (m_item && next == m_look)
        return;
    const std::optional<FaceStyle> previous = std::exchange(m_look, next);
    if (!m_item) {
        m_item = makeItem(m_face, m_look, m_context, m_defaults);
        return;
    }
    if (identity(m_face, previous) == identity(m_face, next)) {
        // An ordinary update of the same view: no slide.
        if (auto *nowPlaying = dynamic_cast<NowPlayingFace *>(m_item.get()))
            nowPlaying->setLook(nowPlayingStyle(next));
        emit changed();
        return;
    }
    // A second change during a slide drops the older outgoing item here, and the slide starts
    // again from the item that was coming in.
    m_outgoing = std::move(m_item);
    m_item = makeItem(m_face, m_look, m_context, m_defaults);
    // A new item knows nothing of the setting, so it is told before its first paint.
    passReduceMotion(*m_item, m_reduceMotion);
    // The start comes from the same clock that transition measures against, so the two times can
    // be compared.
    m_transitionStart = m_clock.now();
    emit changed();
}

void FaceView::onDefaultChanged(const QString &key)
{
    // A style change goes to refresh, where a newly built item reads its settings anyway. For
    // other keys applySettings stands first in the condition so that it always runs. The type
    // scale is tested by key because it lives in the environment and not in the item.
    if (key == SettingKey::style(m_face))
        refresh();
    else if (applySettings(*m_item, m_defaults) || key == SettingKey::typeScale
             || kind() == FaceViewKind::Board) {
        // Board widgets read their settings as they draw (days since, status,
        // hidden names), so any change redraws a board; an edit may also have
        // brought new photos widgets.
        if (kind() == FaceViewKind::Board)
            connectBoardWidgets();
        emit changed();
    }
}

LookTransition FaceView::transition(int step) const
{
    // Without both a start and an old item there is nothing to slide. The start is never cleared,
    // so dropping m_outgoing is what ends a transition for good.
    if (!m_transitionStart || !m_outgoing)
        return {};
    const double seconds = m_transitionStart->msecsTo(m_clock.now()) / 1000.0;
    return LookTransition::at(seconds, step, m_reduceMotion);
}

bool FaceView::isTransitioning() const
{
    // Only finished is read, so the step passed here doesn't steer any drawing; paint uses the
    // environment's own step.
    return !transition(1).finished;
}

Environment FaceView::faceEnvironment(const Environment &env) const
{
    Environment inner = env;
    // Read from the defaults on each call, so a new type scale takes effect at the next paint with
    // nothing to update in the item.
    inner.faceTypeScale = typeScale(m_defaults.doubleValue(SettingKey::typeScale));
    return inner;
}

bool FaceView::reportsCoversBackdrop(const Environment &env) const
{
    bool reported = m_item->coversBackdrop();
    // While both looks are on show, either one covering the backdrop is enough.
    if (isTransitioning())
        reported = reported || m_outgoing->coversBackdrop();
    return passesCoversBackdrop(m_face, env.isCurrentFace, reported);
}

void FaceView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Environment inner = faceEnvironment(env);
    const LookTransition now = transition(env.styleStep);
    painter.save();
    // The sliding layers are moved by a share of the height and would otherwise draw outside the
    // view. Intersecting keeps any clip the caller has set.
    painter.setClipRect(bounds, Qt::IntersectClip);
    // The old look is painted first, so the new one lies on top where they overlap.
    if (!now.finished)
        paintLayer(painter, *m_outgoing, bounds, inner, now.outgoing);
    paintLayer(painter, *m_item, bounds, inner, now.incoming);
    painter.restore();
}

Redraw FaceView::nextRedraw(const Environment &env) const
{
    // A slide needs every frame, whatever pace the item would choose for itself.
    if (isTransitioning())
        return Redraw::NextFrame;
    // The old item is let go here, at the first call after the slide has ended, and not by a
    // timer. Until this is called it stays in memory.
    m_outgoing.reset();
    return m_item->nextRedraw(faceEnvironment(env));
}

std::chrono::milliseconds FaceView::frameHold(const QRectF &bounds,
                                              qreal pixelRatio,
                                              const Environment &env) const
{
    // No hold during a slide, since the item knows nothing of the movement around it.
    if (isTransitioning())
        return {};
    return m_item->frameHold(bounds, pixelRatio, faceEnvironment(env));
}

QRectF FaceView::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    // A slide moves everything.
    if (isTransitioning())
        return bounds;
    return m_item->dirtyRect(bounds, faceEnvironment(env));
}

QRegion FaceView::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    // Rounds outwards to whole pixels so that no edge is missed: bounds from 0.5 to 10.5 give 0 to
    // 11.
    if (isTransitioning())
        return QRegion(bounds.toAlignedRect());
    return m_item->dirtyRegion(bounds, faceEnvironment(env));
}

QRectF FaceView::frameDirtyRect(const QRectF &bounds, const Environment &env) const
{
    if (isTransitioning())
        return bounds;
    return m_item->frameDirtyRect(bounds, faceEnvironment(env));
}

QRegion FaceView::frameDirtyRegion(const QRectF &bounds, const Environment &env) const
{
    if (isTransitioning())
        return QRegion(bounds.toAlignedRect());
    return m_item->frameDirtyRegion(bounds, faceEnvironment(env));
}

bool FaceView::isOpaque(const Environment &env) const
{
    // A layer in a slide may be faded or shifted and so leave background showing, whatever the
    // item says of itself.
    return !isTransitioning() && m_item->isOpaque(faceEnvironment(env));
}

QRegion FaceView::keptRegion(const QPainter &painter,
                             const QRectF &bounds,
                             const Environment &env) const
{
    // While layers move, no pixels of the last frame can be counted on to stay where they are.
    if (isTransitioning())
        return {};
    return m_item->keptRegion(painter, bounds, faceEnvironment(env));
}

bool FaceView::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    // Taps during a slide are refused, because the item isn't drawn where its own geometry puts
    // it.
    return !isTransitioning() && m_item->tap(point, bounds, faceEnvironment(env));
}

QString FaceView::accessibleName(const Environment &env) const
{
    // The item's own words come first, then the title of the look, and the face's title when there
    // is no look.
    const QString own = m_item->accessibleName(faceEnvironment(env));
    if (!own.isEmpty())
        return own;
    return m_look ? title(*m_look) : title(m_face);
}

std::vector<AccessiblePart> FaceView::accessibleParts(const QRectF &bounds,
                                                      const Environment &env) const
{
    const Environment inner = faceEnvironment(env);
    std::vector<AccessiblePart> parts = m_item->accessibleParts(bounds, inner);
    // A clock's look is one element, read in its own words, and so is the
    // buddy, whose name holds its line; any other face without pieces of its
    // own reads everything it shows, in the order drawn: a text that also
    // appears in its name is still a text of its own, and a part of the
    // drawing read as one element (a city's column) is a piece of its own.
    const bool named = m_face == Face::DigitalClock || m_face == Face::AnalogClock
                       || m_face == Face::WorldClocks || m_face == Face::Buddy;
    // An empty list from a named face means it reads as one element through its name. If that name
    // is empty too, its texts are read like those of other faces, so it doesn't go silent.
    if (!parts.empty() || (named && !m_item->accessibleName(inner).isEmpty()))
        return parts;
    return DrawnTexts::pieces(DrawnTexts::read(*m_item, bounds, inner));
}

std::optional<QColor> FaceView::ink(const Environment &env) const
{
    // Taken from the current item alone, so during a slide the colour is already that of the new
    // look.
    return m_item->ink(faceEnvironment(env));
}
