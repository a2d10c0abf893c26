#include "Platform/Linux/EdsCalendarService.h"

#include <QSet>

#include <libecal/libecal.h>

#include <map>
#include <string>

namespace {

struct Opened
{
    ECalClient *client = nullptr;
    ECalClientView *view = nullptr;
};

QByteArray serviceTime(const QDateTime &time)
{
    return time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toLatin1();
}

void collectZone(ICalParameter *parameter, gpointer data)
{
    if (const gchar *tzid = i_cal_parameter_get_tzid(parameter))
        static_cast<QSet<QByteArray> *>(data)->insert(QByteArray(tzid));
}

QByteArray stringOf(ICalComponent *component)
{
    gchar *text = i_cal_component_as_ical_string(component);
    QByteArray bytes(text ? text : "");
    g_free(text);
    return bytes;
}

} // namespace

struct EdsCalendarService::Books
{
    GCancellable *cancel = nullptr;
    ESourceRegistry *registry = nullptr;
    // By source uid, calendars and task lists apart.
    std::map<std::string, Opened> events;
    std::map<std::string, Opened> tasks;
    std::function<void()> changed;

    static void notify(gpointer, gpointer, gpointer data)
    {
        auto *books = static_cast<Books *>(data);
        if (books->changed)
            books->changed();
    }

    bool ensureRegistry()
    {
        if (registry)
            return true;
        // Without the service now, the files are what there is; the next read asks again.
        registry = e_source_registry_new_sync(cancel, nullptr);
        if (!registry)
            return false;
        for (const char *signal : {"source-added",
                                   "source-removed",
                                   "source-enabled",
                                   "source-disabled",
                                   "source-changed"})
            g_signal_connect(registry, signal, G_CALLBACK(notify), this);
        return true;
    }

    void close(Opened &opened)
    {
        if (opened.view) {
            g_signal_handlers_disconnect_by_data(opened.view, this);
            e_cal_client_view_stop(opened.view, nullptr);
            g_object_unref(opened.view);
        }
        if (opened.client)
            g_object_unref(opened.client);
        opened = {};
    }

