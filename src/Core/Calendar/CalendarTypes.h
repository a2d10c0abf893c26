#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Whether the application may read the user's calendars.
enum class CalendarAccess { NotAsked, Denied, Allowed };

// One event, or one occurrence of a recurring event.
struct CalEvent
{
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    std::optional<QString> location;

    friend bool operator==(const CalEvent &, const CalEvent &) = default;
};

// One incomplete reminder (a task) due today or earlier.
struct CalReminder
{
    QString title;
    QDateTime due;
    bool hasTime = false;

    friend bool operator==(const CalReminder &, const CalReminder &) = default;
};
