// Every plan, sky and desk widget drawn at the board's sizes with fixed data.
#include "Core/Boards/WidgetKind.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Boards/WidgetView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Widgets/Desk/DaysSinceWidget.h"
#include "Faces/Widgets/Desk/MusicWidget.h"
#include "Faces/Widgets/Desk/StatusWidget.h"
#include "Faces/Widgets/Desk/TextOfTheDayWidgets.h"
#include "Faces/Widgets/Plan/DailyBriefWidget.h"
#include "Faces/Widgets/Plan/PlanWidget.h"
#include "Faces/Widgets/Plan/RemindersWidget.h"
#include "Faces/Widgets/Sky/SkyWidget.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Pixels to a widget unit. The small card below is 1 × 1 units, the medium 2 × 1 and the large 2 ×
// 2.
constexpr qreal Unit = 200;

// Moments in March 2024, in UTC so that the pictures do not depend on the machine's time zone.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

const QDateTime Now = at(5, 10);

// Events picked for their awkward cases around Now. Standup is under way, Holiday is an all-day
// event whose end is the midnight after it, Trip runs over three days, and Gym falls in the next
// calendar week. The list is not sorted by start: Lunch at 12:00 follows the review at 14:00.
QList<CalEvent> week()
{
    const auto event = [](const char *title, QDateTime start, QDateTime end, bool allDay = false) {
        return CalEvent{QString::fromUtf8(title), start, end, allDay, std::nullopt};
    };
    return {event("Standup", at(5, 9, 30), at(5, 10, 15)),
            event("Holiday", at(5, 0), at(6, 0), true),
            event("Design review with the whole product team", at(5, 14), at(5, 15)),
            event("Lunch", at(5, 12), at(5, 13)),
            event("Dentist", at(6, 9), at(6, 10)),
            event("Trip", at(7, 8), at(9, 20)),
            event("Call", at(8, 16), at(8, 17)),
            event("Gym", at(11, 7), at(11, 8))};
}

// Eight days of hourly values from midnight on 5 March, 192 of them, made by formula so that runs
// draw the same. Temperatures stay within -2 and 10 and cross zero, wind runs from 2 to 10, and
// the symbol changes hourly in a cycle of five.
WeatherFace::Content forecast()
{
    WeatherFace::Content content;
    content.kind = WeatherFace::Content::Kind::Forecast;
    content.place = u"Bergen"_qs;
    const char *codes[] = {"rain", "cloudy", "fair_day", "lightrainshowers_day", "clearsky_night"};
    for (int h = 0; h < 24 * 8; ++h) {
        WeatherHour hour;
        hour.time = at(5, 0).addSecs(3600LL * h);
        hour.temperature = 4 + 6 * std::sin(h / 4.0);
        hour.wind = 2 + (h % 9);
        hour.symbolCode = QString::fromLatin1(codes[h % 5]);
        content.hours << hour;
    }
    content.fetched = at(5, 6);
    content.expires = at(5, 7); // stale at 10:00: the updated line shows
    return content;
}

NowPlayingState playing()
{
    NowPlayingInfo info;
    info.title = u"Blue in Green"_qs;
    info.artist = u"A Quartet"_qs;
    info.album = u"Kind of Things"_qs;
    info.playing = true;
    info.app = u"org.example.Player"_qs;
    // A strongly blue cover. Drawn unchanged at night it would be counted by the night test, since
    // 230 is far above 20 + 12.
    info.artwork = pngOf(QColor(20, 60, 230), {64, 64});
    return NowPlayingState::playing(info);
}

struct Sizes
{
    const char *name;
    QSize size;
};
const Sizes sizes[] = {{"small", QSize(200, 200)},
                       {"medium", QSize(400, 200)},
                       {"large", QSize(400, 400)}};

