#pragma once

#include "Core/Calendar/CalendarService.h"

#include <mutex>
#include <thread>

struct _GCancellable;
struct _GMainContext;
struct _GMainLoop;

// The calendars and task lists of Evolution Data Server, through libecal, on
// a thread that runs a GLib main context of its own: every call into the
// library and every signal of it happens there, never on Qt's main thread.
class EdsCalendarService final : public CalendarService
{
public:
    EdsCalendarService();
    ~EdsCalendarService() override;

    // Whether the settings the library reads are installed: it ends the
    // process when one is not, as on a desktop whose schemas are broken.
    static bool schemasInstalled();

    void watch(std::function<void()> changed) override;
    void check(FileCheck refused) override;
    void read(const QDateTime &from, const QDateTime &to, Done each, Done done) override;

    struct Books; // what is open, touched on the service's thread only

private:
    void post(std::function<void()> work);
    void run();

    _GMainContext *m_context = nullptr;
    _GMainLoop *m_loop = nullptr;
    _GCancellable *m_cancel = nullptr;
    std::unique_ptr<Books> m_books;
    std::thread m_thread;
};
