/*
 * Checks the daily brief, the reminders card and the agenda card without a real calendar. The
 * brief is tested through static functions that take access, events or weather and return text.
 * The other two are built with a null model and given fixed lists, which then stand in for the
 * calendar's answer. Their settings live in a temporary folder, and flipping the setting that
 * hides names shows that it acts on widgets already built.
 */
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Widgets/Plan/DailyBriefWidget.h"
#include "Faces/Widgets/Plan/PlanWidget.h"
#include "Faces/Widgets/Plan/RemindersWidget.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QLocale uk(QLocale::English, QLocale::UnitedKingdom);

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(DailyBrief, GreetingByTheHour)
{
    struct Case
    {
        int hour;
        const char *text;
    };
    // Pairs on both sides of each change: morning starts at 5, afternoon at 12 and evening at 17,
    // and evening runs on past midnight to 4.
    const Case cases[] = {{0, "Good evening"},
                          {4, "Good evening"},
                          {5, "Good morning"},
                          {11, "Good morning"},
                          {12, "Good afternoon"},
                          {16, "Good afternoon"},
                          {17, "Good evening"},
                          {23, "Good evening"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(DailyBriefWidget::greeting(c.hour), QString::fromLatin1(c.text));
    }
}

TEST(DailyBrief, EventLinesByAccess)
{
    const QDateTime now = at(5, 10);
    const CalEvent allDay{u"Holiday"_qs, at(5, 0), at(6, 0), true, std::nullopt};
    const CalEvent ended{u"Standup"_qs, at(5, 9), at(5, 9, 30), false, std::nullopt};
    const CalEvent soon{u"Review"_qs, at(5, 10, 20), at(5, 11), false, std::nullopt};
    using Lines = DailyBriefWidget::EventLines;
    struct Case
    {
        CalendarAccess access;
        QList<CalEvent> events;
        Lines lines;
    };
    // At 10:00 the all-day event and the one that ended at 09:30 are passed over, so the review at
    // 10:20 gives "in 20 min". Without it the day counts as free. When access was not asked for,
    // the events are ignored even though one is passed in.
    const Case cases[] = {
        {CalendarAccess::Allowed,
         {allDay, ended, soon},
         {u"in 20 min"_qs, u"Review"_qs, std::nullopt, true}},
        {CalendarAccess::Allowed,
         {allDay, ended},
         {u"Free"_qs, u"Nothing else today"_qs, std::nullopt, true}},
        {CalendarAccess::NotAsked,
         {soon},
         {u"Calendar"_qs,
          u"Calendar unavailable"_qs,
          u"Allow access in Settings › Faces › Calendar."_qs,
          false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.title.toStdString());
        EXPECT_EQ(DailyBriefWidget::eventLines(c.access, c.events, now, uk), c.lines);
    }
    const Lines denied = DailyBriefWidget::eventLines(CalendarAccess::Denied, {soon}, now, uk);
    EXPECT_EQ(denied.title, u"No calendars found"_qs);
    EXPECT_FALSE(denied.allowed);
    // For denied access just the presence of a hint is checked, so its wording can change freely.
    EXPECT_TRUE(denied.detail);
}

TEST(DailyBrief, WeatherCaptionTakesThePartsThereAre)
{
    WeatherFace::Content content;
    content.kind = WeatherFace::Content::Kind::Forecast;
    content.place = u"Oslo"_qs;
    // Hours at 9, 12, 15, 18 and 21, each with its own number as temperature, so the caption shows
    // directly which hours were used.
    for (int h = 9; h < 24; h += 3)
        content.hours << WeatherHour{at(5, h), double(h), std::nullopt, std::nullopt};
    // The low of 9° comes from the 09:00 hour, which still counts exactly an hour later.
    EXPECT_EQ(DailyBriefWidget::weatherCaption(content, at(5, 10), uk), u"Oslo · H 21°  L 9°"_qs);
    // At 22:00 at most the 21:00 hour could still count, and the caption falls back to the place
    // without a separator.
    EXPECT_EQ(DailyBriefWidget::weatherCaption(content, at(5, 22), uk), u"Oslo"_qs);
    content.place.clear();
    EXPECT_EQ(DailyBriefWidget::weatherCaption(content, at(5, 10), uk), u"H 21°  L 9°"_qs);
    // Place and hours no longer matter once the kind is not a forecast.
    content.kind = WeatherFace::Content::Kind::Loading;
    EXPECT_EQ(DailyBriefWidget::weatherCaption(content, at(5, 10), uk), QString());
}

TEST(Reminders, ColumnsCountsAndColours)
{
    // The steps lie just above the round figures: 3.3 units give three columns, but 3.2 still give
    // two, and 1.9 give one.
    EXPECT_EQ(RemindersWidget::maxColumns(330, 100), 3);
    EXPECT_EQ(RemindersWidget::maxColumns(320, 100), 2);
    EXPECT_EQ(RemindersWidget::maxColumns(190, 100), 1);
    // The arguments are the total and the number shown. When all fit, the total is printed;
    // otherwise the rest is, here 16 - 14 = 2; zero prints nothing.
    EXPECT_EQ(RemindersWidget::countText(0, 0, uk), QString());
    EXPECT_EQ(RemindersWidget::countText(5, 5, uk), u"5"_qs);
    EXPECT_EQ(RemindersWidget::countText(16, 14, uk), u"+2"_qs);
    EXPECT_EQ(RemindersWidget::overdueColour(Theme::dark()), Theme::signalRed);
    EXPECT_EQ(RemindersWidget::overdueColour(Theme::night()), Theme::night().primary);
    // On the light background the red must keep a contrast of 3; the tiny allowance covers
    // rounding.
    EXPECT_GE(contrastRatio(RemindersWidget::overdueColour(Theme::light()),
                            Theme::light().background),
              3.0 - 1e-9);
}

TEST(Reminders, FixedListsCountAsAllowedAndHideNamesWhenAsked)
{
    // The folder is declared first and so removed last, after the settings and the widget that use
    // it are gone.
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    RemindersWidget widget(nullptr, defaults, uk);
    // With neither a model nor a fixed list there is nothing to read, which counts as denied.
    EXPECT_EQ(widget.access(), CalendarAccess::Denied);
    widget.reminders = QList<CalReminder>{{u"Tomorrow's"_qs, at(6, 9), true},
                                          {u"Late"_qs, at(5, 9), true},
                                          {u"Old"_qs, at(3, 0), false}};
    EXPECT_EQ(widget.access(), CalendarAccess::Allowed);
    // At 10:00 on the 5th, the reminder for the 6th is not yet due. The other two come back with
    // the oldest first, not in list order.
    QList<CalReminder> due = widget.due(at(5, 10));
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].title, u"Old"_qs);
    defaults.setBool(QString::fromLatin1(SettingKey::calendarHidesNames), true);
    // The widget is not rebuilt after the change, so the setting has to be read when the list is
    // asked for.
    due = widget.due(at(5, 10));
    EXPECT_EQ(due[0].title, u"Reminder"_qs);
    // Hiding replaces the title but leaves the due time and the order alone.
    EXPECT_EQ(due[1].due, at(5, 9));
}

TEST(PlanWidget, HiddenNamesReachTheLayouts)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    PlanWidget widget(WidgetKind::Agenda, nullptr, defaults, uk);
    widget.fixed = PlanWidget::Fixed{CalendarAccess::Allowed,
                                     {{u"Dentist"_qs, at(5, 9), at(5, 10), false, u"Main St"_qs}}};
    EXPECT_EQ(widget.events().first().title, u"Dentist"_qs);
    defaults.setBool(QString::fromLatin1(SettingKey::calendarHidesNames), true);
    // The same event comes back under a neutral title. Its location is removed altogether, as it
    // could give away as much as the name, while the start stays for the layouts to place it.
    EXPECT_EQ(widget.events().first().title, u"Busy"_qs);
    EXPECT_FALSE(widget.events().first().location);
    EXPECT_EQ(widget.events().first().start, at(5, 9));
}
