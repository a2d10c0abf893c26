#include "Core/Weather/ForecastServer.h"
#include "Support/StagedApp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application with a calendar folder, a chosen city and a local
// forecast service, opened on the weather face.
class CalendarWeather : public StagedApp
{
protected:
    void SetUp() override
    {
        stage(R"({"idleMinutes": 1, "welcomeSeen": true, "currentFace": "weather",
                  "facesOn": ["digitalClock", "calendar", "weather"],
                  "faceOrder": ["digitalClock", "weather", "calendar"],
                  "weatherPlace": "Oslo", "weatherLatitude": 59.91387, "weatherLongitude": 10.75225})",
              {"xdotool"},
              u"config"_qs);
        if (!staged())
            return;
        ASSERT_TRUE(QDir(m_home.path()).mkpath(u"data/com.velmarch.Velmarch/calendars/work"_qs));
        // An event later today and one every day at 08:00 that never ends,
        // seen by an application whose clock reads about noon whenever the
        // test runs: before eight, today's 08:00 would come first.
        const int offset = 12 - QDateTime::currentDateTimeUtc().time().hour();
        m_zone = offset >= 0 ? u"Etc/GMT-%1"_qs.arg(offset) : u"Etc/GMT+%1"_qs.arg(-offset);
        const QDate today = QDateTime::currentDateTimeUtc().addSecs(offset * 3600).date();
        const QString day = today.toString(u"yyyyMMdd"_qs);
        write(u"data/com.velmarch.Velmarch/calendars/work/team.ics"_qs,
              ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
               "BEGIN:VEVENT\r\nUID:late\r\nSUMMARY:Late review\r\nDTSTART:"
               + day + "T235800\r\nDTEND:" + day
               + "T235900\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:daily\r\nSUMMARY:Daily\r\nDTSTART:20200101T080000\r\n"
                 "DTEND:20200101T081500\r\nRRULE:FREQ=DAILY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                  .toUtf8());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray series;
        for (int h = -2; h < 30; ++h) {
            const QDateTime step(now.date(), QTime(now.time().hour(), 0), Qt::UTC);
            series += (h > -2 ? "," : "") + QByteArray("{\"time\":\"")
                      + step.addSecs(h * 3600).toString(Qt::ISODate).toLatin1()
                      + "\",\"data\":{\"instant\":{\"details\":{\"air_temperature\":17.4,"
                        "\"wind_speed\":3.0}},\"next_1_hours\":{\"summary\":{\"symbol_code\":"
                        "\"fair_day\"}}}}";
        }
        m_server.push({200,
                       {{"Expires", now.addSecs(3600).toString(Qt::RFC2822Date).toLatin1()}},
                       "{\"type\":\"Feature\",\"properties\":{\"timeseries\":[" + series + "]}}"});
    }

    void write(const QString &path, const QByteArray &text)
    {
        QFile file(QDir(m_home.path()).filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The folders of the temporary home, the application's zone and the local forecast
    // service, with the debug lines the tests wait for.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(u"QT_LOGGING_RULES"_qs, u"velmarch.*.debug=true"_qs);
        env.insert(u"LANG"_qs, u"en_GB.UTF-8"_qs);
        env.insert(u"TZ"_qs, m_zone);
        env.insert(u"XDG_CONFIG_HOME"_qs, m_home.filePath(u"xdg-config"_qs));
        env.insert(u"XDG_DATA_HOME"_qs, m_home.filePath(u"data"_qs));
        env.insert(u"XDG_CACHE_HOME"_qs, m_home.filePath(u"cache"_qs));
        env.insert(u"VELMARCH_IDLE_SECONDS_FOR_TESTS"_qs, u"1"_qs);
        env.insert(u"VELMARCH_WEATHER_BASE_FOR_TESTS"_qs, m_server.base());
        return env;
    }

    // Waits while serving the forecast from this process.

    ForecastServer m_server;
    QString m_zone; // the application's time zone
};

} // namespace

