/*
 * Delivers a message of key and value strings to the application over D-Bus and reports how far it
 * got. send connects if needed, has commandCall build the call from text cleaned by validText,
 * then pumps a private connection by hand until a reply, a lost connection or the deadline.
 * connect queues Hello without waiting, so its answer is picked up in send's loop through
 * m_helloSerial and m_helloAnswered. prepare can start the connection early, and finishBy must
 * come before the send it is to limit. The connection is kept for later sends while it lives.
 */
#include "velmarch/BusSink.h"

#include "Shared/Wire.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include <sys/stat.h>

// Command words and folder names need not be UTF-8, and libdbus aborts on
// text that is not: invalid bytes and NULs become U+FFFD. Text past the
// limit is cut at a character boundary.
static std::string validText(std::string_view text)
{
    static constexpr std::string_view s_replacement = "\xEF\xBF\xBD";
    std::string result;
    result.reserve(std::min(text.size(), BusSink::MaxTextBytes));
    std::size_t at = 0;
    while (at < text.size()) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and miss the
        // ranges below.
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        char32_t scalar = 0;
        // The lead byte fixes the length. NUL, stray continuation bytes, 0xC0, 0xC1 and anything
        // from 0xF5 up match no range and keep length 0, which marks them invalid.
        if (lead >= 0x01 && lead < 0x80) {
            length = 1;
            scalar = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            scalar = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            scalar = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            scalar = lead & 0x07;
        }
        // The length test comes before the continuation bytes are read, so a character cut off by
        // the end of the text is invalid rather than read past it.
        bool valid = length > 0 && at + length <= text.size();
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next & 0xC0) == 0x80;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        valid = valid && !(length == 3 && scalar < 0x800) && !(length == 4 && scalar < 0x10000)
                && !(scalar >= 0xD800 && scalar < 0xE000) && scalar <= 0x10FFFF;
        const std::size_t taken = valid ? length : s_replacement.size();
        // Measured on the result, because one bad byte grows to three.
        if (result.size() + taken > BusSink::MaxTextBytes)
            break;
        if (valid) {
            result.append(text.substr(at, length));
            at += length;
        } else {
            result.append(s_replacement);
            // Moving on by one byte lets the next valid character survive: E2 82 41 becomes two
            // replacements and then "A".
            ++at;
        }
    }
    return result;
}

BusSink::BusSink(std::string address,
                 std::chrono::milliseconds limit,
                 std::chrono::milliseconds endLimit)
    : m_address(std::move(address))
    , m_limit(limit)
    , m_endLimit(endLimit)
{}

BusSink::~BusSink()
{
    disconnect();
}

// The caller owns the returned message and must unref it; null means it could not be built.
DBusMessage *BusSink::commandCall(const Message &message)
{
    const std::string destination(Wire::busName);
    const std::string path(Wire::objectPath);
    const std::string interface(Wire::interface);
    const std::string member(Wire::member);
    DBusMessage *call = dbus_message_new_method_call(destination.c_str(),
                                                     path.c_str(),
                                                     interface.c_str(),
                                                     member.c_str());
    if (!call)
        return nullptr;
    // Keeps the bus from launching the application. If it is not running, the bus answers with an
    // error that send turns into NoApplication.
    dbus_message_set_auto_start(call, FALSE);

    DBusMessageIter args;
    DBusMessageIter dict;
    dbus_message_iter_init_append(call, &args);
    bool ok = dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &dict);
    for (const auto &[key, value] : message) {
        if (!ok)
            break;
        const std::string validKey = validText(key);
        const std::string validValue = validText(value);
        if (!dbus_validate_utf8(validKey.c_str(), nullptr)
            || !dbus_validate_utf8(validValue.c_str(), nullptr)) {
            ok = false;
            break;
        }
        DBusMessageIter entry;
        const char *keyText = validKey.c_str();
        const char *valueText = validValue.c_str();
        ok = dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)
             && dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &keyText)
             && dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &valueText)
             && dbus_message_iter_close_container(&dict, &entry);
    }
    if (!ok) {
        dbus_message_iter_abandon_container_if_open(&args, &dict);
        dbus_message_unref(call);
        return nullptr;
    }
    if (!dbus_message_iter_close_container(&args, &dict)) {
        dbus_message_unref(call);
        return nullptr;
    }
    return call;
}