// Gives a test its own settings folder and builds widgets that hold fixed data in place of live
// models. The items are handed the fixture's settings, so they have to be gone before the fixture
// is.
class Widgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before a widget is made, and again for each test, so registering has to bear
        // repetition.
        Fonts::registerAll();
        defaults = std::make_unique<Defaults>(folder.path());
    }

    // Passes null for the models and sets the content through public members. The result is null
    // for a kind without a case here, and some tests dereference it unchecked, so a kind added to
    // kinds needs a case as well.
    std::unique_ptr<PainterItem> make(WidgetKind kind)
    {
        switch (kind) {
        case WidgetKind::UpNext:
        case WidgetKind::MonthDots:
        case WidgetKind::WeekAhead:
        case WidgetKind::Agenda: {
            auto item = std::make_unique<PlanWidget>(kind, nullptr, *defaults, uk);
            // Access has to be given along with the events: with neither model nor fixed data a
            // plan widget reports Denied.
            item->fixed = PlanWidget::Fixed{CalendarAccess::Allowed, week()};
            return item;
        }
        case WidgetKind::DailyBrief: {
            auto item = std::make_unique<DailyBriefWidget>(nullptr, nullptr, *defaults, uk);
            item->fixed = DailyBriefWidget::Fixed{forecast(), CalendarAccess::Allowed, week()};
            return item;
        }
        case WidgetKind::Reminders: {
            auto item = std::make_unique<RemindersWidget>(nullptr, *defaults, uk);
            // One from yesterday, one an hour before Now, one five hours after it and one for
            // today. The two marked true carry an hour; the two marked false sit at midnight.
            item->reminders = QList<CalReminder>{{u"Water the plants"_qs, at(4, 0), false},
                                                 {u"Call the bank"_qs, at(5, 9), true},
                                                 {u"Send the invoice"_qs, at(5, 15), true},
                                                 {u"Buy milk"_qs, at(5, 0), false}};
            return item;
        }
        case WidgetKind::Temperature:
        case WidgetKind::Hourly:
        case WidgetKind::Wind:
        case WidgetKind::Forecast: {
            auto item = std::make_unique<SkyWidget>(kind, nullptr, *defaults, uk);
            item->fixed = forecast();
            return item;
        }
        case WidgetKind::AlbumArt:
        case WidgetKind::MiniPlayer:
        case WidgetKind::Record: {
            auto item = std::make_unique<MusicWidget>(kind, nullptr);
            item->fixed = playing();
            return item;
        }
        case WidgetKind::Quote:
            return std::make_unique<QuoteWidget>(Now);
        case WidgetKind::WordOfDay:
            return std::make_unique<WordOfDayWidget>(Now);
        case WidgetKind::DaysSince: {
            auto item = std::make_unique<DaysSinceWidget>(*defaults, uk);
            item->title = u"Since the move"_qs;
            // 40 days before 1 March is 21 January, which is 44 days before Now.
            item->date = at(1, 12).addDays(-40);
            return item;
        }
        case WidgetKind::Status: {
            auto item = std::make_unique<StatusWidget>(*defaults);
            item->text = u"Deep in a long piece of work, back after lunch"_qs;
            item->tint = WidgetTint::Ocean;
            return item;
        }
        default:
            return nullptr;
        }
    }

    // The unit has to match the card sizes above, because padding is measured in it. Tests that
    // want no moment reset now on the copy they get.
    static Environment environment(const Theme &theme)
    {
        Environment env;
        env.theme = theme;
        env.widgetUnit = Unit;
        env.now = Now;
        return env;
    }

    // A fixed locale, so that the form of dates and times does not follow the machine's settings.
    const QLocale uk{QLocale::English, QLocale::UnitedKingdom};
    QTemporaryDir folder;
    // Declared after folder and so destroyed before it: the settings go while their folder still
    // exists.
    std::unique_ptr<Defaults> defaults;
};

// The loops below go through this list. A kind left out is passed over silently.
const WidgetKind kinds[] = {WidgetKind::UpNext,
                            WidgetKind::MonthDots,
                            WidgetKind::WeekAhead,
                            WidgetKind::Agenda,
                            WidgetKind::DailyBrief,
                            WidgetKind::Reminders,
                            WidgetKind::Temperature,
                            WidgetKind::Hourly,
                            WidgetKind::Wind,
                            WidgetKind::Forecast,
                            WidgetKind::AlbumArt,
                            WidgetKind::MiniPlayer,
                            WidgetKind::Record,
                            WidgetKind::Quote,
                            WidgetKind::WordOfDay,
                            WidgetKind::DaysSince,
                            WidgetKind::Status};

// The kinds that make() builds as MusicWidget. Keep the two in step, because the padding check
// depends on the answer.
bool isMusic(WidgetKind kind)
{
    return kind == WidgetKind::AlbumArt || kind == WidgetKind::MiniPlayer
           || kind == WidgetKind::Record;
}

} // namespace

