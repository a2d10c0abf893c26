#include "Core/Calendar/CalendarModel.h"

#include "Core/Calendar/IcsCalendar.h"
#include "Support/HangGuard.h"
#include "Support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

QByteArray allDayEvents(const QDate &first, int days)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < days; ++i) {
        const QByteArray day = first.addDays(i).toString(u"yyyyMMdd"_qs).toLatin1();
        text += "BEGIN:VEVENT\r\nUID:" + day + "\r\nSUMMARY:d\r\nDTSTART;VALUE=DATE:" + day
                + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

struct Fixture
{
    QTemporaryDir folder;
    QString path = folder.filePath(u"cal.ics"_qs);
    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    CalendarModel model{[this] { return QFile::exists(path) ? QStringList{path} : QStringList(); },
                        {folder.path()},
                        clock};

    // The read ends on the worker thread; the lists change on this one.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !model.isReading(); }, 10000);
    }

    void write(const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

} // namespace

TEST(CalendarModel, WindowIsTheWeekOrTheWholeMonthWhileAMonthViewFollows)
{
    Fixture f;
    f.write(allDayEvents(QDate(2024, 2, 25), 60));
    f.model.follow(false);
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.model.eventAccess(), CalendarAccess::Allowed);
    // From the start of today (30 March) to seven days later.
    EXPECT_EQ(f.model.events().size(), 7);
    EXPECT_EQ(f.model.events().first().start.date(), QDate(2024, 3, 30));

    f.model.follow(true);
    ASSERT_TRUE(f.settled());
    // The whole of March, stretched past the month's end to the start of 6 April.
    EXPECT_EQ(f.model.events().size(), 31 + 5);
    f.model.unfollow(true);
    f.model.reload();
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.model.events().size(), 7);
    f.model.unfollow(false);
    EXPECT_EQ(f.model.followers(), 0);
}

TEST(CalendarModel, ChangesReloadOnlyWhileFollowedAndNotifyOnlyOnChange)
{
    Fixture f;
    f.model.reload();
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.model.eventAccess(), CalendarAccess::Denied);
    EXPECT_TRUE(f.model.events().isEmpty());

    f.write(allDayEvents(QDate(2024, 3, 30), 1));
    QSignalSpy changed(&f.model, &CalendarModel::changed);
    f.model.follow(false);
    ASSERT_TRUE(f.settled());
    ASSERT_EQ(f.model.events().size(), 1);
    const qsizetype before = changed.count();
    f.model.reload();
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(changed.count(), before) << "the same events cause no redraw";

    f.write(allDayEvents(QDate(2024, 3, 30), 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.model.events().size() == 2; }, 5000));

    f.model.unfollow(false);
    f.write(allDayEvents(QDate(2024, 3, 30), 3));
    QTest::qWait(300);
    EXPECT_EQ(f.model.events().size(), 2);
}

