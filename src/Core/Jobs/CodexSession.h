#pragma once

#include "Core/Jobs/JobState.h"

#include <QMap>
#include <QString>

#include <optional>

// Codex reports its subagents apart from the session itself; a Codex job
// keeps them here to decide the job's state.
struct CodexSession
{
    enum class SubagentEvent { Started, Running, NeedsYou, Ended };

    struct Subagent
    {
        bool started = false;
        bool waiting = false;
        friend bool operator==(const Subagent &, const Subagent &) = default;
    };

    static constexpr qsizetype MaxSubagents = 64;

    JobState parent = JobState::Running;
    bool parentTurnEnded = false;
    QMap<QString, Subagent> subagents;
    std::optional<JobState> overflow; // Running or NeedsYou

    // Both return whether the message counts.
    bool receive(SubagentEvent event, const QString &subagentID);
    bool updateParent(JobState state, bool startsTurn);
    JobState state() const;

    friend bool operator==(const CodexSession &, const CodexSession &) = default;
};

// "subagent-started", "running", "needs-you", "subagent-ended".
std::optional<CodexSession::SubagentEvent> subagentEventNamed(const QString &word);
