/*
 * Keeps a private bus connection on a thread of its own and maps unique names to user ids. start()
 * registers and subscribes on the caller's thread, then leaves the connection to run(). find()
 * only queues a question and writes to the eventfd; run() wakes on that or on the bus, passes
 * messages to heard(), then settles the queue from m_known, by joining a question in flight, or
 * through ask(). The queue is shared under m_lock, while the lookup maps need no lock. When the
 * connection drops, lose() answers what is still open.
 */
#include "Core/Jobs/CallerUsers.h"

#include <dbus/dbus.h>

#include <cerrno>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// arg1 is the old owner: empty means that nobody held the name before, so the bus does not send us
// departures.
constexpr char s_newNames[] = "type='signal',sender='org.freedesktop.DBus',"
                              "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                              "path='/org/freedesktop/DBus',arg1=''";

} // namespace

CallerUsers::CallerUsers(std::string address)
    : m_address(std::move(address))
{}

CallerUsers::~CallerUsers()
{
    // The flag goes up before the wake, so the woken thread sees it. run() uses the connection and
    // the eventfd until join() returns, hence they are closed after it.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_connection) {
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }
    if (m_wake >= 0)
        ::close(m_wake);
}

bool CallerUsers::start()
{
    // A thread whose loop has ended stays joinable, so a second start() is refused even after the
    // bus was lost.
    if (m_address.empty() || m_thread.joinable())
        return false;
    DBusError error;
    dbus_error_init(&error);
    m_connection = dbus_connection_open_private(m_address.c_str(), &error);
    dbus_error_free(&error);
    if (!m_connection)
        return false;
    // A lost bus must not end the whole process: run() notices the loss and calls lose() instead.
    dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    // Watching before this returns: a caller that connects after it is
    // announced to us.
    dbus_error_init(&error);
    if (dbus_bus_register(m_connection, &error))
        dbus_bus_add_match(m_connection, s_newNames, &error);
    const bool greeted = !dbus_error_is_set(&error);
    dbus_error_free(&error);
    // A failed greeting leaves m_wake at -1 too, so one branch undoes both failures. It resets
    // m_connection so that the destructor does not close it again and start() can be tried anew.
    m_wake = greeted ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (m_wake < 0) {
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
        m_connection = nullptr;
        return false;
    }
    // Set before the thread exists: set later, it could overwrite the false that lose() writes
    // when the bus drops at once.
    m_watching = true;
    m_thread = std::thread([this] { run(); });
    ::pthread_setname_np(m_thread.native_handle(), "caller users");
    return true;
}

bool CallerUsers::find(const QString &name, Answer answer)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_watching)
            return false;
        m_questions.emplace_back(name.toStdString(), std::move(answer));
    }
    // The result can be ignored: a counter too full to take the write already keeps the eventfd
    // readable, so the thread wakes anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    return true;
}

