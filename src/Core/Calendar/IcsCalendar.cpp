#include "Core/Calendar/IcsCalendar.h"

#include "Core/Files/BoundedFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <libical/ical.h>

static QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// An instant for a libical time: zoned and UTC times are absolute; dates
// and floating times are read on the local clock.
static QDateTime instant(const struct icaltimetype &time)
{
    if (icaltime_is_null_time(time))
        return {};
    if (time.is_date)
        return QDate(time.year, time.month, time.day).startOfDay();
    if (!icaltime_is_utc(time) && !time.zone)
        return QDateTime(QDate(time.year, time.month, time.day),
                         QTime(time.hour, time.minute, time.second));
    return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone), Qt::UTC)
        .toLocalTime();
}

static bool cancelled(icalcomponent *component)
{
    icalproperty *status = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY);
    return status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED;
}

static QString address(const char *calAddress)
{
    QString value = text(calAddress).trimmed();
    if (value.startsWith(u"mailto:"_qs, Qt::CaseInsensitive))
        value = value.mid(7);
    return value.toCaseFolded();
}

// The first attendee entry that is the user decides; without one the event stays.
static bool declined(icalcomponent *component, const QStringList &userAddresses)
{
    if (userAddresses.isEmpty())
        return false;
    for (icalproperty *attendee = icalcomponent_get_first_property(component,
                                                                   ICAL_ATTENDEE_PROPERTY);
         attendee;
         attendee = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY)) {
        if (!userAddresses.contains(address(icalproperty_get_attendee(attendee))))
            continue;
        icalparameter *status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        return status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
    }
    return false;
}

static bool hasParts(const struct icalrecurrencetype &rule)
{
    const auto used = [](const short *values) { return values[0] != ICAL_RECURRENCE_ARRAY_MAX; };
    return used(rule.by_second) || used(rule.by_minute) || used(rule.by_hour) || used(rule.by_day)
           || used(rule.by_month_day) || used(rule.by_year_day) || used(rule.by_week_no)
           || used(rule.by_month) || used(rule.by_set_pos) || rule.rscale;
}

