#pragma once

#include <QList>

#include <optional>

// One recording stream as the sound server lists it.
struct SourceOutput
{
    std::optional<qint64> pid; // absent when the client did not say
    bool corked = false;
    bool fromMonitor = false; // records what a speaker plays, not a microphone

    friend bool operator==(const SourceOutput &, const SourceOutput &) = default;
};

// Tells whether a call seems to be in progress: some other process is
// recording from a microphone right now. Shared by the sound rule and the
// break scheduler.
class CallDetector
{
public:
    virtual ~CallDetector() = default;

    // False when the sound server cannot be asked.
    virtual bool callInProgress() = 0;

    // A running (uncorked) recording by another process from a source that
    // is not a monitor is a call. A stream whose process is unknown is not
    // ours, since this application never records.
    static bool isCall(const QList<SourceOutput> &outputs, qint64 ownPid);
};
