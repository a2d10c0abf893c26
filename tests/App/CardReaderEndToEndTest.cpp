#include "Core/Boards/BoardDocument.h"
#include "Core/Clocks/WordTime.h"
#include "Support/QtPrinters.h"
#include "Support/ReaderApp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// A city away from the machine's own zone, which the dials leave out.
QString city()
{
    return QTimeZone::systemTimeZoneId() == "Asia/Tokyo" ? QStringLiteral("Europe/Paris")
                                                         : QStringLiteral("Asia/Tokyo");
}

// The staged application showing a board of cards, read from outside
// through AT-SPI as a screen reader reads it.
class CardReader : public ReaderApp
{
protected:
    // Stages board 1 with these cards and the stored settings besides, and
    // starts the accessibility bus; callers return when it did not stage.
    void stageBoard(const QList<WidgetInstance> &cards, QJsonObject stored = {})
    {
        BoardDocument document = BoardDocument::standard();
        WidgetBoard board = document.board(Face::Board1);
        board.widgets = cards;
        document.set(board);
        stored.insert(QStringLiteral("idleMinutes"), 1);
        stored.insert(QStringLiteral("welcomeSeen"), true);
        stored.insert(QStringLiteral("nightMode"), QStringLiteral("off"));
        stored.insert(QStringLiteral("currentFace"), QStringLiteral("deck1"));
        stored.insert(QStringLiteral("faceOrder"), QJsonArray{"deck1"});
        stored.insert(QStringLiteral("facesOn"), QJsonArray{"deck1"});
        stored.insert(QStringLiteral("widgetBoards"), *document.json());
        startReader(stored, {"dbus-daemon", "xdotool", "xwininfo"});
    }

    static WidgetInstance card(WidgetKind kind, GridRect rect)
    {
        return WidgetInstance{QUuid::createUuid(), kind, rect, {}, {}, {}};
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment env = homeEnvironment(ReaderApp::environment());
        // The cards' English words, whatever the machine's language.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        if (!m_zone.isEmpty())
            env.insert(QStringLiteral("TZ"), m_zone);
        return env;
    }

    // Every name and description under the element, its own first.
    QStringList heard(const QString &name, const QString &role = {})
    {
        QJsonObject step{{"texts", name}, {"wait", 15}};
        if (!role.isEmpty())
            step.insert(QStringLiteral("role"), role);
        const QJsonArray read = probe({step});
        QStringList texts;
        if (!read.isEmpty())
            for (const QJsonValue &text : read.first().toArray())
                texts.append(text.toString());
        return texts;
    }

    // The application's zone; the machine's when empty.
    QString m_zone;
};

QString phrase(const QDateTime &moment)
{
    const WordTime words = WordTime::phrase(moment);
    QStringList all{words.lead, words.middle, words.hour};
    all.removeAll(QString());
    return all.join(u' ');
}

} // namespace

