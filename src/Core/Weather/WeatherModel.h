#pragma once

#include "Core/Weather/WeatherForecast.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class ContinuousSleep;
class QNetworkAccessManager;
class QNetworkReply;

// Sends one forecast request at a time; the answer comes back on the main
// thread. A cancelled request never answers.
class WeatherFetcher
{
public:
    using Done = std::function<void(const WeatherFetchResult &)>;
    virtual ~WeatherFetcher() = default;
    virtual void start(const WeatherCache &cache, Done done) = 0;
    virtual void cancel() = 0;
};

// The request over HTTP(S) to the service's base address.
class HttpWeatherFetcher final
    : public QObject
    , public WeatherFetcher
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 60000;

    HttpWeatherFetcher(QString base, QString userAgent, QObject *parent = nullptr);
    ~HttpWeatherFetcher() override;

    // The build's service address and identifying User-Agent.
    static QString standardBase();
    static QString standardUserAgent();

    void start(const WeatherCache &cache, Done done) override;
    void cancel() override;

private:
    QString m_base;
    QString m_userAgent;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
};

// The live forecast of the one weather place. It refreshes only while a
// view that shows the weather is registered, never before the stored
// notBefore, and writes the cache file after every attempt.
class WeatherModel final : public QObject
{
    Q_OBJECT

public:
    using Jitter = std::function<double()>;
    // A forecast with the hours its body holds.
    struct Decoded
    {
        WeatherCache cache;
        QList<WeatherHour> hours;
    };

    // The fetcher and clock are not owned and outlive the model.
    WeatherModel(QString file,
                 WeatherFetcher &fetcher,
                 const Clock &clock,
                 Jitter jitter = {},
                 QObject *parent = nullptr);
    ~WeatherModel() override;

    // $XDG_CACHE_HOME/com.velmarch.Velmarch/weather.json.
    static QString standardFile();

    const std::optional<WeatherCache> &cache() const { return m_cache; }
    const QList<WeatherHour> &hours() const { return m_hours; }
    bool isRefreshing() const { return m_running; }
    bool isReadingFile() const { return m_reading; }
    int consumerCount() const { return int(m_consumers.size()); }

    // A location registers the consumer and makes the cache that place's;
    // none removes it, and the last one leaving stops the refresh.
    void setLocation(const std::optional<WeatherLocation> &location, const QUuid &consumer);
    // What the file holds for the place, with no request. The file is read on the work pool,
    // here and for a new place: the cache changes once it is back.
    void loadCached(const WeatherLocation &location);

signals:
    void changed();

private:
    void readFile(std::function<void(const std::optional<Decoded> &)> then);
    void writeFile(const WeatherCache &cache) const;
    void set(Decoded next);
    void startLoop();
    void stopLoop();
    void step();
    void answered(const WeatherCache &sent, const WeatherFetchResult &result);

    QString m_file;
    WeatherFetcher &m_fetcher;
    const Clock &m_clock;
    Jitter m_jitter;
    std::optional<WeatherCache> m_cache;
    QList<WeatherHour> m_hours;
    QSet<QUuid> m_consumers;
    ContinuousSleep *m_sleep = nullptr;
    bool m_running = false;
    quint64 m_generation = 0;
    bool m_reading = false;
    quint64 m_lastRead = 0; // an earlier read's answer is dropped
};