std::string BusSink::sessionAddress()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    // What libdbus would try next is X11 autolaunch, which may start a bus; a
    // hook must not. The per-user bus socket is the one safe fallback.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat status
    {};
    if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return {};
    // Characters such as commas separate parts of a D-Bus address, so the path is escaped. The
    // buffer belongs to libdbus and needs dbus_free.
    char *quoted = dbus_address_escape_value(socket.c_str());
    if (!quoted)
        return {};
    std::string result = std::string("unix:path=") + quoted;
    dbus_free(quoted);
    return result;
}

// True means the connection is open and Hello has been queued or was sent earlier, not that the
// bus has answered.
bool BusSink::connect()
{
    if (m_connection && dbus_connection_get_is_connected(m_connection))
        return true;
    disconnect();
    if (m_address.empty())
        return false;
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other libdbus users in the process, so disconnect
    // may close it.
    m_connection = dbus_connection_open_private(m_address.c_str(), &error);
    if (!m_connection) {
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    // The bus wants Hello first. Its answer is read together with the
    // application's: the daemon handles messages in order, so the call that
    // follows still gets a sender.
    DBusMessage *hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS,
                                                      DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS,
                                                      "Hello");
    dbus_uint32_t serial = 0;
    const bool sent = hello && dbus_connection_send(m_connection, hello, &serial);
    if (hello)
        dbus_message_unref(hello);
    if (!sent) {
        disconnect();
        return false;
    }
    m_helloSerial = serial;
    m_helloAnswered = false;
    return true;
}

void BusSink::finishBy(std::chrono::steady_clock::time_point deadline)
{
    m_deadline = deadline;
}

void BusSink::prepare()
{
    // A zero timeout writes what it can of Hello without blocking.
    if (connect())
        dbus_connection_read_write(m_connection, 0);
}

void BusSink::disconnect()
{
    if (!m_connection)
        return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
}

static bool isError(DBusMessage *reply, const char *name)
{
    return dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR
           && dbus_message_is_error(reply, name);
}

Delivery BusSink::send(const Message &message, Wait wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    // The earlier of the limit and m_deadline wins, but LeastWait is the floor. With a limit of
    // 500 ms and a deadline 200 ms away the wait is 200 ms; with the deadline already past it is
    // LeastWait.
    const Clock::time_point end
        = std::max(std::min(now + (wait == Wait::ForTheEnd ? m_endLimit : m_limit), m_deadline),
                   now + LeastWait);
    if (!connect())
        return Delivery::NoBus;
    DBusMessage *call = commandCall(message);
    if (!call)
        return Delivery::Answered; // the bus is there; this message just cannot be sent
    dbus_uint32_t serial = 0;
    const bool sent = dbus_connection_send(m_connection, call, &serial);
    dbus_message_unref(call);
    if (!sent) {
        disconnect();
        return Delivery::NoBus;
    }

    // Whatever else arrives (the bus's NameAcquired, stray calls) is dropped.
    for (;;) {
        // The queue is drained before the clock is checked, so a reply that has already been read
        // is not lost to the deadline.
        while (DBusMessage *incoming = dbus_connection_pop_message(m_connection)) {
            const dbus_uint32_t replyTo = dbus_message_get_reply_serial(incoming);
            std::optional<Delivery> result;
            // Messages that are not replies carry reply serial 0, which matches neither call. Any
            // answer to Hello counts, even an error.
            if (replyTo == m_helloSerial) {
                m_helloAnswered = true;
            } else if (replyTo == serial) {
                // These errors mean nobody owns the name. Errors not listed here or below count as
                // Answered, since something did reply.
                if (isError(incoming, DBUS_ERROR_SERVICE_UNKNOWN)
                    || isError(incoming, DBUS_ERROR_NAME_HAS_NO_OWNER))
                    result = Delivery::NoApplication;
                else if (isError(incoming, DBUS_ERROR_NO_REPLY)
                         || isError(incoming, DBUS_ERROR_TIMEOUT))
                    result = Delivery::Unanswered;
                else
                    result = Delivery::Answered;
            }
            dbus_message_unref(incoming);
            if (result)
                return *result;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || !dbus_connection_get_is_connected(m_connection))
            break;
        // The remaining time is worked out again each round, so stray traffic cannot stretch the
        // wait.
        dbus_connection_read_write(m_connection, static_cast<int>(left.count()));
    }
    // A bus that never greeted us, or dropped us, is no bus.
    const bool busAnswered = m_helloAnswered && dbus_connection_get_is_connected(m_connection);
    if (!busAnswered) {
        disconnect();
        return Delivery::NoBus;
    }
    // The connection stays open; a late reply carries this call's serial, so a later send drops
    // it.
    return Delivery::Unanswered;
}