// The distinct values a BY list holds; libical ends a list that is not full with the marker.
template<size_t Size>
static qint64 listed(const short (&values)[Size])
{
    QSet<short> distinct;
    for (size_t i = 0; i < Size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        distinct.insert(values[i]);
    return distinct.size();
}

// The most instances a rule can make in one year, its BY parts included: what a rule costs
// depends on that, not on the name of its frequency. An upper bound, the lower of two: the
// seconds, minutes, hours and days of a year the rule can fall on, and the periods of a year
// times what the BY parts finer than the period make of each.
static qint64 instancesAYear(const struct icalrecurrencetype &rule)
{
    const icalrecurrencetype_frequency freq = rule.freq;
    // A field without a BY part steps with the frequency when the frequency is that fine,
    // and keeps DTSTART's value otherwise.
    const auto field = [freq](qint64 count, icalrecurrencetype_frequency unit, qint64 all) {
        return count > 0 ? count : freq <= unit ? all : 1;
    };
    const qint64 seconds = listed(rule.by_second);
    const qint64 minutes = listed(rule.by_minute);
    const qint64 hours = listed(rule.by_hour);
    const qint64 months = listed(rule.by_month);
    const qint64 monthDays = listed(rule.by_month_day);
    const qint64 yearDays = listed(rule.by_year_day);
    const qint64 weeks = listed(rule.by_week_no);
    const bool dayParts = listed(rule.by_day) > 0 || monthDays > 0 || yearDays > 0 || weeks > 0;

    qint64 days = 366;
    if (freq > ICAL_DAILY_RECURRENCE && !dayParts) {
        days = freq == ICAL_WEEKLY_RECURRENCE    ? 54
               : freq == ICAL_MONTHLY_RECURRENCE ? 12
                                                 : std::max<qint64>(1, months);
    } else {
        if (yearDays > 0)
            days = std::min(days, yearDays);
        if (monthDays > 0)
            days = std::min(days, monthDays * (months > 0 ? months : 12));
        if (months > 0)
            days = std::min(days, months * 31);
        if (weeks > 0)
            days = std::min(days, weeks * 7);
        qint64 weekdays = 0;
        for (size_t i = 0;
             i < std::size(rule.by_day) && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX;
             ++i) {
            // "-1SU" is one day a month at most; a plain "SU" is every Sunday.
            const bool numbered = icalrecurrencetype_day_position(rule.by_day[i]) != 0
                                  && freq >= ICAL_MONTHLY_RECURRENCE && weeks == 0;
            weekdays += numbered ? 12 : 54;
        }
        if (weekdays > 0)
            days = std::min(days, weekdays);
    }
    const qint64 byFields = field(seconds, ICAL_SECONDLY_RECURRENCE, 60)
                            * field(minutes, ICAL_MINUTELY_RECURRENCE, 60)
                            * field(hours, ICAL_HOURLY_RECURRENCE, 24) * days;

    const qint64 interval = std::max<qint64>(1, rule.interval);
    qint64 periods = 1;
    qint64 perPeriod = 1;
    switch (freq) {
    case ICAL_SECONDLY_RECURRENCE:
        periods = 366 * 86400;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        periods = 366 * 1440;
        perPeriod = std::max<qint64>(1, seconds);
        break;
    case ICAL_HOURLY_RECURRENCE:
        periods = 366 * 24;
        perPeriod = std::max<qint64>(1, seconds) * std::max<qint64>(1, minutes);
        break;
    default: {
        const qint64 finer = std::max<qint64>(1, seconds) * std::max<qint64>(1, minutes)
                             * std::max<qint64>(1, hours);
        periods = freq == ICAL_DAILY_RECURRENCE     ? 366
                  : freq == ICAL_WEEKLY_RECURRENCE  ? 54
                  : freq == ICAL_MONTHLY_RECURRENCE ? 12
                                                    : 1;
        const qint64 daysAPeriod = freq == ICAL_DAILY_RECURRENCE ? 1
                                   : !dayParts                   ? (freq == ICAL_YEARLY_RECURRENCE
                                                                        ? std::max<qint64>(1, months)
                                                                        : 1)
                                   : freq == ICAL_WEEKLY_RECURRENCE  ? 7
                                   : freq == ICAL_MONTHLY_RECURRENCE ? 31
                                                                     : 366;
        perPeriod = finer * daysAPeriod;
        break;
    }
    }
    if (const qint64 positions = listed(rule.by_set_pos); positions > 0)
        perPeriod = std::min(perPeriod, positions);
    const qint64 byPeriods = (periods + interval - 1) / interval * perPeriod;
    return std::min(byFields, byPeriods);
}

// An event more frequent than every quarter hour is no calendar event, and walking it
// would only burn time. An hourly or finer rule with BY parts is refused too: libical steps
// through the whole rule, up to hundreds of years of it, looking for the next instance that
// matches them.
static bool tooFine(const struct icalrecurrencetype &rule)
{
    constexpr qint64 MaxEventsAYear = 366 * 24 * 4;
    return instancesAYear(rule) > MaxEventsAYear
           || (rule.freq <= ICAL_HOURLY_RECURRENCE && hasParts(rule));
}

// libical expands a zone change by change, from its earliest observance to the year read,
// the first time one of its times is read. A zone is judged as a whole: one whose rules
// together change its offset more often than daily, or that lists more observances or
// changes than any real zone's whole history, would take minutes and memory. Such a zone is
// dropped; times that name it read as floating.
static bool restless(icalcomponent *zone)
{
    constexpr qint64 MaxChangesAYear = 366;
    constexpr int MaxObservances = 1000;
    constexpr int MaxListedChanges = 10000;
    qint64 changesAYear = 0;
    int observances = 0;
    int listed = 0;
    for (icalcomponent *part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); part;
         part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        if (++observances > MaxObservances)
            return true;
        for (icalproperty *rule = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
            changesAYear += instancesAYear(icalproperty_get_rrule(rule));
            if (changesAYear > MaxChangesAYear)
                return true;
        }
        for (icalproperty *date = icalcomponent_get_first_property(part, ICAL_RDATE_PROPERTY); date;
             date = icalcomponent_get_next_property(part, ICAL_RDATE_PROPERTY))
            if (++listed > MaxListedChanges)
                return true;
    }
    return false;
}

