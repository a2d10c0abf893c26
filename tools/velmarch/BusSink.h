#pragma once

#include "velmarch/Message.h"

#include <string>

struct DBusConnection;
struct DBusMessage;

// Sends messages to the application on the session bus without waiting for
// any answer, and never starts the application.
class BusSink final
{
public:
    BusSink() = default;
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
    void disconnect();

    DBusConnection *m_connection = nullptr;
};
