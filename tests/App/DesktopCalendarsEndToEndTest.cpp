#include "Support/StagedApp.h"

#include "Core/Boards/BoardDocument.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application on a Widgets 2 board of the Up Next and Reminders
// cards. Evolution Data Server starts on the test's private bus, in the
// temporary home: its calendars and task lists are the ones the test adds.
class DesktopCalendars : public StagedApp
{
protected:
    void SetUp() override
    {
        BoardDocument document = BoardDocument::standard();
        WidgetBoard board = document.board(Face::Board2);
        board.widgets
            = {WidgetInstance{QUuid::createUuid(), WidgetKind::UpNext, {0, 0, 4, 2}, {}, {}, {}},
               WidgetInstance{QUuid::createUuid(), WidgetKind::Reminders, {4, 0, 4, 2}, {}, {}, {}}};
        document.set(board);
        const QJsonObject stored{{u"idleMinutes"_qs, 1},
                                 {u"welcomeSeen"_qs, true},
                                 {u"nightMode"_qs, u"off"_qs},
                                 {u"currentFace"_qs, u"deck2"_qs},
                                 {u"facesOn"_qs, QJsonArray{u"deck2"_qs, u"calendar"_qs}},
                                 {u"faceOrder"_qs, QJsonArray{u"deck2"_qs, u"calendar"_qs}},
                                 {u"widgetBoards"_qs, *document.json()}};
        stage(QJsonDocument(stored).toJson(), {"dbus-daemon", "xdotool"}, u"config"_qs);
        if (!staged())
            return;
        if (!QFile::exists(u"/usr/libexec/evolution-calendar-factory"_qs))
            GTEST_SKIP() << "evolution-data-server is not installed";
        // The application's clock reads about noon whenever the test runs.
        const int offset = 12 - QDateTime::currentDateTimeUtc().time().hour();
        m_zone = offset >= 0 ? u"Etc/GMT-%1"_qs.arg(offset) : u"Etc/GMT+%1"_qs.arg(-offset);
        m_today = QDateTime::currentDateTimeUtc().addSecs(offset * 3600).date();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = homeEnvironment(stagedEnvironment());
        env.insert(u"TZ"_qs, m_zone);
        env.insert(u"QT_LOGGING_RULES"_qs, u"velmarch.*.debug=true"_qs);
        env.insert(u"LANG"_qs, u"en_GB.UTF-8"_qs);
        env.insert(u"VELMARCH_IDLE_SECONDS_FOR_TESTS"_qs, u"1"_qs);
        return env;
    }

    // Adds an event or a task through the service, as a calendar app does.
    void add(const QString &kind, const QByteArray &component)
    {
        QProcess helper;
        QProcessEnvironment env = homeEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, m_bus->address());
        helper.setProcessEnvironment(env);
        // Debian's own python, where python3-gi is.
        helper.start(u"/usr/bin/python3"_qs,
                     {QStringLiteral(VELMARCH_TEST_DATA "/../Support/calendar_service.py"),
                      kind,
                      QString::fromUtf8(component)});
        ASSERT_TRUE(helper.waitForFinished(WaitMs));
        ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    }

    // An event today from the time on the application's clock.
    void addEvent(const QByteArray &title, QTime start, int minutes)
    {
        add(u"events"_qs,
            "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDTSTART;" + inOslo(start)
                + "\r\nDTEND;" + inOslo(start.addSecs(minutes * 60)) + "\r\nEND:VEVENT\r\n");
    }

    // A task due as the DUE line's value and parameters say.
    void addTask(const QByteArray &title, const QByteArray &due)
    {
        add(u"tasks"_qs,
            "BEGIN:VTODO\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDUE;" + due
                + "\r\nEND:VTODO\r\n");
    }

    // Today at the time on the application's clock, written in another zone
    // as an Oslo calendar keeps it.
    QByteArray inOslo(QTime time) const
    {
        const QDateTime local(m_today, time, QTimeZone(m_zone.toLatin1()));
        return "TZID=Europe/Oslo:"
               + local.toTimeZone(QTimeZone("Europe/Oslo"))
                     .toString(u"yyyyMMdd'T'HHmmss"_qs)
                     .toLatin1();
    }

    // Waits for all the lines, in any order, after what was last waited for.
    bool appSaysAll(const QStringList &lines)
    {
        const qsizetype from = m_read;
        qsizetype end = from;
        const bool said = QTest::qWaitFor(
            [&] {
                m_output += QString::fromUtf8(m_app.readAll());
                end = from;
                for (const QString &line : lines) {
                    const qsizetype at = m_output.indexOf(line, from);
                    if (at < 0)
                        return false;
                    end = std::max(end, at + line.size());
                }
                return true;
            },
            WaitMs);
        if (said)
            m_read = end;
        return said;
    }

    QString m_zone; // the application's time zone
    QDate m_today;  // on the application's clock
};

} // namespace

// A calendar and a task list of the desktop's calendar service show on the Up
// Next and Reminders cards and on the Calendar face; an event and a task added
// while the display shows join them there.
TEST_F(DesktopCalendars, eventsAndTasksShowAndWhatChangesWhileShowingFollows)
{
    ASSERT_NO_FATAL_FAILURE(addEvent("Review", QTime(15, 0), 60));
    ASSERT_NO_FATAL_FAILURE(
        addTask("Plants", "VALUE=DATE:" + m_today.toString(u"yyyyMMdd"_qs).toLatin1()));
    const QProcessEnvironment env = environment();
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    ASSERT_TRUE(appSays(u"display opened on deck2"_qs)) << m_output.toStdString();
    ASSERT_TRUE(
        appSaysAll({u"upNext card shows 1 coming, next "_qs, u"reminders card shows 1 due"_qs}))
        << m_output.toStdString();

    // Another event, earlier, and a task due this morning.
    ASSERT_NO_FATAL_FAILURE(addEvent("Lunch", QTime(14, 0), 30));
    ASSERT_NO_FATAL_FAILURE(addTask("Post", inOslo(QTime(9, 0))));
    EXPECT_TRUE(
        appSaysAll({u"upNext card shows 2 coming, next "_qs, u"reminders card shows 2 due"_qs}))
        << m_output.toStdString();

    press(env, u"Right"_qs);
    ASSERT_TRUE(appSays(u"display face calendar"_qs)) << m_output.toStdString();
    // Lunch is next, the review follows it.
    EXPECT_TRUE(appSays(u"calendar face shows 2 rows, next "_qs)) << m_output.toStdString();
}
