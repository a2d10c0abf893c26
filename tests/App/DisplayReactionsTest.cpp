/*
 * Runs a whole AppController on fake platform services and checks how jobs, sources, screen lock,
 * breaks and stored settings follow the display being shown and dismissed, and what a launch opens
 * and writes. The DisplayReactions tests share a fixture with a launched application and a
 * hand-moved clock. The AppLaunch tests build their own controllers, some of them two in turn over
 * one settings folder, to see what the second launch finds. That folder reaches the application
 * through an environment variable, which has to be set before the controller is constructed and is
 * unset at the end, because it belongs to the whole process.
 */
#include "App/AppController.h"
#include "Core/Boards/BoardDocument.h"
#include "Support/FakePlatform.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Sources/SystemSources.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakePowerState.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "UI/Display/AutoStart.h"
#include "UI/Display/DisplayController.h"
#include "UI/Welcome/WelcomeView.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

using Lock = DisplayController::Lock;
using Kind = DisplayController::Kind;
using Start = DisplayController::Start;

// Handed to AppController as a callable, not as a finished set of services, so a test can wrap it
// and take a service out before the controller gets it.
PlatformServices fakes()
{
    return fakePlatform();
}

// Builds a job that started at 08:00 UTC, one hour before the fixture's clock begins. The id
// doubles as the title; leave out the end time for jobs that are still running or waiting.
Job job(const QString &id, JobState state, std::optional<QDateTime> ended = {})
{
    Job result;
    result.id = id;
    result.title = id;
    result.state = state;
    result.started = QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone::utc());
    result.ended = ended;
    return result;
}

// The application is launched before each test body, with the clock at 09:00 UTC on 1 March 2024
// and an empty settings folder. Time stands still until a test calls advance().
class DisplayReactions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        qputenv("VELMARCH_CONFIG_DIR", m_config.path().toUtf8());
        m_app = std::make_unique<AppController>(fakes, &m_clock);
        // Has to come before launch(), which would otherwise open the welcome window and put it
        // beside the display under test.
        m_app->defaults().setBool("welcomeSeen", true);
        m_app->launch();
    }
    void TearDown() override
    {
        // A test may end with the display still open. Closing it with Lock::No keeps a lock
        // request out of the teardown.
        if (display().window())
            display().dismiss(Lock::No);
        // Destroyed here, while the settings folder, its variable and the clock the controller
        // points to all still exist.
        m_app.reset();
        qunsetenv("VELMARCH_CONFIG_DIR");
    }

    DisplayController &display() { return *m_app->display(); }
    // The static casts here and in lock() hold as long as fakes() supplies these fake types;
    // nothing checks them at run time.
    FakeIdleTime &idle() { return static_cast<FakeIdleTime &>(*m_app->platform().idle); }
    FakeScreenLock &lock() { return static_cast<FakeScreenLock &>(*m_app->platform().lock); }
    // Takes seconds and passes milliseconds on: advance(120) moves the clock by 120000. Timers do
    // not fire from this, so tests call the timed steps themselves.
    void advance(qint64 seconds) { m_clock.advance(seconds * 1000); }
    // Keeps the store's order, which the comparisons in the tests rely on.
    QStringList ids() const
    {
        QStringList result;
        for (const Job &j : m_app->jobs().jobs())
            result.append(j.id);
        return result;
    }

    QTemporaryDir m_config;
    ManualClock m_clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())};
    std::unique_ptr<AppController> m_app;
};

} // namespace

