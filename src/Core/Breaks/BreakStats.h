#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class Defaults;

// One calendar day of the break record.
struct BreakDay
{
    QString day; // "2025-03-07"
    double screen = 0;
    int taken = 0;
    int skipped = 0;
    double longest = 0;

    // At most one skip for every three breaks taken, and at least one taken.
    bool keepsRule() const { return taken > 0 && taken >= 3 * skipped; }
    bool hasBreaks() const { return taken + skipped > 0; }
    // The day's score out of 100, none under a minute of screen time.
    std::optional<int> balance(double every) const;

    friend bool operator==(const BreakDay &, const BreakDay &) = default;
};

// "0m", "45m", "1h 05m".
QString screenTimeText(double seconds);

// The per-day record of breaks: the newest days in full and, for older days
// with breaks, one margin each so the streak can run further back.
struct BreakStats
{
    static constexpr int KeptDays = 60;

    QList<BreakDay> days; // ascending by key, unique keys
    QMap<QString, int> earlierMargins;

    struct Decoded;
    // Reads the document leniently: a day or margin that does not decode is
    // dropped, the rest kept.
    static Decoded decode(const QByteArray &json);
    QByteArray encode() const;

    // Reads "breakStats"; when anything in it was unreadable the stored
    // bytes are first copied aside, once, so the next save loses nothing.
    static BreakStats read(Defaults &defaults);
    void save(Defaults &defaults) const;

    static QString key(const QDate &date);
    static QString key(const QDateTime &moment) { return key(moment.date()); }

    BreakDay day(const QDateTime &moment) const;
    struct Dated
    {
        QDateTime date;
        BreakDay day;
    };
    QList<Dated> week(const QDateTime &ending) const;
    int streak(const QDateTime &today) const;

    void record(bool taken, const QDateTime &moment);
    void addScreenTime(double seconds, double session, const QDateTime &moment);

    friend bool operator==(const BreakStats &, const BreakStats &) = default;

private:
    void retainRecentDays();
    qsizetype indexOf(const QString &key) const;
};

struct BreakStats::Decoded
{
    BreakStats stats;
    // Something in the document could not be read.
    bool lossy = false;
};