TEST_F(CardReader, theBoardsCardsReadTheirLabelsAndOneElementPerRow)
{
    // Twelve days and a few hours ahead: twelve midnights to go.
    const QDateTime target = QDateTime(QDate::currentDate().addDays(12), QTime(12, 0));
    // Twelve midnights ago.
    const QDateTime sinceDate = QDateTime(QDate::currentDate().addDays(-12), QTime(12, 0));
    ASSERT_NO_FATAL_FAILURE(stageBoard({card(WidgetKind::WordClock, {0, 0, 2, 2}),
                                        card(WidgetKind::Countdown, {2, 0, 2, 2}),
                                        card(WidgetKind::CityDials, {4, 0, 4, 2}),
                                        card(WidgetKind::Jobs, {0, 2, 4, 2}),
                                        card(WidgetKind::Network, {4, 2, 4, 2}),
                                        card(WidgetKind::DaysSince, {8, 0, 2, 2}),
                                        card(WidgetKind::DayProgress, {10, 0, 2, 2}),
                                        card(WidgetKind::Breaks, {8, 2, 4, 2})},
                                       {{"countdownTitle", "Launch"},
                                        {"countdownDate", double(target.toSecsSinceEpoch())},
                                        {"worldCities", city()},
                                        {"daysSinceTitle", "Without a bug"},
                                        {"daysSinceDate", double(sinceDate.toSecsSinceEpoch())}}));
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on deck1"))) << m_output.toStdString();

    // The word clock is one phrase, not its drawn lines in capitals.
    const QDateTime before = QDateTime::currentDateTime();
    const QStringList clock = heard(QStringLiteral("Word Clock"));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(clock.size(), 2) << clock.join(u'|').toStdString() << m_probeErrors.toStdString();
    EXPECT_TRUE(clock[1] == phrase(before) || clock[1] == phrase(after)) << clock[1].toStdString();

    // The countdown's title, its number block as one element, then its date,
    // as they are drawn.
    const QStringList countdown = heard(QStringLiteral("Countdown"));
    ASSERT_EQ(countdown.size(), 4) << countdown.join(u'|').toStdString();
    EXPECT_EQ(countdown[1], QStringLiteral("Launch"));
    EXPECT_EQ(countdown[2], QStringLiteral("12, days to go"));
    EXPECT_EQ(countdown[3],
              QLocale(QLocale::English, QLocale::UnitedStates)
                  .toString(target.date(), u"ddd, MMM d"_qs));

    // One element per city, named and timed.
    const QStringList cities = heard(QStringLiteral("City Dials"));
    ASSERT_EQ(cities.size(), 2) << cities.join(u'|').toStdString();
    const QString name = city().section(u'/', 1);
    EXPECT_TRUE(cities[1].contains(QRegularExpression(u'^' + name + u" \\d{1,2}:\\d\\d$")))
        << cities[1].toStdString();

    // Each tile its number, then its label.
    EXPECT_EQ(heard(QStringLiteral("Jobs")),
              (QStringList{QStringLiteral("Jobs"),
                           QStringLiteral("0, Running"),
                           QStringLiteral("0, Need you"),
                           QStringLiteral("0, Done"),
                           QStringLiteral("0, Finished"),
                           QStringLiteral("0, Failed")}));

    // The rates say which way they go.
    const QStringList network = heard(QStringLiteral("Network"));
    ASSERT_EQ(network.size(), 3) << network.join(u'|').toStdString();
    EXPECT_TRUE(network[1].startsWith(QStringLiteral("Down "))) << network[1].toStdString();
    EXPECT_TRUE(network[2].startsWith(QStringLiteral("Up "))) << network[2].toStdString();

    // The title, count and date heard together.
    const QStringList since = heard(QStringLiteral("Days Since"));
    ASSERT_EQ(since.size(), 2) << since.join(u'|').toStdString();
    EXPECT_TRUE(since[1].startsWith(QStringLiteral("Without a bug, 12, days, since ")))
        << since[1].toStdString();

    // The percentage, without the bar's hour marks.
    const QStringList day = heard(QStringLiteral("Day Progress"));
    ASSERT_EQ(day.size(), 2) << day.join(u'|').toStdString();
    EXPECT_TRUE(day[1].contains(
        QRegularExpression(QStringLiteral("^Today, \\d+ h( \\d+ m)? left, \\d+%$"))))
        << day[1].toStdString();

    // The streak, then the balance and each figure as elements of their own.
    const QStringList breaks = heard(QStringLiteral("Break Streak"));
    ASSERT_EQ(breaks.size(), 5) << breaks.join(u'|').toStdString();
    EXPECT_TRUE(breaks[1].contains(QRegularExpression(QStringLiteral("^\\d+-day streak$"))))
        << breaks[1].toStdString();
    EXPECT_TRUE(breaks[2].contains(QRegularExpression(
        QStringLiteral("^(Screen balance \\d+ out of 100|No screen balance yet)$"))))
        << breaks[2].toStdString();
    EXPECT_TRUE(breaks[3].startsWith(QStringLiteral("Screen time, "))) << breaks[3].toStdString();
    EXPECT_TRUE(breaks[4].startsWith(QStringLiteral("Breaks taken, "))) << breaks[4].toStdString();
}

