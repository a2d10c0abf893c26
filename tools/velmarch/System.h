#pragma once

#include "velmarch/Host.h"
#include "velmarch/Message.h"

#include <chrono>
#include <span>
#include <string>

// How a command the tool started ended.
struct Spawned
{
    int status = 0; // the exit code, or 128 plus the signal that ended it
    int error = 0;  // the errno when the command could not be started
};

// What the tool needs of the machine, so the verbs can be tested without
// starting processes or a bus.
class System
{
public:
    virtual ~System() = default;

    // Standard input to its end; nothing when it is a terminal, too long, or
    // not ended in time.
    virtual std::string readInput() = 0;
    // Starts talking to the bus early, so that overlaps the work before a send.
    virtual void prepare() {}
    // Reading the input and every send from now on end within this time.
    virtual void finishWithin(std::chrono::milliseconds /*time*/) {}
    virtual Delivery send(const Message &message, Wait wait) = 0;
    // Runs the command on the tool's own standard streams and waits for it.
    virtual Spawned spawn(std::span<const std::string> words) = 0;
    // The terminal and terminal application the tool runs in.
    virtual Host host() = 0;
    // "<pid>:<start>" of the tool and of its parent, empty when unknown.
    virtual std::string ownJobKey() = 0;
    virtual std::string parentJobKey() = 0;
    // The last component of the working folder.
    virtual std::string workingFolder() = 0;
};
