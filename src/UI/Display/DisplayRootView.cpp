/*
 * Joins the models, the settings and the state of the window to the face host and the veil that
 * fill this widget. Minute ticks, changes of the palette settings and showing go through refresh,
 * which picks the theme and drift and hands over to fadeTick; that moves the fade on and pushes
 * the environment to the host. Exposure, screen lock and screen sleep push the same environment,
 * because together they decide whether the face counts as seen. Models reach the faces when
 * makePage builds a page, so a model set later needs the host to get its maker again.
 */
#include "UI/Display/DisplayRootView.h"

#include "Core/Faces/FaceListModel.h"
#include "Core/Faces/FaceStore.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Look/NightMode.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/BoundaryTimer.h"
#include "Core/Time/Clock.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Owl/MascotCorner.h"
#include "Platform/Foley.h"
#include "Platform/Linux/XcbWindowPut.h"
#include "Platform/ScreenLock.h"
#include "UI/Display/BurnIn.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Display/FaceMaker.h"
#include "UI/Display/JobNews.h"
#include "UI/Display/JobRowNotice.h"
#include "UI/Display/VeilOverlay.h"

#include <QEvent>
#include <QTimeZone>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {

// About 60 ticks a second (1000 / 16 = 62.5). This only paces the fade: the veil is asked for by
// time, not by counted ticks.
constexpr int FadeFrameMs = 16;

// What refresh depends on: the theme, what decides night, and the burn-in shift. A change to a key
// missing here would wait for the next minute or show.
const QStringList s_paletteKeys = {SettingKey::theme,
                                   SettingKey::customAccent,
                                   SettingKey::nightMode,
                                   SettingKey::nightStart,
                                   SettingKey::nightEnd,
                                   SettingKey::weatherPlace,
                                   SettingKey::weatherLatitude,
                                   SettingKey::weatherLongitude,
                                   SettingKey::burnInShift};

} // namespace

DisplayRootView::DisplayRootView(FaceStore &faces,
                                 FaceListModel &faceList,
                                 JobStore &jobs,
                                 Defaults &defaults,
                                 Foley *foley,
                                 Clock &clock,
                                 ScreenLock *screenLock,
                                 MotionClock motion,
                                 QWidget *parent)
    : QWidget(parent)
    , m_faces(faces)
    , m_jobs(jobs)
    , m_defaults(defaults)
    , m_foley(foley)
    , m_clock(clock)
    , m_motion(motion ? std::move(motion) : steadyMotionClock())
    , m_minute(new BoundaryTimer(clock, BoundaryTimer::Unit::Minute, this))
    , m_fadeFrame(new QTimer(this))
    , m_news(JobNews::of(jobs.jobs()))
{
    m_host = new FaceContainerView(
        faces, [this](Face face) { return makePage(face); }, foley, clock, m_motion, this);
    // The lambda holds the put by shared pointer, so every frame goes through one object that
    // lives as long as the callback.
    m_host->setFramePut([put = std::make_shared<XcbWindowPut>()](QWindow &window,
                                                                 const QImage &frame,
                                                                 const QPoint &at) {
        return put->put(window, frame, at);
    });
    // Made after the host, so it stacks above it and can darken the faces.
    m_veil = new VeilOverlay(this);

    m_fadeFrame->setTimerType(Qt::PreciseTimer);
    m_fadeFrame->setInterval(FadeFrameMs);
    connect(m_fadeFrame, &QTimer::timeout, this, &DisplayRootView::fadeTick);

    connect(m_minute, &BoundaryTimer::boundary, this, &DisplayRootView::refresh);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (s_paletteKeys.contains(key))
            refresh();
    });
    connect(&m_jobs, &JobStore::changed, this, &DisplayRootView::onJobsChanged);
    new JobRowNotice(*m_host, m_jobs);
    // The face store follows the defaults that the list writes; a new list
    // only needs a repaint of the row.
    connect(&faceList, &FaceListModel::changed, m_host, qOverload<>(&QWidget::update));
    connect(m_host, &FaceContainerView::tapped, this, &DisplayRootView::onTapped);
    if (screenLock) {
        // The signals tell only of changes, so the state at the start is read here. Without a
        // screen lock the view counts the screen as unlocked.
        m_screenLocked = screenLock->isLocked();
        connect(screenLock, &ScreenLock::didLock, this, [this] { setScreenLocked(true); });
        connect(screenLock, &ScreenLock::didUnlock, this, [this] { setScreenLocked(false); });
    }

    refresh();
    updateEnvironment();
}