TEST_F(CalendarWeather, theOpenDisplayShowsTheForecastAndTheDay)
{
    const QProcessEnvironment env = environment();
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));

    ASSERT_TRUE(appSays(u"display opened on weather"_qs)) << m_output.toStdString();
    ASSERT_TRUE(appSays(u"forecast answer 200 failures 0 hours 32"_qs)) << m_output.toStdString();
    EXPECT_TRUE(appSays(u"weather face shows 17°"_qs)) << m_output.toStdString();
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_server.requests().first().target.endsWith("lat=59.9138&lon=10.7522"));
    EXPECT_TRUE(m_server.requests().first().headers.value("user-agent").startsWith("Velmarch/"));
    EXPECT_TRUE(QFile::exists(m_home.filePath(u"cache/com.velmarch.Velmarch/weather.json"_qs)));

    press(env, u"Right"_qs);
    ASSERT_TRUE(appSays(u"display face calendar"_qs)) << m_output.toStdString();
    // The late review is next; tomorrow's daily meeting follows it.
    EXPECT_TRUE(appSays(u"calendar face shows 3 rows, next "_qs)) << m_output.toStdString();
}

// A FIFO as the autostart entry, as the weather cache and as Evolution's calendar, a link
// to /dev/zero among the calendars, and rules and zones that took libical seconds or
// forever: start-up ends, the forecast is fetched and shown (the FIFO left where it is), and
// the calendar face shows.
TEST_F(CalendarWeather, hostileFilesNeitherStopTheStartNorHoldTheDisplay)
{
    const auto list = [](int first, int last) {
        QByteArrayList numbers;
        for (int n = first; n <= last; ++n)
            numbers.append(QByteArray::number(n));
        return numbers.join(',');
    };
    const auto fifo = [this](const QString &path) {
        const QString full = m_home.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        return ::mkfifo(QFile::encodeName(full).constData(), 0600) == 0;
    };
    ASSERT_TRUE(fifo(u"xdg-config/autostart/com.velmarch.Velmarch.desktop"_qs));
    ASSERT_TRUE(fifo(u"cache/com.velmarch.Velmarch/weather.json"_qs));
    ASSERT_TRUE(fifo(u"data/evolution/calendar/system/calendar.ics"_qs));
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs,
                            m_home.filePath(u"data/com.velmarch.Velmarch/calendars/zero.ics"_qs)));
    write(u"data/com.velmarch.Velmarch/calendars/hostile.ics"_qs,
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
          "BEGIN:VTIMEZONE\r\nTZID:Seconds\r\nBEGIN:STANDARD\r\nDTSTART:19000101T000000\r\n"
          "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=SECONDLY\r\nEND:STANDARD\r\n"
          "END:VTIMEZONE\r\n"
          "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Zoned\r\nDTSTART;TZID=Seconds:20240401T090000\r\n"
          "END:VEVENT\r\n"
          // Every minute of the year without naming a minutely frequency.
          "BEGIN:VTIMEZONE\r\nTZID:Minutes\r\nBEGIN:STANDARD\r\nDTSTART:19000101T000000\r\n"
          "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH="
              + list(1, 12) + ";BYMONTHDAY=" + list(1, 31) + ";BYHOUR=" + list(0, 23)
              + ";BYMINUTE=" + list(0, 59)
              + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                "BEGIN:VEVENT\r\nUID:m\r\nSUMMARY:Minutes\r\n"
                "DTSTART;TZID=Minutes:20240401T090000\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:q\r\nSUMMARY:Quarter\r\nDTSTART:19000101T000000Z\r\n"
                "RRULE:FREQ=MINUTELY;INTERVAL=15;COUNT=2000000000\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");

    const QProcessEnvironment env = environment();
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));

    ASSERT_TRUE(appSays(u"display opened on weather"_qs)) << m_output.toStdString();
    ASSERT_TRUE(appSays(u"forecast answer 200"_qs)) << m_output.toStdString();
    // Saving over the FIFO would replace whatever node stands there: the answer is not kept,
    // but shown.
    EXPECT_TRUE(appSays(u"what is there is a FIFO, not a regular file"_qs))
        << m_output.toStdString();
    EXPECT_TRUE(appSays(u"weather face shows 17°"_qs)) << m_output.toStdString();
    struct stat cache;
    ASSERT_EQ(::lstat(QFile::encodeName(
                          m_home.filePath(u"cache/com.velmarch.Velmarch/weather.json"_qs))
                          .constData(),
                      &cache),
              0);
    EXPECT_TRUE(S_ISFIFO(cache.st_mode));

    press(env, u"Right"_qs);
    ASSERT_TRUE(appSays(u"display face calendar"_qs)) << m_output.toStdString();
    // The face may paint before the read ends; the events come when it does.
    const QRegularExpression events(u"calendar face shows [1-9]"_qs);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            m_output += QString::fromUtf8(m_app.readAll());
            return events.match(m_output).hasMatch();
        },
        WaitMs))
        << m_output.toStdString();
}
