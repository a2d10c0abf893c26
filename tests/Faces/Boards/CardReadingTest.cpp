/*
 * Checks what a screen reader would hear from a board holding one card of each widget kind. Desk
 * builds the data behind the cards, full or empty, around one fixed moment; its read() lays out
 * the board, waits for the models that load in the background, renders once and returns the
 * accessible parts. heard() flattens one card into a list of strings, which the first test
 * compares with a table of expected texts. The other tests check that pieces lie inside their
 * cards, print the boards on request, and check that a quote wrapped over several lines stays one
 * text.
 */
#include "Core/Boards/WidgetKind.h"
#include "Core/Breaks/BreakController.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/System/BatteriesModel.h"
#include "Core/Timers/TimerStore.h"
#include "Core/Weather/WeatherModel.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Weather/WeatherFace.h"
#include "Faces/Widgets/Desk/TextOfTheDayWidgets.h"
#include "Faces/Widgets/Time/WorldClocksWidget.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Local time with no zone named, so the cards show 14:33 on any machine. Many expected texts are
// distances from it: 27 min to the 15:00 event, 12 days to December 28, 15 days left in 2026.
// Moving it means working those texts out again.
const QDateTime Moment(QDate(2026, 12, 16), QTime(14, 33));
// Both the size rendered and the rectangle the parts are asked for, so that drawing and reading
// share one layout.
const QRectF Screen(0, 0, 1200, 800);

// Never answers: the forecast comes from the cache file alone.
struct NoFetcher final : WeatherFetcher
{
    // The callback is dropped without being called, so no download can replace the cached forecast
    // during a test.
    void start(const WeatherCache &, Done) override {}
    void cancel() override {}
};

// Hours from the one before now on, at 4 to 9 degrees, every one rainy.
QByteArray rainyHours()
{
    QStringList steps;
    // Cut down to the full hour, 14:00 for 14:33, because the forecast steps start on whole hours.
    const QDateTime hour0 = QDateTime(Moment.date(), QTime(Moment.time().hour(), 0));
    // Step 0 is 13:00 at 4 degrees Celsius and step 1 is 14:00 at 5, which the card reads as 41 in
    // Fahrenheit. The temperature wraps after six steps, so 19:00 (i = 6) is back at 4, read as
    // 39. The last step, i = 13, is 2 AM, the last hour expected on the large weather card.
    for (int i = 0; i < 14; ++i) {
        // The time is written in UTC, so the local hour survives the trip through the file in any
        // zone. The wind of 3.5 is in metres per second, about 7.8 miles per hour, hence the "8
        // mph" expected later.
        steps.append(QStringLiteral(
                         R"({"time":"%1","data":{"instant":{"details":{"air_temperature":%2,)"
                         R"("wind_speed":3.5}},"next_1_hours":{"summary":{"symbol_code":"rain"}}}})")
                         .arg(hour0.addSecs(3600 * (i - 1)).toUTC().toString(Qt::ISODate))
                         .arg(4 + i % 6));
    }
    return QStringLiteral(R"({"type":"Feature","properties":{"timeseries":[%1]}})")
        .arg(steps.join(u','))
        .toUtf8();
}

// What a reader hears of a card: its text, then each piece inside it.
QStringList heard(const AccessiblePart &card)
{
    QStringList texts;
    // The card's own name is left out here; the test compares it with title() separately.
    if (!card.description.isEmpty())
        texts.append(card.description);
    // A std::function rather than auto, because the lambda has to call itself by name. It captures
    // itself and the list by reference, which holds as long as it is used only inside this
    // function.
    std::function<void(const std::vector<AccessiblePart> &)> walk =
        [&](const std::vector<AccessiblePart> &parts) {
            for (const AccessiblePart &part : parts) {
                // A piece with both a name and a description becomes one string, "name /
                // description", so each piece adds exactly one entry to the list.
                texts.append(part.description.isEmpty() ? part.name
                                                        : part.name + u" / " + part.description);
                // Children come right after their parent and before its next sibling, which keeps
                // the list in reading order.
                walk(part.parts);
            }
        };
    walk(card.parts);
    return texts;
}

