#pragma once

#include "Core/Faces/Face.h"
#include "Faces/Builder/FaceView.h"

#include <functional>
#include <memory>

class BatteriesModel;
class BreakController;
class SystemStatsModel;
class NowPlayingModel;
class CalendarModel;
class Clock;
class Defaults;
class Foley;
class JobStore;
class TimerStore;
class WeatherModel;

// What a page of the desk display needs to build its face.
class LyricsFetch;

struct FacePageContext
{
    const JobStore &jobs;
    Defaults &defaults;
    const Clock &clock;
    bool controlsVisible = false;
    // The live display's sounds; none elsewhere.
    Foley *foley = nullptr;
    const BreakController *breaks = nullptr;
    TimerStore *timers = nullptr;
    NowPlayingModel *nowPlaying = nullptr;
    CalendarModel *calendar = nullptr;
    WeatherModel *weather = nullptr;
    // Where the lyric looks look songs up; none keeps them on the cover.
    LyricsFetch *lyricsFetch = nullptr;
    SystemStatsModel *system = nullptr;
    BatteriesModel *batteries = nullptr;
};

// Builds one face in its stored look; the one place the face host asks
// for faces.
std::unique_ptr<FaceView> makeFace(Face face, const FacePageContext &context);

using FaceMaker = std::function<std::unique_ptr<FaceView>(Face)>;
