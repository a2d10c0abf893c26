#include "Core/Calendar/IcsCalendar.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

static struct icaltimetype utcTime(const QDateTime &moment)
{
    return icaltime_from_timet_with_zone(moment.toSecsSinceEpoch(),
                                         0,
                                         icaltimezone_get_utc_timezone());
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

// Rules this fine are not calendar events; expanding them would only burn time.
static bool tooFine(icalcomponent *component)
{
    for (icalproperty *rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
         rule;
         rule = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
        const struct icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        if (recurrence.freq == ICAL_SECONDLY_RECURRENCE
            || (recurrence.freq == ICAL_MINUTELY_RECURRENCE && recurrence.interval < 15))
            return true;
    }
    return false;
}

namespace {

struct Expansion
{
    icalcomponent *component = nullptr;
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

static void occurrence(icalcomponent *, struct icaltime_span *span, void *data)
{
    auto *expansion = static_cast<Expansion *>(data);
    if (++expansion->count > IcsCalendar::MaxOccurrences)
        return;
    if (expansion->overridden && expansion->overridden->contains(qint64(span->start)))
        return;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(span->start, Qt::UTC);
    QDateTime start;
    QDateTime end;
    if (expansion->allDay || expansion->floating) {
        // libical reads these as UTC wall times; they belong on the local clock.
        start = QDateTime(utc.date(), utc.time());
        end = expansion->allDay
                  ? start.date().addDays(std::max<qint64>(1, expansion->length / 86400)).startOfDay()
                  : start.addSecs(expansion->length);
    } else {
        start = utc.toLocalTime();
        end = start.addSecs(expansion->length);
    }
    const bool overlaps = end > start ? (start < expansion->to && end > expansion->from)
                                      : (start >= expansion->from && start < expansion->to);
    if (!overlaps)
        return;
    expansion->out->append({expansion->title, start, end, expansion->allDay, expansion->location});
}

static void readEvents(icalcomponent *calendar,
                       const QDateTime &from,
                       const QDateTime &to,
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
    const struct icaltimetype start = utcTime(from.addDays(-1));
    const struct icaltimetype end = utcTime(to.addDays(1));
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (cancelled(event) || declined(event, userAddresses) || tooFine(event))
            continue;
        const struct icaltimetype dtstart = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart))
            continue;
        struct icaltimetype dtend = icalcomponent_get_dtend(event);
        Expansion expansion;
        expansion.component = event;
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
        icalcomponent_foreach_recurrence(event, start, end, occurrence, &expansion);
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
    // A broken file is skipped, never the end of the process.
    icalerror_set_errors_are_fatal(0);
    icalerror_set_error_state(ICAL_NO_ERROR, ICAL_ERROR_NONFATAL);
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
    for (icalcomponent *calendar : calendars) {
        readEvents(calendar, from, to, own, contents.events);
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
        QFile file(path);
        if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
            ++all.skippedFiles;
            continue;
        }
        const Contents one = parse(file.readAll(), from, to, dueBefore, userAddresses);
        all.events += one.events;
        all.reminders += one.reminders;
        all.skippedFiles += one.skippedFiles;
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
    while (it.hasNext() && files.size() < 10000)
        files.append(it.next());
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
        QFile file(it.next());
        if (!QFileInfo(file).isFile() || file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        const QString found = identityAddress(file.read(64 * 1024));
        if (!found.isEmpty() && !addresses.contains(found))
            addresses.append(found);
    }
    return addresses;
}
