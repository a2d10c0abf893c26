/*
 * Times two kinds of work against plain anchors: reading a week's agenda out of a large generated
 * calendar file, and painting full-HD frames of the calendar and weather faces. The input is
 * generated and written to a temporary folder before the timed loop starts. The models run on a
 * manual clock that stays at Now, so neither the network nor the day of the run shapes the result.
 */
#include "Core/Calendar/CalendarModel.h"
#include "Core/Calendar/IcsCalendar.h"
#include "Core/Weather/WeatherModel.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Weather/WeatherFace.h"
#include "Support/ManualClock.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// No zone is given, so this is local time; the weather series converts it to UTC before writing
// its timestamps.
const QDateTime Now(QDate(2024, 6, 10), QTime(10, 30));

// A year of a busy calendar: about 2500 single events and 20 weekly or
// daily series, in one file.
QByteArray yearOfEvents()
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const QDate first(2024, 1, 1);
    for (int i = 0; i < 2500; ++i) {
        // 2024 has 366 days, so the index wraps within the year: the first 304 days get seven
        // events and the rest six. Event 400 falls on day 34 counted from 0, 4 February, at hour 8
        // + 400 % 9 = 12, giving 20240204T120000.
        const QDate day = first.addDays(i % 366);
        const QByteArray stamp = day.toString(u"yyyyMMdd"_qs).toLatin1() + "T"
                                 + QByteArray::number(8 + i % 9).rightJustified(2, '0') + "0000";
        text += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "\r\nSUMMARY:Meeting "
                + QByteArray::number(i) + "\r\nDTSTART:" + stamp + "\r\nDTEND:" + stamp
                + "\r\nEND:VEVENT\r\n";
    }
    // The series start in January 2023 and have no COUNT or UNTIL, so they still recur in the week
    // being read. Even ones are weekly, odd ones daily.
    for (int i = 0; i < 20; ++i)
        text += "BEGIN:VEVENT\r\nUID:r" + QByteArray::number(i)
                + "\r\nSUMMARY:Series\r\nDTSTART:20230102T090000Z\r\nDTEND:20230102T093000Z\r\n"
                  "RRULE:FREQ="
                + (i % 2 ? "DAILY" : "WEEKLY") + "\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

QString writeYear(QTemporaryDir &folder)
{
    const QString path = folder.filePath(u"year.ics"_qs);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(yearOfEvents());
    return path;
}

// Never calls Done, so the model gets no forecast beyond the one loaded from the cache file.
class NoFetch final : public WeatherFetcher
{
public:
    void start(const WeatherCache &, Done) override {}
    void cancel() override {}
};

// Opens a new painter for each pass, so its setup counts towards the frame time. Nothing is
// painted beforehand, so the first paint is timed too.
template<typename Item>
void frame(benchmark::State &state, const Item &item, const Environment &env)
{
    const QSize size(1920, 1080);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        item.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
}

} // namespace

// Anchor for the agenda read: the same file read and split into lines.
static void calendarFileLines(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = writeYear(folder);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().split('\n').size());
    }
}
BENCHMARK(calendarFileLines)->Unit(benchmark::kMillisecond);

static void agendaRead(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = writeYear(folder);
    // Seven days from local midnight, 10 to 17 June, which hold 49 single events besides the
    // occurrences of the series.
    const QDateTime from = Now.date().startOfDay();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            IcsCalendar::read({path}, from, from.addDays(7), from.addDays(1)).events.size());
}
BENCHMARK(agendaRead)->Unit(benchmark::kMillisecond);

// Anchor for the face frames: the digital clock.
static void digitalClockFrame(benchmark::State &state)
{
    DigitalClockFace face;
    Environment env;
    env.now = Now;
    frame(state, face, env);
}
BENCHMARK(digitalClockFrame)->Unit(benchmark::kMillisecond);

static void calendarFaceFrame(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = writeYear(folder);
    ManualClock clock(Now);
    CalendarModel model([path] { return QStringList{path}; }, {}, clock);
    model.reload();
    CalendarFace face(&model);
    Environment env;
    env.now = Now;
    frame(state, face, env);
}
BENCHMARK(calendarFaceFrame)->Unit(benchmark::kMillisecond);

static void weatherFaceFrame(benchmark::State &state)
{
    QTemporaryDir folder;
    // Sixty hourly entries from two hours before Now to 57 hours after it, so entry 2 falls on Now
    // itself. Temperatures cycle from 10 to 15 and the symbol alternates.
    QByteArray series;
    for (int h = 0; h < 60; ++h)
        series += QByteArray(h ? "," : "") + "{\"time\":\""
                  + Now.toUTC().addSecs(h * 3600 - 7200).toString(Qt::ISODate).toLatin1()
                  + "\",\"data\":{\"instant\":{\"details\":{\"air_temperature\":"
                  + QByteArray::number(10 + h % 6)
                  + ",\"wind_speed\":3}},\"next_1_hours\":{\"summary\":{\"symbol_code\":\""
                  + (h % 2 ? "rainshowers_day" : "partlycloudy_day") + "\"}}}}";
    WeatherCache cache = WeatherCache::fresh(WeatherLocation::from(59.9, 10.7));
    cache.body = "{\"properties\":{\"timeseries\":[" + series + "]}}";
    QFile file(folder.filePath(u"weather.json"_qs));
    if (file.open(QIODevice::WriteOnly))
        file.write(cache.toJson());
    // Closing flushes the buffered write, which has to be on disk before the model reads the path.
    file.close();
    NoFetch fetcher;
    ManualClock clock(Now);
    WeatherModel model(file.fileName(), fetcher, clock);
    // The same coordinates mark the cache, are asked for here and are set on the face.
    model.loadCached(WeatherLocation::from(59.9, 10.7));
    WeatherFace face(&model);
    face.setPlace({u"Oslo"_qs, 59.9, 10.7});
    Environment env;
    env.now = Now;
    frame(state, face, env);
}
BENCHMARK(weatherFaceFrame)->Unit(benchmark::kMillisecond);