// Follows jobs through one absence. With 5 minutes of idle at 09:00 the user left at 08:55, so a
// job that ended at 08:50 is dropped on show and one that ended at 08:59 stays. Jobs without an
// end time stay whatever their age.
TEST_F(DisplayReactions, awaySnapshotAndSummary)
{
    JobStore &jobs = m_app->jobs();
    jobs.update(job("cmd:seen", JobState::Done, m_clock.now().addSecs(-600)));
    jobs.update(job("cmd:while-idle", JobState::Done, m_clock.now().addSecs(-60)));
    jobs.update(job("cmd:build", JobState::Running));
    jobs.update(job("cmd:waiting", JobState::NeedsYou));
    idle().idle = minutes(5);

    display().show(Start::ByUser);
    ASSERT_NE(display().window(), nullptr);
    EXPECT_EQ(ids(), (QStringList{"cmd:while-idle", "cmd:build", "cmd:waiting"}))
        << "jobs that ended while the user was still there are dropped";
    // No event loop has run since show(), so no frame can have been drawn yet. The two waits below
    // run it: first the frame, then the sources.
    EXPECT_EQ(m_app->sources(), nullptr) << "the first frame shows none of their jobs";
    ASSERT_TRUE(QTest::qWaitFor([this] { return display().frameShown(); }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_app->sources() != nullptr; }));
    EXPECT_TRUE(m_app->sources()->isRunning());

    advance(120);
    jobs.update(job("cmd:build", JobState::Done, m_clock.now()));
    jobs.update(job("cmd:new", JobState::Failed, m_clock.now()));
    display().dismiss(Lock::No);

    QStringList listed;
    for (const Job &j : m_app->away().lastSummary())
        listed.append(j.id);
    // Sorted because the order of the summary is not part of what is checked. The job that ended
    // at 08:59, before the display opened, is not in it.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"cmd:build", "cmd:new"}));
    EXPECT_EQ(ids(), (QStringList{"cmd:waiting"})) << "finished jobs are cleared at the end";
    EXPECT_FALSE(m_app->sources()->isRunning());
}

// A permanent display does not stand for an absence: the job that ended ten minutes earlier
// survives show(), and no summary is made. Dismissing still clears the finished jobs, old and new.
TEST_F(DisplayReactions, aPermanentDisplayOnlyClearsFinishedJobs)
{
    m_app->jobs().update(job("cmd:old", JobState::Done, m_clock.now().addSecs(-600)));
    display().show(QGuiApplication::primaryScreen(), Kind::Permanent, Start::ByUser);
    EXPECT_EQ(ids(), (QStringList{"cmd:old"}));
    m_app->jobs().update(job("cmd:new", JobState::Done, m_clock.now()));
    display().dismiss(Lock::Ask);
    EXPECT_TRUE(m_app->away().lastSummary().isEmpty());
    EXPECT_TRUE(ids().isEmpty());
}

// Without a stored value the limit is five minutes: 360 seconds of display lock on return, 240 do
// not. A stored 0 turns the lock off, so even 3600 seconds ask for none.
TEST_F(DisplayReactions, lockOnReturnDefaultsToFiveMinutes)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> stored;
        qint64 shownSeconds;
        bool locks;
    };
    const Case cases[] = {
        {"absent, 6 minutes", std::nullopt, 360, true},
        {"absent, 4 minutes", std::nullopt, 240, false},
        {"stored 0", 0, 3600, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            m_app->defaults().setInteger("lockOnReturnMinutes", *c.stored);
        else
            m_app->defaults().remove("lockOnReturnMinutes");
        // The fake's counter runs on across the cases, so each case compares against its own
        // starting value. The lock is also released, so that a lock from the case before does not
        // carry over.
        const int before = lock().lockRequests;
        lock().setLocked(false);
        display().show(Start::ByUser);
        advance(c.shownSeconds);
        display().keyPressed(Qt::Key_Escape);
        EXPECT_EQ(display().window(), nullptr);
        EXPECT_EQ(lock().lockRequests - before, c.locks ? 1 : 0);
    }
}

// Calls lockTimeUp() by hand in place of the timer. After 600 seconds a limit of 10 minutes is
// just reached, so the display closes and the screen locks.
TEST_F(DisplayReactions, scheduledLockAfterMinutesOfDisplay)
{
    m_app->defaults().setInteger("lockAfterMinutes", 10);
    display().show(Start::ByUser);
    advance(600);
    m_app->away().lockTimeUp();
    EXPECT_EQ(display().window(), nullptr);
    EXPECT_EQ(lock().lockRequests, 1);

    lock().setLocked(false);
    display().show(Start::ByUser);
    // Raised while the display is already open: 600 seconds are now short of 20 minutes. This
    // shows that the limit is read again when the time is up, not fixed at show().
    m_app->defaults().setInteger("lockAfterMinutes", 20);
    advance(600);
    m_app->away().lockTimeUp();
    EXPECT_NE(display().window(), nullptr) << "a raised value skips the lock";
}