    // The clients of the enabled sources of one kind, opened once and watched
    // from then on; those of sources gone are closed.
    QList<ECalClient *> open(const char *extension,
                             ECalClientSourceType type,
                             std::map<std::string, Opened> &kept,
                             int &count)
    {
        GList *sources = e_source_registry_list_enabled(registry, extension);
        std::map<std::string, Opened> now;
        QList<ECalClient *> clients;
        for (GList *item = sources; item; item = item->next) {
            auto *source = E_SOURCE(item->data);
            ++count;
            const std::string uid = e_source_get_uid(source);
            auto found = kept.find(uid);
            Opened opened;
            if (found != kept.end()) {
                opened = found->second;
                kept.erase(found);
            } else {
                // No wait for an online account to connect: what it keeps
                // already shows now, and its view tells when more arrives.
                EClient *client = e_cal_client_connect_sync(source,
                                                            type,
                                                            guint32(-1),
                                                            cancel,
                                                            nullptr);
                if (!client)
                    continue;
                opened.client = E_CAL_CLIENT(client);
                if (e_cal_client_get_view_sync(opened.client, "#t", &opened.view, cancel, nullptr)) {
                    e_cal_client_view_set_flags(opened.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
                    for (const char *signal :
                         {"objects-added", "objects-modified", "objects-removed"})
                        g_signal_connect(opened.view, signal, G_CALLBACK(notify), this);
                    e_cal_client_view_start(opened.view, nullptr);
                }
            }
            clients.append(opened.client);
            now.emplace(uid, opened);
        }
        g_list_free_full(sources, g_object_unref);
        for (auto &[uid, gone] : kept)
            close(gone);
        kept = std::move(now);
        return clients;
    }

    // One VCALENDAR of the objects the query finds, with the zones they name.
    QByteArray read(ECalClient *client, const QByteArray &query)
    {
        GSList *objects = nullptr;
        if (!e_cal_client_get_object_list_sync(client, query.constData(), &objects, cancel, nullptr))
            return {};
        QByteArray body;
        QSet<QByteArray> zones;
        for (GSList *item = objects; item; item = item->next) {
            auto *component = I_CAL_COMPONENT(item->data);
            i_cal_component_foreach_tzid(component, collectZone, &zones);
            body += stringOf(component);
        }
        g_slist_free_full(objects, g_object_unref);
        if (body.isEmpty())
            return {};
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Velmarch//EN\r\n";
        for (const QByteArray &tzid : std::as_const(zones)) {
            ICalTimezone *zone = nullptr;
            if (!e_cal_client_get_timezone_sync(client, tzid.constData(), &zone, cancel, nullptr)
                || !zone)
                continue;
            if (ICalComponent *component = i_cal_timezone_get_component(zone)) {
                text += stringOf(component);
                g_object_unref(component);
            }
        }
        return text + body + "END:VCALENDAR\r\n";
    }

    Reading readAll(const QDateTime &from, const QDateTime &to)
    {
        Reading reading;
        if (!ensureRegistry())
            return reading;
        reading.reachable = true;
        const QList<ECalClient *> calendars = open(E_SOURCE_EXTENSION_CALENDAR,
                                                   E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                   events,
                                                   reading.calendars);
        const QList<ECalClient *> lists = open(E_SOURCE_EXTENSION_TASK_LIST,
                                               E_CAL_CLIENT_SOURCE_TYPE_TASKS,
                                               tasks,
                                               reading.taskLists);
        if (!from.isValid())
            return reading;
        // A day wider each way: all-day and floating events are placed by the
        // service in its own zone; the reader cuts the window again.
        const QByteArray inWindow = "(occur-in-time-range? (make-time \""
                                    + serviceTime(from.addDays(-1)) + "\") (make-time \""
                                    + serviceTime(to.addDays(1)) + "\"))";
        for (ECalClient *client : calendars) {
            const QByteArray text = read(client, inWindow);
            if (!text.isEmpty())
                reading.texts.append(text);
            gchar *address = nullptr;
            if (e_client_get_backend_property_sync(E_CLIENT(client),
                                                   E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS,
                                                   &address,
                                                   cancel,
                                                   nullptr)
                && address && *address) {
                const QString own = QString::fromUtf8(address);
                if (!reading.addresses.contains(own))
                    reading.addresses.append(own);
            }
            g_free(address);
        }
        for (ECalClient *client : lists) {
            const QByteArray text = read(client, "(not (is-completed?))");
            if (!text.isEmpty())
                reading.texts.append(text);
        }
        return reading;
    }

    ~Books()
    {
        for (auto &[uid, opened] : events)
            close(opened);
        for (auto &[uid, opened] : tasks)
            close(opened);
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
        }
    }
};

EdsCalendarService::EdsCalendarService()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
    , m_cancel(g_cancellable_new())
    , m_books(std::make_unique<Books>())
{
    m_books->cancel = m_cancel;
    m_thread = std::thread([this] { run(); });
}

EdsCalendarService::~EdsCalendarService()
{
    g_cancellable_cancel(m_cancel);
    post([this] { g_main_loop_quit(m_loop); });
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
    g_object_unref(m_cancel);
}

void EdsCalendarService::run()
{
    g_main_context_push_thread_default(m_context);
    g_main_loop_run(m_loop);
    // Clients and views are let go where they were made.
    m_books.reset();
    g_main_context_pop_thread_default(m_context);
}

void EdsCalendarService::post(std::function<void()> work)
{
    // Always queued: invoking on a context that no thread holds yet would run
    // the work on the caller's thread.
    GSource *source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()> *>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    g_source_attach(source, m_context);
    g_source_unref(source);
}

void EdsCalendarService::watch(std::function<void()> changed)
{
    post([this, changed = std::move(changed)] { m_books->changed = changed; });
}

void EdsCalendarService::read(const QDateTime &from, const QDateTime &to, Done done)
{
    post([this, from, to, done = std::move(done)] { done(m_books->readAll(from, to)); });
}