TEST_F(Widgets, DrawInsideTheirPaddingAtEverySize)
{
    for (const WidgetKind kind : kinds) {
        for (const Sizes &s : sizes) {
            SCOPED_TRACE(storedName(kind).toStdString() + " " + s.name);
            const std::unique_ptr<PainterItem> item = make(kind);
            ASSERT_TRUE(item);
            const Environment env = environment(Theme::dark());
            // The card in the middle of a larger picture: nothing may spill out.
            QImage image(s.size + QSize(100, 100), QImage::Format_ARGB32_Premultiplied);
            // inkBounds later takes this colour as blank, so whatever differs from it counts as
            // drawn, including in the 50 pixel margin round the card.
            image.fill(env.theme.background.toColor());
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF card(QPointF(50, 50), QSizeF(s.size));
            item->paint(painter, card, env);
            // Painting has to be finished before the pixels are read.
            painter.end();
            const QRect ink = inkBounds(image, env.theme.background.toColor());
            // Checked apart, so that a widget that draws nothing is told from one that draws in
            // the wrong place.
            ASSERT_FALSE(ink.isEmpty());
            // Padded widgets keep 0.105 u clear at every edge, but a pixel
            // of anti-aliasing; the music cards fill the card.
            const qreal pad = isMusic(kind) ? 0 : 0.105 * Unit - 2;
            // For a padded widget pad is 21 - 2 = 19, so the small card at (50, 50) leaves 69 to
            // 231 in both directions. toAlignedRect then rounds outwards to whole pixels.
            const QRectF inner = card.adjusted(pad, pad, -pad, -pad);
            EXPECT_TRUE(inner.toAlignedRect().contains(ink))
                << rectText(ink) << " in " << rectText(inner);
        }
    }
}

TEST_F(Widgets, NightPaletteLeavesNoColourOfItsOwn)
{
    const Environment env = environment(Theme::night());
    for (const WidgetKind kind : kinds) {
        for (const Sizes &s : sizes) {
            SCOPED_TRACE(storedName(kind).toStdString() + " " + s.name);
            // The temporary widget lives to the end of the full expression, long enough for render
            // to use it. Format_ARGB32 holds colours not multiplied by alpha, in the layout that
            // QRgb reads below.
            const QImage image = render(s.size, *make(kind), env)
                                     .convertToFormat(QImage::Format_ARGB32);
            int bluish = 0;
            for (int y = 0; y < image.height(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // Night draws in reds; the record's greys and the white
                    // buttons of the music cards stay as they are by day.
                    const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
                    // Green counts as well as blue, despite the counter's name. With red at 100, a
                    // green of 112 passes and 113 is counted.
                    if (b > r + 12 || g > r + 12)
                        ++bluish;
                }
            }
            EXPECT_EQ(bluish, 0);
        }
    }
}

// Nothing is compared: the test is that painting gets through with no time in the environment.
TEST_F(Widgets, DrawWithoutAMoment)
{
    Environment env = environment(Theme::dark());
    env.now.reset();
    for (const WidgetKind kind : kinds) {
        SCOPED_TRACE(storedName(kind).toStdString());
        render(QSize(400, 400), *make(kind), env);
    }
}

TEST_F(Widgets, MessagesInPlaceOfContent)
{
    // Each state draws something (a message) and never the content.
    auto plan = std::make_unique<PlanWidget>(WidgetKind::WeekAhead, nullptr, *defaults, uk);
    // With neither a model nor fixed data the widget falls back to its empty state, as do the two
    // after it.
    EXPECT_EQ(plan->access(), CalendarAccess::Denied);
    auto sky = std::make_unique<SkyWidget>(WidgetKind::Temperature, nullptr, *defaults, uk);
    EXPECT_EQ(sky->content().kind, WeatherFace::Content::Kind::NoPlace);
    auto music = std::make_unique<MusicWidget>(WidgetKind::Record, nullptr);
    EXPECT_EQ(music->state().kind, NowPlayingState::Kind::Nothing);
    // No member is set and the settings are new, so there is no date to count from.
    auto days = std::make_unique<DaysSinceWidget>(*defaults, uk);
    const Environment env = environment(Theme::dark());
    // Plain pointers for the loop; the unique_ptrs keep ownership. The list type is spelled out
    // because the four pointers differ in type.
    for (PainterItem *item :
         std::initializer_list<PainterItem *>{plan.get(), sky.get(), music.get(), days.get()}) {
        const QImage image = render(QSize(200, 200), *item, env);
        EXPECT_FALSE(inkBounds(image, env.theme.background.toColor()).isEmpty());
    }
    // Loading music draws nothing at all.
    music->fixed = NowPlayingState();
    // A default state means loading, unlike the Nothing state checked above, which has a message
    // to draw.
    EXPECT_TRUE(
        inkBounds(render(QSize(200, 200), *music, env), env.theme.background.toColor()).isEmpty());
}

