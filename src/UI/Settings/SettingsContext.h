#pragma once

#include "Core/Assert.h"
#include "Core/Display/DeskScreen.h"
#include "Core/Sound/FoleySound.h"
#include "Core/Time/Clock.h"
#include "Faces/Builder/FaceView.h"
#include "UI/Settings/SettingsSections.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class BackdropPower;
class BatteriesModel;
class BackdropReselection;
class BreakController;
class CalendarModel;
class Defaults;
class FaceListModel;
class HotKey;
class JobStore;
class LidPose;
class LoginItem;
class MotionPreference;
class NowPlayingModel;
class SystemStatsModel;
class TimerStore;
class UpdateManager;
class WeatherModel;

// What the application hands the settings window: its shared models and the
// few actions that reach the rest of it. Pointers may be null in tests; the
// rows that need them are then left out or disabled.
struct SettingsContext
{
    Defaults *defaults = nullptr;
    JobStore *jobs = nullptr;
    HotKey *hotKey = nullptr;
    LoginItem *loginItem = nullptr;
    FaceListModel *faces = nullptr;
    BackdropReselection *reselection = nullptr;
    // What the preview's backdrop asks before it moves; null: no backdrop there.
    BackdropPower *backdropPower = nullptr;
    // The desktop's wish for less motion; null: motion on.
    MotionPreference *motion = nullptr;
    UpdateManager *updates = nullptr;
    SettingsSections sections;
    // What the live boards of the Widgets page draw from; null shows those
    // widgets without their data.
    NowPlayingModel *nowPlaying = nullptr;
    CalendarModel *calendar = nullptr;
    WeatherModel *weather = nullptr;
    TimerStore *timers = nullptr;
    const BreakController *breaks = nullptr;
    SystemStatsModel *system = nullptr;
    BatteriesModel *batteries = nullptr;

    // What the preview, the board canvas and the gallery draw from: the
    // models the display's faces get, so they show the same.
    FaceView::Context faceContext(const JobStore &shownJobs) const
    {
        FaceView::Context context{shownJobs};
        context.defaults = defaults;
        context.nowPlaying = nowPlaying;
        context.calendar = calendar;
        context.weather = weather;
        context.timers = timers;
        context.breaks = breaks;
        context.system = system;
        context.batteries = batteries;
        return context;
    }

    std::function<void()> showNow;
    std::function<void()> showWelcome;
    // Plays a sound at once, whatever its own switch says.
    std::function<void(FoleySound)> previewSound;
    // The wall clock; the composition root and tests hand in theirs.
    const Clock *clock = nullptr;
    QDateTime now() const
    {
        VELMARCH_ASSERT(clock, return QDateTime());
        return clock->now();
    }
    std::function<bool()> onCharger = [] { return true; };
    std::function<QList<DeskScreen>()> screens;
    // A lid reader of the window's own; null when the machine has no sensor.
    std::function<std::unique_ptr<LidPose>()> makeLid;
    // The command-line tool when it can be run, else empty.
    QString toolPath;
    // Where the agent files and the first link folder live.
    QString home;
    QString downloadsFolder;
    // The installed README the about section links to; none when missing.
    QString readmePath;
    // Where the tool's link goes; empty: the usual folders under home.
    QStringList linkFolders;
};
