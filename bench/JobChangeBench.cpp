/*
 * Times how incoming messages become job changes, over a fixed list of 200 messages, eight in each
 * of 25 rounds. One benchmark calls jobChange alone and hands it the job a message meets; the
 * other sends the messages through CommandChannel::receive into a JobStore filled beforehand. Both
 * pass s_now as the time.
 */
#include "Core/Jobs/CommandChannel.h"
#include "Core/Jobs/JobChange.h"
#include "Core/Jobs/JobStore.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

using Message = QMap<QString, QString>;

const QDateTime s_now(QDate(2026, 5, 4), QTime(12, 0), QTimeZone::utc());

struct Input
{
    Message message;
    // Becomes a null pointer for jobChange when empty. The receive benchmark does not use it, as
    // its jobs are in the store.
    std::optional<Job> existing;
};

Job heldCodexJob()
{
    Job job;
    job.id = QStringLiteral("codex:0199a3c4-5d6e-7f80-9a1b-2c3d4e5f6071");
    job.title = QStringLiteral("Refactor the parser");
    job.started = s_now.addSecs(-120);
    CodexSession session;
    for (int n = 0; n < 6; ++n)
        session.subagents.insert(QStringLiteral("agent-%1").arg(n), {true, n == 2});
    // Taken after the last insert, so that the state is worked out from all six subagents.
    job.state = session.state();
    job.codexSession = session;
    return job;
}

// A mix like a busy afternoon: mostly updates, some removals, Codex
// subagents, and messages that fail a check.
QList<Input> mixedStream()
{
    QList<Input> inputs;
    const Job codex = heldCodexJob();
    // 49 characters repeated six times make a title of 294.
    const QString longTitle = QStringLiteral("cargo build --release --workspace --all-features ")
                                  .repeated(6);
    for (int n = 0; n < 25; ++n) {
        // The update and the removal below share this id, so in a store the removal names the job
        // just sent.
        const QString id = QStringLiteral("claude:session-%1").arg(n);
        inputs.append({{{"id", id},
                        {"title", QStringLiteral("Fix the failing test in module %1").arg(n)},
                        {"detail", QStringLiteral("Editing src/Core/JobStore.cpp\nline %1").arg(n)},
                        {"state", n % 3 == 0 ? "needs-you" : "running"},
                        {"progress", "0.42"},
                        {"app", "/usr/bin/gnome-terminal-server"},
                        {"tty", "pts/3"},
                        {"ttyInode", "1234567"}},
                       std::nullopt});
        inputs.append(
            {{{"id", QStringLiteral("cmd:make-%1").arg(n)}, {"title", longTitle}, {"state", "done"}},
             std::nullopt});
        inputs.append({{{"id", id}, {"remove", "unfinished"}}, std::nullopt});
        // The held job knows agent-0 to agent-5, but n % 8 also gives 6 and 7. As odd n starts and
        // even n ends, agent-6 is only ended and agent-7 only started.
        inputs.append({{{"id", codex.id},
                        {"title", codex.title},
                        {"agent_id", QStringLiteral("agent-%1").arg(n % 8)},
                        {"state", n % 2 ? "subagent-started" : "subagent-ended"}},
                       codex});
        inputs.append({{{"id", codex.id}, {"title", codex.title}, {"state", "done"}}, codex});
        inputs.append({{{"id", "cmd:x"}, {"title", "T"}, {"state", "needsYou"}}, std::nullopt});
        inputs.append({{{"id", "pid:12:1700000000"}, {"title", "T"}}, std::nullopt});
        // This id is 134 characters long with its prefix.
        inputs.append({{{"id", "cmd:" + QString(130, 'x')}, {"title", "T"}}, std::nullopt});
    }
    return inputs;
}

void BM_jobChangeMixedStream(benchmark::State &state)
{
    const QList<Input> inputs = mixedStream();
    for (auto _ : state) {
        for (const Input &input : inputs)
            benchmark::DoNotOptimize(
                jobChange(input.message, input.existing ? &*input.existing : nullptr, s_now));
    }
    state.SetItemsProcessed(state.iterations() * inputs.size());
}
BENCHMARK(BM_jobChangeMixedStream);

// The whole receive path against a full store, logging off.
void BM_receiveIntoAFullStore(benchmark::State &state)
{
    const QList<Input> inputs = mixedStream();
    JobStore store;
    // Distinct ids, so that each message asks for a job of its own.
    for (int n = 0; n < JobStore::MaxJobs; ++n)
        CommandChannel::receive({{"id", QStringLiteral("gemini:%1").arg(n)}, {"title", "T"}},
                                store,
                                s_now);
    // The store is not reset between passes: each starts from what the one before left.
    for (auto _ : state) {
        for (const Input &input : inputs)
            CommandChannel::receive(input.message, store, s_now);
    }
    // An item is one message, so the rate reads as messages per second.
    state.SetItemsProcessed(state.iterations() * inputs.size());
}
BENCHMARK(BM_receiveIntoAFullStore);

} // namespace

BENCHMARK_MAIN();