// Takes the two steps of the dispatch: choose() decides how an instance is shown, and makeItem()
// builds the item from that choice.
TEST_F(Widgets, TheBoardDispatchBuildsThemAll)
{
    JobStore jobs;
    const FaceView::Context context{jobs, false, {}};
    for (const WidgetKind kind : kinds) {
        SCOPED_TRACE(storedName(kind).toStdString());
        const WidgetInstance widget{QUuid::createUuid(), kind, {0, 0, 4, 4}, {}, {}, {}};
        const WidgetView::Choice choice = WidgetView::choose(widget, *defaults);
        EXPECT_FALSE(choice.face);
        const std::unique_ptr<PainterItem> item = WidgetView::makeItem(widget,
                                                                       choice,
                                                                       context,
                                                                       *defaults);
        // The cast gives null for other types, so this fails where the dispatch answers with a
        // PlainWidget.
        EXPECT_FALSE(dynamic_cast<PlainWidget *>(item.get()));
        // Without models each draws its empty state, even before a host
        // has told it the time.
        Environment env = environment(Theme::dark());
        env.now.reset();
        EXPECT_FALSE(inkBounds(render(QSize(400, 400), *item, env), env.theme.background.toColor())
                         .isEmpty());
    }
}

// With VELMARCH_WIDGET_SHEET set to a folder, draws every widget at every
// size on its card, by day and at night, for a person to look at.
TEST_F(Widgets, ContactSheet)
{
    // Hides the fixture's temporary folder of the same name: the pictures go where the variable
    // says and stay there after the run.
    const QString folder = qEnvironmentVariable("VELMARCH_WIDGET_SHEET");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELMARCH_WIDGET_SHEET not set";
    for (const Theme *theme : {&Theme::dark(), &Theme::night(), &Theme::light()}) {
        const Environment env = environment(*theme);
        const int gap = 20;
        // 1280 wide, which is 3 × 420 + 20. The height allows two rows of large cards to a kind,
        // more than the flow below uses; the rest is cut off on saving.
        QImage sheet(3 * (400 + gap) + gap,
                     int(std::size(kinds)) * 2 * (400 + gap),
                     QImage::Format_ARGB32_Premultiplied);
        sheet.fill(theme->background.toColor());
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        int y = gap;
        int x = gap;
        int rowHeight = 0;
        for (const WidgetKind kind : kinds) {
            for (const Sizes &s : sizes) {
                // Wraps when the card would pass the right edge. In the first row 200, 400 and 400
                // bring x to 1080, the next small card just fits (1080 + 200 = 1280), and the
                // medium one after it starts a new row.
                if (x + s.size.width() > sheet.width()) {
                    x = gap;
                    y += rowHeight + gap;
                    rowHeight = 0;
                }
                const QRectF card(QPointF(x, y), QSizeF(s.size));
                QColor fill = theme->primary.toColor();
                fill.setAlphaF(0.06f);
                // Set again for each card, because the widget painted before it shares the painter
                // and can leave its own pen and brush behind.
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(card, 20, 20);
                make(kind)->paint(painter, card, env);
                x += s.size.width() + gap;
                // The tallest card in the row sets the step down, so mixed sizes do not run into
                // the next row.
                rowHeight = std::max(rowHeight, s.size.height());
            }
        }
        painter.end();
        // Cuts the sheet a gap below the last row; min keeps the cut within the image.
        sheet.copy(0, 0, sheet.width(), std::min(sheet.height(), y + rowHeight + gap))
            .save(folder + u"/widgets-"_qs + theme->id + u".png"_qs);
    }
}

