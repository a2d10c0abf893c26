/*
 * Runs the application end to end on a private session bus, with its settings in a temporary
 * directory. The tests that build an AppController make this process the first instance; two of
 * them then start the staged binary, which hands its request over the bus and exits. Both sides
 * must share one bus address and one config directory: the controller gets them through qputenv,
 * the child through appEnvironment(). The tray tests run the staged binary as the first instance
 * instead and follow it by its log. Conditions are polled with QTest::qWaitFor, which keeps this
 * process handling events meanwhile.
 */
#include "App/AppController.h"
#include "Support/FakePlatform.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/LookPacks/DeskPack.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakePowerState.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/Fakes/FakeStatusNotifierWatcher.h"
#include "Support/ManualClock.h"
#include "Support/PrivateBus.h"
#include "Support/QtPrinters.h"
#include "Support/StopProcess.h"
#include "UI/Display/DisplayController.h"
#include "UI/Settings/AppearanceSettings.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Welcome/WelcomeView.h"

#include <QAbstractButton>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// An upper bound only: the waits return as soon as their condition holds, so the length costs time
// only when a test fails.
constexpr int WaitMs = 30000;

// Handed to AppController as a function, so the controller makes its own set of services by
// calling it.
PlatformServices fakes()
{
    return fakePlatform();
}

// Renders the widget itself instead of reading the screen, a few pixels in from the corner, where
// the callers expect plain background.
QColor cornerOf(QWidget *window)
{
    return window->grab().toImage().pixelColor(4, 4);
}

// Allows each channel to be off by 3, so that small rounding in painting does not count: a red of
// 20 matches 23 but not 24. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
           && std::abs(a.blue() - b.blue()) <= 3;
}

// Starts from the environment of the test run and overrides only what ties the child to this test:
// its platform, its log, its settings and its bus.
QProcessEnvironment appEnvironment(const QString &bus,
                                   const QString &config,
                                   const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // The tray tests wait for log text, so the velmarch categories are on down to debug level, and
    // the next line sends the log to stderr even without a terminal.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMARCH_CONFIG_DIR"), config);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    return env;
}

} // namespace

