#pragma once

#include "Core/Boards/WidgetGrid.h"
#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"

#include <QList>
#include <QString>

#include <optional>

// What a widget on a board shows, in catalogue order. Stored by case name;
// add new kinds at the end.
enum class WidgetKind {
    Away,
    DigitalClock,
    AnalogClock,
    WorldClocks,
    Calendar,
    Weather,
    NowPlaying,
    Timers,
    Photos,
    Note,
    Buddy,
    Breaks,
    Batteries,
    Reminders,
    Countdown,
    WordClock,
    DotClock,
    BigDate,
    DayProgress,
    YearProgress,
    SunTimes,
    Moon,
    CityDials,
    UpNext,
    MonthDots,
    Agenda,
    WeekAhead,
    DailyBrief,
    Temperature,
    Hourly,
    Wind,
    Forecast,
    Cpu,
    Memory,
    Disk,
    Network,
    Uptime,
    MacBattery,
    System,
    NextBreak,
    ScreenTime,
    BreakHistory,
    Jobs,
    AlbumArt,
    MiniPlayer,
    Record,
    Quote,
    WordOfDay,
    DaysSince,
    Status,
};

const QList<WidgetKind> &allWidgetKinds();
QString storedName(WidgetKind kind);
// Exact, case-sensitive match of a stored name.
std::optional<WidgetKind> widgetKindFromStoredName(const QString &name);
// The face stored under the same name, for the kinds that are also faces.
std::optional<Face> face(WidgetKind kind);
// The kind stored under the face's name; none for the board faces.
std::optional<WidgetKind> widgetKind(Face face);

// The gallery's groups, in gallery order; stored by their titles.
enum class WidgetCategory { Time, Day, Weather, Music, Work, System, Desk };

const QList<WidgetCategory> &allWidgetCategories();
QString title(WidgetCategory category);
std::optional<WidgetCategory> widgetCategoryFromTitle(const QString &title);

QString title(WidgetKind kind);
// A symbol name as Symbols draws it.
QString symbol(WidgetKind kind);
WidgetCategory category(WidgetKind kind);
// The kinds of one category, in catalogue order.
QList<WidgetKind> widgetKinds(WidgetCategory category);
// Whether the widget draws the kind's compact widget (true) or the kind's
// face at full detail in its frame (false), given its rect and resolved look.
bool drawsAsWidget(WidgetKind kind, const GridRect &rect, std::optional<FaceStyle> look);