// Every widget kind over fixed data, with or without anything to show.
struct Desk
{
    // Member order matters from here on. The settings are built from this directory's path, and
    // the models below are given the clock, fetcher, player and settings above them. Members are
    // destroyed in reverse, so the models go before what they were given, and the directory goes
    // last.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock{Moment};
    JobStore jobs;
    std::unique_ptr<CalendarModel> calendar;
    NoFetcher fetcher;
    std::unique_ptr<WeatherModel> weather;
    std::unique_ptr<BatteriesModel> batteries;
    std::unique_ptr<TimerStore> timers;
    FakeNowPlayingSource player;
    std::unique_ptr<NowPlayingModel> music;
    std::unique_ptr<BreakController> breaks;

    explicit Desk(bool full)
    {
        // Dates, times and units in the expected texts are American English. The default locale is
        // shared by the whole process, so it is set before any model or view exists, and the
        // destructor changes it again.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        registerAll(defaults);
        // An empty desk keeps its registered defaults and an empty job store, but the model
        // pointers stay null. read() hands those nulls to the view, and the cards are then
        // expected to show texts such as "No batteries".
        if (!full)
            return;
        defaults.setString(SettingKey::countdownTitle, QStringLiteral("Launch"));
        // Dates are stored as seconds since the epoch in a double. Twelve days after Moment is
        // Monday, December 28, the date the countdown card has to read.
        defaults.setDouble(SettingKey::countdownDate, double(Moment.addDays(12).toSecsSinceEpoch()));
        defaults.setString(SettingKey::worldCities, QStringLiteral("Asia/Tokyo"));
        defaults.setString(SettingKey::statusText, QStringLiteral("Back at 3pm, knock twice"));
        defaults.setString(SettingKey::daysSinceTitle, QStringLiteral("Without a bug"));
        defaults.setDouble(SettingKey::daysSinceDate,
                           double(Moment.addDays(-12).toSecsSinceEpoch()));
        Job job;
        job.id = QStringLiteral("docs");
        job.title = QStringLiteral("Build the docs");
        job.state = JobState::Running;
        // Start times give the running times on the Away card: 300 seconds ago reads as "5m 0s",
        // and 60 seconds for the second job as "1m 0s".
        job.started = Moment.addSecs(-300);
        jobs.update(job);
        // The same object is filled again, and the new id makes it a second job instead of a
        // change to the first. It is added last but expected first on the Away card, because it
        // needs the user.
        job.id = QStringLiteral("tests");
        job.title = QStringLiteral("Run the tests");
        job.state = JobState::NeedsYou;
        job.started = Moment.addSecs(-60);
        jobs.update(job);

        // The times carry no zone suffix, so they are local like Moment. The end date of an
        // all-day event is exclusive in iCalendar, so Offsite, ending on the 17th, covers the 16th
        // alone.
        QFile file(dir.filePath(QStringLiteral("work.ics")));
        if (file.open(QIODevice::WriteOnly)) {
            // A timed event ahead today, one all day, one tomorrow; a task due today.
            file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                       "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Design review\r\n"
                       "DTSTART:20261216T150000\r\nDTEND:20261216T160000\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:2\r\nSUMMARY:Offsite\r\n"
                       "DTSTART;VALUE=DATE:20261216\r\nDTEND;VALUE=DATE:20261217\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nUID:3\r\nSUMMARY:Standup\r\n"
                       "DTSTART:20261217T090000\r\nDTEND:20261217T091500\r\nEND:VEVENT\r\n"
                       "BEGIN:VTODO\r\nUID:4\r\nSUMMARY:Water the plants\r\n"
                       "DUE:20261216T170000\r\nEND:VTODO\r\n"
                       "END:VCALENDAR\r\n");
            // Closing writes out the buffered text, so the calendar model finds the whole file on
            // disk. The name stays available afterwards.
            file.close();
        }
        const QString path = file.fileName();

