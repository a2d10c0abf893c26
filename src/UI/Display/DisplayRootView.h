#pragma once

#include "Core/Faces/Face.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/PainterItem.h"
#include "UI/Display/FadingTheme.h"
#include "UI/Display/MotionClock.h"

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>

class LyricsFetch;
class BackdropView;
class BatteriesModel;
class CalendarModel;
class SystemStatsModel;
class WeatherModel;
class BoundaryTimer;
class BreakController;
class Clock;
class Defaults;
class FaceContainerView;
class FaceView;
class FaceListModel;
class FaceStore;
class Foley;
class JobStore;
class MascotCorner;
class TimerStore;
class NowPlayingModel;
class QTimer;
class ScreenLock;
class VeilOverlay;

// The whole content of the desk display window: the faces in the palette of
// the minute, cross-faded through black when it changes, shifted against
// burn-in, told whether they are really seen, and sent to the away face when
// a job has news.
class DisplayRootView final : public QWidget
{
    Q_OBJECT

public:
    // Nothing is owned; all outlive the view. The sound player and the
    // screen lock may be null.
    DisplayRootView(FaceStore &faces,
                    FaceListModel &faceList,
                    JobStore &jobs,
                    Defaults &defaults,
                    Foley *foley,
                    Clock &clock,
                    ScreenLock *screenLock = nullptr,
                    MotionClock motion = steadyMotionClock(),
                    QWidget *parent = nullptr);
    ~DisplayRootView() override;

    // The controller's side: controls shown while the pointer moves, the
    // kind of display, the screen's state.
    bool controlsVisible() const { return m_controlsVisible; }
    void setControlsVisible(bool visible);
    bool isPermanent() const { return m_permanent; }
    // The break face reads the scheduler's statistics; set before faces are built.
    void setBreaks(const BreakController *breaks) { m_breaks = breaks; }
    void setPermanent(bool permanent);
    // What the Now Playing face shows; not owned, outlives the view.
    void setNowPlaying(NowPlayingModel *model);
    // Where the lyric looks look songs up; not owned, outlives the view.
    void setLyricsFetch(LyricsFetch *fetch) { m_lyricsFetch = fetch; }
    void setNotchHeight(qreal height);
    void setScreensAsleep(bool asleep);
    void setBackdrop(std::unique_ptr<BackdropView> backdrop);
    // The owl in its corner over the faces.
    void setCorner(std::unique_ptr<MascotCorner> corner);
    void setReduceMotion(bool reduce);
    // The one timer for the timers face; not owned, outlives the view.
    void setTimers(TimerStore *timers);
    // The shared models the calendar and weather faces show; not owned.
    void setFaceModels(CalendarModel *calendar, WeatherModel *weather);
    // The sampler and the device batteries the system widgets show; not owned.
    void setSystemModels(SystemStatsModel *system, BatteriesModel *batteries);

    // Recomputes the palette and the drift for the present minute; the
    // minute timer and every settings change call it.
    void refresh();

    bool isCurrentFace() const;
    const Theme &theme() const { return m_fading.shown(); }
    const Theme &targetTheme() const { return m_fading.target(); }
    double veil() const;
    QPoint drift() const { return m_drift; }
    FaceContainerView *faceHost() const { return m_host; }

signals:
    void controlsVisibleChanged(bool visible);
    // A tap on an ordinary display ends it; the controller's lock rule decides.
    void dismissRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A page of the face host, built with everything the faces read now.
    std::unique_ptr<FaceView> makePage(Face face) const;
    bool nightNow(const QDateTime &moment) const;
    void onJobsChanged();
    void onTapped();
    void setScreenLocked(bool locked);
    void setWindowVisible(bool visible);
    void updateEnvironment();
    void fadeTick();

    FaceStore &m_faces;
    JobStore &m_jobs;
    Defaults &m_defaults;
    Foley *m_foley;
    Clock &m_clock;
    MotionClock m_motion;
    FaceContainerView *m_host;
    VeilOverlay *m_veil;
    BoundaryTimer *m_minute;
    QTimer *m_fadeFrame;
    FadingTheme m_fading;
    QStringList m_news;
    QPoint m_drift;
    qreal m_notchHeight = 0;
    bool m_controlsVisible = false;
    TimerStore *m_timers = nullptr;
    NowPlayingModel *m_nowPlaying = nullptr;
    LyricsFetch *m_lyricsFetch = nullptr;
    CalendarModel *m_calendar = nullptr;
    SystemStatsModel *m_system = nullptr;
    BatteriesModel *m_batteries = nullptr;
    WeatherModel *m_weather = nullptr;
    bool m_permanent = false;
    const BreakController *m_breaks = nullptr;
    bool m_windowVisible = false;
    bool m_screenLocked = false;
    bool m_screensAsleep = false;
    bool m_appeared = false;
};