DisplayRootView::~DisplayRootView() = default;

std::unique_ptr<FaceView> DisplayRootView::makePage(Face face) const
{
    // The values go by position, so their order must match the fields that makeFace takes. A page
    // gets the pointers of this moment, and those not set yet go in as null.
    return makeFace(face,
                    {m_jobs,
                     m_defaults,
                     m_clock,
                     m_controlsVisible,
                     m_foley,
                     m_breaks,
                     m_timers,
                     m_nowPlaying,
                     m_calendar,
                     m_weather,
                     m_lyricsFetch,
                     m_system,
                     m_batteries});
}

void DisplayRootView::setFaceModels(CalendarModel *calendar, WeatherModel *weather)
{
    m_calendar = calendar;
    m_weather = weather;
    // Given again although the lambda is the same: pages already built were made with the earlier
    // models.
    m_host->setFaceMaker([this](Face face) { return makePage(face); });
}

void DisplayRootView::setSystemModels(SystemStatsModel *system, BatteriesModel *batteries)
{
    m_system = system;
    m_batteries = batteries;
    m_host->setFaceMaker([this](Face face) { return makePage(face); });
}

void DisplayRootView::setTimers(TimerStore *timers)
{
    // Setting the same store again must not cost a rebuild of the pages.
    if (m_timers == timers)
        return;
    m_timers = timers;
    // The pages are rebuilt with the timer.
    m_host->setFaceMaker([this](Face face) { return makePage(face); });
}

// Asked for both the theme and the job sounds, so the two agree on what night is.
bool DisplayRootView::nightNow(const QDateTime &moment) const
{
    return isNight(nightMode(m_defaults),
                   moment,
                   weatherPlace(m_defaults),
                   nightHours(m_defaults),
                   QTimeZone::systemTimeZone());
}

void DisplayRootView::refresh()
{
    // One reading of the clock serves the night test and the drift, so both belong to the same
    // minute.
    const QDateTime now = m_clock.now();
    const Theme target = Theme::effective(m_defaults.string(SettingKey::theme),
                                          m_defaults.string(SettingKey::customAccent),
                                          nightNow(now));
    m_fading.setTarget(target, m_motion());
    const bool shifts = m_defaults.boolValue(SettingKey::burnInShift);
    m_drift = shifts ? BurnIn::offset(now) : QPoint();
    m_host->setDrift(m_drift);
    // Applies the new target at once and starts the frame timer if a fade is under way.
    fadeTick();
}

void DisplayRootView::fadeTick()
{
    const MotionTime now = m_motion();
    m_fading.advance(now);
    m_veil->setOpacity(m_fading.veil(now));
    updateEnvironment();
    // A hidden view runs no frame timer. showEvent calls refresh, which comes back here and
    // restarts it if the fade is still moving.
    const bool moving = m_fading.isMoving(now) && isVisible();
    if (moving && !m_fadeFrame->isActive())
        m_fadeFrame->start();
    else if (!moving)
        m_fadeFrame->stop();
}

double DisplayRootView::veil() const
{
    return m_fading.veil(m_motion());
}

bool DisplayRootView::isCurrentFace() const
{
    // All three must hold. m_windowVisible starts false, so a view not yet exposed does not count
    // as seen.
    return m_windowVisible && !m_screenLocked && !m_screensAsleep;
}

void DisplayRootView::updateEnvironment()
{
    // Starts from the host's present environment and replaces only the fields this view decides,
    // so the others keep their values.
    Environment env = m_host->environment();
    env.theme = m_fading.shown();
    env.isCurrentFace = isCurrentFace();
    env.notchHeight = m_notchHeight;
    // Only the live display plays the flip clock's tick.
    env.playsLiveFoley = true;
    m_host->setEnvironment(env);
}