// The application in this process, as the first instance; the staged
// application started again hands over to it.
TEST(SettingsEndToEnd, aSecondLaunchOpensSettingsWhereThePaletteRepaintsTheDisplay)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    QTemporaryDir config;
    // Both variables are set before the controller is built, as neither the address nor the
    // directory is passed to it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    // The controller gets only a pointer to the clock. Declared first, the clock outlives it even
    // when an ASSERT leaves the test early.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(11, 0), QTimeZone::utc()));
    auto app = std::make_unique<AppController>(fakes, &clock);
    // Stored before start(), which would otherwise welcome the user as on a first launch.
    app->defaults().setBool("welcomeSeen", true);
    app->defaults().setString("nightMode", "off");
    // This instance has to be running before the second process starts, or that one would have
    // nobody to hand over to.
    ASSERT_EQ(app->start(), AppController::Launch::Running);

    app->display()->show(DisplayController::Start::ByUser);
    QWidget *display = app->display()->window();
    ASSERT_TRUE(display);
    // No theme has been stored, so the display is expected in the dark one.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return near(cornerOf(display), Theme::dark().background.toColor()); },
                        WaitMs));

    QProcess second;
    second.setProcessEnvironment(appEnvironment(bus.address(), config.path(), "offscreen"));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
    // Polled, not waitForFinished(): the first instance lives in this process and can take the
    // handover only while events are handled here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, WaitMs));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    auto *settings = qobject_cast<SettingsWindow *>(app->settingsWindow());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->isVisible());
    ASSERT_TRUE(settings->view());
    EXPECT_EQ(settings->view()->page(), SettingsPage::General);

    // Clicks on the real widgets take the path a user takes, so the row, the page and the swatch
    // are all exercised, not just the stored value.
    QTest::mouseClick(settings->view()->rowFor(SettingsPage::Appearance), Qt::LeftButton);
    auto *appearance = settings->view()->pageAs<AppearanceSettings>();
    ASSERT_TRUE(appearance);
    QAbstractButton *paper = appearance->swatch(Theme::paper().id);
    ASSERT_TRUE(paper);
    QTest::mouseClick(paper, Qt::LeftButton);
    // The choice must be stored by the time the click returns; only the repaint is given time.
    EXPECT_EQ(app->defaults().storedString("theme"), Theme::paper().id);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return near(cornerOf(display), Theme::paper().background.toColor()); },
                        WaitMs))
        << cornerOf(display).name().toStdString();

    // Closing drops the content; the next opening starts afresh on General.
    settings->close();
    EXPECT_FALSE(settings->view());
    app->display()->dismiss(DisplayController::Lock::No);
    // Destroyed before the variable is unset, so nothing in the controller can look for its
    // settings elsewhere on the way out.
    app.reset();
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// A first launch welcomes the user once; finishing the walkthrough leaves
// the application running with nothing on screen.
TEST(WelcomeEndToEnd, aFirstLaunchWelcomesOnceAndDoneLeavesTheApplicationRunning)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    QTemporaryDir config;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(11, 0), QTimeZone::utc()));
    auto app = std::make_unique<AppController>(fakes, &clock);
    // The config directory is still empty and nothing was stored beforehand, which makes this a
    // first launch.
    ASSERT_EQ(app->start(), AppController::Launch::Running);

    // Checked before any button is pressed: the welcome counts as seen even if the user never
    // finishes it.
    EXPECT_TRUE(app->defaults().boolValue("welcomeSeen")) << "stored before the window shows";
    auto *window = qobject_cast<WelcomeWindow *>(app->welcomeWindow());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    WelcomeView *view = window->content();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->flow().step, 0);
    // The view opens on step 0, so StepCount - 1 clicks reach the last step; with four steps, that
    // is three clicks ending on step 3. A disabled button ignores click(), which the step check
    // below would show.
    for (int step = 1; step < WelcomeFlow::StepCount; ++step)
        view->button(WelcomeButton::Continue)->click();
    ASSERT_EQ(view->flow().step, WelcomeFlow::StepCount - 1);
    view->button(WelcomeButton::Done)->click();
    // Done hides the window and drops its content but keeps the window object, so view must not be
    // used from here on.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->content(), nullptr);
    EXPECT_FALSE(app->display()->window()) << "finishing shows nothing";
    // Asked with an empty environment, so no variable of the test run can sway the answer; only
    // the stored settings count.
    EXPECT_FALSE(AppController::welcomeShowsAtLaunch(app->defaults(), QProcessEnvironment()));

    app.reset();
    qunsetenv("VELMARCH_CONFIG_DIR");
}

// Opening a theme pack from the file manager starts the application with its
// path; the running instance imports it on the Appearance page.
TEST(SettingsEndToEnd, aLaunchWithAThemePackImportsItIntoTheRunningInstance)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    QTemporaryDir config;
    QTemporaryDir files;
    {
        // A store of its own, used just to produce the pack, so the running instance learns of the
        // theme through the import alone.
        Defaults elsewhere(files.filePath(QStringLiteral("elsewhere")));
        registerAll(elsewhere);
        elsewhere.setString("theme", Theme::nord().id);
        QFile pack(files.filePath(QStringLiteral("mine.velmarch")));
        ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
        // The end of this block destroys the QFile, which flushes and closes it, so the second
        // process finds the pack complete.
        pack.write(DeskPack::gathered(elsewhere).data());
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(11, 0), QTimeZone::utc()));
    auto app = std::make_unique<AppController>(fakes, &clock);
    app->defaults().setBool("welcomeSeen", true);
    ASSERT_EQ(app->start(), AppController::Launch::Running);
    // Without this check, a theme that was already in place would let the last one pass with no
    // import.
    EXPECT_NE(app->defaults().string("theme"), Theme::nord().id);

    // A name relative to the second launch's folder still finds the file.
    QProcess second;
    second.setProcessEnvironment(appEnvironment(bus.address(), config.path(), "offscreen"));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(files.path());
    second.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {"mine.velmarch"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, WaitMs));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    // Read with no further wait: once the second process has exited, the import must already have
    // been carried out here.
    auto *settings = qobject_cast<SettingsWindow *>(app->settingsWindow());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->view());
    EXPECT_EQ(settings->view()->page(), SettingsPage::Appearance);
    auto *appearance = settings->view()->pageAs<AppearanceSettings>();
    ASSERT_TRUE(appearance);
    EXPECT_TRUE(appearance->packMessage()->text().startsWith("Imported: "))
        << appearance->packMessage()->text().toStdString();
    EXPECT_EQ(app->defaults().string("theme"), Theme::nord().id);

    settings->close();
    app.reset();
    qunsetenv("VELMARCH_CONFIG_DIR");
}

