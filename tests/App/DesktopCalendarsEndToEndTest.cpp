#include "Support/StagedApp.h"

#include "Core/Boards/BoardDocument.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>

#include <unistd.h>

namespace {

constexpr int WaitMs = 30000;

const QStringList ServiceNames = {u"org.gnome.evolution.dataserver.Sources5"_qs,
                                  u"org.gnome.evolution.dataserver.Calendar8"_qs};

// A session bus that starts no service on demand: a desktop where the calendar
// service is installed without its own service files, or not at all.
class BusWithoutServices
{
public:
    explicit BusWithoutServices(const QString &folder)
    {
        const QString config = QDir(folder).filePath(u"bus.conf"_qs);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir="
                   + QFile::encodeName(folder)
                   + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(u"dbus-daemon"_qs,
                       {u"--config-file="_qs + config, u"--nofork"_qs, u"--print-address=1"_qs});
        if (!m_daemon.waitForStarted(WaitMs))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(WaitMs)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~BusWithoutServices()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(WaitMs))
            m_daemon.kill();
    }

    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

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

    // The processes of the calendar service that the test's bus started.
    QList<uint> serviceProcesses()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), m_bus->address());
        QList<uint> found;
        const QStringList names = bus.interface()->registeredServiceNames().value();
        for (const QString &name : names) {
            if (!name.startsWith(u':'))
                continue;
            const uint pid = bus.interface()->servicePid(name).value();
            const QString program = QFileInfo(u"/proc/%1/exe"_qs.arg(pid)).symLinkTarget();
            if (pid > 0 && program.startsWith(u"/usr/libexec/evolution"_qs) && !found.contains(pid))
                found.append(pid);
        }
        return found;
    }

    // Kills the calendar service, as a crash or an upgrade does, and waits
    // until its names are free.
    void killService()
    {
        const QList<uint> processes = serviceProcesses();
        ASSERT_FALSE(processes.isEmpty());
        for (const uint pid : processes)
            ::kill(pid_t(pid), SIGKILL);
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), m_bus->address());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::none_of(ServiceNames.cbegin(),
                                    ServiceNames.cend(),
                                    [&](const QString &name) {
                                        return bus.interface()->isServiceRegistered(name).value();
                                    });
            },
            WaitMs));
    }

    // An event in a calendar file, today at the time on the application's clock.
    QByteArray fileEvent(const QByteArray &title, QTime start, const QByteArray &more = {}) const
    {
        const QDateTime local(m_today, start, QTimeZone(m_zone.toLatin1()));
        const auto utc = [](const QDateTime &time) {
            return time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toLatin1();
        };
        return "BEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title + "\r\nDTSTART:" + utc(local)
               + "\r\nDTEND:" + utc(local.addSecs(3600)) + "\r\n" + more + "END:VEVENT\r\n";
    }

    void writeCalendar(const QString &path, const QByteArray &components)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + components
                   + "END:VCALENDAR\r\n");
    }

    QString dataPath(const QString &path) const { return m_home.filePath(u"data/"_qs + path); }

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

    // A time zone of 6,000 yearly STANDARD and DAYLIGHT pairs, and an event
    // today at 17:00 in it.
    QByteArray hugelyZoned() const
    {
        QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Huge\r\n";
        // Each rule yearly, as a zone's rules are; together minutes of work.
        for (int i = 0; i < 6000; ++i) {
            const QByteArray month = QByteArray::number(i % 12 + 1);
            const QByteArray day = QByteArray::number(-(i % 4) - 1) + "SU";
            zone += "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\n"
                    "TZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH="
                    + month + ";BYDAY=" + day
                    + "\r\nEND:STANDARD\r\n"
                      "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\n"
                      "TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH="
                    + month + ";BYDAY=" + day + "\r\nEND:DAYLIGHT\r\n";
        }
        zone += "END:VTIMEZONE\r\n";
        return zone + "BEGIN:VEVENT\r\nUID:zoned\r\nSUMMARY:Zoned\r\nDTSTART;TZID=Huge:"
               + m_today.toString(u"yyyyMMdd"_qs).toLatin1()
               + "T170000\r\nDURATION:PT1H\r\nEND:VEVENT\r\n";
    }

    // The CPU time the calendar service's processes have used, in seconds.
    double serviceCpuSeconds()
    {
        double seconds = 0;
        for (const uint pid : serviceProcesses()) {
            QFile stat(u"/proc/%1/stat"_qs.arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // The fields after the command's closing parenthesis; utime and stime are 14 and 15.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                seconds += double(fields.at(11).toLongLong() + fields.at(12).toLongLong())
                           / double(::sysconf(_SC_CLK_TCK));
        }
        return seconds;
    }

    // How often the application has read the calendar service.
    qsizetype serviceReads()
    {
        m_output += QString::fromUtf8(m_app.readAll());
        return m_output.count(u"calendar.service: read "_qs);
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

// The calendar service killed and started again, as an upgrade or a crash
// does: the cards keep what they showed, and follow the service once it is
// back, an event added after the restart included.
TEST_F(DesktopCalendars, theCardsKeepTheirCalendarsAndFollowTheServiceAfterItStartsAgain)
{
    ASSERT_NO_FATAL_FAILURE(addEvent("Review", QTime(15, 0), 60));
    ASSERT_NO_FATAL_FAILURE(addEvent("Lunch", QTime(14, 0), 30));
    ASSERT_NO_FATAL_FAILURE(
        addTask("Plants", "VALUE=DATE:" + m_today.toString(u"yyyyMMdd"_qs).toLatin1()));
    const QProcessEnvironment env = environment();
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    ASSERT_TRUE(
        appSaysAll({u"upNext card shows 2 coming, next "_qs, u"reminders card shows 1 due"_qs}))
        << m_output.toStdString();
    const qsizetype shownBefore = m_read;

    // Started again by another program, here the one that adds an event.
    ASSERT_NO_FATAL_FAILURE(killService());
    QElapsedTimer restarted;
    restarted.start();
    ASSERT_NO_FATAL_FAILURE(addEvent("Tea", QTime(16, 0), 30));
    const qint64 added = restarted.elapsed();
    ASSERT_TRUE(appSays(u"upNext card shows 3 coming, next "_qs, 60000)) << m_output.toStdString();
    std::cout << "started again with an event added in " << added << " ms: the card showed it "
              << restarted.elapsed() << " ms after the restart began\n";

    // Killed again and started by nobody else: the application asks for it
    // again, and follows it.
    ASSERT_NO_FATAL_FAILURE(killService());
    restarted.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return serviceProcesses().size() >= 2; }, 60000))
        << "the application asks for the service again";
    std::cout << "the application started the service again " << restarted.elapsed()
              << " ms after it went\n";
    ASSERT_NO_FATAL_FAILURE(addTask("Post", inOslo(QTime(9, 0))));
    EXPECT_TRUE(appSays(u"reminders card shows 2 due"_qs, 60000)) << m_output.toStdString();
    // Never blank meanwhile.
    const QString after = m_output.mid(shownBefore);
    EXPECT_FALSE(after.contains(u"upNext card shows 0 coming"_qs)) << after.toStdString();
    EXPECT_FALSE(after.contains(u"reminders card shows 0 due"_qs)) << after.toStdString();
}

