#pragma once

#include "velmarch/Message.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct DBusConnection;
struct DBusMessage;

// Sends messages to the application on the session bus and waits for its
// empty answer, so the application can still tell who sent them. Never
// starts the application.
class BusSink final
{
public:
    // The application reads no field past a few hundred characters and
    // refuses messages far larger, so longer texts are cut.
    static constexpr std::size_t MaxTextBytes = 4096;

    // Waiting ends at the limit; a bus that does not answer within it counts
    // as missing. A job's last state waits longer: an application that is
    // slow to answer still hears it from a caller it can name. A hook sets a
    // time to finish by, which ends every wait sooner, so it never holds up
    // its agent.
    explicit BusSink(std::string address = sessionAddress(),
                     std::chrono::milliseconds limit = std::chrono::seconds(1),
                     std::chrono::milliseconds endLimit = std::chrono::seconds(10));
    BusSink(const BusSink &) = delete;
    BusSink &operator=(const BusSink &) = delete;
    ~BusSink();

    Delivery send(const Message &message, Wait wait = Wait::Briefly);
    // Starts the handshake with the bus early, so it overlaps other work.
    void prepare();
    // No send waits past this, but each gets a moment to go out.
    void finishBy(std::chrono::steady_clock::time_point deadline);
    static constexpr std::chrono::milliseconds LeastWait{100};

    // The method call that carries one message; the caller unrefs it.
    static DBusMessage *commandCall(const Message &message);
    // The session bus address, or empty: never one that would launch a bus.
    static std::string sessionAddress();

private:
    bool connect();
    void disconnect();

    std::string m_address;
    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_endLimit;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    DBusConnection *m_connection = nullptr;
    std::uint32_t m_helloSerial = 0;
    bool m_helloAnswered = false;
};