        // The same coordinates as the ones put in the settings further down, so the cache belongs
        // to the place the weather cards show.
        WeatherCache cache = WeatherCache::fresh(WeatherLocation::from(59.91, 10.75));
        cache.body = rainyHours();
        cache.fetched = Moment.addSecs(-60);
        // Fetched a minute before Moment and valid for an hour after it, so by the manual clock
        // the cached forecast is still current.
        cache.expires = Moment.addSecs(3600);
        cache.notBefore = Moment.addSecs(3600);
        QFile forecast(dir.filePath(QStringLiteral("weather.json")));
        if (forecast.open(QIODevice::WriteOnly))
            forecast.write(cache.toJson());
        // Closed before the model is created, since the model gets only the file's name and must
        // find the complete text there.
        forecast.close();
        weather = std::make_unique<WeatherModel>(forecast.fileName(), fetcher, clock, [] {
            return 0.0;
        });
        timers = std::make_unique<TimerStore>(defaults, clock);
        // An eye break taken a moment ago.
        breaks = std::make_unique<BreakController>(BreakController::Services{defaults, clock});
        // The order is that of a real break: start the controller, begin the rest, then finish it.
        // The cards depend on it, with "Breaks taken, 1 of 1", a one-day streak and the next eye
        // break a full 20 minutes away.
        breaks->start();
        breaks->rest(BreakKind::Eye, BreakOrigin::Manual, clock.now());
        breaks->finish(false, true);
        music = std::make_unique<NowPlayingModel>(player);
        NowPlayingInfo song;
        song.title = QStringLiteral("Slow Tide");
        song.artist = QStringLiteral("The Fakes");
        song.playing = true;
        song.duration = 200;
        song.elapsed = 20;
        // The 20 seconds elapsed are counted from Moment, the same instant the cards are drawn
        // for, so playback has not moved on.
        song.elapsedAt = double(Moment.toSecsSinceEpoch());
        music->setState(NowPlayingState::playing(song));
        // A mouse running low, headphones in their case, the computer charging.
        batteries = std::make_unique<BatteriesModel>([](auto done) {
            using Kind = DeviceBatterySource::Kind;
            // Given in an order that differs from the expected one, 40, 60, 85 percent, so the
            // sorting shows. The 90 is the charge of the headphones' case, which must not appear
            // in the texts.
            done({{Kind::Mac, 85, {}, true},
                  {Kind::Mouse, 40, {}, false},
                  {Kind::Headphones, 60, 90, false}});
        });
        defaults.setString(WeatherFace::PlaceKey, QStringLiteral("Oslo"));
        defaults.setDouble(WeatherFace::LatitudeKey, 59.91);
        defaults.setDouble(WeatherFace::LongitudeKey, 10.75);
        // The lambda copies the path, because the model keeps using it after this constructor's
        // local variable is gone.
        calendar = std::make_unique<CalendarModel>([path] { return QStringList{path}; },
                                                   QStringList{},
                                                   clock);
    }
    // The default locale outlives the object, so it is put back to the system's for the tests that
    // follow.
    ~Desk() { QLocale::setDefault(QLocale::system()); }

    static Environment environment()
    {
        Environment env;
        env.now = Moment;
        env.isCurrentFace = true;
        return env;
    }

    // Every kind on one board, each card in the rect; the cards' pieces in
    // the order of the kinds.
    std::vector<AccessiblePart> read(const GridRect &rect)
    {
        // The view borrows the desk's stores through this context. It is local to this call while
        // the desk lives on, so nothing it points to disappears under it. On an empty desk the
        // model pointers set below are null.
        FaceView::Context context{jobs, false, {}};
        context.defaults = &defaults;
        context.calendar = calendar.get();
        context.weather = weather.get();
        context.batteries = batteries.get();
        context.timers = timers.get();
        context.nowPlaying = music.get();
        context.breaks = breaks.get();
        WidgetBoardView view(context, defaults);
        WidgetBoard board;
        board.id = storedName(Face::Board1);
        // All cards get the same rect, whatever their kind. They are told apart by position in the
        // list, so the order of allWidgetKinds() must be kept: the caller finds a card by its
        // kind's index there.
        for (const WidgetKind kind : allWidgetKinds())
            board.widgets.append(WidgetInstance{QUuid::createUuid(),
                                                kind,
                                                rect,
                                                std::nullopt,
                                                std::nullopt,
                                                std::nullopt});
        view.setBoard(board);
        view.applySettings();
        const Environment env = environment();
        // The returned time is not needed. The call comes before the waits below, so that the view
        // has been through an update before the test looks for finished reads.
        view.nextRedraw(env);
        // Each wait runs the event loop until the condition holds, for ten seconds at most. EXPECT
        // is used because ASSERT needs a function returning void; after a timeout the cards are
        // still read and their texts fail too. An empty desk has no models and skips all three
        // waits.
        if (calendar) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar->isReading(); }, 10000));
        }
        if (batteries) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !batteries->devices().isEmpty(); }, 10000));
        }
        if (weather) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !weather->isReadingFile(); }, 10000));
        }
        // Rendered first and with the same environment, so the parts describe the cards as they
        // were just drawn.
        render(Screen.size().toSize(), view, env);
        return view.accessibleParts(Screen, env);
    }
};

} // namespace