// With VELMARCH_WIDGET_SHEET set, also a whole board built by the dispatch,
// its calendar read from a file, at 1920 × 1080.
TEST_F(Widgets, BoardSheet)
{
    const QString folder = qEnvironmentVariable("VELMARCH_WIDGET_SHEET");
    if (folder.isEmpty())
        GTEST_SKIP() << "VELMARCH_WIDGET_SHEET not set";
    // Written with this-> because the local folder is the output folder; the calendar file belongs
    // in the temporary one.
    QFile file(this->folder.filePath(u"work.ics"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // iCalendar lines end in CRLF. The times are UTC, as Now is: a review at 15:00 that day, a
    // dentist at 9:00 the next, and a to-do due on a date without an hour.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
               "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Design review\r\nDTSTART:20240305T150000Z\r\n"
               "DTEND:20240305T160000Z\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:2\r\nSUMMARY:Dentist\r\nDTSTART:20240306T090000Z\r\n"
               "DTEND:20240306T100000Z\r\nEND:VEVENT\r\n"
               "BEGIN:VTODO\r\nUID:3\r\nSUMMARY:Water the plants\r\nDUE;VALUE=DATE:20240305\r\n"
               "END:VTODO\r\nEND:VCALENDAR\r\n");
    // Closing writes out what is still buffered, so the calendar reads a complete file.
    file.close();
    ManualClock clock(Now);
    const QString path = file.fileName();
    CalendarModel calendar([path] { return QStringList{path}; }, {}, clock);
    // Starts the reading, and is paired with unfollow(true) at the end. The wait keeps the event
    // loop running until the reading is over, ten seconds at most; without it the board could be
    // drawn before the events are in.
    calendar.follow(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar.isReading(); }, 10000));
    JobStore jobs;
    FaceView::Context context{jobs, false, {}};
    context.calendar = &calendar;
    // The board's widgets have no text or date set on them here, so both come through the
    // settings.
    defaults->setString(QString::fromLatin1(SettingKey::statusText), u"Writing"_qs);
    // Stored in seconds: 40 × 86400 = 3456000 before noon on 1 March, the same 21 January that
    // make() uses.
    defaults->setDouble(QString::fromLatin1(SettingKey::daysSinceDate),
                        at(1, 12).toSecsSinceEpoch() - 40 * 86400.0);
    WidgetBoardView view(context, *defaults);
    WidgetBoard board;
    board.id = storedName(Face::Board1);
    board.glass = WidgetGlass::Frosted;
    // The rectangles are column, row, width and height. Together they fill 12 × 8 cells without
    // gap or overlap, and two cells make a unit: 2 × 2 is a small card, 4 × 2 a medium and 4 × 4 a
    // large one.
    const auto add = [&](WidgetKind kind, GridRect rect) {
        board.widgets << WidgetInstance{QUuid::createUuid(), kind, rect, {}, {}, {}};
    };
    add(WidgetKind::UpNext, {0, 0, 4, 4});
    add(WidgetKind::MonthDots, {4, 0, 4, 2});
    add(WidgetKind::Agenda, {4, 2, 2, 2});
    add(WidgetKind::Reminders, {6, 2, 2, 2});
    add(WidgetKind::WeekAhead, {8, 0, 4, 2});
    add(WidgetKind::Quote, {8, 2, 4, 2});
    add(WidgetKind::DaysSince, {0, 4, 2, 2});
    add(WidgetKind::Status, {2, 4, 2, 2});
    add(WidgetKind::WordOfDay, {4, 4, 4, 2});
    add(WidgetKind::Temperature, {8, 4, 2, 2});
    add(WidgetKind::Record, {10, 4, 2, 2});
    add(WidgetKind::DailyBrief, {0, 6, 4, 2});
    add(WidgetKind::Forecast, {4, 6, 4, 2});
    add(WidgetKind::MiniPlayer, {8, 6, 4, 2});
    view.setBoard(board);
    for (const Theme *theme : {&Theme::dark(), &Theme::night()}) {
        const QImage image = render(QSize(1920, 1080), view, environment(*theme));
        image.save(folder + u"/board-"_qs + theme->id + u".png"_qs);
    }
    calendar.unfollow(true);
}
