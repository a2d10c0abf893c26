#pragma once

#include <QString>

#include <cstdint>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

struct DBusConnection;
struct DBusMessage;

// Learns the user of every connection as the bus announces its new name, on
// a connection and thread of its own, so a caller that sends one message and
// leaves at once can still be named: the bus forgets a caller's user the
// moment it leaves. A caller that left before its name could even be read
// (while the whole application stood still) stays unknown.
class CallerUsers final
{
public:
    // Users kept for names the bus announced; a name is never given twice,
    // so the oldest go first.
    static constexpr std::size_t MaxKnown = 4096;
    // Questions to the bus in flight at once; past it, new names are not
    // asked about until they call, so a flood of connections stays bounded.
    static constexpr std::size_t MaxAsking = 512;

    using Answer = std::function<void(std::optional<uid_t>)>;

    // The bus's address; empty leaves it stopped.
    explicit CallerUsers(std::string address);
    CallerUsers(const CallerUsers &) = delete;
    CallerUsers &operator=(const CallerUsers &) = delete;
    ~CallerUsers();

    // Connects and starts watching; false when the bus cannot be reached.
    bool start();
    // Calls `answer` on the watching thread with the user of a unique name,
    // none when the bus could not tell. A name announced before the question
    // is answered from what was learnt when it appeared. False, with no
    // answer to come, when not watching.
    bool find(const QString &name, Answer answer);

private:
    struct Asking
    {
        std::string name;
        std::vector<Answer> answers;
    };

    void run();
    void readBus();
    void takeQuestions();
    void ask(const std::string &name, std::vector<Answer> answers);
    void heard(DBusMessage *message);
    void remember(const std::string &name, uid_t uid);
    // The bus is gone: every question still open gets no user.
    void lose();

    std::string m_address;
    DBusConnection *m_connection = nullptr;
    int m_wake = -1; // an eventfd: questions, or the end
    std::thread m_thread;

    std::mutex m_lock;
    std::deque<std::pair<std::string, Answer>> m_questions;
    bool m_watching = false;
    bool m_stopping = false;

    // Touched only on the watching thread.
    std::unordered_map<std::string, uid_t> m_known;
    std::deque<std::string> m_knownOrder;
    std::unordered_map<std::uint32_t, Asking> m_asking; // by the question's serial
    std::unordered_map<std::string, std::uint32_t> m_askingFor;
};