// The first launch stores welcomeSeen as soon as the window opens, not when the user reaches Done.
// The second controller reads the same folder and opens no window.
TEST(AppLaunch, welcomeShowsOnceAtFirstLaunch)
{
    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    {
        AppController app(fakes);
        app.launch();
        ASSERT_NE(app.welcomeWindow(), nullptr);
        EXPECT_TRUE(app.welcomeWindow()->isVisible());
        EXPECT_TRUE(app.defaults().boolValue("welcomeSeen"));
        ASSERT_NE(app.autoStart(), nullptr);
        EXPECT_EQ(app.autoStart()->interval(), seconds(15));

        // Walking through to Done closes the window; the application keeps
        // running in the background (this host has no tray to put an item in).
        auto *window = qobject_cast<WelcomeWindow *>(app.welcomeWindow());
        ASSERT_NE(window, nullptr);
        WelcomeView *view = window->content();
        ASSERT_NE(view, nullptr);
        // Goes page by page until there is no Continue button left, so the test does not depend on
        // the number of pages.
        while (view->button(WelcomeButton::Continue))
            view->button(WelcomeButton::Continue)->click();
        view->button(WelcomeButton::Done)->click();
        EXPECT_FALSE(window->isVisible());
        // The content is gone once Done is clicked, so view must not be used from here on; the
        // window itself remains and is merely hidden.
        EXPECT_EQ(window->content(), nullptr);
        EXPECT_TRUE(app.defaults().boolValue("welcomeSeen"));
        EXPECT_NE(app.autoStart(), nullptr);
        EXPECT_NE(app.display(), nullptr);
    }
    {
        AppController app(fakes);
        app.launch();
        EXPECT_EQ(app.welcomeWindow(), nullptr);
    }
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// With the test host variable set, welcomeSeen stays false too, so a later ordinary launch from
// the same folder could still show the welcome.
TEST(AppLaunch, aTestHostOpensNoWelcomeAndStoresNothingOfIt)
{
    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    qputenv("VELMARCH_TEST_HOST", "1");
    {
        AppController app(fakes);
        app.launch();
        EXPECT_EQ(app.welcomeWindow(), nullptr);
        EXPECT_FALSE(app.defaults().boolValue("welcomeSeen"));
    }
    qunsetenv("VELMARCH_TEST_HOST");
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// The first launch turns the older deck key into the stored boards; Board1, which has no older key
// here, gets its default widgets.
TEST(AppLaunch, storesTheBoardsOnceFromTheOlderKeys)
{
    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    // Lists the widget names of one board. Text that is absent or cannot be read gives an empty
    // list, which fails the comparison instead of reading an empty optional.
    const auto kinds = [](const std::optional<QString> &stored, Face face) {
        QStringList names;
        const std::optional<BoardDocument> read = BoardDocument::read(stored.value_or(QString()));
        for (const WidgetInstance &widget :
             read ? read->board(face).widgets : QList<WidgetInstance>())
            names.append(storedName(widget.kind));
        return names;
    };
    QString first;
    {
        AppController app(fakes);
        app.defaults().setString("deck.deck2", "photos,note");
        app.launch();
        const std::optional<QString> stored = app.defaults().storedString("widgetBoards");
        EXPECT_EQ(kinds(stored, Face::Board2), (QStringList{"photos", "note"}));
        EXPECT_EQ(kinds(stored, Face::Board1), (QStringList{"digitalClock", "away"}));
        first = stored.value_or(QString());
        // Changes the older key after the boards are stored. If the second launch converted again,
        // Board2 would hold calendar and weather and the stored text would differ from first.
        app.defaults().setString("deck.deck2", "calendar,weather");
    }
    {
        AppController app(fakes);
        app.launch();
        EXPECT_EQ(app.defaults().storedString("widgetBoards"), first);
    }
    qunsetenv("VELMARCH_CONFIG_DIR");
}

TEST(AppLaunch, aLaunchWithNothingToChangeLeavesTheSettingsFileAlone)
{
    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    {
        AppController app(fakes);
        app.defaults().setBool("welcomeSeen", true);
        app.launch();
    }
    QFile file(config.filePath("defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Set back an hour, so a rewrite of the same bytes shows too.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // ReadWrite leaves the contents in place, where WriteOnly alone would truncate the file. The
    // file has to be open for setFileTime() to work.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(earlier, QFileDevice::FileModificationTime));
    file.close();
    {
        AppController app(fakes);
        app.launch();
        app.display()->show(Start::ByUser);
        ASSERT_TRUE(QTest::qWaitFor([&app] { return app.sources() != nullptr; }));
        // Gives delayed writes a moment in the event loop to show themselves before the file is
        // compared.
        QTest::qWait(50);
        app.display()->dismiss(Lock::No);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Compared in whole seconds, since a file system may store times more coarsely than QDateTime
    // holds them.
    EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), earlier.toSecsSinceEpoch());
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// Destroys the controller with both windows open and no dismiss() first. The QPointers turn null
// when their widgets are deleted, so a window that outlived the application would be caught.
TEST(AppLaunch, goesWithItsWindowsWhileTheDisplayShows)
{
    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    QPointer<QWidget> displayWindow;
    QPointer<QWidget> welcome;
    {
        AppController app(fakes);
        app.launch();
        app.display()->show(Start::ByUser);
        displayWindow = app.display()->window();
        welcome = app.welcomeWindow();
        ASSERT_NE(displayWindow, nullptr);
        ASSERT_NE(welcome, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&app] { return app.sources() != nullptr; }));
        EXPECT_TRUE(app.sources()->isRunning());
    }
    EXPECT_EQ(displayWindow, nullptr);
    EXPECT_EQ(welcome, nullptr);
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// The automatic start still exists without an idle service, and a tick called by hand must cope
// with its absence and open nothing.
TEST(AppLaunch, withoutIdleTimeTheDisplayNeverOpensByItself)
{
    QTemporaryDir config;
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    AppController app([] {
        PlatformServices services = fakes();
        services.idle.reset();
        return services;
    });
    app.defaults().setBool("welcomeSeen", true);
    app.launch();
    app.autoStart()->tick();
    EXPECT_EQ(app.display()->window(), nullptr);
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// Three presses: the first hides the permanent display and sets hiddenByUser, the second opens an
// ordinary display, the third closes that one and leaves the flag false.
TEST_F(DisplayReactions, theHotKeyHidesAPermanentDisplayWithoutLocking)
{
    display().show(QGuiApplication::primaryScreen(), Kind::Permanent, Start::ByUser);
    m_app->hotKeyPressed();
    EXPECT_EQ(display().window(), nullptr);
    EXPECT_TRUE(display().hiddenByUser());
    EXPECT_EQ(lock().lockRequests, 0);

    m_app->hotKeyPressed();
    ASSERT_NE(display().window(), nullptr);
    EXPECT_FALSE(display().isPermanent()) << "one screen: the ordinary display opens";
    m_app->hotKeyPressed();
    EXPECT_EQ(display().window(), nullptr);
    EXPECT_FALSE(display().hiddenByUser());
}

TEST_F(DisplayReactions, breaksShowTheJobsAndTheDisplayEndsARestAsTaken)
{
    BreakController &breaks = *m_app->breaks();
    EXPECT_TRUE(breaks.isStarted());
    EXPECT_EQ(&breaks.jobs(), &m_app->jobs());
    // No break is on record in a fresh settings folder, and that is reported as infinity, not as
    // zero.
    EXPECT_EQ(breaks.secondsSinceBreak(m_clock.now()), std::numeric_limits<double>::infinity());

    m_app->defaults().setBool(BreakSettings::On, true);
    breaks.restNow();
    ASSERT_TRUE(breaks.phase().is(BreakPhase::State::Resting));
    ASSERT_NE(m_app->sources(), nullptr);
    EXPECT_TRUE(m_app->sources()->isRunning()) << "a rest keeps the jobs' sources running";

    // Opening the display ends the rest and counts it as taken, though the clock has not moved
    // since restNow(). The sources now run for the display, and stop when it is dismissed.
    display().show(Start::ByUser);
    EXPECT_TRUE(breaks.phase().is(BreakPhase::State::Counting));
    EXPECT_EQ(breaks.stats().day(m_clock.now()).taken, 1);
    display().dismiss(Lock::No);
    EXPECT_FALSE(m_app->sources()->isRunning());
}