void DisplayRootView::setControlsVisible(bool visible)
{
    if (m_controlsVisible == visible)
        return;
    // Stored before the signal goes out, so a slot that sets the same value again ends at the
    // check above.
    m_controlsVisible = visible;
    m_host->setControlsVisible(visible);
    emit controlsVisibleChanged(visible);
}

void DisplayRootView::setPermanent(bool permanent)
{
    m_permanent = permanent;
}

void DisplayRootView::setNotchHeight(qreal height)
{
    if (m_notchHeight == height)
        return;
    m_notchHeight = height;
    updateEnvironment();
}

void DisplayRootView::setScreensAsleep(bool asleep)
{
    if (m_screensAsleep == asleep)
        return;
    m_screensAsleep = asleep;
    updateEnvironment();
}

void DisplayRootView::setScreenLocked(bool locked)
{
    if (m_screenLocked == locked)
        return;
    m_screenLocked = locked;
    updateEnvironment();
}

void DisplayRootView::setWindowVisible(bool visible)
{
    if (m_windowVisible == visible)
        return;
    m_windowVisible = visible;
    updateEnvironment();
}

void DisplayRootView::setBackdrop(std::unique_ptr<BackdropView> backdrop)
{
    m_host->setBackdrop(std::move(backdrop));
}

void DisplayRootView::setCorner(std::unique_ptr<MascotCorner> corner)
{
    m_host->setCorner(std::move(corner));
}

void DisplayRootView::setReduceMotion(bool reduce)
{
    m_host->setReduceMotion(reduce);
}

void DisplayRootView::onJobsChanged()
{
    QStringList news = JobNews::of(m_jobs.jobs());
    if (news == m_news)
        return;
    const QSet<QString> fresh = JobNews::fresh(m_news, news);
    // Stored before the early return, so the next change is compared with the present list even
    // when this one tells nothing. The fresh jobs are worked out first because that needs the old
    // list.
    m_news = std::move(news);
    // A job removed, back to running, or only reordered: nothing to tell.
    if (fresh.isEmpty())
        return;
    // The face changes whether or not a sound follows.
    m_faces.show(Face::Away);
    const std::optional<FoleySound> sound = JobNews::sound(
        awayTint(JobNews::jobsFor(fresh, m_jobs.jobs())));
    if (!sound || !m_foley)
        return;
    if (m_foley->allows(*sound, nightNow(m_clock.now())))
        m_foley->preview(*sound);
}

// A permanent display stays open, so a tap on it clears the finished jobs instead of asking to
// close.
void DisplayRootView::onTapped()
{
    if (m_permanent)
        m_jobs.clearFinished();
    else
        emit dismissRequested();
}

void DisplayRootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The host and the veil are in no layout, so they are fitted by hand, and both cover the whole
    // view.
    m_host->setGeometry(rect());
    m_veil->setGeometry(rect());
}

void DisplayRootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The handle exists only once the native window is created, so the filter is set here and not
    // in the constructor. isExposed() gives the state now; later changes arrive as Expose events
    // in eventFilter.
    if (QWindow *handle = window()->windowHandle()) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
        setWindowVisible(handle->isExposed());
    }
    m_minute->start();
    // The minute timer stood still while the view was hidden, so the palette and the drift may be
    // out of date.
    refresh();
    // The exchange comes first so that the first show is marked even without news. Only that show
    // turns to the away face for news already there at construction, which onJobsChanged does not
    // report.
    if (!std::exchange(m_appeared, true) && !m_news.isEmpty())
        m_faces.show(Face::Away);
}

void DisplayRootView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_minute->stop();
    m_fadeFrame->stop();
    setWindowVisible(false);
}

bool DisplayRootView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window()->windowHandle() && event->type() == QEvent::Expose) {
        // Expose also arrives when the window is covered or unmapped.
        setWindowVisible(window()->windowHandle()->isExposed() && isVisible());
    }
    // The expose is only watched, not consumed, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

void DisplayRootView::setNowPlaying(NowPlayingModel *model)
{
    if (m_nowPlaying == model)
        return;
    m_nowPlaying = model;
    m_host->setFaceMaker([this](Face face) { return makePage(face); });
}