TEST(CalendarModel, HostileCalendarsAreReadOffTheMainThreadAndNeverHoldIt)
{
    QTemporaryDir folder;
    // Every quarter hour since 1900, and two zones whose offsets change every second and
    // every minute: each froze the reading for good or for many seconds.
    const QByteArray text
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
          "BEGIN:VTIMEZONE\r\nTZID:Seconds\r\nBEGIN:STANDARD\r\nDTSTART:19000101T000000\r\n"
          "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=SECONDLY\r\nEND:STANDARD\r\n"
          "END:VTIMEZONE\r\n"
          "BEGIN:VTIMEZONE\r\nTZID:Minutes\r\nBEGIN:DAYLIGHT\r\nDTSTART:19000101T000000\r\n"
          "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=MINUTELY\r\nEND:DAYLIGHT\r\n"
          "END:VTIMEZONE\r\n"
          "BEGIN:VEVENT\r\nUID:q\r\nSUMMARY:Quarter\r\nDTSTART:19000101T000000Z\r\n"
          "RRULE:FREQ=MINUTELY;INTERVAL=15;COUNT=2000000000\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Seconds\r\n"
          "DTSTART;TZID=Seconds:20240401T090000\r\nEND:VEVENT\r\n"
          "BEGIN:VEVENT\r\nUID:m\r\nSUMMARY:Minutes\r\n"
          "DTSTART;TZID=Minutes:20240402T090000\r\nEND:VEVENT\r\n"
          "END:VCALENDAR\r\n";
    QFile file(folder.filePath(u"hostile.ics"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // A link to a device that never ends among the calendars, and a FIFO where Evolution
    // keeps its calendar.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, folder.filePath(u"zero.ics"_qs)));
    const QString fifo = folder.filePath(u"evolution/calendar.ics"_qs);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList listed = IcsCalendar::filesUnder(folder.path());
    EXPECT_EQ(listed, QStringList{file.fileName()});

    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    const QStringList files = listed + QStringList{folder.filePath(u"zero.ics"_qs), fifo};
    CalendarModel model([files] { return files; }, {}, clock);
    int turns = 0;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&turns] { ++turns; });
    turning.start(0);

    const HangGuard guard;
    model.follow(false);
    EXPECT_TRUE(model.isReading()) << "read on the worker thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 30000));
    EXPECT_GT(turns, 0);

    QList<CalEvent> quarters;
    QStringList others;
    for (const CalEvent &event : model.events()) {
        if (event.title == u"Quarter"_qs)
            quarters.append(event);
        else
            others.append(event.title);
    }
    // Seven days of quarter hours, fewer if the local clock changes that week.
    EXPECT_GE(quarters.size(), 7 * 24 * 4 - 4);
    EXPECT_LE(quarters.size(), 7 * 24 * 4 + 4);
    ASSERT_FALSE(quarters.isEmpty());
    EXPECT_EQ(quarters.first().start, QDate(2024, 3, 30).startOfDay());
    // Their zones are refused; the times read as local ones.
    others.sort();
    EXPECT_EQ(others, (QStringList{u"Minutes"_qs, u"Seconds"_qs}));
}

TEST(CalendarModel, FoldersAreListedOffTheMainThreadAndWhatIsShownStaysMeanwhile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"cal.ics"_qs);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(allDayEvents(QDate(2024, 3, 30), 2));
    }
    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    QList<QThread *> listedOn;
    QSemaphore hold;
    std::atomic<bool> holding = false;
    std::atomic<bool> gone = false;
    CalendarModel model(
        [&] {
            listedOn.append(QThread::currentThread());
            if (holding)
                hold.acquire();
            return gone ? QStringList() : QStringList{path};
        },
        {folder.path()},
        clock);

    // GIVEN the events shown, WHEN the settings page asks for access and a view follows
    model.refreshAccess();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
    EXPECT_EQ(model.eventAccess(), CalendarAccess::Allowed);
    EXPECT_TRUE(model.events().isEmpty()) << "asking for access reads no events";
    model.follow(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
    ASSERT_EQ(model.events().size(), 2);

    // WHEN the calendar goes while a slow listing is under way, THEN nothing blanks until it
    // ends, and the reads asked for meanwhile are one, read after it.
    gone = true;
    holding = true;
    model.reload();
    model.reload();
    model.refreshAccess();
    EXPECT_TRUE(model.isReading());
    QTest::qWait(50);
    EXPECT_EQ(model.eventAccess(), CalendarAccess::Allowed);
    EXPECT_EQ(model.events().size(), 2);
    holding = false;
    hold.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
    EXPECT_EQ(model.eventAccess(), CalendarAccess::Denied);
    EXPECT_TRUE(model.events().isEmpty());
    EXPECT_EQ(listedOn.size(), 4);
    for (QThread *thread : listedOn)
        EXPECT_NE(thread, QThread::currentThread());
}

namespace {

// The desktop's calendar service as a test sets it, answering from threads of
// its own as the real one does.
class FakeCalendarService final : public CalendarService
{
public:
    struct State
    {
        Reading reading;
        std::function<void()> changed;
        int reads = 0;
        // Each answer waits for one release when set.
        QSemaphore *gate = nullptr;
    };

    explicit FakeCalendarService(State &state)
        : m_state(state)
    {}
    ~FakeCalendarService() override
    {
        for (std::thread &thread : m_threads)
            thread.join();
    }