// The plan cards read in the order they are drawn: each day of the week
// ahead with its events, day after day; the calendar's date block, its
// rows, then the more-line drawn under them; the small calendar's next
// event after the date block, not in the card's description before it.
TEST_F(CardReader, planCardsReadDayByDayAndRowByRowAsDrawn)
{
    // A zone where it is about noon, so the events below fall on today and
    // the days after whenever the test runs.
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const int offset = 12 - utc.time().hour();
    m_zone = offset == 0 ? QStringLiteral("UTC")
                         : QStringLiteral("Etc/GMT%1%2")
                               .arg(offset > 0 ? u"-"_qs : u"+"_qs)
                               .arg(std::abs(offset));
    const QTimeZone zone(m_zone.toUtf8());
    ASSERT_TRUE(zone.isValid()) << m_zone.toStdString();
    const QDate today = utc.toTimeZone(zone).date();
    ASSERT_NO_FATAL_FAILURE(stageBoard({card(WidgetKind::WeekAhead, {0, 0, 4, 2}),
                                        card(WidgetKind::Calendar, {4, 0, 4, 2}),
                                        card(WidgetKind::Calendar, {8, 0, 2, 2})}));
    if (!staged())
        return;
    struct Event
    {
        int day;
        int hour;
        const char *title;
    };
    const QList<Event> events{{0, 15, "Design review"},
                              {0, 16, "Lunch walk"},
                              {1, 9, "Standup"},
                              {1, 11, "Dentist"},
                              {2, 10, "Review"}};
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QDateTime start(today.addDays(events[i].day), QTime(events[i].hour, 0), zone);
        const auto stamp = [](const QDateTime &at) {
            return at.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toLatin1();
        };
        ics += "BEGIN:VEVENT\r\nUID:plan" + QByteArray::number(i) + "\r\nSUMMARY:" + events[i].title
               + "\r\nDTSTART:" + stamp(start) + "\r\nDTEND:" + stamp(start.addSecs(1800))
               + "\r\nEND:VEVENT\r\n";
    }
    const QString folder = m_home.filePath(u"data/com.velmarch.Velmarch/calendars/plan"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + u"/plan.ics"_qs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ics + "END:VCALENDAR\r\n");
    file.close();

    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on deck1"))) << m_output.toStdString();
    ASSERT_TRUE(appSays(QStringLiteral("weekAhead card shows 5 coming"))) << m_output.toStdString();

    // The board's texts depth first, cut at each card's name.
    const QStringList board = heard(QStringLiteral("Widgets"), QStringLiteral("image"));
    QList<QStringList> cards;
    for (const QString &text : board) {
        if (text == u"Week Ahead"_qs || text == u"Calendar"_qs)
            cards.append(QStringList());
        else if (!cards.isEmpty())
            cards.last().append(text);
    }
    ASSERT_EQ(cards.size(), 3) << board.join(u'|').toStdString() << m_probeErrors.toStdString();

    // Each day's column whole: its name, its date, then its events.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const auto day = [&](int i, const QStringList &titles) {
        const QDate date = today.addDays(i);
        QStringList words{i == 0 ? u"Today"_qs : us.dayName(date.dayOfWeek(), QLocale::ShortFormat),
                          QString::number(date.day())};
        return (words + titles).join(u", ");
    };
    EXPECT_EQ(cards[0],
              (QStringList{u"5 events"_qs,
                           day(0, {u"Design review"_qs, u"Lunch walk"_qs}),
                           day(1, {u"Standup"_qs, u"Dentist"_qs}),
                           day(2, {u"Review"_qs}),
                           day(3, {}),
                           day(4, {})}));

    // The date block, the next event's row, the rows after it, then the
    // more-line under them.
    const QString date = us.toString(today, u"dddd, MMMM d"_qs);
    const QStringList wide = cards[1];
    ASSERT_GE(wide.size(), 3) << wide.join(u'|').toStdString();
    EXPECT_EQ(wide.first(), date) << wide.join(u'|').toStdString();
    EXPECT_TRUE(wide[1].startsWith(u"Design review, "_qs)) << wide.join(u'|').toStdString();
    EXPECT_TRUE(wide.last().contains(QRegularExpression(u"^\\+\\d+ more$"_qs)))
        << wide.join(u'|').toStdString();
    EXPECT_EQ(wide.filter(QRegularExpression(u"more$"_qs)).size(), 1)
        << wide.join(u'|').toStdString();

    // The small card: the date block, then the next event under it.
    const QStringList small = cards[2];
    ASSERT_EQ(small.size(), 2) << small.join(u'|').toStdString();
    EXPECT_EQ(small[0], date);
    EXPECT_TRUE(small[1].startsWith(u"Design review, "_qs)) << small[1].toStdString();
}
