/*
 * Builds the time widgets as a board would, paints them into images and counts pixels to see that
 * they draw something, stay inside their card and keep to the night palette. Other tests follow
 * state over time: when a widget asks for its next redraw, how long it keeps its pixels, and how
 * stored settings reach it through applySettings(). Fixture supplies the settings and jobs, at()
 * the environment for a moment, and renderCard() the image that the ink counters read. The
 * calendar test also reads a real file and checks that the widget follows its model only while
 * shown.
 */
#include "Core/Boards/WidgetKind.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/Time/AnalogClockWidget.h"
#include "Faces/Widgets/Time/CalendarWidget.h"
#include "Faces/Widgets/Time/CountdownWidget.h"
#include "Faces/Widgets/Time/PlacedWidget.h"
#include "Faces/Widgets/Time/TimeWidget.h"
#include "Faces/Widgets/Time/WeatherWidget.h"
#include "Faces/Widgets/WidgetFamilies.h"
#include "Support/ManualClock.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// This list is the expected answer for WidgetFamilies::makeTime() as well as the range of the
// drawing and redraw tests. A new time kind must be added here, or the first test fails when the
// factory returns a view for it.
const QList<WidgetKind> s_timeKinds = {WidgetKind::DigitalClock,
                                       WidgetKind::AnalogClock,
                                       WidgetKind::WorldClocks,
                                       WidgetKind::Calendar,
                                       WidgetKind::Weather,
                                       WidgetKind::Countdown,
                                       WidgetKind::WordClock,
                                       WidgetKind::DotClock,
                                       WidgetKind::BigDate,
                                       WidgetKind::DayProgress,
                                       WidgetKind::YearProgress,
                                       WidgetKind::SunTimes,
                                       WidgetKind::Moon,
                                       WidgetKind::CityDials};

// The order of the members matters. Defaults is built from the path of dir, so dir comes first,
// and as members are destroyed in reverse, the folder outlives the settings that use it.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;

    FaceView::Context context() { return {jobs, false, {}}; }
    // Returns null for a kind that is not a time widget, so only tests that loop over s_timeKinds
    // may use the result unchecked.
    std::unique_ptr<PainterItem> make(WidgetKind kind)
    {
        return WidgetFamilies::makeTime(kind, context(), defaults);
    }
};

// isCurrentFace keeps its default here, and the redraw test relies on that default meaning a face
// on show. The unit of 100 has to agree with the card sizes in s_sizes.
Environment at(const QDateTime &moment, const Theme &theme = Theme::dark())
{
    Environment env;
    env.theme = theme;
    env.widgetUnit = 100;
    env.now = moment;
    return env;
}

// The 37 seconds are deliberate input: they show whether a widget cuts to the minute, and they
// leave room to move 20 seconds on, to 9:41:57, without leaving it.
const QDateTime s_moment(QDate(2026, 3, 10), QTime(9, 41, 37), QTimeZone::utc());

// The card sizes of a board at u = 100: small (2×2), medium (4×2), large
// (4×4), tall (2×4) and wide (6×2).
struct Size
{
    const char *name;
    QSizeF size;
};
// Each size is a number of 100-wide blocks with gaps of 15 between them: 2 × 100 + 15 = 215 and 3
// × 100 + 2 × 15 = 330.
const Size s_sizes[] = {{"small", {100, 100}},
                        {"medium", {215, 100}},
                        {"large", {215, 215}},
                        {"tall", {100, 215}},
                        {"wide", {330, 100}}};

// The border around the card in which spilled ink can be seen. Anything drawn further out than
// this falls off the image and is not counted.
constexpr int Margin = 40;

