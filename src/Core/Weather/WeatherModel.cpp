/*
 * Keeps the forecast of one place current. setLocation reads the stored record on the work pool
 * and then starts a loop: step sleeps until notBefore, sends one request, answered turns the reply
 * into the next record on the pool, and the result is published, written to the file and handed to
 * step again. Callbacks run on the model's own thread, so its members need no lock. Work that
 * can't be recalled is outdated by number instead: m_generation marks a run of the loop,
 * m_lastRead a read of the file, and an answer with an old number is dropped.
 */
#include "Core/Weather/WeatherModel.h"

#include "Core/BoundedReply.h"
#include "Core/FileWrite.h"
#include "Core/Files/BoundedFile.h"
#include "Core/Time/Clock.h"
#include "Core/Time/ContinuousSleep.h"
#include "Core/WorkPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStandardPaths>

#ifndef VELMARCH_WEATHER_BASE
// A build that defines this macro itself keeps its own value.
#define VELMARCH_WEATHER_BASE "https://api.met.no"
#endif
#ifndef VELMARCH_CONTACT
#define VELMARCH_CONTACT "https://velmarch.app"
#endif

Q_LOGGING_CATEGORY(lcWeather, "velmarch.weather", QtInfoMsg)

HttpWeatherFetcher::HttpWeatherFetcher(QString base, QString userAgent, QObject *parent)
    : QObject(parent)
    , m_base(std::move(base))
    , m_userAgent(std::move(userAgent))
{}

HttpWeatherFetcher::~HttpWeatherFetcher()
{
    cancel();
}

QString HttpWeatherFetcher::standardBase()
{
    return QStringLiteral(VELMARCH_WEATHER_BASE);
}

QString HttpWeatherFetcher::standardUserAgent()
{
    // The version is read at the time of the call, so the application has to have set it by then.
    return WeatherForecast::userAgent(QCoreApplication::applicationVersion(),
                                      QStringLiteral(VELMARCH_CONTACT));
}

void HttpWeatherFetcher::start(const WeatherCache &cache, Done done)
{
    // Drops a request still in flight; its done is not called.
    cancel();
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(WeatherForecast::address(m_base, cache))};
    request.setTransferTimeout(TimeoutMs);
    request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    if (auto since = WeatherForecast::ifModifiedSince(cache))
        request.setRawHeader("If-Modified-Since", since->toUtf8());
    // The stored record already holds the body and its validator, so Qt's own cache is neither
    // read nor filled.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    BoundedReply *body = BoundedReply::watch(reply, WeatherCache::MaxBody);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, done = std::move(done)] {
        // abort() emits finished at once, and cancel has cleared m_reply by then, so a cancelled
        // request ends here.
        if (m_reply != reply)
            return;
        // Cleared before done runs: a done that starts the next request must not find this
        // finished reply and abort it.
        m_reply = nullptr;
        // Deletion waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        WeatherFetchResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            result.status = status.toInt();
            // Header names ignore case but the hash does not, hence the lower case. A repeated
            // name keeps its last value.
            for (const auto &[name, value] : reply->rawHeaderPairs())
                result.headers.insert(QString::fromLatin1(name).toLower(),
                                      QString::fromLatin1(value));
            result.body = body->body();
        }
        done(result);
    });
}

void HttpWeatherFetcher::cancel()
{
    // The member is emptied before abort, because abort runs the finished handler synchronously
    // and the handler compares against it.
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        reply->abort();
        reply->deleteLater();
    }
}

WeatherModel::WeatherModel(
    QString file, WeatherFetcher &fetcher, const Clock &clock, Jitter jitter, QObject *parent)
    : QObject(parent)
    , m_file(std::move(file))
    , m_fetcher(fetcher)
    , m_clock(clock)
    , m_jitter(std::move(jitter))
    , m_sleep(new ContinuousSleep(this))
{
    // answered calls the jitter unchecked, and an empty function would throw. The default gives at
    // least 0 and less than 60 seconds.
    if (!m_jitter)
        m_jitter = [] { return QRandomGenerator::system()->bounded(60.0); };
    connect(m_sleep, &ContinuousSleep::elapsed, this, &WeatherModel::step);
}

WeatherModel::~WeatherModel()
{
    // The fetcher outlives the model and may hold a callback that captures it.
    stopLoop();
}

QString WeatherModel::standardFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + u"/com.velmarch.Velmarch/weather.json"_qs;
}

// The hours of a stored or fetched body. A forecast runs to a few megabytes of JSON: it is
// worked out on the work pool, never where the faces are drawn.
static WeatherModel::Decoded decoded(WeatherCache cache)
{
    // A record without a body, or with one that does not parse, is kept with no hours.
    QList<WeatherHour> hours;
    if (cache.body)
        hours = WeatherForecast::parse(*cache.body).value_or(QList<WeatherHour>());
    return {std::move(cache), std::move(hours)};
}

