#pragma once

#include "Core/Calendar/CalendarTypes.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Weather/WeatherFace.h"
#include "Faces/Widgets/Sky/SkyFeed.h"

#include <QLocale>

class CalendarModel;
class Defaults;
class WeatherModel;

// The day in one card: a greeting, today's weather at the chosen place and
// the next event of the day, or why the calendar can't be shown. Tall cards
// list a few more events.
class DailyBriefWidget final : public PainterItem
{
public:
    // Both models may be null and outlive the widget, as do the settings.
    DailyBriefWidget(WeatherModel *weather,
                     CalendarModel *calendar,
                     const Defaults &defaults,
                     QLocale locale = QLocale());
    ~DailyBriefWidget() override;

    // What a caller shows instead of the models' (previews, tests).
    struct Fixed
    {
        WeatherFace::Content weather;
        CalendarAccess access = CalendarAccess::Allowed;
        QList<CalEvent> events;
    };
    std::optional<Fixed> fixed;

    static QString greeting(int hour);
    struct EventLines
    {
        QString caption;
        QString title;
        std::optional<QString> detail;
        bool allowed = true;
        friend bool operator==(const EventLines &, const EventLines &) = default;
    };
    static EventLines eventLines(CalendarAccess access,
                                 const QList<CalEvent> &events,
                                 const QDateTime &now,
                                 const QLocale &locale);
    // "Oslo · H 14°  L 6°", those parts there are.
    static QString weatherCaption(const WeatherFace::Content &content,
                                  const QDateTime &now,
                                  const QLocale &locale);

    Fixed shown() const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    CalendarModel *m_calendar;
    const Defaults &m_defaults;
    QLocale m_locale;
    mutable SkyFeed m_feed;
    mutable bool m_following = false;
};