static void dropRestlessZones(icalcomponent *calendar)
{
    QList<icalcomponent *> refused;
    for (icalcomponent *zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT))
        if (restless(zone))
            refused.append(zone);
    for (icalcomponent *zone : std::as_const(refused)) {
        icalcomponent_remove_component(calendar, zone);
        icalcomponent_free(zone);
    }
}

namespace {

struct Expansion
{
    const QSet<qint64> *overridden = nullptr;
    bool allDay = false;
    qint64 length = 0; // seconds
    bool floating = false;
    QString title;
    std::optional<QString> location;
    QDateTime from;
    QDateTime to;
    int count = 0;
    QList<CalEvent> *out = nullptr;
};

} // namespace

// False once the cap is reached: nothing more of this event is wanted.
static bool occurrence(Expansion &expansion, qint64 startSeconds)
{
    if (++expansion.count > IcsCalendar::MaxOccurrences)
        return false;
    if (expansion.overridden && expansion.overridden->contains(startSeconds))
        return true;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(startSeconds, Qt::UTC);
    QDateTime start;
    QDateTime end;
    if (expansion.allDay || expansion.floating) {
        // libical reads these as UTC wall times; they belong on the local clock.
        start = QDateTime(utc.date(), utc.time());
        end = expansion.allDay
                  ? start.date().addDays(std::max<qint64>(1, expansion.length / 86400)).startOfDay()
                  : start.addSecs(expansion.length);
    } else {
        start = utc.toLocalTime();
        end = start.addSecs(expansion.length);
    }
    const bool overlaps = end > start ? (start < expansion.to && end > expansion.from)
                                      : (start >= expansion.from && start < expansion.to);
    if (overlaps)
        expansion.out->append({expansion.title, start, end, expansion.allDay, expansion.location});
    return true;
}

// Dates and floating times count as UTC wall times, as libical's own spans do.
static qint64 seconds(const struct icaltimetype &time)
{
    return icaltime_as_timet_with_zone(time,
                                       time.zone ? time.zone : icaltimezone_get_utc_timezone());
}

static qint64 stepSeconds(const struct icalrecurrencetype &rule)
{
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return rule.interval;
    case ICAL_MINUTELY_RECURRENCE:
        return qint64(rule.interval) * 60;
    case ICAL_HOURLY_RECURRENCE:
        return qint64(rule.interval) * 3600;
    case ICAL_DAILY_RECURRENCE:
        return qint64(rule.interval) * 86400;
    case ICAL_WEEKLY_RECURRENCE:
        return qint64(rule.interval) * 7 * 86400;
    default:
        return 0;
    }
}

namespace {

// The occurrences of one event that may overlap [start, end), in seconds as above.
struct Walk
{
    icalcomponent *event = nullptr;
    struct icaltimetype dtstart;
    qint64 length = 0;
    qint64 start = 0;
    qint64 end = 0;
    QSet<qint64> excluded;
    int *budget = nullptr; // steps left for the whole file

    bool wanted(qint64 at) const
    {
        return at < end && at + length >= start && !excluded.contains(at);
    }
};

} // namespace

