/*
 * Maps a face and its optional look to one view kind through nested switches, and maps that kind
 * to a printable type name. faceViewKind() is the entry point: it decides on the face first and
 * passes the two clock faces on to helpers that decide on the look. Both steps are pure functions
 * with no shared state, so equal inputs give equal answers. A look that a face does not list is
 * not an error; it lands on that face's default view.
 */
#include "Faces/Builder/FaceViewKind.h"

static FaceViewKind digitalClockView(std::optional<FaceStyle> look)
{
    // An absent look is read as Digital, which has no case of its own, so it reaches the default
    // together with looks that belong to other faces. For example, Classic on this face still
    // gives DigitalClock.
    switch (look.value_or(FaceStyle::Digital)) {
    case FaceStyle::Flip:
        return FaceViewKind::FlipClock;
    case FaceStyle::Glass:
        return FaceViewKind::GlassClock;
    case FaceStyle::Swiss:
        return FaceViewKind::SwissClock;
    case FaceStyle::DotMatrix:
        return FaceViewKind::DotMatrixClock;
    case FaceStyle::Word:
        return FaceViewKind::WordClock;
    case FaceStyle::Solar:
        return FaceViewKind::SolarClock;
    case FaceStyle::Stacked:
        return FaceViewKind::StackedClock;
    case FaceStyle::Bedside:
        return FaceViewKind::BedsideClock;
    case FaceStyle::Float:
        return FaceViewKind::FloatClock;
    default:
        return FaceViewKind::DigitalClock;
    }
}

static FaceViewKind analogClockView(std::optional<FaceStyle> look)
{
    // Classic works here as Digital does above: it stands in for no look and is resolved by the
    // default branch.
    switch (look.value_or(FaceStyle::Classic)) {
    case FaceStyle::Edge:
        return FaceViewKind::EdgeClock;
    case FaceStyle::Numerals:
        return FaceViewKind::NumeralsClock;
    case FaceStyle::Braun:
        return FaceViewKind::BraunClock;
    default:
        return FaceViewKind::AnalogClock;
    }
}

FaceViewKind faceViewKind(Face face, std::optional<FaceStyle> look)
{
    // The switch has no default, so compilers that check enum switches can warn when a new face is
    // left out.
    switch (face) {
    case Face::Away:
        return FaceViewKind::Away;
    case Face::DigitalClock:
        return digitalClockView(look);
    case Face::AnalogClock:
        return analogClockView(look);
    case Face::WorldClocks:
        // An empty optional compares unequal to a value, so a face without a look takes the second
        // branch here and in the Calendar case.
        return look == FaceStyle::Map ? FaceViewKind::WorldMap : FaceViewKind::WorldClocks;
    case Face::Calendar:
        return look == FaceStyle::Date ? FaceViewKind::BigDate : FaceViewKind::Calendar;
    // From here on the look is ignored: each of these faces has a single view.
    case Face::Weather:
        return FaceViewKind::Weather;
    case Face::NowPlaying:
        return FaceViewKind::NowPlaying;
    case Face::Timers:
        return FaceViewKind::Timers;
    case Face::Photos:
        return FaceViewKind::Photos;
    case Face::Note:
        return FaceViewKind::Note;
    case Face::Buddy:
        return FaceViewKind::Buddy;
    case Face::Breaks:
        return FaceViewKind::Break;
    // The three boards share one view kind, so the kind alone cannot tell which board is shown.
    case Face::Board1:
    case Face::Board2:
    case Face::Board3:
        return FaceViewKind::Board;
    }
    // Reached only by a value outside the enumerators; it keeps every path returning a valid kind.
    return FaceViewKind::Away;
}

// Each name is the enumerator followed by "Face", spelled out by hand, so a new or renamed kind
// needs its line here too.
QString typeName(FaceViewKind kind)
{
    switch (kind) {
    case FaceViewKind::Away:
        return QStringLiteral("AwayFace");
    case FaceViewKind::DigitalClock:
        return QStringLiteral("DigitalClockFace");
    case FaceViewKind::FlipClock:
        return QStringLiteral("FlipClockFace");
    case FaceViewKind::GlassClock:
        return QStringLiteral("GlassClockFace");
    case FaceViewKind::SwissClock:
        return QStringLiteral("SwissClockFace");
    case FaceViewKind::DotMatrixClock:
        return QStringLiteral("DotMatrixClockFace");
    case FaceViewKind::WordClock:
        return QStringLiteral("WordClockFace");
    case FaceViewKind::SolarClock:
        return QStringLiteral("SolarClockFace");
    case FaceViewKind::StackedClock:
        return QStringLiteral("StackedClockFace");
    case FaceViewKind::BedsideClock:
        return QStringLiteral("BedsideClockFace");
    case FaceViewKind::FloatClock:
        return QStringLiteral("FloatClockFace");
    case FaceViewKind::AnalogClock:
        return QStringLiteral("AnalogClockFace");
    case FaceViewKind::EdgeClock:
        return QStringLiteral("EdgeClockFace");
    case FaceViewKind::NumeralsClock:
        return QStringLiteral("NumeralsClockFace");
    case FaceViewKind::BraunClock:
        return QStringLiteral("BraunClockFace");
    case FaceViewKind::WorldClocks:
        return QStringLiteral("WorldClocksFace");
    case FaceViewKind::WorldMap:
        return QStringLiteral("WorldMapFace");
    case FaceViewKind::BigDate:
        return QStringLiteral("BigDateFace");
    case FaceViewKind::Calendar:
        return QStringLiteral("CalendarFace");
    case FaceViewKind::Weather:
        return QStringLiteral("WeatherFace");
    case FaceViewKind::NowPlaying:
        return QStringLiteral("NowPlayingFace");
    case FaceViewKind::Timers:
        return QStringLiteral("TimersFace");
    case FaceViewKind::Photos:
        return QStringLiteral("PhotosFace");
    case FaceViewKind::Note:
        return QStringLiteral("NoteFace");
    case FaceViewKind::Buddy:
        return QStringLiteral("BuddyFace");
    case FaceViewKind::Break:
        return QStringLiteral("BreakFace");
    case FaceViewKind::Board:
        return QStringLiteral("BoardFace");
    }
    // A value outside the enumerators gives a null string.
    return {};
}
