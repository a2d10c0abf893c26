/*
 * Asks the PulseAudio server for its recording streams over one short connection and marks those
 * that record a sink's monitor. The function runs its own main loop on the calling thread, so the
 * callbacks fire inside runUntil() and fill the local Query. One deadline covers connecting and
 * both lists. No value means the server could not be asked in time; an empty list means that
 * nothing is recording.
 */
#include "Platform/Linux/PulseRecordings.h"

#include <QHash>
#include <QSet>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

using namespace std::chrono;

namespace {

struct Query
{
    QSet<quint32> monitorSources;
    QHash<quint32, QList<SourceOutput>> outputsBySource;
    // Lists not yet ended; the answer is complete at zero.
    int pending = 0;
    bool failed = false;
};

// A list's end (or its failure) rather than an entry: the query counts it.
bool listEnded(Query *query, int eol)
{
    // libpulse passes 0 with each entry, then a positive value once at the end or a negative one
    // on failure. For two sources the calls carry 0, 0 and 1, and only the third lowers pending.
    // Callers must return on true, as info then holds no entry.
    if (eol < 0)
        query->failed = true;
    if (eol == 0)
        return false;
    --query->pending;
    return true;
}

void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *query = static_cast<Query *>(userdata);
    if (listEnded(query, eol))
        return;
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        query->monitorSources.insert(info->index);
}

std::optional<qint64> processId(const pa_proplist *properties)
{
    const char *text = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID)
                                  : nullptr;
    bool ok = false;
    // Text that is not wholly a number, such as "12a", gives no process id, as does a missing
    // property.
    const qint64 pid = text ? QByteArray(text).toLongLong(&ok) : 0;
    return ok ? std::optional(pid) : std::nullopt;
}

void onSourceOutput(pa_context *, const pa_source_output_info *info, int eol, void *userdata)
{
    auto *query = static_cast<Query *>(userdata);
    if (listEnded(query, eol))
        return;
    query->outputsBySource[info->source].append({processId(info->proplist), info->corked != 0});
}

} // namespace

std::optional<QList<SourceOutput>> pulseRecordings(milliseconds timeout)
{
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return std::nullopt;
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Velmarch call test");
    Query query;
    bool connected = false;
    const auto deadline = steady_clock::now() + timeout;

    // Runs the loop until the condition holds, the server fails or time is up.
    auto runUntil = [&](auto &&done) {
        while (!done()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state) || query.failed)
                return false;
            const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
            // A negative timeout would make the loop wait without limit, so an expired deadline
            // must return first. With 500 ms allowed and 120 ms used, 380000 microseconds are
            // left.
            if (left.count() <= 0 || pa_mainloop_prepare(loop, int(left.count())) < 0
                || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    };

    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        connected = runUntil([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
        if (connected) {
            pa_operation *sources = pa_context_get_source_info_list(context, onSource, &query);
            pa_operation *outputs = pa_context_get_source_output_info_list(context,
                                                                           onSourceOutput,
                                                                           &query);
            // Can be set after the requests, because their callbacks run only when the loop is
            // dispatched.
            query.pending = (sources ? 1 : 0) + (outputs ? 1 : 0);
            connected = sources && outputs && runUntil([&] { return query.pending == 0; });
            for (pa_operation *operation : {sources, outputs}) {
                if (!operation)
                    continue;
                // A cancelled operation no longer calls back, so nothing touches the local query
                // after this.
                if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(operation);
                pa_operation_unref(operation);
            }
        }
    }
    if (context) {
        // The context works through the loop's API, so it has to be released before the loop is
        // freed.
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!connected || query.failed)
        return std::nullopt;

    QList<SourceOutput> result;
    for (auto it = query.outputsBySource.cbegin(); it != query.outputsBySource.cend(); ++it) {
        for (SourceOutput output : it.value()) {
            // Joined only now that both lists are complete: a stream on source 3 is marked if 3 is
            // among the monitor sources.
            output.fromMonitor = query.monitorSources.contains(it.key());
            result.append(output);
        }
    }
    return result;
}