// Each instance of the rule is one step of libical's iterator, so the walk starts near the
// window: a rule without COUNT is told where to start, and a fixed-interval rule with COUNT
// skips ahead by arithmetic. What remains is capped per rule and per file.
static bool walkRule(const Walk &walk, struct icalrecurrencetype rule, Expansion &expansion)
{
    if (rule.freq == ICAL_NO_RECURRENCE || rule.interval < 1 || tooFine(rule))
        return true;
    struct icaltimetype first = walk.dtstart;
    const qint64 ahead = walk.start - walk.length - seconds(walk.dtstart);
    const qint64 step = stepSeconds(rule);
    if (rule.count > 0 && step > 0 && !hasParts(rule) && ahead > 0) {
        // Two days to spare cover any zone offset and clock change.
        const qint64 skipped = std::min<qint64>(ahead / step - 2 * 86400 / step - 2, rule.count);
        if (skipped >= rule.count)
            return true;
        if (skipped > 0) {
            const qint64 jump = skipped * step;
            icaltime_adjust(&first, int(jump / 86400), 0, 0, int(jump % 86400));
            rule.count -= int(skipped);
        }
    }
    icalrecur_iterator *iterator = icalrecur_iterator_new(rule, first);
    if (!iterator)
        return true;
    if (rule.count == 0 && ahead > 0) {
        struct icaltimetype near = icaltime_from_timet_with_zone(walk.start - walk.length,
                                                                 0,
                                                                 icaltimezone_get_utc_timezone());
        if (!icalrecur_iterator_set_start(iterator, near)) {
            // The rule ended before the window.
            icalrecur_iterator_free(iterator);
            return true;
        }
    }
    int &budget = *walk.budget;
    bool more = true;
    for (int steps = 0; more && steps < IcsCalendar::MaxRuleSteps && budget > 0; ++steps) {
        --budget;
        const struct icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        const qint64 at = seconds(next);
        if (at >= walk.end)
            break;
        if (walk.wanted(at))
            more = occurrence(expansion, at);
    }
    icalrecur_iterator_free(iterator);
    return more;
}

// Every RRULE (or DTSTART alone) and every RDATE, less the EXDATEs. EXRULE, gone from the
// standard, is not read: libical would walk it from DTSTART for every instance.
static void walkEvent(Walk &walk, Expansion &expansion)
{
    icalcomponent *event = walk.event;
    for (icalproperty *date = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); date;
         date = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        walk.excluded.insert(seconds(icalproperty_get_datetime_with_component(date, event)));

    // With a rule, DTSTART is an instance when the rule yields it, as libical has it.
    const bool ruled = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (!ruled && walk.wanted(seconds(walk.dtstart))
        && !occurrence(expansion, seconds(walk.dtstart)))
        return;
    for (icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        if (!walkRule(walk, icalproperty_get_rrule(rule), expansion))
            return;
    }
    for (icalproperty *date = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); date;
         date = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const struct icaldatetimeperiodtype value = icalproperty_get_rdate(date);
        if (icaltime_is_null_time(value.time))
            continue;
        const qint64 at = seconds(value.time);
        if (walk.wanted(at) && !occurrence(expansion, at))
            return;
    }
}