void WeatherModel::readFile(std::function<void(const std::optional<Decoded> &)> then)
{
    m_reading = true;
    const quint64 read = ++m_lastRead;
    // The job on the pool gets a copy of the path and touches no member.
    WorkPool::run(
        this,
        [file = m_file]() -> std::optional<Decoded> {
            // A save cut short leaves its copy; one still being written is held and stays.
            FileWrite::removeLeftovers(file);
            // The record holds other fields beside the body, so the file may be twice the body's
            // limit, 8 MiB.
            const BoundedFile::Read read = BoundedFile::read(file, WeatherCache::MaxBody * 2);
            const QByteArray *bytes = std::get_if<QByteArray>(&read);
            std::optional<WeatherCache> stored = bytes ? WeatherCache::fromJson(*bytes)
                                                       : std::nullopt;
            if (!stored)
                return std::nullopt;
            return decoded(std::move(*stored));
        },
        [this, read, then](const std::optional<Decoded> &stored) {
            // A newer read is under way or none is wanted, so m_reading is not this answer's to
            // clear.
            if (read != m_lastRead)
                return;
            m_reading = false;
            then(stored);
        });
}

void WeatherModel::writeFile(const WeatherCache &cache) const
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    const FileWrite written = FileWrite::write(m_file, cache.toJson(), FileWrite::Existing::Replace);
    if (!written.ok())
        qCWarning(lcWeather).noquote() << "forecast not kept in" << m_file << "-" << written.failed;
}

void WeatherModel::set(Decoded next)
{
    // An equal forecast emits nothing. Otherwise both members are replaced before the signal, so
    // listeners see hours that match the cache.
    if (m_cache == next.cache && m_hours == next.hours)
        return;
    m_cache = std::move(next.cache);
    m_hours = std::move(next.hours);
    emit changed();
}

void WeatherModel::setLocation(const std::optional<WeatherLocation> &location, const QUuid &consumer)
{
    // The forecast held stays readable after the last consumer has left; just the loop stops.
    if (!location) {
        m_consumers.remove(consumer);
        if (m_consumers.isEmpty())
            stopLoop();
        return;
    }
    m_consumers.insert(consumer);
    if (!m_cache || !m_cache->belongsTo(*location)) {
        stopLoop();
        // The loop starts from what the file holds, so it waits for the read.
        readFile([this, place = *location](const std::optional<Decoded> &stored) {
            set(stored && stored->cache.belongsTo(place) ? *stored
                                                         : Decoded{WeatherCache::fresh(place), {}});
            // The last consumer may have left during the read. The forecast is then kept, but no
            // loop starts.
            if (!m_consumers.isEmpty() && !m_running)
                startLoop();
        });
        return;
    }
    // Back to the place held: a read for another one is no longer wanted.
    ++m_lastRead;
    // The dropped read returns before it clears this flag, so it is cleared here.
    m_reading = false;
    if (!m_running)
        startLoop();
}

void WeatherModel::loadCached(const WeatherLocation &location)
{
    // A read under way is for the place the consumers want.
    if ((m_cache && m_cache->belongsTo(location)) || m_reading)
        return;
    // Unlike setLocation, a miss leaves the present forecast as it is.
    readFile([this, location](const std::optional<Decoded> &stored) {
        if (stored && stored->cache.belongsTo(location))
            set(*stored);
    });
}

void WeatherModel::startLoop()
{
    m_running = true;
    ++m_generation;
    step();
}

void WeatherModel::stopLoop()
{
    if (!m_running)
        return;
    m_running = false;
    // Cancelling the fetcher can't reach an answer already on the work pool; the new number makes
    // that one stale.
    ++m_generation;
    m_sleep->stop();
    m_fetcher.cancel();
}

void WeatherModel::step()
{
    if (!m_running || !m_cache)
        return;
    // The reply is later applied to this copy, the record the request was built from.
    const WeatherCache sent = *m_cache;
    // With notBefore 90 s ahead the wait is 90000 ms. A past time gives zero or less and the
    // request goes out now. After the sleep the clock is asked again, so waking early just means
    // another sleep.
    const qint64 wait = m_clock.now().msecsTo(sent.notBefore);
    if (wait > 0) {
        m_sleep->start(std::chrono::milliseconds(wait));
        return;
    }
    const quint64 generation = m_generation;
    m_fetcher.start(sent, [this, generation, sent](const WeatherFetchResult &result) {
        // A cancelled loop drops the answer and writes nothing.
        if (generation != m_generation || !m_running)
            return;
        answered(sent, result);
    });
}

void WeatherModel::answered(const WeatherCache &sent, const WeatherFetchResult &result)
{
    const quint64 generation = m_generation;
    // The captures call the clock and the jitter here, before the job is queued, so neither is
    // used from a pool thread.
    WorkPool::run(
        this,
        [sent, result, now = m_clock.now(), jitter = m_jitter()] {
            return decoded(WeatherForecast::afterAttempt(sent, result, now, jitter));
        },
        [this, generation, status = result.status](Decoded next) {
            if (generation != m_generation || !m_running)
                return;
            qCDebug(lcWeather).noquote()
                << "forecast answer" << (status ? QString::number(*status) : u"none"_qs)
                << "failures" << next.cache.failures << "hours" << next.hours.size();
            // set takes next by move, so the record to write is copied first.
            const WeatherCache kept = next.cache;
            set(std::move(next));
            writeFile(kept);
            // step reads the notBefore just stored. If a listener of changed() stopped the loop,
            // it returns at its first check.
            step();
        });
}