TEST(CardReading, cardsReadTheirLabelsAndTheirTextsInReadingOrder)
{
    // Moment is local, so Tokyo's time depends on the machine's zone and is worked out here
    // instead of written down. On a machine set to UTC, 14:33 becomes 23:33 and the text is "Tokyo
    // 11:33".
    const QDateTime tokyo = Moment.toTimeZone(QTimeZone("Asia/Tokyo"));
    // Twelve-hour form without AM or PM: hours 0 and 12 both read as 12, and minutes are padded to
    // two digits. The world clocks card reuses the part after the first blank.
    const QString tokyoTime = QStringLiteral("Tokyo %1:%2")
                                  .arg(tokyo.time().hour() % 12 == 0 ? 12 : tokyo.time().hour() % 12)
                                  .arg(tokyo.time().minute(), 2, 10, QChar(u'0'));
    // One expected card: which desk it comes from, its size in grid cells and its kind. The test
    // looks up the card by all three.
    struct Case
    {
        bool full;
        GridRect rect;
        WidgetKind kind;
        // The card's text, then each piece's words.
        QStringList reads;
    };
    const GridRect small{0, 0, 2, 2};
    const GridRect medium{0, 0, 4, 2};
    const GridRect large{0, 0, 4, 4};
    const QString date = QStringLiteral("Wednesday, December 16, 2026");
    // The locale's own short time, whichever blank it puts before the period.
    const QString time = QLocale(QLocale::English, QLocale::UnitedStates)
                             .toString(QTime(14, 33), QLocale::ShortFormat);
    // When the task in the calendar file is due, as the reminders card shows it.
    const QString fivePm = QLocale(QLocale::English, QLocale::UnitedStates)
                               .toString(QTime(17, 0), QLocale::ShortFormat);
    // Percentages are cut, not rounded. At 14:33 on December 16, 873 of 1440 minutes are gone,
    // 60.6%, read as 60%. The week starts on Sunday, so 3.6 of 7 days give 51%; the month has 15.6
    // of 31 days, 50%; the year 349.6 of 365, 95% though it would round to 96. The word clock goes
    // to the nearest five minutes, so 14:33 is "nearly" 14:35.
    const QList<Case> cases{
        // Labels the widgets give, not what they draw.
        {true, small, WidgetKind::WordClock, {QStringLiteral("It's nearly twenty-five to three")}},
        {true, medium, WidgetKind::DigitalClock, {date + u", " + time}},
        {true, small, WidgetKind::AnalogClock, {date + u", " + time}},
        {true, small, WidgetKind::DotClock, {time}},
        {true, medium, WidgetKind::Timers, {QStringLiteral("5 min timer, 5:00")}},
        // The song, then the buttons that steer it.
        {true,
         medium,
         WidgetKind::NowPlaying,
         {QStringLiteral("Slow Tide, The Fakes"),
          QStringLiteral("Previous"),
          QStringLiteral("Pause"),
          QStringLiteral("Next")}},
        {true, small, WidgetKind::AlbumArt, {QStringLiteral("Slow Tide, The Fakes")}},
        {true, small, WidgetKind::Record, {QStringLiteral("Slow Tide, The Fakes")}},
        {true,
         small,
         WidgetKind::MiniPlayer,
         {QStringLiteral("Slow Tide, The Fakes"), QStringLiteral("Pause")}},
        {true, large, WidgetKind::BigDate, {date}},
        {true, small, WidgetKind::Moon, {QStringLiteral("First Quarter, 48% lit")}},
        {true, small, WidgetKind::YearProgress, {QStringLiteral("95% of 2026, 15 days left")}},
        {true, medium, WidgetKind::CityDials, {tokyoTime}},
        {true,
         medium,
         WidgetKind::WorldClocks,
         {QStringLiteral("Tokyo, %1, %2")
              .arg(WorldClocksWidget::offsetText(QTimeZone("Asia/Tokyo"),
                                                 Moment.timeZone(),
                                                 Moment,
                                                 QLocale(QLocale::English, QLocale::UnitedStates)),
                   tokyoTime.section(u' ', 1))}},
        // Pieces read on their own, and the texts among them as drawn: the
        // more-line under the rows, the small card's next event under its date.
        {true,
         medium,
         WidgetKind::Calendar,
         {QStringLiteral("Wednesday, December 16"),
          QStringLiteral("Design review, in 27 min"),
          QStringLiteral("Offsite, All day"),
          QStringLiteral("+1 more")}},
        {true,
         small,
         WidgetKind::Calendar,
         {QStringLiteral("Wednesday, December 16"), QStringLiteral("Design review, in 27 min")}},
        {true,
         small,
         WidgetKind::Countdown,
         {QStringLiteral("Launch"), QStringLiteral("12, days to go"), QStringLiteral("Mon, Dec 28")}},
        {true,
         medium,
         WidgetKind::Network,
         {QStringLiteral("Down Zero bytes/s"), QStringLiteral("Up Zero bytes/s")}},
        {true,
         medium,
         WidgetKind::Away,
         {QStringLiteral("1 needs you"),
          QStringLiteral("Run the tests, Needs you, 1m 0s"),
          QStringLiteral("Build the docs, Running, 5m 0s")}},
        {true,
         small,
         WidgetKind::Jobs,
         {QStringLiteral("1, Running"),
          QStringLiteral("1, Need you"),
          QStringLiteral("0, Done"),
          QStringLiteral("0, Finished"),
          QStringLiteral("0, Failed")}},
        {true, small, WidgetKind::Reminders, {QStringLiteral("1"), u"Water the plants, " + fivePm}},
        {true,
         medium,
         WidgetKind::Weather,
         {QStringLiteral("Oslo, 41\u00b0"),
          QStringLiteral("3 PM 43\u00b0"),
          QStringLiteral("4 PM 45\u00b0"),
          QStringLiteral("5 PM 46\u00b0"),
          QStringLiteral("6 PM 48\u00b0"),
          QStringLiteral("7 PM 39\u00b0"),
          QStringLiteral("H 48\u00b0 L 39\u00b0")}},
        // The range row of a large card is a picture, not read.
        {true,
         large,
         WidgetKind::Weather,
         {QStringLiteral("Oslo, 41\u00b0"),
          QStringLiteral("3 PM 43\u00b0"),
          QStringLiteral("4 PM 45\u00b0"),
          QStringLiteral("5 PM 46\u00b0"),
          QStringLiteral("6 PM 48\u00b0"),
          QStringLiteral("7 PM 39\u00b0"),
          QStringLiteral("8 PM 41\u00b0"),
          QStringLiteral("9 PM 43\u00b0"),
          QStringLiteral("10 PM 45\u00b0"),
          QStringLiteral("11 PM 46\u00b0"),
          QStringLiteral("12 AM 48\u00b0"),
          QStringLiteral("1 AM 39\u00b0"),
          QStringLiteral("2 AM 41\u00b0"),
          QStringLiteral("8 mph, MET Norway")}},
        {true, medium, WidgetKind::MonthDots, {QStringLiteral("December 16")}},
        // Each device on its own, emptiest first; a case's charge is not read.
        {true,
         small,
         WidgetKind::Batteries,
         {QStringLiteral("Mouse 40 percent"),
          QStringLiteral("Headphones 60 percent"),
          QStringLiteral("Computer 85 percent, charging")}},
        {true,
         large,
         WidgetKind::Batteries,
         {QStringLiteral("Mouse 40 percent"),
          QStringLiteral("Headphones 60 percent"),
          QStringLiteral("Computer 85 percent, charging")}},
        {true, medium, WidgetKind::NextBreak, {QStringLiteral("Eye break in 20 min")}},
        {true, medium, WidgetKind::BreakHistory, {QStringLiteral("1-day streak")}},
        {true,
         large,
         WidgetKind::Breaks,
         {QStringLiteral("1-day streak"),
          QStringLiteral("No screen balance yet"),
          QStringLiteral("Screen time, 0m"),
          QStringLiteral("Breaks taken, 1 of 1"),
          QStringLiteral("Longest session, 0m"),
          QStringLiteral("Thursday: no breaks"),
          QStringLiteral("Friday: no breaks"),
          QStringLiteral("Saturday: no breaks"),
          QStringLiteral("Sunday: no breaks"),
          QStringLiteral("Monday: no breaks"),
          QStringLiteral("Tuesday: no breaks"),
          QStringLiteral("Wednesday: kept")}},
        {true,
         small,
         WidgetKind::DaysSince,
         {QStringLiteral("Without a bug, 12, days, since Dec 4, 2026")}},
        // Texts as drawn: the title before its detail, the quote before
        // whom it is by, a wrapped line as one text.
        // Bar charts are pictures, not read.
        {true, medium, WidgetKind::ScreenTime, {QStringLiteral("0m, Daily average 0m")}},
        {true, medium, WidgetKind::Wind, {QStringLiteral("Oslo, 8 mph, Gentle breeze")}},
        // The day bar and its hour marks are a picture, not read.
        {true, small, WidgetKind::DayProgress, {QStringLiteral("Today, 9 h left, 60%")}},
        {true,
         large,
         WidgetKind::DayProgress,
         {QStringLiteral("Today, 9 h 27 m left, 60%, Week, 51%, Month, 50%, Year, 95%")}},
        {true, small, WidgetKind::Status, {QStringLiteral("Back at 3pm, knock twice")}},
        {true,
         small,
         WidgetKind::Quote,
         {QStringLiteral("\u201cMany hands make light work.\u201d, \u2014 English proverb")}},
        // Day by day, each with its events.
        {true,
         medium,
         WidgetKind::WeekAhead,
         {QStringLiteral("3 events"),
          QStringLiteral("Today, 16, Offsite, Design review"),
          QStringLiteral("Thu, 17, Standup"),
          QStringLiteral("Fri, 18"),
          QStringLiteral("Sat, 19"),
          QStringLiteral("Sun, 20")}},
        {false,
         medium,
         WidgetKind::Countdown,
         {QStringLiteral("No date set, Set one in Settings \u203a Widgets.")}},
        {false,
         medium,
         WidgetKind::SunTimes,
         {QStringLiteral("No place set, Choose one in Settings \u203a Faces \u203a Weather.")}},
        {false,
         large,
         WidgetKind::Batteries,
         {QStringLiteral("No batteries, This computer's and its Bluetooth devices' charge "
                         "shows here.")}},
        {false,
         medium,
         WidgetKind::NextBreak,
         {QStringLiteral("Breaks are off, Turn them on in Settings \u203a Breaks.")}},
        {false,
         medium,
         WidgetKind::Photos,
         {QStringLiteral(
             "No pictures chosen, Choose a folder or an album in Settings \u203a Faces \u203a "
             "Photos.")}},
    };
    // One desk serves all three sizes, and each read() builds a new view over the same models, so
    // reading a board must not change the data.
    for (const bool full : {false, true}) {
        Desk desk(full);
        for (const GridRect &rect : {small, medium, large}) {
            // The whole board is read once per size, and the table is then filtered for the cases
            // that match, which saves a render for each case.
            const std::vector<AccessiblePart> cards = desk.read(rect);
            for (const Case &c : cases) {
                if (c.full != full || c.rect != rect)
                    continue;
                // Names the kind and size in a failure message, such as a stored kind name
                // followed by "4x2", since the loop hides which case failed.
                SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                                 .arg(storedName(c.kind))
                                 .arg(rect.width)
                                 .arg(rect.height)
                                 .toStdString());
                // The index is valid only while the view returns one card per kind in the order
                // read() added them. The subscript itself does no range check.
                const AccessiblePart &card = cards[size_t(allWidgetKinds().indexOf(c.kind))];
                EXPECT_EQ(card.name, title(c.kind));
                EXPECT_EQ(heard(card), c.reads);
            }
        }
    }
}

