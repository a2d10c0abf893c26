#pragma once

#include "velmarch/Message.h"

#include <chrono>
#include <string>

struct DBusConnection;
struct DBusMessage;

// Sends messages to the application on the session bus without waiting for
// any answer, and never starts the application.
class BusSink final
{
public:
    // A bus that does not take a message within the limit counts as missing:
    // a hook must never hold up its agent.
    explicit BusSink(std::string address = sessionAddress(),
                     std::chrono::milliseconds limit = std::chrono::seconds(1));
    BusSink(const BusSink &) = delete;
    BusSink &operator=(const BusSink &) = delete;
    ~BusSink();

    // False when there is no session bus to send to.
    bool send(const Message &message);

    // The method call that carries one message; the caller unrefs it.
    static DBusMessage *commandCall(const Message &message);
    // The session bus address, or empty: never one that would launch a bus.
    static std::string sessionAddress();

private:
    bool connect();
    bool flush();
    void disconnect();

    std::string m_address;
    std::chrono::milliseconds m_limit;
    DBusConnection *m_connection = nullptr;
};