static void readEvents(icalcomponent *calendar,
                       const QDateTime &from,
                       const QDateTime &to,
                       int &budget,
                       const QStringList &userAddresses,
                       QList<CalEvent> &events)
{
    // Instances replaced by a RECURRENCE-ID component, by UID.
    QHash<QString, QSet<qint64>> overrides;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        icalproperty *id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (!id)
            continue;
        // Read through the component, so the TZID resolves to the file's zone.
        const struct icaltimetype when = icalproperty_get_datetime_with_component(id, event);
        overrides[text(icalcomponent_get_uid(event))].insert(
            icaltime_as_timet_with_zone(when, when.zone));
    }
    // Searching one day wider on each side catches all-day and floating events
    // that libical places in UTC.
    const qint64 start = from.addDays(-1).toSecsSinceEpoch();
    const qint64 end = to.addDays(1).toSecsSinceEpoch();
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (cancelled(event) || declined(event, userAddresses))
            continue;
        const struct icaltimetype dtstart = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart))
            continue;
        struct icaltimetype dtend = icalcomponent_get_dtend(event);
        Expansion expansion;
        expansion.allDay = dtstart.is_date;
        expansion.floating = !dtstart.is_date && !icaltime_is_utc(dtstart) && !dtstart.zone;
        if (icaltime_is_null_time(dtend))
            expansion.length = expansion.allDay ? 86400 : 0;
        else
            expansion.length = std::max<qint64>(0,
                                                icaltime_as_timet_with_zone(dtend, dtend.zone)
                                                    - icaltime_as_timet_with_zone(dtstart,
                                                                                  dtstart.zone));
        const QString uid = text(icalcomponent_get_uid(event));
        const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (!isOverride && overrides.contains(uid))
            expansion.overridden = &overrides[uid];
        expansion.title = text(icalcomponent_get_summary(event));
        if (icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY))
            expansion.location = text(icalcomponent_get_location(event));
        expansion.from = from;
        expansion.to = to;
        expansion.out = &events;
        Walk walk;
        walk.event = event;
        walk.dtstart = dtstart;
        walk.length = expansion.length;
        walk.start = start;
        walk.end = end;
        walk.budget = &budget;
        walkEvent(walk, expansion);
    }
}

static void readTasks(icalcomponent *calendar, const QDateTime &dueBefore, QList<CalReminder> &out)
{
    for (icalcomponent *task = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
         task;
         task = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        if (icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY))
            continue;
        icalproperty *status = icalcomponent_get_first_property(task, ICAL_STATUS_PROPERTY);
        if (status
            && (icalproperty_get_status(status) == ICAL_STATUS_COMPLETED
                || icalproperty_get_status(status) == ICAL_STATUS_CANCELLED))
            continue;
        if (!icalcomponent_get_first_property(task, ICAL_DUE_PROPERTY))
            continue;
        const struct icaltimetype due = icalcomponent_get_due(task);
        const QDateTime when = instant(due);
        if (!when.isValid() || when >= dueBefore)
            continue;
        out.append({text(icalcomponent_get_summary(task)), when, !due.is_date});
    }
}

// Only these settings are shared by all threads: libical keeps its errors per thread and its
// built-in zones under locks of its own, so calendars are read side by side and one slow to
// read holds no other.
static void keepErrorsNonFatal()
{
    static QMutex s_settings;
    const QMutexLocker lock(&s_settings);
    // A broken file is skipped, never the end of the process.
    icalerror_set_errors_are_fatal(0);
    icalerror_set_error_state(ICAL_NO_ERROR, ICAL_ERROR_NONFATAL);
}

bool IcsCalendar::refusesZones(const QString &file)
{
    const BoundedFile::Read read = BoundedFile::read(file, MaxFileSize);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return false;
    keepErrorsNonFatal();
    // Only the zones are parsed: the events may be tens of thousands.
    static const QByteArray Begin = "BEGIN:VTIMEZONE";
    static const QByteArray End = "END:VTIMEZONE";
    for (qsizetype at = bytes->indexOf(Begin); at >= 0; at = bytes->indexOf(Begin, at + 1)) {
        const qsizetype end = bytes->indexOf(End, at);
        if (end < 0)
            return false;
        const QByteArray zone = bytes->mid(at, end + End.size() - at);
        icalcomponent *component = icalparser_parse_string(zone.constData());
        if (!component)
            continue;
        const bool refused = icalcomponent_isa(component) == ICAL_VTIMEZONE_COMPONENT
                             && restless(component);
        icalcomponent_free(component);
        if (refused)
            return true;
    }
    return false;
}

