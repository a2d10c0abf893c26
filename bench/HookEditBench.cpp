/*
 * Times work on a large commented settings text: parsing it, adding an agent hook to it and
 * reading the state of that hook. The bytes are built outside the timed loops, and each pass
 * starts from the same unedited bytes, so edits do not pile up.
 */
#include "Core/Agents/AgentHooks.h"
#include "Core/Agents/JSONCDocument.h"

#include <QString>

#include <benchmark/benchmark.h>

// About 1 MB of hand-kept settings: comments, blank lines and many other tools' hooks.
static QByteArray largeSettings()
{
    QString text = QStringLiteral("// Gemini CLI settings\n{\n  \"theme\": \"dark\",\n");
    int i = 0;
    // QString counts UTF-16 units, but the text is plain ASCII, so this equals bytes after toUtf8.
    // Blocks stop just past 921600; the hooks come on top.
    while (text.size() < 900 * 1024) {
        text += QStringLiteral("  /* block %1: kept as written */\n"
                               "  \"setting%1\": {\"path\": \"/home/me/projects/%1\", \"depth\": "
                               "%1, \"on\": true, \"tags\": [\"a\", \"b\", null]}, // note %1\n\n")
                    .arg(i++);
    }
    text += QStringLiteral("  \"hooks\": {\n");
    // 200 events of five groups make 1000 commands, plus one empty group per event.
    for (int event = 0; event < 200; ++event) {
        text += QStringLiteral("    // event %1\n    \"Event%1\": [\n").arg(event);
        for (int group = 0; group < 5; ++group)
            text += QStringLiteral("      {\"hooks\": [{\"type\": \"command\", \"command\": "
                                   "\"/usr/bin/tool-%1 --event %2\"}]},\n")
                        .arg(group)
                        .arg(event);
        text += QStringLiteral("      {\"hooks\": []}\n    ],\n");
    }
    // The last entry has no comma after it and follows the one the loop leaves; the parse
    // benchmark refuses trailing commas.
    text += QStringLiteral("    \"AfterTool\": []\n  }\n}\n");
    return text.toUtf8();
}

static const QString s_command = QStringLiteral(
    "'/usr/libexec/velmarch/velmarch' agent-hook gemini");

static void BM_ParseLargeFile(benchmark::State &state)
{
    const QByteArray bytes = largeSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONCDocument::parse(bytes, TrailingCommas::Refused));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseLargeFile)->Unit(benchmark::kMillisecond);

// Parse, decide, splice: what one switch in the settings window costs.
static void BM_InstallIntoLargeFile(benchmark::State &state)
{
    const QByteArray bytes = largeSettings();
    const QJsonObject entry = AgentHooks::handler(s_command, Agent::Gemini);
    for (auto _ : state) {
        const Result<AgentHooks::Bytes> edited = AgentHooks::editing(bytes, Agent::Gemini, entry);
        // Either a failed result or a successful one without an edit stops the run with an error,
        // so neither is reported as a time.
        if (!edited || !edited.value())
            state.SkipWithError("no edit");
        benchmark::DoNotOptimize(edited);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_InstallIntoLargeFile)->Unit(benchmark::kMillisecond);

static void BM_StateOfLargeFile(benchmark::State &state)
{
    const QByteArray bytes = largeSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentHooks::state(bytes, s_command, Agent::Gemini));
}
BENCHMARK(BM_StateOfLargeFile)->Unit(benchmark::kMillisecond);
