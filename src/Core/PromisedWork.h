#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Work the application has promised and not yet done: a call it answered as accepted and has
// not applied, a file it is writing. A quit lets it finish first and, when it has to cut it
// short all the same, names it. Every member may be used on any thread.
class PromisedWork final
{
public:
    // Registers the work; ending the ticket takes it off.
    static quint64 begin(const QString &what);
    static void end(quint64 ticket);
    // A sign of life from work under way, such as another part of a file written.
    static void moved();

    static bool pending();
    // Grows with every begin, end and sign of life: a quit watches it for progress.
    static quint64 progress();
    // What is left, oldest first. Never waits long on a thread that holds the list (one cut
    // short, say): answers empty then.
    static QStringList left();
    // Runs then on context's thread once the work pending now is done; at once when none is.
    // Work promised later is not waited for: a flood of new calls holds no waiter forever.
    static void whenDone(QObject *context, std::function<void()> then);

    // Begins in its constructor, ends in its destructor.
    class Scope
    {
    public:
        explicit Scope(const QString &what)
            : m_ticket(begin(what))
        {}
        ~Scope() { end(m_ticket); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        quint64 m_ticket;
    };
};