    void watch(std::function<void()> changed) override { m_state.changed = std::move(changed); }
    void check(FileCheck) override {}
    void read(const QDateTime &, const QDateTime &, Done, Done done) override
    {
        ++m_state.reads;
        m_threads.emplace_back(
            [reading = m_state.reading, gate = m_state.gate, done = std::move(done)] {
                if (gate)
                    gate->acquire();
                done(reading);
            });
    }

private:
    State &m_state;
    std::vector<std::thread> m_threads;
};

QByteArray eventText(const QByteArray &title, const QByteArray &extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" + title
           + "\r\nDTSTART:20240330T150000Z\r\nDTEND:20240330T160000Z\r\n" + extra
           + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray taskText(const QByteArray &title)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + title + "\r\nSUMMARY:" + title
           + "\r\nDUE;VALUE=DATE:20240330\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

QStringList titles(const CalendarModel &model)
{
    QStringList out;
    for (const CalEvent &event : model.events())
        out.append(event.title);
    for (const CalReminder &reminder : model.reminders())
        out.append(u"task "_qs + reminder.title);
    out.sort();
    return out;
}

} // namespace

// The service's calendars join the files: Evolution's own file is left to it
// once it gives that calendar and read again when it is gone, the user's address it
// knows drops the events they declined, its changes reload while a view
// follows, and the counts are its calendars and task lists plus each file,
// or folder of files, of them.
TEST(CalendarModel, TheDesktopServiceJoinsTheFilesAndNothingIsReadTwice)
{
    QTemporaryDir home;
    const QString calendars = home.filePath(u"calendars"_qs);
    const QString evolution = home.filePath(u"evolution/calendar/system"_qs);
    ASSERT_TRUE(QDir().mkpath(calendars + u"/work"_qs));
    ASSERT_TRUE(QDir().mkpath(evolution));
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(calendars + u"/home.ics"_qs, eventText("Home"));
    write(calendars + u"/work/a.ics"_qs, eventText("Work A"));
    write(calendars + u"/work/b.ics"_qs, eventText("Work B"));
    write(calendars + u"/todo.ics"_qs, taskText("File task"));
    write(evolution + u"/calendar.ics"_qs, eventText("Evolution"));

    FakeCalendarService::State service;
    service.reading.reachable = true;
    service.reading.calendars = 2;
    service.reading.taskLists = 1;
    service.reading.addresses = {u"me@example.org"_qs};
    service.reading.texts = {eventText("Online"),
                             eventText("Declined",
                                       "ATTENDEE;PARTSTAT=DECLINED:mailto:ME@example.org\r\n"),
                             taskText("Online task")};
    // Its first calendar is the one it keeps in Evolution's file.
    service.reading.sources = {u"system-calendar"_qs, u"online"_qs, u"system-task-list"_qs};
    service.reading.files = {evolution + u"/calendar.ics"_qs, {}, {}};
    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    CalendarModel model(
        [&] { return IcsCalendar::filesUnder(calendars) + IcsCalendar::filesUnder(evolution); },
        {calendars, evolution},
        clock);
    int made = 0;
    model.useService(
        [&] {
            ++made;
            return std::make_unique<FakeCalendarService>(service);
        },
        {home.filePath(u"evolution/"_qs)});
    const auto settled = [&] { return QTest::qWaitFor([&] { return !model.isReading(); }, 10000); };

    model.follow(false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(titles(model),
              QStringList({u"Home"_qs,
                           u"Online"_qs,
                           u"Work A"_qs,
                           u"Work B"_qs,
                           u"task File task"_qs,
                           u"task Online task"_qs}));
    EXPECT_EQ(model.calendarCount(), 2 + 2) << "home.ics and the work folder";
    EXPECT_EQ(model.taskListCount(), 1 + 1);
    EXPECT_EQ(model.eventAccess(), CalendarAccess::Allowed);

    // The service goes away and says so: Evolution's file is read instead.
    service.reading = {};
    service.changed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles(model).contains(u"Evolution"_qs); }, 10000))
        << titles(model).join(u", "_qs).toStdString();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(titles(model).contains(u"Online"_qs));
    EXPECT_EQ(model.calendarCount(), 3);
    EXPECT_EQ(model.taskListCount(), 1);

    // Without a view following, a change reads nothing.
    model.unfollow(false);
    const int reads = service.reads;
    service.changed();
    QTest::qWait(200);
    EXPECT_EQ(service.reads, reads);
    EXPECT_EQ(made, 1);
}