TEST(CardReading, piecesLieInsideTheirCards)
{
    // Only the full desk at the medium size is looked at, and only the pieces directly inside a
    // card, not those nested deeper.
    Desk desk(true);
    for (const AccessiblePart &card : desk.read(GridRect{0, 0, 4, 2})) {
        SCOPED_TRACE(card.name.toStdString());
        for (const AccessiblePart &piece : card.parts) {
            EXPECT_FALSE(piece.name.trimmed().isEmpty());
            // One pixel of slack on each side allows for rounding in the layout. A piece with a
            // null rectangle fails too, because QRectF::contains() returns false for it.
            EXPECT_TRUE(card.rect.adjusted(-1, -1, 1, 1).contains(piece.rect))
                << piece.name.toStdString();
        }
    }
}

// Every card as a reader hears it, for a look at the whole board:
// VELMARCH_CARD_DUMP=1.
TEST(CardReading, dump)
{
    // Unset and empty both skip the dump; any other value, even 0, runs it. It compares no texts,
    // so it is of use only to someone reading the output.
    if (qEnvironmentVariableIsEmpty("VELMARCH_CARD_DUMP"))
        GTEST_SKIP();
    for (const bool full : {false, true}) {
        Desk desk(full);
        for (const GridRect rect :
             {GridRect{0, 0, 2, 2}, GridRect{0, 0, 4, 2}, GridRect{0, 0, 4, 4}}) {
            // The strings made by qPrintable() live until the end of the printf statement, which
            // is long enough for the output.
            for (const AccessiblePart &part : desk.read(rect))
                printf("%s %dx%d %s: %s\n",
                       full ? "full" : "empty",
                       int(rect.width),
                       int(rect.height),
                       qPrintable(part.name),
                       qPrintable(heard(part).join(QStringLiteral(" | "))));
        }
    }
}

TEST(CardReading, aQuoteWrappedOverLinesReadsWholeBeforeWhoseItIs)
{
    // The day whose quote runs over three lines of a small card.
    const QDateTime day(QDate(2026, 12, 18), QTime(9, 0));
    Environment env;
    env.now = day;
    // The unit equals the side of the square drawn below, so the widget is laid out as a small
    // card.
    env.widgetUnit = 180;
    const QList<DrawnTexts::Text> read = DrawnTexts::read(QuoteWidget(day),
                                                          QRectF(0, 0, 180, 180),
                                                          env);
    // Stops the test here on another count, because the lines below index the list directly.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].text, QStringLiteral("Quote"));
    EXPECT_EQ(read[1].text, QStringLiteral("\u201cA smooth sea never made a skilled sailor.\u201d"));
    EXPECT_EQ(read[2].text, QStringLiteral("\u2014 English proverb"));
    // Drawn over more lines than the header's one.
    EXPECT_GT(read[1].rect.height(), 2 * read[0].rect.height());
}