void CallerUsers::run()
{
    int busFd = -1;
    dbus_connection_get_unix_fd(m_connection, &busFd);
    for (;;) {
        // Messages libdbus already read are handled before waiting again.
        const bool buffered = dbus_connection_get_dispatch_status(m_connection)
                              == DBUS_DISPATCH_DATA_REMAINS;
        // POLLOUT is asked for only with messages to send; an idle socket is usually writable and
        // would make poll() return at once, over and over.
        pollfd ready[2] = {
            {busFd,
             short(POLLIN | (dbus_connection_has_messages_to_send(m_connection) ? POLLOUT : 0)),
             0},
            {m_wake, POLLIN, 0},
        };
        if (::poll(ready, 2, buffered ? 0 : -1) < 0 && errno != EINTR)
            break;
        // One read clears the counter however many writes came, which is enough because
        // takeQuestions() empties the whole queue.
        if (ready[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
        }
        {
            std::lock_guard lock(m_lock);
            // A stop returns past lose(), so answers still open are dropped without a call.
            if (m_stopping)
                return;
        }
        // The bus first: a name it announced before a question gets its
        // own question in flight, which the new one then waits for.
        readBus();
        takeQuestions();
        dbus_connection_read_write(m_connection, 0);
        if (!dbus_connection_get_is_connected(m_connection))
            break;
    }
    lose();
}

void CallerUsers::readBus()
{
    dbus_connection_read_write(m_connection, 0);
    while (DBusMessage *message = dbus_connection_pop_message(m_connection)) {
        heard(message);
        dbus_message_unref(message);
    }
}

void CallerUsers::takeQuestions()
{
    // Swapped out so that answers run without the lock: m_lock is not recursive, and an answer may
    // call find(), which takes it.
    std::deque<std::pair<std::string, Answer>> questions;
    {
        std::lock_guard lock(m_lock);
        questions.swap(m_questions);
    }
    for (auto &[name, answer] : questions) {
        if (const auto known = m_known.find(name); known != m_known.end()) {
            answer(known->second);
        } else if (const auto asking = m_askingFor.find(name); asking != m_askingFor.end()) {
            m_asking[asking->second].answers.push_back(std::move(answer));
        } else {
            // Also for a name not announced yet: the bus answers after
            // everything it sent this connection before, announcement
            // included, so the answer is final either way.
            std::vector<Answer> answers;
            answers.push_back(std::move(answer));
            ask(name, std::move(answers));
        }
    }
}

// Files the question under its serial, by which heard() matches the reply. The list is empty for a
// name that was merely announced: its user is then just remembered. If sending fails, nothing is
// filed and the answers get no user at once.
void CallerUsers::ask(const std::string &name, std::vector<Answer> answers)
{
    DBusMessage *question = dbus_message_new_method_call(DBUS_SERVICE_DBUS,
                                                         DBUS_PATH_DBUS,
                                                         DBUS_INTERFACE_DBUS,
                                                         "GetConnectionUnixUser");
    const char *text = name.c_str();
    dbus_uint32_t serial = 0;
    const bool sent = question
                      && dbus_message_append_args(question,
                                                  DBUS_TYPE_STRING,
                                                  &text,
                                                  DBUS_TYPE_INVALID)
                      && dbus_connection_send(m_connection, question, &serial);
    if (question)
        dbus_message_unref(question);
    if (!sent) {
        for (const Answer &answer : answers)
            answer(std::nullopt);
        return;
    }
    m_asking[serial] = {name, std::move(answers)};
    m_askingFor[name] = serial;
}

void CallerUsers::heard(DBusMessage *message)
{
    const int type = dbus_message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_SIGNAL) {
        if (!dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")
            || !dbus_message_has_sender(message, DBUS_SERVICE_DBUS))
            return;
        const char *name = nullptr;
        const char *oldOwner = nullptr;
        const char *newOwner = nullptr;
        if (!dbus_message_get_args(message,
                                   nullptr,
                                   DBUS_TYPE_STRING,
                                   &name,
                                   DBUS_TYPE_STRING,
                                   &oldOwner,
                                   DBUS_TYPE_STRING,
                                   &newOwner,
                                   DBUS_TYPE_INVALID))
            return;
        // A new unique name: asked about now, while its owner is surely
        // still there to be named.
        const std::string unique = name;
        // A name and new owner of :1.42 with an empty old owner is a connection that has just
        // joined; a well-known name lacks the colon. MaxAsking holds back only these early
        // questions, not those from find().
        if (unique.starts_with(':') && *oldOwner == '\0' && unique == newOwner
            && m_asking.size() < MaxAsking && !m_known.contains(unique)
            && !m_askingFor.contains(unique))
            ask(unique, {});
        return;
    }
    if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR)
        return;
    const auto asking = m_asking.find(dbus_message_get_reply_serial(message));
    if (asking == m_asking.end())
        return;
    Asking answered = std::move(asking->second);
    m_asking.erase(asking);
    if (const auto current = m_askingFor.find(answered.name);
        current != m_askingFor.end() && current->second == dbus_message_get_reply_serial(message))
        m_askingFor.erase(current);
    dbus_uint32_t uid = 0;
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN
        && dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &uid, DBUS_TYPE_INVALID))
        remember(answered.name, uid_t(uid));
    // What an earlier question learnt wins over a later one that came too late.
    const auto known = m_known.find(answered.name);
    const std::optional<uid_t> user = known != m_known.end() ? std::optional(known->second)
                                                             : std::nullopt;
    for (const Answer &answer : answered.answers)
        answer(user);
}

void CallerUsers::remember(const std::string &name, uid_t uid)
{
    // The first user learnt for a name stays. A repeat does not enter m_knownOrder, so both hold
    // the same names, oldest in front: the 4097th pushes out the first.
    if (!m_known.emplace(name, uid).second)
        return;
    m_knownOrder.push_back(name);
    if (m_knownOrder.size() > MaxKnown) {
        m_known.erase(m_knownOrder.front());
        m_knownOrder.pop_front();
    }
}

void CallerUsers::lose()
{
    std::deque<std::pair<std::string, Answer>> questions;
    {
        // Clearing the flag and emptying the queue under one lock means that find() either queued
        // before this sweep or is refused, so no question is left behind.
        std::lock_guard lock(m_lock);
        m_watching = false;
        questions.swap(m_questions);
    }
    for (auto &[name, answer] : questions)
        answer(std::nullopt);
    for (auto &[serial, asking] : m_asking) {
        for (const Answer &answer : asking.answers)
            answer(std::nullopt);
    }
    m_asking.clear();
    m_askingFor.clear();
}