// Each calendar is read on its own and shows as soon as it is read: one that
// takes seconds hides no other meanwhile.
TEST(CalendarModel, ACalendarSlowToReadHidesNoOther)
{
    QTemporaryDir folder;
    const QString slow = folder.filePath(u"a-slow.ics"_qs);
    const QString quick = folder.filePath(u"b-quick.ics"_qs);
    {
        QFile file(slow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
        // Years past: nothing to show, but every one parsed.
        for (int i = 0; i < 200000; ++i)
            file.write("BEGIN:VEVENT\r\nUID:" + QByteArray::number(i)
                       + "\r\nSUMMARY:Past\r\nDTSTART;VALUE=DATE:20000101\r\nEND:VEVENT\r\n");
        file.write("BEGIN:VEVENT\r\nUID:slow\r\nSUMMARY:Slow\r\nDTSTART;VALUE=DATE:20240331\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    {
        QFile file(quick);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:quick\r\n"
            "SUMMARY:Quick\r\nDTSTART;VALUE=DATE:20240331\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    CalendarModel model([=] { return QStringList{slow, quick}; }, {folder.path()}, clock);
    std::vector<std::string> shown;
    QObject::connect(&model, &CalendarModel::changed, [&] {
        const bool allowed = model.eventAccess() == CalendarAccess::Allowed;
        const QString access = allowed ? u" allowed"_qs : u" denied"_qs;
        shown.push_back(QString(titles(model).join(u", "_qs) + access).toStdString());
    });

    model.follow(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles(model).contains(u"Slow"_qs); }, 120000));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Quick allowed");
    EXPECT_EQ(titles(model), (QStringList{u"Quick"_qs, u"Slow"_qs}));
    EXPECT_EQ(model.calendarCount(), 2);
}

// A calendar nobody changes is read once, whatever asks for it; changes told
// while the service still reads bring one read after it, never one beside it.
TEST(CalendarModel, TheServiceIsReadOnlyForChangesAndNeverTwiceAtOnce)
{
    FakeCalendarService::State service;
    service.reading.reachable = true;
    service.reading.calendars = 1;
    service.reading.texts = {eventText("Online")};
    QSemaphore gate;
    service.gate = &gate;
    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    CalendarModel model([] { return QStringList(); }, {}, clock);
    model.useService([&] { return std::make_unique<FakeCalendarService>(service); });
    // Whatever fails, no answer is left waiting when the model goes.
    const std::shared_ptr<void> releaseAll(nullptr, [&](void *) { gate.release(100); });
    const auto answered = [&] {
        gate.release();
        return QTest::qWaitFor([&] { return !model.isReading(); }, 10000);
    };

    // GIVEN a read under way, WHEN more views follow and the service tells of
    // changes three times, THEN nothing is read beside it.
    model.follow(false);
    model.follow(false);
    service.changed();
    service.changed();
    service.changed();
    QTest::qWait(100);
    EXPECT_EQ(service.reads, 1);
    // One read follows it, and nothing after that one.
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.reads == 2; }, 10000));
    ASSERT_TRUE(answered());
    QTest::qWait(100);
    EXPECT_EQ(service.reads, 2);
    EXPECT_EQ(titles(model), QStringList{u"Online"_qs});

    // Untouched: a view that follows later, an hour on, reads nothing again.
    clock.advance(3600 * 1000);
    model.follow(false);
    QTest::qWait(100);
    EXPECT_EQ(service.reads, 2);

    // The next day moves the window: read again, and the same text shows
    // nothing of yesterday.
    clock.advance(24 * 3600 * 1000);
    model.follow(false);
    ASSERT_TRUE(answered());
    EXPECT_EQ(service.reads, 3);
    EXPECT_TRUE(titles(model).isEmpty());
}