namespace {

// The staged binary on a real X display, with a bus and settings of its own for each test. Tests
// launch m_app, follow it with appSays() and use m_second for a later launch.
class TrayApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body but not TearDown(), which therefore also meets
        // processes that were never started.
        m_display = qEnvironmentVariable("VELMARCH_TEST_DISPLAY");
        if (m_display.isEmpty())
            GTEST_SKIP() << "VELMARCH_TEST_DISPLAY is not set";
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed or did not start";
        ASSERT_TRUE(m_config.isValid());
        QFile file(m_config.filePath(QStringLiteral("defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"welcomeSeen": true})");
    }

    void TearDown() override
    {
        // Stopped here, while the bus still runs: m_bus goes only with the fixture, after
        // TearDown().
        for (QProcess *process : {&m_app, &m_second})
            stopProcess(*process, WaitMs);
        // Qt keeps a named connection until it is closed, and connectToBus() would return the old
        // one for the same name.
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    }

    void launch(QProcess &process)
    {
        QProcessEnvironment env = appEnvironment(m_bus->address(), m_config.path(), "xcb");
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
        // Tells only that the process runs; whether it is ready shows in its log.
        ASSERT_TRUE(process.waitForStarted(WaitMs));
    }

    // Waits for the text while this process keeps serving the bus.
    bool appSays(const QString &text)
    {
        // The output piles up, so text split over two reads is still found, and text that came
        // before the call matches at once.
        return QTest::qWaitFor(
            [&] {
                m_output += QString::fromUtf8(m_app.readAll());
                return m_output.contains(text);
            },
            WaitMs);
    }

    QString m_display;
    std::unique_ptr<PrivateBus> m_bus;
    QTemporaryDir m_config;
    QProcess m_app;
    QProcess m_second;
    QString m_output;
};

} // namespace

TEST_F(TrayApplication, registersWithTheTrayHostAndOpensThePanelOnAClick)
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("watcher"));
    ASSERT_TRUE(bus.isConnected());
    FakeStatusNotifierWatcher watcher;
    // Served before the launch, so the application finds a tray host when it looks for one.
    ASSERT_TRUE(watcher.serve(bus));

    launch(m_app);
    ASSERT_TRUE(appSays(QStringLiteral("tray item shown"))) << m_output.toStdString();
    // The log line does not prove that the registration has arrived here, and the click needs the
    // sender it came from.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, WaitMs))
        << "the item never registered\n"
        << m_output.toStdString();

    // The host's click on the item.
    const QDBusMessage click = QDBusMessage::createMethodCall(watcher.sender,
                                                              QStringLiteral("/StatusNotifierItem"),
                                                              QStringLiteral(
                                                                  "org.kde.StatusNotifierItem"),
                                                              QStringLiteral("Activate"))
                               << 10 << 10;
    // The reply is not awaited; the log shows whether the click worked. The two numbers are the
    // screen position that Activate takes.
    bus.asyncCall(click);
    EXPECT_TRUE(appSays(QStringLiteral("menu panel opened"))) << m_output.toStdString();
}

TEST_F(TrayApplication, withoutATraySettingsOpenOnASecondLaunch)
{
    // Nobody serves a watcher on this bus, which is what makes the application report no tray.
    launch(m_app);
    ASSERT_TRUE(appSays(QStringLiteral("no system tray"))) << m_output.toStdString();
    launch(m_second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_second.state() == QProcess::NotRunning; }, WaitMs));
    EXPECT_EQ(m_second.exitCode(), 0);
    // Only the output of m_app is searched, so it is the first instance that must have opened the
    // settings.
    EXPECT_TRUE(appSays(QStringLiteral("settings opened"))) << m_output.toStdString();
}
