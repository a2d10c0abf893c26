#include "Platform/Linux/EdsCalendarService.h"

#include <QLoggingCategory>
#include <QSet>

#include <libecal/libecal.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

Q_LOGGING_CATEGORY(lcCalendarService, "velmarch.calendar.service", QtInfoMsg)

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

// The source registry and the calendar factory; a new owner of either is a
// service started again, whose old objects answer nothing any more.
bool isServiceName(const char *name)
{
    return g_str_has_prefix(name, "org.gnome.evolution.dataserver.Sources")
           || g_str_has_prefix(name, "org.gnome.evolution.dataserver.Calendar");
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
    static constexpr guint FirstRetrySeconds = 5;
    static constexpr guint LastRetrySeconds = 300;
    // About a quarter of an hour of asking; after that only the service's own news.
    static constexpr int MostRetries = 8;
    // A registry started again lists its sources anew; one of the process's
    // own, left from before, drops them and adds them back meanwhile.
    static constexpr gint64 SettleSeconds = 10;
    static constexpr const char *RegistryName = "org.gnome.evolution.dataserver.Sources5";

    GCancellable *cancel = nullptr;
    GMainContext *context = nullptr;
    ESourceRegistry *registry = nullptr;
    // By source uid, calendars and task lists apart.
    std::map<std::string, Opened> events;
    std::map<std::string, Opened> tasks;
    std::function<void()> changed;
    FileCheck refused;
    // The service went away or came back: what is open talks to nobody.
    bool reopen = false;
    GDBusConnection *bus = nullptr;
    guint ownerWatch = 0;
    GSource *retry = nullptr;
    int retries = 0;
    // The registry of the last good reading, and since when (monotonic
    // microseconds) another one answers; 0 once it has settled.
    std::string lastOwner;
    gint64 restartSeen = 0;
    GSource *settled = nullptr;
    // What each calendar and task list last gave, by source uid, and the last
    // whole reading: a read cut short by the service leaves them standing.
    std::map<std::string, QByteArray> lastTexts;
    std::optional<Reading> lastGood;
    // The window of the last whole reading, and the calendars changed since.
    QDateTime lastFrom;
    QDateTime lastTo;
    std::set<std::string> stale;

    void tell()
    {
        if (changed)
            changed();
    }

    static void notify(gpointer, gpointer, gpointer data) { static_cast<Books *>(data)->tell(); }

    // Only the calendar whose view spoke is asked again.
    static void viewChanged(gpointer view, gpointer, gpointer data)
    {
        auto *books = static_cast<Books *>(data);
        for (const auto *kept : {&books->events, &books->tasks})
            for (const auto &[uid, opened] : *kept)
                if (opened.view == view)
                    books->stale.insert(uid);
        books->tell();
    }

    static void ownerChanged(GDBusConnection *,
                             const gchar *,
                             const gchar *,
                             const gchar *,
                             const gchar *,
                             GVariant *parameters,
                             gpointer data)
    {
        const gchar *name = nullptr;
        const gchar *oldOwner = nullptr;
        const gchar *newOwner = nullptr;
        g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
        if (!isServiceName(name))
            return;
        auto *books = static_cast<Books *>(data);
        qCDebug(lcCalendarService) << name << (*newOwner ? "started" : "went");
        if (*newOwner) {
            // Started by a read of ours, with nothing of it open before: no news.
            if (!books->reopen)
                return;
            books->stopRetry();
            books->retries = 0;
            books->tell();
        } else {
            books->reopen = true;
            books->retryLater();
        }
    }

    static void backendDied(gpointer, gpointer data)
    {
        auto *books = static_cast<Books *>(data);
        qCDebug(lcCalendarService) << "a calendar's backend went";
        books->reopen = true;
        books->retryLater();
    }

    // Calls tell() once after a while, unless a call is pending in `slot`.
    void tellIn(GSource *&slot, guint seconds)
    {
        if (slot)
            return;
        using Pending = std::pair<Books *, GSource **>;
        slot = g_timeout_source_new_seconds(seconds);
        g_source_set_callback(
            slot,
            [](gpointer data) -> gboolean {
                const auto [books, pending] = *static_cast<Pending *>(data);
                g_source_unref(std::exchange(*pending, nullptr));
                books->tell();
                return G_SOURCE_REMOVE;
            },
            new Pending(this, &slot),
            [](gpointer data) { delete static_cast<Pending *>(data); });
        g_source_attach(slot, context);
    }

    static void stop(GSource *&slot)
    {
        if (!slot)
            return;
        g_source_destroy(slot);
        g_source_unref(std::exchange(slot, nullptr));
    }

    // Nobody may start the service again: ask for it after a while, less
    // often while it keeps failing.
    void retryLater()
    {
        if (retry || retries >= MostRetries)
            return;
        tellIn(retry, std::min(LastRetrySeconds, FirstRetrySeconds << std::min(retries, 6)));
        ++retries;
    }

    void stopRetry() { stop(retry); }

    void startRegistry()
    {
        if (!bus)
            return;
        GVariant *reply = g_dbus_connection_call_sync(bus,
                                                      "org.freedesktop.DBus",
                                                      "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus",
                                                      "StartServiceByName",
                                                      g_variant_new("(su)", RegistryName, 0u),
                                                      G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE,
                                                      -1,
                                                      cancel,
                                                      nullptr);
        if (reply)
            g_variant_unref(reply);
    }

    // The unique name of the source registry now, empty when it has none.
    std::string registryOwner()
    {
        if (!bus)
            return {};
        GVariant *reply = g_dbus_connection_call_sync(bus,
                                                      "org.freedesktop.DBus",
                                                      "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus",
                                                      "GetNameOwner",
                                                      g_variant_new("(s)", RegistryName),
                                                      G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NONE,
                                                      -1,
                                                      cancel,
                                                      nullptr);
        if (!reply)
            return {};
        const gchar *owner = nullptr;
        g_variant_get(reply, "(&s)", &owner);
        std::string name = owner;
        g_variant_unref(reply);
        return name;
    }

    void watchOwners()
    {
        if (bus)
            return;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancel, nullptr);
        if (!bus)
            return;
        ownerWatch = g_dbus_connection_signal_subscribe(bus,
                                                        "org.freedesktop.DBus",
                                                        "org.freedesktop.DBus",
                                                        "NameOwnerChanged",
                                                        "/org/freedesktop/DBus",
                                                        "org.gnome.evolution.dataserver",
                                                        G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
                                                        ownerChanged,
                                                        this,
                                                        nullptr);
    }

    void closeAll()
    {
        for (auto &[uid, opened] : events)
            close(opened);
        for (auto &[uid, opened] : tasks)
            close(opened);
        events.clear();
        tasks.clear();
        stale.clear();
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(std::exchange(registry, nullptr));
        }
    }

    bool ensureRegistry()
    {
        watchOwners();
        if (std::exchange(reopen, false))
            closeAll();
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
        if (opened.client)
            g_signal_handlers_disconnect_by_data(opened.client, this);
        if (opened.view) {
            g_signal_handlers_disconnect_by_data(opened.view, this);
            e_cal_client_view_stop(opened.view, nullptr);
            g_object_unref(opened.view);
        }
        if (opened.client)
            g_object_unref(opened.client);
        opened = {};
    }

    // One read: every enabled calendar and task list is opened and read on
    // its own, and answers as soon as it is read.
    struct Pass
    {
        QDateTime from;
        QDateTime to;
        Done each;
        Done done;
        Reading reading;
        std::map<std::string, QByteArray> texts;
        std::string owner;
        int pending = 0;
        bool whole = true;
    };
    std::shared_ptr<Pass> pass;

    // Where the service keeps a local calendar or task list, empty for any other.
    static QString localFile(ESource *source, const char *extension, bool tasks)
    {
        auto *backend = static_cast<ESourceBackend *>(e_source_get_extension(source, extension));
        if (g_strcmp0(e_source_backend_get_backend_name(backend), "local") != 0)
            return {};
        if (e_source_has_extension(source, E_SOURCE_EXTENSION_LOCAL_BACKEND)) {
            auto *local = E_SOURCE_LOCAL(
                e_source_get_extension(source, E_SOURCE_EXTENSION_LOCAL_BACKEND));
            if (GFile *custom = e_source_local_dup_custom_file(local)) {
                gchar *path = g_file_get_path(custom);
                const QString file = QString::fromUtf8(path ? path : "");
                g_free(path);
                g_object_unref(custom);
                return file;
            }
        }
        const char *uid = e_source_get_uid(source);
        const bool system = g_str_equal(uid, "system-calendar")
                            || g_str_equal(uid, "system-task-list");
        gchar *path = g_build_filename(e_get_user_data_dir(),
                                       tasks ? "tasks" : "calendar",
                                       system ? "system" : uid,
                                       tasks ? "tasks.ics" : "calendar.ics",
                                       nullptr);
        const QString file = QString::fromUtf8(path);
        g_free(path);
        return file;
    }

    // A client opened: watched from then on.
    Opened watchClient(EClient *client)
    {
        Opened opened;
        opened.client = E_CAL_CLIENT(client);
        g_signal_connect(client, "backend-died", G_CALLBACK(backendDied), this);
        if (e_cal_client_get_view_sync(opened.client, "#t", &opened.view, cancel, nullptr)) {
            e_cal_client_view_set_flags(opened.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char *signal : {"objects-added", "objects-modified", "objects-removed"})
                g_signal_connect(opened.view, signal, G_CALLBACK(viewChanged), this);
            e_cal_client_view_start(opened.view, nullptr);
        }
        return opened;
    }

    struct Step
    {
        Books *books;
        std::shared_ptr<Pass> pass;
        std::string uid;
        bool tasks;
        QString file;
    };

    // The enabled sources of one kind: those open are read, the others opened
    // first, each on its own; those gone are closed.
    void list(const char *extension,
              ECalClientSourceType type,
              std::map<std::string, Opened> &kept,
              int &count,
              const std::shared_ptr<Pass> &p)
    {
        const bool tasks = type == E_CAL_CLIENT_SOURCE_TYPE_TASKS;
        GList *sources = e_source_registry_list_enabled(registry, extension);
        std::set<std::string> listed;
        for (GList *item = sources; item; item = item->next) {
            auto *source = E_SOURCE(item->data);
            ++count;
            const std::string uid = e_source_get_uid(source);
            listed.insert(uid);
            p->reading.listed.append(QString::fromStdString(uid));
            if (!p->from.isValid())
                continue;
            const QString file = localFile(source, extension, tasks);
            if (auto found = kept.find(uid); found != kept.end()) {
                // Unchanged since it was read for this window: what it gave stands.
                const auto last = lastTexts.find(uid);
                if (!stale.count(uid) && last != lastTexts.end() && p->from == lastFrom
                    && p->to == lastTo) {
                    put(p->reading, uid, file, last->second, p->texts);
                    continue;
                }
                stale.erase(uid);
                query(new Step{this, p, uid, tasks, file}, found->second.client);
                continue;
            }
            // The service would expand such a zone for minutes before it
            // answers for anything of that calendar: its file is read instead.
            if (!file.isEmpty() && refused && refused(file)) {
                qCDebug(lcCalendarService) << "a calendar's time zone is refused; its file is read";
                p->reading.leftFiles.append(file);
                continue;
            }
            ++p->pending;
            // No wait for an online account to connect: what it keeps
            // already shows now, and its view tells when more arrives.
            e_cal_client_connect(
                source,
                type,
                guint32(-1),
                cancel,
                [](GObject *, GAsyncResult *result, gpointer data) {
                    auto *step = static_cast<Step *>(data);
                    Books *books = step->books;
                    EClient *client = e_cal_client_connect_finish(result, nullptr);
                    if (!client || step->pass != books->pass) {
                        if (client)
                            g_object_unref(client);
                        // The service stopped meanwhile: what it gave before stands.
                        books->answer(step, std::nullopt);
                        return;
                    }
                    auto &kept = step->tasks ? books->tasks : books->events;
                    auto [at, added] = kept.emplace(step->uid, Opened{});
                    if (!added)
                        books->close(at->second);
                    at->second = books->watchClient(client);
                    --step->pass->pending;
                    books->query(step, at->second.client);
                },
                new Step{this, p, uid, tasks, file});
        }
        g_list_free_full(sources, g_object_unref);
        if (!p->from.isValid())
            return;
        for (auto it = kept.begin(); it != kept.end();) {
            if (listed.count(it->first)) {
                ++it;
                continue;
            }
            close(it->second);
            it = kept.erase(it);
        }
    }

    // Asks one open calendar for what lies in the pass's window.
    void query(Step *step, ECalClient *client)
    {
        ++step->pass->pending;
        // A day wider each way: all-day and floating events are placed by the
        // service in its own zone; the reader cuts the window again.
        const QByteArray sexp = step->tasks ? QByteArray("(not (is-completed?))")
                                            : "(occur-in-time-range? (make-time \""
                                                  + serviceTime(step->pass->from.addDays(-1))
                                                  + "\") (make-time \""
                                                  + serviceTime(step->pass->to.addDays(1)) + "\"))";
        g_object_ref(client);
        e_cal_client_get_object_list(
            client,
            sexp.constData(),
            cancel,
            [](GObject *object, GAsyncResult *result, gpointer data) {
                auto *step = static_cast<Step *>(data);
                auto *client = E_CAL_CLIENT(object);
                GSList *objects = nullptr;
                std::optional<QByteArray> text;
                if (e_cal_client_get_object_list_finish(client, result, &objects, nullptr))
                    text = step->books->textOf(client, objects);
                g_slist_free_full(objects, g_object_unref);
                if (text && !step->tasks)
                    step->books->addressOf(client, step->pass->reading);
                step->books->answer(step, text);
                g_object_unref(client);
            },
            step);
    }

    // One VCALENDAR of the objects, with the zones they name.
    QByteArray textOf(ECalClient *client, GSList *objects)
    {
        QByteArray body;
        QSet<QByteArray> zones;
        for (GSList *item = objects; item; item = item->next) {
            auto *component = I_CAL_COMPONENT(item->data);
            i_cal_component_foreach_tzid(component, collectZone, &zones);
            body += stringOf(component);
        }
        if (body.isEmpty())
            return QByteArray();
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

    void addressOf(ECalClient *client, Reading &reading)
    {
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

    // The service's last good reading, or none when it never gave one.
    Reading notRead()
    {
        qCDebug(lcCalendarService) << "no new reading; the last one stands";
        if (lastGood)
            return *lastGood;
        return {};
    }

    static void put(Reading &reading,
                    const std::string &uid,
                    const QString &file,
                    const QByteArray &text,
                    std::map<std::string, QByteArray> &texts)
    {
        texts[uid] = text;
        reading.texts.append(text);
        reading.sources.append(QString::fromStdString(uid));
        reading.files.append(file);
    }

    // One calendar answered, or gave nothing this time: then it keeps what
    // it gave before, and is opened again at the next read.
    void answer(Step *step, const std::optional<QByteArray> &text)
    {
        const std::unique_ptr<Step> owned(step);
        Pass &p = *step->pass;
        if (step->pass != pass)
            return;
        Reading one;
        one.reachable = true;
        one.calendars = p.reading.calendars;
        one.taskLists = p.reading.taskLists;
        one.addresses = p.reading.addresses;
        if (text) {
            put(p.reading, step->uid, step->file, *text, p.texts);
            put(one, step->uid, step->file, *text, p.texts);
        } else {
            p.whole = false;
            auto &kept = step->tasks ? tasks : events;
            if (auto found = kept.find(step->uid); found != kept.end()) {
                close(found->second);
                kept.erase(found);
            }
            if (auto last = lastTexts.find(step->uid); last != lastTexts.end()) {
                put(p.reading, step->uid, step->file, last->second, p.texts);
                put(one, step->uid, step->file, last->second, p.texts);
            }
        }
        if (!one.texts.isEmpty() && p.each)
            p.each(one);
        if (--p.pending == 0)
            finish();
    }

    void start(const QDateTime &from, const QDateTime &to, Done each, Done done)
    {
        if (!ensureRegistry()) {
            done(notRead());
            return;
        }
        // A registry left from before the service went asks for nobody: the
        // bus starts it again. A bus without the service still makes a
        // registry, of nothing.
        std::string owner = registryOwner();
        if (owner.empty()) {
            startRegistry();
            owner = registryOwner();
        }
        if (owner.empty()) {
            reopen = true;
            done(notRead());
            return;
        }
        const gint64 now = g_get_monotonic_time();
        if (owner != lastOwner && !lastOwner.empty())
            restartSeen = now;
        if (restartSeen && now - restartSeen >= SettleSeconds * G_USEC_PER_SEC)
            restartSeen = 0;
        pass = std::make_shared<Pass>();
        const std::shared_ptr<Pass> p = pass;
        p->from = from;
        p->to = to;
        p->each = std::move(each);
        p->done = std::move(done);
        p->owner = owner;
        p->reading.reachable = true;
        // Answers come back on this thread only after the listing is whole.
        p->pending = 1;
        list(E_SOURCE_EXTENSION_CALENDAR,
             E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
             events,
             p->reading.calendars,
             p);
        list(E_SOURCE_EXTENSION_TASK_LIST,
             E_CAL_CLIENT_SOURCE_TYPE_TASKS,
             tasks,
             p->reading.taskLists,
             p);
        // The service is there only when it answers with calendars.
        if (p->reading.calendars + p->reading.taskLists == 0) {
            reopen = true;
            pass.reset();
            p->done(notRead());
            return;
        }
        if (p->from.isValid() && p->each) {
            Reading listing = p->reading;
            p->each(listing);
        }
        if (--p->pending == 0)
            finish();
    }

    void finish()
    {
        const std::shared_ptr<Pass> p = std::exchange(pass, nullptr);
        Reading &reading = p->reading;
        if (!p->from.isValid()) {
            p->done(reading);
            return;
        }
        if (restartSeen) {
            // Not listed yet, or gone while the service was away: the next
            // read after the registry settled tells.
            for (const auto &[uid, text] : lastTexts)
                if (!p->texts.count(uid)) {
                    reading.listed.append(QString::fromStdString(uid));
                    put(reading, uid, {}, text, p->texts);
                }
            tellIn(settled, guint(SettleSeconds) + 1);
        }
        // The service went while it was read: what it said may be cut.
        if (registryOwner() != p->owner) {
            reopen = true;
            p->done(notRead());
            return;
        }
        if (p->whole)
            retries = 0;
        else
            retryLater();
        qCDebug(lcCalendarService).nospace()
            << "read " << reading.calendars << " calendars, " << reading.taskLists << " task lists"
            << (p->whole ? "" : ", some as before")
            << (restartSeen ? ", the registry settling" : "");
        lastOwner = p->owner;
        lastFrom = p->from;
        lastTo = p->to;
        lastTexts = std::move(p->texts);
        lastGood = reading;
        p->done(reading);
    }

    ~Books()
    {
        stopRetry();
        stop(settled);
        closeAll();
        if (bus) {
            if (ownerWatch)
                g_dbus_connection_signal_unsubscribe(bus, ownerWatch);
            g_object_unref(bus);
        }
    }
};

bool EdsCalendarService::schemasInstalled()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    for (const char *id : {"org.gnome.Evolution.DefaultSources",
                           "org.gnome.evolution-data-server",
                           "org.gnome.evolution-data-server.calendar"}) {
        GSettingsSchema *schema = g_settings_schema_source_lookup(source, id, TRUE);
        if (!schema)
            return false;
        g_settings_schema_unref(schema);
    }
    return true;
}

EdsCalendarService::EdsCalendarService()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
    , m_cancel(g_cancellable_new())
    , m_books(std::make_unique<Books>())
{
    m_books->cancel = m_cancel;
    m_books->context = m_context;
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

void EdsCalendarService::check(FileCheck refused)
{
    post([this, refused = std::move(refused)] { m_books->refused = refused; });
}

void EdsCalendarService::read(const QDateTime &from, const QDateTime &to, Done each, Done done)
{
    post([this, from, to, each = std::move(each), done = std::move(done)]() mutable {
        m_books->start(from, to, std::move(each), std::move(done));
    });
}