// Draws the widget afresh at an offset on a clear canvas: what lands outside
// its card spilled.
QImage renderCard(const PainterItem &item, const QSizeF &size, const Environment &env)
{
    QImage image(QSize(int(size.width()) + 2 * Margin, int(size.height()) + 2 * Margin),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the ink counters would take them for drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(QPointF(Margin, Margin), size);
    // paint() may answer with pixels kept from an earlier call, so a time widget is drawn through
    // draw(), which runs the drawing itself. Other items have only paint().
    if (const auto *widget = dynamic_cast<const TimeWidget *>(&item))
        widget->draw(painter, card, env);
    else
        item.paint(painter, card, env);
    // The painter has to finish with the image before the image is handed back.
    painter.end();
    return image;
}

int inkOutside(const QImage &image, const QRect &card)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An alpha of 24 or less out of 255 does not count, so a faint antialiased fringe on
            // the card's edge is not taken for a spill. inkInside() uses the same limit.
            if (!card.contains(x, y) && qAlpha(image.pixel(x, y)) > 24)
                ++count;
        }
    }
    return count;
}

int inkInside(const QImage &image, const QRect &card)
{
    int count = 0;
    // The bounds are inclusive because QRect::bottom() and right() name the last pixel: a card at
    // 40 with a width of 100 ends at 139.
    for (int y = card.top(); y <= card.bottom(); ++y) {
        for (int x = card.left(); x <= card.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 24)
                ++count;
        }
    }
    return count;
}