// With no calendar service on the bus, Evolution's own local calendar is read
// from its file, beside the application's calendar folder.
TEST_F(DesktopCalendars, withoutTheServiceEvolutionsOwnCalendarFileIsRead)
{
    const BusWithoutServices bus(m_home.path());
    ASSERT_FALSE(bus.address().isEmpty());
    ASSERT_NO_FATAL_FAILURE(writeCalendar(dataPath(u"evolution/calendar/system/calendar.ics"_qs),
                                          fileEvent("Dentist", QTime(15, 0))));
    ASSERT_NO_FATAL_FAILURE(writeCalendar(dataPath(u"com.velmarch.Velmarch/calendars/desk.ics"_qs),
                                          fileEvent("Standup", QTime(16, 0))));
    QProcessEnvironment env = environment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, bus.address());
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    EXPECT_TRUE(appSays(u"upNext card shows 2 coming, next "_qs)) << m_output.toStdString();
}

// A time zone of thousands of yearly rules is refused as a whole, and hides
// neither its own calendar's events nor another calendar's.
TEST_F(DesktopCalendars, aCalendarWithAHugeTimeZoneHidesNoCalendar)
{
    ASSERT_NO_FATAL_FAILURE(
        writeCalendar(dataPath(u"com.velmarch.Velmarch/calendars/a-huge.ics"_qs), hugelyZoned()));
    ASSERT_NO_FATAL_FAILURE(writeCalendar(dataPath(u"com.velmarch.Velmarch/calendars/b-desk.ics"_qs),
                                          fileEvent("Standup", QTime(16, 0))));
    const BusWithoutServices bus(m_home.path());
    QProcessEnvironment env = environment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, bus.address());
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    EXPECT_TRUE(appSays(u"upNext card shows 2 coming, next "_qs)) << m_output.toStdString();
}

