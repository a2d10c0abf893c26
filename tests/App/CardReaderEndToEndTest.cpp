#include "Core/Boards/BoardDocument.h"
#include "Core/Clocks/WordTime.h"
#include "Support/ReaderApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// A city away from the machine's own zone, which the dials leave out.
QString city()
{
    return QTimeZone::systemTimeZoneId() == "Asia/Tokyo" ? QStringLiteral("Europe/Paris")
                                                         : QStringLiteral("Asia/Tokyo");
}

// The staged application showing a board of clocks, a countdown, the jobs,
// the network, a days-since count, the day's progress and the breaks, read from outside through AT-SPI as a screen reader
// reads it.
class CardReader : public ReaderApp
{
protected:
    void SetUp() override
    {
        ReaderApp::SetUp();
        if (IsSkipped())
            return;
        BoardDocument document = BoardDocument::standard();
        WidgetBoard board = document.board(Face::Board1);
        const auto card = [](WidgetKind kind, GridRect rect) {
            return WidgetInstance{QUuid::createUuid(), kind, rect, {}, {}, {}};
        };
        board.widgets = {card(WidgetKind::WordClock, {0, 0, 2, 2}),
                         card(WidgetKind::Countdown, {2, 0, 2, 2}),
                         card(WidgetKind::CityDials, {4, 0, 4, 2}),
                         card(WidgetKind::Jobs, {0, 2, 4, 2}),
                         card(WidgetKind::Network, {4, 2, 4, 2}),
                         card(WidgetKind::DaysSince, {8, 0, 2, 2}),
                         card(WidgetKind::DayProgress, {10, 0, 2, 2}),
                         card(WidgetKind::Breaks, {8, 2, 4, 2})};
        document.set(board);
        // Twelve days and a few hours ahead: twelve midnights to go.
        const QDateTime target = QDateTime(QDate::currentDate().addDays(12), QTime(12, 0));
        // Twelve midnights ago.
        const QDateTime since = QDateTime(QDate::currentDate().addDays(-12), QTime(12, 0));
        const QJsonObject stored{{"idleMinutes", 1},
                                 {"welcomeSeen", true},
                                 {"nightMode", "off"},
                                 {"currentFace", "deck1"},
                                 {"faceOrder", QJsonArray{"deck1"}},
                                 {"facesOn", QJsonArray{"deck1"}},
                                 {"countdownTitle", "Launch"},
                                 {"countdownDate", double(target.toSecsSinceEpoch())},
                                 {"worldCities", city()},
                                 {"daysSinceTitle", "Without a bug"},
                                 {"daysSinceDate", double(since.toSecsSinceEpoch())},
                                 {"widgetBoards", *document.json()}};
        startReader(stored, {"dbus-daemon", "xdotool", "xwininfo"});
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment env = ReaderApp::environment();
        // The cards' English words, whatever the machine's language.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        return env;
    }

    // Every name and description under the card, the card's own first.
    QStringList heard(const QString &card)
    {
        const QJsonArray read = probe({QJsonObject{{"texts", card}, {"wait", 15}}});
        QStringList texts;
        if (!read.isEmpty())
            for (const QJsonValue &text : read.first().toArray())
                texts.append(text.toString());
        return texts;
    }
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
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on deck1"))) << m_output.toStdString();

    // The word clock is one phrase, not its drawn lines in capitals.
    const QDateTime before = QDateTime::currentDateTime();
    const QStringList clock = heard(QStringLiteral("Word Clock"));
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(clock.size(), 2) << clock.join(u'|').toStdString() << m_probeErrors.toStdString();
    EXPECT_TRUE(clock[1] == phrase(before) || clock[1] == phrase(after)) << clock[1].toStdString();

    // The countdown's title and date, then its number block as one element.
    const QStringList countdown = heard(QStringLiteral("Countdown"));
    ASSERT_EQ(countdown.size(), 3) << countdown.join(u'|').toStdString();
    EXPECT_TRUE(countdown[1].startsWith(QStringLiteral("Launch, "))) << countdown[1].toStdString();
    EXPECT_EQ(countdown[2], QStringLiteral("12, days to go"));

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