// Pixels far from the red night palette: green or blue above red.
int offPalette(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The margin of 12 lets small colour differences from blending pass: with red at 120,
            // green may reach 132. Equal channels do not count, as the check looks for a cast
            // towards green or blue.
            if (qAlpha(p) > 24 && (qGreen(p) > qRed(p) + 12 || qBlue(p) > qRed(p) + 12))
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(TimeWidgets, everyTimeKindHasItsOwnViewAndNoOtherKindHasOne)
{
    Fixture f;
    for (WidgetKind kind : allWidgetKinds()) {
        SCOPED_TRACE(storedName(kind).toStdString());
        // Both directions are checked at once: a time kind without a view fails, and so does a
        // view for a kind that is not in the list.
        EXPECT_EQ(f.make(kind) != nullptr, s_timeKinds.contains(kind));
    }
}

TEST(TimeWidgets, drawInsideTheirCardAtEverySizeInTheDayAndNightPalettes)
{
    Fixture f;
    // A place and a countdown, so the sun and countdown widgets draw content.
    f.defaults.setString(SettingKey::weatherPlace, QStringLiteral("Oslo"));
    // The settings have to be stored before make(), since nothing in this test calls
    // applySettings() afterwards.
    f.defaults.setDouble(SettingKey::weatherLatitude, 59.91);
    f.defaults.setDouble(SettingKey::weatherLongitude, 10.75);
    f.defaults.setString(SettingKey::countdownTitle, QStringLiteral("Launch"));
    // The event is stored as seconds since the epoch in a double, and lies 12 days ahead of the
    // moment drawn.
    f.defaults.setDouble(SettingKey::countdownDate, s_moment.addDays(12).toSecsSinceEpoch());
    for (const Theme *theme : {&Theme::dark(), &Theme::light(), &Theme::night()}) {
        for (WidgetKind kind : s_timeKinds) {
            // One item serves all five sizes in turn, so a widget that held on to the layout of
            // the previous size would show up here. In all, 3 themes × 14 kinds × 5 sizes give 210
            // images.
            const std::unique_ptr<PainterItem> item = f.make(kind);
            for (const Size &size : s_sizes) {
                SCOPED_TRACE(testing::Message() << storedName(kind).toStdString() << " "
                                                << size.name << " " << theme->id.toStdString());
                const QImage image = renderCard(*item, size.size, at(s_moment, *theme));
                const QRect card(Margin, Margin, int(size.size.width()), int(size.size.height()));
                EXPECT_EQ(inkOutside(image, card), 0);
                // Without this lower limit, a widget that drew nothing would pass the check for
                // spilled ink.
                EXPECT_GT(inkInside(image, card), 50);
                if (theme->isNight && kind != WidgetKind::Moon && kind != WidgetKind::WorldClocks
                    && kind != WidgetKind::Weather) {
                    // The moon picture and the sky badges keep their own colours.
                    EXPECT_EQ(offPalette(image), 0);
                }
            }
        }
    }
}

TEST(TimeWidgets, redrawAtTheMinuteAndOnlyACurrentAnalogClockTicks)
{
    Fixture f;
    // The countdown gets an event still ahead, so it has something that changes by the minute. No
    // weather place is stored, which is why SunTimes is expected to stay still.
    f.defaults.setDouble(SettingKey::countdownDate, s_moment.addDays(3).toSecsSinceEpoch());
    Environment current = at(s_moment);
    Environment hidden = current;
    hidden.isCurrentFace = false;
    for (WidgetKind kind : s_timeKinds) {
        SCOPED_TRACE(storedName(kind).toStdString());
        const std::unique_ptr<PainterItem> item = f.make(kind);
        const Redraw expected = kind == WidgetKind::AnalogClock ? Redraw::NextSecond
                                : kind == WidgetKind::SunTimes  ? Redraw::Never // no place set
                                                                : Redraw::NextMinute;
        EXPECT_EQ(item->nextRedraw(current), expected);
        if (kind == WidgetKind::AnalogClock) {
            // Off the current face the second hand is not worth a redraw each second, so the clock
            // falls back to the minute.
            EXPECT_EQ(item->nextRedraw(hidden), Redraw::NextMinute);
        }
    }
    // A clock built with a fixed date has nothing to follow, even on the current face.
    EXPECT_EQ(AnalogClockWidget(s_moment).nextRedraw(current), Redraw::Never);
    // A countdown on a board off screen is drawn once.
    EXPECT_EQ(f.make(WidgetKind::Countdown)->nextRedraw(hidden), Redraw::Never);
}

TEST(TimeWidgets, drawTheWholeMinuteTheyAreIn)
{
    const MinuteClock live;
    // Without a date of its own, the clock takes the environment's moment and cuts it to the
    // minute: 9:41:37 becomes 9:41:00.
    EXPECT_EQ(live.date(at(s_moment)),
              QDateTime(QDate(2026, 3, 10), QTime(9, 41), QTimeZone::utc()));
    const MinuteClock fixed{s_moment};
    // A fixed date wins over the environment, here ten minutes later, and keeps its 37 seconds.
    EXPECT_EQ(fixed.date(at(s_moment.addSecs(600))), s_moment);
    EXPECT_EQ(fixed.redraw(), Redraw::Never);
}

TEST(TimeWidgets, keepTheirPixelsUntilTheMinuteOrTheirSettingsChange)
{
    Fixture f;
    const std::unique_ptr<PainterItem> item = f.make(WidgetKind::DigitalClock);
    const QSizeF size(215, 100);
    // Goes through paint() on the same item each time, so pixels kept from the previous call can
    // be reused. The canvas is cleared and the card is at the origin, which makes the images
    // comparable pixel for pixel.
    auto shown = [&](const QDateTime &moment) {
        QImage image(215, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item->paint(painter, QRectF(QPointF(), size), at(moment));
        return image;
    };
    const QImage first = shown(s_moment);
    EXPECT_EQ(shown(s_moment.addSecs(20)), first); // the same minute
    EXPECT_NE(shown(s_moment.addSecs(60)), first);
    // Explicit, so the test's own locale does not decide what auto shows.
    f.defaults.setString(SettingKey::clockHours, QStringLiteral("twelve"));
    // applySettings() returns true when the stored values changed something in the widget; a false
    // here would leave the comparison below without meaning.
    ASSERT_TRUE(static_cast<TimeWidget &>(*item).applySettings(f.defaults));
    // This image and the next are taken at the same moment, 9:42:37. The minute cannot account for
    // a difference between them, so the change of settings must have dropped the kept pixels.
    const QImage next = shown(s_moment.addSecs(60));
    f.defaults.setString(SettingKey::clockHours, QStringLiteral("twentyFour"));
    ASSERT_TRUE(static_cast<TimeWidget &>(*item).applySettings(f.defaults));
    const QImage twentyFour = shown(s_moment.addSecs(60));
    EXPECT_NE(twentyFour, next);
    // Kept pixels are what a fresh drawing gives.
    QImage fresh(215, 100, QImage::Format_ARGB32_Premultiplied);
    fresh.fill(Qt::transparent);
    QPainter painter(&fresh);
    // Calls draw() directly to get an image that owes nothing to kept pixels, using the same
    // moment and card as the image it is compared with.
    static_cast<const TimeWidget &>(*item).draw(painter,
                                                QRectF(QPointF(), size),
                                                at(s_moment.addSecs(60)));
    painter.end();
    EXPECT_EQ(twentyFour, fresh);
}

TEST(TimeWidgets, thePlacedWidgetsFollowTheWeatherPlace)
{
    Fixture f;
    struct Case
    {
        const char *name;
        std::optional<QString> place;
        double latitude;
        double longitude;
        std::optional<SunTimesWidget::Place> expected;
    };
    // The name decides whether there is a place at all: coordinates alone, or with an empty name,
    // give none. A name of blanks is not trimmed, and 0, 0 is a valid position. Latitude is held
    // to ±90 and longitude to ±180, so 400 becomes 90 and -1e9 becomes -180.
    const Case cases[] = {
        {"no name, coordinates stored", std::nullopt, 59.91, 10.75, std::nullopt},
        {"an empty name", QString(), 59.91, 10.75, std::nullopt},
        {"Oslo", QStringLiteral("Oslo"), 59.91, 10.75, SunTimesWidget::Place{"Oslo", 59.91, 10.75}},
        {"a name of blanks counts", QStringLiteral("  "), 0, 0, SunTimesWidget::Place{"  ", 0, 0}},
        {"out of range is bounded",
         QStringLiteral("X"),
         400,
         -1e9,
         SunTimesWidget::Place{"X", 90, -180}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one Defaults, so a case without a name removes the key and does not
        // depend on what ran before it.
        if (c.place)
            f.defaults.setString(SettingKey::weatherPlace, *c.place);
        else
            f.defaults.remove(SettingKey::weatherPlace);
        f.defaults.setDouble(SettingKey::weatherLatitude, c.latitude);
        f.defaults.setDouble(SettingKey::weatherLongitude, c.longitude);
        EXPECT_EQ(PlacedWidget::place(f.defaults), c.expected);
        PlacedWidget sun(WidgetKind::SunTimes);
        sun.applySettings(f.defaults);
        // The cast relies on the kind given to PlacedWidget deciding the type of inner(), so the
        // two must be changed together.
        EXPECT_EQ(static_cast<const SunTimesWidget &>(sun.inner()).place(), c.expected);
        PlacedWidget day(WidgetKind::DayProgress);
        day.applySettings(f.defaults);
        // For the day bar only the presence of a place is compared, not its values.
        EXPECT_EQ(static_cast<const DayProgressWidget &>(day.inner()).place().has_value(),
                  c.expected.has_value());
    }
}

TEST(TimeWidgets, theCountdownReadsItsStoredEvent)
{
    Fixture f;
    CountdownWidget widget;
    // With nothing stored there is no target, which is the state the next step starts from.
    widget.applySettings(f.defaults);
    EXPECT_FALSE(widget.target());
    f.defaults.setDouble(SettingKey::countdownDate, 1e30);
    EXPECT_FALSE(widget.applySettings(f.defaults)); // out of range is no date
    f.defaults.setDouble(SettingKey::countdownDate, 1.8e9);
    f.defaults.setString(SettingKey::countdownTitle, QStringLiteral("Trip"));
    EXPECT_TRUE(widget.applySettings(f.defaults));
    // The value passes through a double without loss, as whole numbers up to 2^53 are exact.
    EXPECT_EQ(widget.target()->toSecsSinceEpoch(), 1'800'000'000);
    EXPECT_EQ(widget.title(), u"Trip");
    EXPECT_EQ(CountdownWidget("Given", s_moment).title(), u"Given");

    // number() pairs the count with its caption. The caption turns singular at 1, and an empty
    // value, with no time left to count, gives 0 and its own words.
    EXPECT_EQ(CountdownWidget::number({Countdown::Unit::Days, 1}).second, u"day to go");
    EXPECT_EQ(CountdownWidget::number({Countdown::Unit::Hours, 23}).second, u"hours to go");
    EXPECT_EQ(CountdownWidget::number({Countdown::Unit::Minutes, 1}).second, u"minute to go");
    EXPECT_EQ(CountdownWidget::number({}), std::pair(0, QStringLiteral("It's here")));
}

TEST(TimeWidgets, theCalendarDrawsTheAgendaOfItsModelAndKeepsItLoadingWhileShown)
{
    // The folder and file are real because the model is given paths to read, and the file must be
    // closed before that so its content is on disk.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("work.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Today at 12:00: one timed event ahead, one all day, two tomorrow.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
               "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Design review\r\n"
               "DTSTART:20240305T150000\r\nDTEND:20240305T160000\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:2\r\nSUMMARY:Offsite\r\n"
               "DTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:3\r\nSUMMARY:Standup\r\n"
               "DTSTART:20240306T090000\r\nDTEND:20240306T091500\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:4\r\nSUMMARY:Lunch\r\n"
               "DTSTART:20240306T120000\r\nDTEND:20240306T130000\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    file.close();
    // The clock and the event times both carry no zone, so they are read as local time and noon
    // lies before the 15:00 event on any machine. The all-day event ends on the 6th, an end that
    // iCalendar does not include, so it covers the 5th alone.
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    const QString path = file.fileName();
    CalendarModel model([path] { return QStringList{path}; }, {}, clock);
    {
        // The inner block ends the widget's life before the model's, so the follower count can be
        // checked once the widget has gone.
        CalendarWidget widget(&model);
        Environment env = at(clock.now());
        env.isCurrentFace = false;
        // Asking for the next redraw is also what makes the widget follow its model, and a face
        // that is not current must not do so.
        widget.nextRedraw(env);
        EXPECT_EQ(model.followers(), 0);
        env.isCurrentFace = true;
        EXPECT_EQ(widget.nextRedraw(env), Redraw::NextMinute);
        EXPECT_EQ(model.followers(), 1);
        // Reading goes on after nextRedraw() returns, so the test runs the event loop until it is
        // done, for at most 10 seconds. Drawing earlier would not show the events.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
        ASSERT_EQ(model.eventAccess(), CalendarAccess::Allowed);
        ASSERT_FALSE(model.events().isEmpty());
        for (const Size &size : s_sizes) {
            SCOPED_TRACE(size.name);
            const QImage image = renderCard(widget, size.size, env);
            const QRect card(Margin, Margin, int(size.size.width()), int(size.size.height()));
            EXPECT_EQ(inkOutside(image, card), 0);
            EXPECT_GT(inkInside(image, card), 50);
        }
    }
    EXPECT_EQ(model.followers(), 0);
}

// Fourteen hours of rain in Oslo around now.
WeatherFace::Content osloForecast(const QDateTime &now)
{
    WeatherFace::Content content;
    content.kind = WeatherFace::Content::Kind::Forecast;
    content.place = QStringLiteral("Oslo");
    // The offset of 1200 seconds brings 12:20 back to a full hour, so the entries run from 11:00,
    // one hour before the current one, to midnight. That leaves enough ahead for the 12 hours a
    // large card asks for. Temperatures cycle from 4 to 9, which gives the hours different values.
    for (int i = 0; i < 14; ++i)
        content.hours.append(WeatherHour{now.addSecs(3600 * (i - 1) - 1200),
                                         4.0 + i % 6,
                                         3.5,
                                         QStringLiteral("rain")});
    return content;
}

TEST(TimeWidgets, theWeatherDrawsAForecastInsideItsCardAtEverySize)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(12, 20), QTimeZone::utc());
    WeatherFace::Content content = osloForecast(now);
    // Old data: the updated text takes the wind's place.
    content.fetched = now.addSecs(-7200);
    // The forecast expired an hour before now, which is what makes it old.
    content.expires = now.addSecs(-3600);
    for (const Theme *theme : {&Theme::dark(), &Theme::night()}) {
        for (const Size &size : s_sizes) {
            SCOPED_TRACE(testing::Message() << size.name << " " << theme->id.toStdString());
            QImage image(QSize(int(size.size.width()) + 2 * Margin,
                               int(size.size.height()) + 2 * Margin),
                         QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // drawContent() takes the forecast as an argument, so no widget or download is
            // involved. That is also why the image is set up here and not by renderCard().
            WeatherWidget::drawContent(painter,
                                       QRectF(QPointF(Margin, Margin), size.size),
                                       at(now, *theme),
                                       content,
                                       now);
            painter.end();
            const QRect card(Margin, Margin, int(size.size.width()), int(size.size.height()));
            EXPECT_EQ(inkOutside(image, card), 0);
            EXPECT_GT(inkInside(image, card), 50);
            if (theme->isNight) {
                // This rainy forecast has to keep to the night palette, although the test over all
                // kinds leaves Weather out of that check.
                EXPECT_EQ(offPalette(image), 0);
            }
        }
    }
}

TEST(TimeWidgets, theWeatherPlaceIsFollowedByItsPin)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(12, 20), QTimeZone::utc());
    const WeatherFace::Content content = osloForecast(now);
    // White words and a red secondary colour: the pin is the red in the place's row.
    Theme theme = Theme::dark();
    theme.primary = {1, 1, 1};
    theme.secondary = {1, 0, 0};
    // Four pixels for each unit give the small pin enough pixels to measure. The device pixel
    // ratio lets the painter keep working in card units while the scans below count real pixels.
    constexpr int Scale = 4;
    for (const Size &size : s_sizes) {
        SCOPED_TRACE(size.name);
        QImage image((size.size * Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(Scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        WeatherWidget::drawContent(painter,
                                   QRectF(QPointF(), size.size),
                                   at(now, theme),
                                   content,
                                   now);
        painter.end();

        // The place's row: from the first white ink down by its line.
        const auto colour = [&](int x, int y) {
            // Stored colours are multiplied by their alpha, which darkens soft edges. Dividing it
            // out lets the limits below judge the colour itself.
            return QColor::fromRgba(qUnpremultiply(image.pixel(x, y)));
        };
        const auto white = [](const QColor &c) {
            return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
        };
        const auto red = [](const QColor &c) {
            return c.alpha() > 150 && c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        int top = -1;
        // Both loops also stop on top, so the scan ends at the first white pixel of the highest
        // inked row.
        for (int y = 0; y < image.height() && top < 0; ++y)
            for (int x = 0; x < image.width() && top < 0; ++x)
                if (white(colour(x, y)))
                    top = y;
        ASSERT_GE(top, 0);
        // The row is 0.078 × 100 × 4 = 31.2, so 31 pixels high. This keeps the lines below the
        // place out of the search.
        const int bottom = top + int(0.078 * 100 * Scale);
        int nameRight = -1;
        int pinLeft = image.width();
        int pinRight = -1;
        int pin = 0;
        for (int y = top; y < bottom; ++y) {
            // Only the left half is searched, so white or red further right in the same rows
            // cannot move the edges found for the name and the pin.
            for (int x = 0; x < image.width() / 2; ++x) {
                const QColor c = colour(x, y);
                if (white(c))
                    nameRight = std::max(nameRight, x);
                if (red(c)) {
                    ++pin;
                    pinLeft = std::min(pinLeft, x);
                    pinRight = std::max(pinRight, x);
                }
            }
        }
        // This check has to go with the next one: with no red found, pinLeft keeps its start value
        // at the image's width and would pass as lying after the name.
        EXPECT_GT(pin, 40);
        EXPECT_GT(pinLeft, nameRight) << "the pin follows the name";
        // The limit is 0.06 × 100 × 4 = 24 pixels, or 6 card units.
        EXPECT_LT(pinRight - pinLeft, int(0.06 * 100 * Scale)) << "a pin, not a line of text";
    }
}