// A large calendar that nobody changes is read once while the cards show,
// however long the service took to answer the first time; an event added
// later still shows.
TEST_F(DesktopCalendars, anUntouchedLargeCalendarIsReadOnceAndAnEventAddedLaterShows)
{
    // 50,000 events of the past five years, none of them shown: the service
    // takes seconds to open them.
    const QDateTime first(m_today.addYears(-5), QTime(9, 0), Qt::UTC);
    QByteArray events;
    for (int i = 0; i < 50000; ++i) {
        const QDateTime start = first.addSecs(qint64(i) * 3000);
        events += "BEGIN:VEVENT\r\nUID:old-" + QByteArray::number(i) + "\r\nSUMMARY:Old\r\nDTSTART:"
                  + start.toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toLatin1()
                  + "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(
        writeCalendar(dataPath(u"evolution/calendar/system/calendar.ics"_qs), events));
    const QProcessEnvironment env = environment();
    QElapsedTimer launched;
    launched.start();
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return serviceReads() > 0; }, 60000))
        << m_output.toStdString();
    const qint64 readMs = launched.elapsed();
    ASSERT_TRUE(appSays(u"upNext card shows 0 coming"_qs)) << m_output.toStdString();

    // Twice as long as the read took or more: no second read starts.
    const qint64 soakSeconds = qEnvironmentVariableIntValue("VELMARCH_CALENDAR_SOAK_SECONDS");
    const qint64 spanMs = soakSeconds > 0 ? soakSeconds * 1000
                                          : std::clamp<qint64>(2 * readMs, 20000, 30000);
    const double cpuBefore = serviceCpuSeconds();
    QElapsedTimer span;
    span.start();
    const bool readAgain = QTest::qWaitFor([&] { return serviceReads() > 1; }, int(spanMs));
    std::cout << "the first read ended " << readMs << " ms after launch; over the next "
              << span.elapsed() << " ms the service was read " << serviceReads() - 1
              << " times more and used " << serviceCpuSeconds() - cpuBefore << " s of CPU\n";
    EXPECT_FALSE(readAgain) << m_output.toStdString();
    EXPECT_EQ(serviceReads(), 1);

    ASSERT_NO_FATAL_FAILURE(addEvent("Review", QTime(15, 0), 60));
    EXPECT_TRUE(appSays(u"upNext card shows 1 coming"_qs, 20000)) << m_output.toStdString();
}

// Evolution's own calendar holds a zone of thousands of yearly rules, which
// the service would expand for minutes: another of the service's calendars
// shows at once, and the zoned calendar's own event, read from its file,
// never goes meanwhile.
TEST_F(DesktopCalendars, aHugeTimeZoneInTheServiceHoldsNoOtherCalendarAndKeepsItsEvent)
{
    ASSERT_NO_FATAL_FAILURE(
        writeCalendar(dataPath(u"evolution/calendar/system/calendar.ics"_qs), hugelyZoned()));
    const QTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone(m_zone.toLatin1())).time();
    ASSERT_NO_FATAL_FAILURE(addEvent("Work", now.addSecs(45 * 60), 30));
    const QProcessEnvironment env = environment();
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    // Work, in 45 minutes, is next; the zoned event at 17:00 follows.
    ASSERT_TRUE(appSays(u"upNext card shows 2 coming, next in 4"_qs, 60000))
        << m_output.toStdString();
    const qsizetype shown = m_read;
    QTest::qWait(15000);
    m_output += QString::fromUtf8(m_app.readAll());
    const QString after = m_output.mid(shown);
    EXPECT_FALSE(after.contains(u"upNext card shows 1 coming"_qs)) << after.toStdString();
    EXPECT_FALSE(after.contains(u"upNext card shows 0 coming"_qs)) << after.toStdString();
    std::cout << "the calendar service used " << serviceCpuSeconds() << " s of CPU\n";
}

// On a desktop without its settings schemas the calendar service's library
// would end the process: its calendars stay off, said once, and the Calendar
// face shows the calendar files.
TEST_F(DesktopCalendars, withoutSettingsSchemasTheServiceStaysOffAndTheFaceShows)
{
    ASSERT_NO_FATAL_FAILURE(writeCalendar(dataPath(u"com.velmarch.Velmarch/calendars/desk.ics"_qs),
                                          fileEvent("Standup", QTime(16, 0))));
    QProcessEnvironment env = environment();
    const QString empty = m_home.filePath(u"no-schemas"_qs);
    ASSERT_TRUE(QDir().mkpath(empty));
    env.insert(u"XDG_DATA_DIRS"_qs, empty);
    env.remove(u"GSETTINGS_SCHEMA_DIR"_qs);
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    ASSERT_TRUE(appSays(u"display opened on deck2"_qs)) << m_output.toStdString();
    press(env, u"Right"_qs);
    ASSERT_TRUE(appSays(u"display face calendar"_qs)) << m_output.toStdString();
    EXPECT_TRUE(appSays(u"calendar face shows 1 rows, next "_qs)) << m_output.toStdString();
    QTest::qWait(1000);
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_EQ(m_app.state(), QProcess::Running) << m_output.toStdString();
    EXPECT_EQ(m_output.count(u"settings schemas are not installed"_qs), 1)
        << m_output.toStdString();
}
