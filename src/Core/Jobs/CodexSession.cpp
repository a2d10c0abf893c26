/*
 * Folds the events of a parent turn and its subagents into one job state. receive() tracks
 * subagents up to MaxSubagents and notes those beyond it in overflow, as a single state.
 * updateParent() records the parent's own state and clears overflow when a new turn follows an
 * ended one; state() merges the three, the most pressing first.
 */
#include "Core/Jobs/CodexSession.h"

#include <algorithm>
#include <array>

namespace {

struct EventName
{
    CodexSession::SubagentEvent event;
    const char *word;
};

constexpr std::array<EventName, 4> s_eventNames{{
    {CodexSession::SubagentEvent::Started, "subagent-started"},
    {CodexSession::SubagentEvent::Running, "running"},
    {CodexSession::SubagentEvent::NeedsYou, "needs-you"},
    {CodexSession::SubagentEvent::Ended, "subagent-ended"},
}};

} // namespace

bool CodexSession::receive(SubagentEvent event, const QString &subagentID)
{
    const auto entry = subagents.constFind(subagentID);
    const bool known = entry != subagents.cend();
    Subagent flags = known ? *entry : Subagent{};

    switch (event) {
    case SubagentEvent::Ended:
        return subagents.remove(subagentID) > 0;
    case SubagentEvent::Running:
        // Known only by its waiting, if at all, and never seen to start: once it runs, it is
        // dropped rather than counted.
        if (!flags.started) {
            subagents.remove(subagentID);
            return true;
        }
        flags.waiting = false;
        break;
    case SubagentEvent::NeedsYou:
        flags.waiting = true;
        break;
    case SubagentEvent::Started:
        flags.started = true;
        break;
    }

    // A tracked subagent is still updated when the table is full. In overflow, a later Running
    // does not lower NeedsYou.
    if (!known && subagents.size() >= MaxSubagents) {
        // Kept until the next turn start: the job cannot tell when they end.
        if (flags.waiting || !overflow)
            overflow = flags.waiting ? JobState::NeedsYou : JobState::Running;
        return true;
    }
    subagents.insert(subagentID, flags);
    return true;
}

bool CodexSession::updateParent(JobState state, bool startsTurn)
{
    // A start in mid-turn falls through as a plain update and keeps overflow. True means that a
    // new turn began with no subagent left over.
    if (startsTurn && parentTurnEnded) {
        overflow.reset();
        parentTurnEnded = false;
        parent = state;
        return subagents.isEmpty();
    }
    if (isFinished(state))
        parentTurnEnded = true;
    parent = state;
    return false;
}

JobState CodexSession::state() const
{
    const bool waiting = std::any_of(subagents.cbegin(), subagents.cend(), [](const Subagent &s) {
        return s.waiting;
    });
    if (parent == JobState::NeedsYou || overflow == JobState::NeedsYou || waiting)
        return JobState::NeedsYou;
    // A finished parent with one subagent left still gives Running.
    if (overflow || !subagents.isEmpty())
        return JobState::Running;
    return parent;
}

std::optional<CodexSession::SubagentEvent> subagentEventNamed(const QString &word)
{
    // The match is exact, case included; an unknown word gives none.
    for (const EventName &name : s_eventNames) {
        if (word == QLatin1String(name.word))
            return name.event;
    }
    return std::nullopt;
}