IcsCalendar::Contents IcsCalendar::parse(const QByteArray &data,
                                         const QDateTime &from,
                                         const QDateTime &to,
                                         const QDateTime &dueBefore,
                                         const QStringList &userAddresses)
{
    QStringList own;
    for (const QString &a : userAddresses)
        own.append(address(a.toUtf8().constData()));
    Contents contents;
    keepErrorsNonFatal();
    icalcomponent *root = icalparser_parse_string(data.constData());
    if (!root) {
        contents.skippedFiles = 1;
        return contents;
    }
    // A file may hold one VCALENDAR or, rarely, several in an XROOT.
    QList<icalcomponent *> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        calendars.append(root);
    else
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    if (calendars.isEmpty())
        contents.skippedFiles = 1;
    int budget = MaxFileSteps;
    for (icalcomponent *calendar : calendars) {
        contents.holdsEvents |= icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT)
                                != nullptr;
        contents.holdsTasks |= icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT)
                               != nullptr;
        dropRestlessZones(calendar);
        readEvents(calendar, from, to, budget, own, contents.events);
        readTasks(calendar, dueBefore, contents.reminders);
    }
    icalcomponent_free(root);
    return contents;
}

IcsCalendar::Contents IcsCalendar::read(const QStringList &files,
                                        const QDateTime &from,
                                        const QDateTime &to,
                                        const QDateTime &dueBefore,
                                        const QStringList &userAddresses)
{
    Contents all;
    for (const QString &path : files) {
        const BoundedFile::Read read = BoundedFile::read(path, MaxFileSize);
        const QByteArray *bytes = std::get_if<QByteArray>(&read);
        if (!bytes) {
            ++all.skippedFiles;
            continue;
        }
        const Contents one = parse(*bytes, from, to, dueBefore, userAddresses);
        all.events += one.events;
        all.reminders += one.reminders;
        all.skippedFiles += one.skippedFiles;
        if (one.skippedFiles > 0)
            continue;
        if (one.holdsEvents || !one.holdsTasks)
            all.calendarFiles.append(path);
        if (one.holdsTasks)
            all.taskListFiles.append(path);
        all.holdsEvents |= one.holdsEvents;
        all.holdsTasks |= one.holdsTasks;
    }
    return all;
}

QStringList IcsCalendar::filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder,
                    {u"*.ics"_qs},
                    QDir::Files | QDir::Readable,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    // Links may loop; a calendar collection never holds this many files.
    while (it.hasNext() && files.size() < 10000) {
        const QString path = it.next();
        // A link to a device or a FIFO is listed as a file; it is never a calendar.
        if (it.fileInfo().isFile())
            files.append(path);
    }
    files.sort();
    return files;
}

QStringList IcsCalendar::standardFiles()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList files = filesUnder(data + u"/com.velmarch.Velmarch/calendars"_qs);
    const QStringList evolution = {data + u"/evolution/calendar/system/calendar.ics"_qs,
                                   data + u"/evolution/tasks/system/tasks.ics"_qs};
    for (const QString &file : evolution)
        if (QFile::exists(file))
            files.append(file);
    return files;
}

QString IcsCalendar::identityAddress(const QByteArray &sourceFile)
{
    bool inIdentity = false;
    for (const QByteArray &raw : sourceFile.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inIdentity = line == "[Mail Identity]";
        else if (inIdentity && line.startsWith("Address="))
            return QString::fromUtf8(line.mid(8)).trimmed();
    }
    return {};
}

QStringList IcsCalendar::userAddresses()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDirIterator it(config + u"/evolution/sources"_qs, {u"*.source"_qs}, QDir::Files);
    QStringList addresses;
    // A source file is a few hundred bytes; a large or special one is no source.
    while (it.hasNext() && addresses.size() < 100) {
        const BoundedFile::Read read = BoundedFile::read(it.next(), 64 * 1024);
        const QByteArray *bytes = std::get_if<QByteArray>(&read);
        if (!bytes)
            continue;
        const QString found = identityAddress(*bytes);
        if (!found.isEmpty() && !addresses.contains(found))
            addresses.append(found);
    }
    return addresses;
}
