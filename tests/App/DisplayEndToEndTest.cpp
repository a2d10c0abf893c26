/*
 * Drives the staged application from outside and judges it by its log, its windows, its pixels and
 * its stored settings. Jobs arrive through dbus-send, keys through xdotool, and the pointer is
 * moved and clicked on the test's X server. The application and the tools get the same
 * environment, so that they meet on one display and one bus. Settings are written before the
 * launch, save where a test lengthens the idle time of a running application. Waits move forward
 * through the collected output, so the order of the waits is the order in which the lines have to
 * come.
 */
#include "Core/Settings/Defaults.h"
#include "Core/Timers/TimerRun.h"
#include "Faces/Timers/TimersFace.h"
#include "Support/CommandSend.h"
#include "Support/QtPrinters.h"
#include "Support/StagedApp.h"
#include "UI/Display/FaceControls.h"
#include "UI/Panels/Glass.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// A ceiling in milliseconds, not a pause: the waits that use it end as soon as their condition
// holds, so only a failing run sits it out.
constexpr int WaitMs = 30000;

// The staged application on a private X server and a private bus, idle from
// the start, with one idle minute lasting a second.
class DeskDisplay : public StagedApp
{
protected:
    void SetUp() override
    {
        // The first test runs on exactly these settings, and expects this face and this idle
        // start; the tests that need others rewrite the file before they launch.
        stage(
            R"({"idleMinutes": 1, "welcomeSeen": true, "clockSeconds": true, "currentFace": "digitalClock"})");
        // The bus is asked for its address only once staging has succeeded.
        if (staged())
            m_address = m_bus->address();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        // The tests wait for text in the application's output, and this rule lets the debug
        // messages of its velmarch categories through to it.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        return env;
    }

    QString run(const QString &program, const QStringList &arguments)
    {
        return runTool(environment(), program, arguments, WaitMs);
    }

    // dbus-send splits the dictionary at its commas into keys and values in turn:
    // "id,cmd:e2e,title,Build" becomes id = cmd:e2e and title = Build. A value therefore cannot
    // hold a comma itself.
    void send(const QString &dictionary)
    {
        run(QStringLiteral("dbus-send"), commandSend(dictionary));
    }

    // Replaces the stored settings before the launch.
    void writeDefaults(const QByteArray &json)
    {
        // The file is replaced, not merged: a key left out of the new text loses the value SetUp
        // gave it. Leaving out welcomeSeen is how the welcome test gets its welcome.
        QFile file(QDir(m_configPath).filePath(QStringLiteral("defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    QString m_address;
};

} // namespace

TEST_F(DeskDisplay, opensByItselfTakesArrowsClosesOnAKeyAndSummarisesTheJobs)
{
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));

    ASSERT_TRUE(appSays(QStringLiteral("display opened on digitalClock, by idle")))
        << m_output.toStdString();

    // The window covers the whole screen, with or without a window manager.
    const QSize screen = screenSize(environment());
    // Written as xwininfo writes a size, for example 1920x1080, so that the captured text can be
    // compared directly.
    const QString size = QString::number(screen.width()) + QLatin1Char('x')
                         + QString::number(screen.height());
    QString tree;
    const QDeadlineTimer mapped(WaitMs);
    // The window may be mapped some time after the log line, so the tree is read until the title
    // appears. If it never does, the last tree read fails the match below and is printed with it.
    while (!mapped.hasExpired()) {
        tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (tree.contains(QStringLiteral("\"Velmarch Desk Display\": (\"velmarch-app\"")))
            break;
    }
    // Captures the width and height and accepts only the offset +0+0, so a window of the right
    // size in the wrong place does not match either.
    const QRegularExpression windowRe(
        QStringLiteral("\"Velmarch Desk Display\": \\([^)]*\\)\\s+(\\d+x\\d+)\\+0\\+0"));
    const QRegularExpressionMatch window = windowRe.match(tree);
    ASSERT_TRUE(window.hasMatch()) << tree.toStdString();
    EXPECT_EQ(window.captured(1), size);

    // A message without a state reports the job as running. The later message with the same id and
    // the state done updates this job and does not add a second one.
    send(QStringLiteral("dict:string:string:id,cmd:e2e,title,Build"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
    EXPECT_TRUE(appSays(QStringLiteral("display face analogClock"))) << m_output.toStdString();

    send(QStringLiteral("dict:string:string:id,cmd:e2e,title,Build,state,done"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" done"))) << m_output.toStdString();

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("q")});
    EXPECT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("away summary: \"Build\" done"))) << m_output.toStdString();
}

namespace {

// The whole root window of the test X server.
QImage screenshot(const QString &display)
{
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object is still released with xcb_disconnect.
    xcb_connection_t *connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    // Takes the first screen of the server, whatever screen number the display string names.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    QImage image;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection,
                                                       xcb_get_image(connection,
                                                                     XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                     screen->root,
                                                                     0,
                                                                     0,
                                                                     screen->width_in_pixels,
                                                                     screen->height_in_pixels,
                                                                     ~0u),
                                                       nullptr);
    // Format_RGB32 reads four bytes a pixel, which suits the usual 24-bit screen. A failed request
    // or another depth leaves the image null, and the caller has to expect that.
    if (reply && reply->depth == 24) {
        // QImage only wraps the bytes inside the reply here. The deep copy has to be made before
        // the reply is freed, or the returned image would point at freed memory.
        image = QImage(xcb_get_image_data(reply),
                       screen->width_in_pixels,
                       screen->height_in_pixels,
                       QImage::Format_RGB32)
                    .copy();
    }
    // The reply was allocated by xcb for the caller to free; free also accepts the null reply of a
    // failed request.
    std::free(reply);
    xcb_disconnect(connection);
    return image;
}

// True as soon as one pixel of the area has each channel within the tolerance. With (191, 33, 38)
// and 3, red may be 188 to 194, green 30 to 36 and blue 35 to 41. The area has to lie inside the
// image.
bool hasColor(const QImage &image, const QRect &area, QColor color, int tolerance)
{
    // QRect's bottom and right are the last row and column inside it, hence <=: QRect(4, 1070, 8,
    // 8) covers rows 1070 to 1077 and columns 4 to 11.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance
                && qAbs(c.green() - color.green()) <= tolerance
                && qAbs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(DeskDisplay, awayFaceShowsTheJobsAndTheSummaryListsThemOnReturn)
{
    const QString defaults = QDir(m_configPath).filePath(QStringLiteral("defaults.json"));
    // Hides the fixture's method of the same name. Only the idle minutes vary, so the second call,
    // made while the application runs, changes nothing else.
    const auto writeDefaults = [&](int idleMinutes) {
        QFile file(defaults);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            // By day's colours whatever the hour the test runs at.
            QStringLiteral(
                R"({"idleMinutes": %1, "welcomeSeen": true, "currentFace": "away", "nightMode": "off"})")
                .arg(idleMinutes)
                .toUtf8());
    };
    writeDefaults(1);
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on away, by idle")))
        << m_output.toStdString();

    send(QStringLiteral("dict:string:string:id,cmd:deploy,title,Deploying"));
    send(QStringLiteral("dict:string:string:id,cmd:fail,title,false,state,failed"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:fail\" failed"))) << m_output.toStdString();

    // Both rows under the clock on a face flooded in the failed colour: the
    // symbols sit in the rows' centres at 1920×1080.
    const QColor failed(191, 33, 38);
    QImage shot;
    const QDeadlineTimer painted(WaitMs);
    while (!painted.hasExpired()) {
        shot = screenshot(m_display);
        // The probe sits in the bottom left corner, away from the rows, and turns to the failed
        // colour only when the flooded face has been painted.
        if (!shot.isNull() && hasColor(shot, QRect(4, 1070, 8, 8), failed, 3))
            break;
        QThread::msleep(100);
    }
    ASSERT_FALSE(shot.isNull());
    // The areas probed below are fixed pixel positions, which mean nothing on a screen of another
    // size.
    ASSERT_EQ(shot.size(), QSize(1920, 1080)) << "the test X server is 1920×1080";
    EXPECT_TRUE(hasColor(shot, QRect(4, 1070, 8, 8), failed, 3)) << "the face floods";
    // The failed job was sent second but is expected in the upper row, at 390, with the running
    // one below it at 712.
    EXPECT_TRUE(hasColor(shot, QRect(130, 390, 100, 100), Qt::white, 20)) << "the failed row";
    EXPECT_TRUE(hasColor(shot, QRect(130, 712, 100, 100), Qt::white, 20)) << "the running row";

    // The display should not open again by itself while the panel shows.
    writeDefaults(60);
    // No log line is awaited to tell that the new settings were taken in, so a fixed pause comes
    // before the key that closes the display. From then on, 60 idle minutes last 60 seconds
    // instead of one.
    QThread::msleep(1500);
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("q")});
    ASSERT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("summary shown: \"false\""))) << m_output.toStdString();

    QString tree;
    // The panel is 400 wide and centred at the top: (1920 - 400) / 2 = 760, and 12 down. Its
    // height may be anything.
    const QRegularExpression panelRe(
        QStringLiteral("\"While you were away\": \\([^)]*\\)\\s+400x(\\d+)\\+760\\+12"));
    const QDeadlineTimer mapped(WaitMs);
    while (!mapped.hasExpired() && !panelRe.match(tree).hasMatch())
        tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    ASSERT_TRUE(panelRe.match(tree).hasMatch()) << tree.toStdString();
    const QColor glass = Glass::fill(Glass::Backing::Opaque);
    const QDeadlineTimer drawn(WaitMs);
    // Looks first and sleeps only between tries: the comma expression runs when the colour is
    // missing and time is left, and its true keeps the loop going. The probe starts 20 pixels
    // inside the panel's left edge at 760.
    do {
        shot = screenshot(m_display);
    } while (!hasColor(shot, QRect(780, 50, 20, 20), glass, 2) && !drawn.hasExpired()
             && (QThread::msleep(100), true));
    EXPECT_TRUE(hasColor(shot, QRect(780, 50, 20, 20), glass, 2))
        << "opaque glass without a compositor";
}

// Someone who walks away while the welcome shows comes back to the welcome,
// not to the display over it; the idle time counts from its closing.
TEST_F(DeskDisplay, theIdleStartWaitsForTheWelcomeToClose)
{
    ASSERT_NO_FATAL_FAILURE(writeDefaults(R"({"idleMinutes": 1, "currentFace": "digitalClock"})"));
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));

    QString welcome;
    const QDeadlineTimer mapped(WaitMs);
    // xdotool prints one window id a line and nothing while no visible window has the name, so the
    // first line stays empty until the welcome is mapped.
    while (welcome.isEmpty() && !mapped.hasExpired())
        welcome = run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"),
                       QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"),
                       QStringLiteral("Welcome to Velmarch")})
                      .section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(welcome.isEmpty()) << m_output.toStdString();
    // Several idle minutes of a second each go by.
    EXPECT_FALSE(appSays(QStringLiteral("display opened"), 5000)) << m_output.toStdString();

    // The key goes to whichever window has the focus, so the welcome is given it first, and --sync
    // waits until it has it.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), welcome});
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(appSays(QStringLiteral("display opened on digitalClock, by idle")))
        << m_output.toStdString();
}

// A video module cut short (a damaged install) maps its segments past the end
// of its file: refused with one log line, the display goes on without the
// video, as when the module is missing.
TEST_F(DeskDisplay, aVideoModuleCutShortIsOneLogLineAndNoVideo)
{
    // A copy of the staged install whose video module lost its second half.
    QTemporaryDir prefix;
    // The copy keeps the stage's layout of bin and lib/velmarch/modules, and the stage itself
    // stays whole for the other tests.
    const QDir stage(QStringLiteral(VELMARCH_STAGE_DIR));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("lib/velmarch/modules")));
    const QString app = prefix.filePath(QStringLiteral("bin/velmarch-app"));
    ASSERT_TRUE(QFile::copy(stage.filePath(QStringLiteral("bin/velmarch-app")), app));
    const QDir modules(stage.filePath(QStringLiteral("lib/velmarch/modules")));
    for (const QString &name : modules.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        const QString copy = prefix.filePath(QStringLiteral("lib/velmarch/modules/") + name);
        ASSERT_TRUE(QFile::copy(modules.filePath(name), copy));
        // The other modules are copied whole, so a missing video can only come from this one.
        if (name == QStringLiteral("backdrop-video.so")) {
            ASSERT_TRUE(QFile::resize(copy, QFileInfo(copy).size() / 2));
        }
    }
    ASSERT_NO_FATAL_FAILURE(
        writeDefaults(QStringLiteral(R"({"idleMinutes": 1, "welcomeSeen": true,
        "currentFace": "digitalClock", "backdrop": "video", "backdropFile": "%1"})")
                          .arg(QStringLiteral(VELMARCH_TEST_DATA "/backdrops/clip.webm"))
                          .toUtf8()));

    // The program to start is the copy, not the staged one, so the process is set up here. Merged
    // channels bring standard error into the output that is searched.
    m_app.setProcessEnvironment(environment());
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    m_app.start(app, {});
    ASSERT_TRUE(m_app.waitForStarted(WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on digitalClock, by idle")))
        << m_output.toStdString();
    EXPECT_EQ(m_output.count(QStringLiteral("backdrop-video.so\" \"cut short")), 1)
        << m_output.toStdString();

    // Still there and answering.
    send(QStringLiteral("dict:string:string:id,cmd:e2e,title,Build"));
    EXPECT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();
    // Touching a mapped page past the end of its file raises SIGBUS, which would have ended the
    // process by now.
    EXPECT_EQ(m_app.state(), QProcess::Running);
}

namespace {

// The timer the application stored.
std::optional<TimerRun> storedRun(const QString &configPath)
{
    // Each call opens the settings anew, so a repeated call can see what the application has
    // stored in the meantime. Nothing stored gives an empty result.
    const Defaults stored(configPath);
    const std::optional<QByteArray> data = stored.storedData(TimerRun::Key);
    return data ? TimerRun::decoded(*data) : std::nullopt;
}

// Words for a failure message. Running is tested before reset, and a run that is neither counts as
// paused.
const char *stateOf(const std::optional<TimerRun> &run)
{
    if (!run)
        return "none stored";
    return run->isRunning() ? "running" : run->isReset() ? "reset" : "paused";
}

} // namespace

// Someone who clicks to end the display must not lose a running countdown
// that lies, hidden, under the pointer: until the pointer moves, a click
// anywhere ends the display. Once it moves, the shown Reset takes the click.
TEST_F(DeskDisplay, aClickInPlaceOverTheHiddenResetEndsTheDisplayAndTheTimerRunsOn)
{
    ASSERT_NO_FATAL_FAILURE(writeDefaults(
        R"({"idleMinutes": 1, "welcomeSeen": true, "nightMode": "off", "burnInShift": false,
            "facesOn": ["timers", "digitalClock"], "currentFace": "timers"})"));
    // Ten minutes begun five seconds ago leave 9:55, far more than all the waits below together,
    // so the countdown cannot run out during the test.
    TimerRun countdown;
    countdown.minutes = 10;
    countdown.start(QDateTime::currentDateTimeUtc().addSecs(-5));
    Defaults(m_configPath).setData(TimerRun::Key, countdown.encoded());
    // The later comparison uses this copy, which has been encoded and decoded like the one read
    // after the click, and not the object built above.
    const std::optional<TimerRun> stored = storedRun(m_configPath);
    ASSERT_TRUE(stored && stored->isRunning());

    // Where Reset shows on the timer's page, which reaches 8 past every edge.
    const QSize screen = screenSize(environment());
    // On a 1920×1080 screen this is a page from (-8, -8) that measures 1936×1096.
    const QRectF page = QRectF(QPointF(), QSizeF(screen)).adjusted(-8, -8, 8, 8);
    // Stays null, at (0, 0), if no button is titled Reset, which the assertion after the loop
    // catches. The place comes from the face's own layout, so it follows a change there.
    QPoint reset;
    for (const TimersFace::Button &button :
         TimersFace::layout(countdown, QDateTime::currentDateTimeUtc(), page, 1.0, true).buttons) {
        if (button.title == u"Reset"_qs)
            reset = button.rect.center().toPoint();
    }
    ASSERT_FALSE(reset.isNull()) << "a running countdown offers Reset";
    // The pointer is parked before the launch, so that the display opens over it and sees no
    // movement before the click.
    movePointer(environment(), reset);

    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on timers, by idle")))
        << m_output.toStdString();
    clickInPlaceOnTheDisplay(environment());
    EXPECT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    EXPECT_EQ(storedRun(m_configPath), stored)
        << "the countdown runs on; it is " << stateOf(storedRun(m_configPath));

    // Idle again, the display opens again; after its first seconds a
    // movement only shows the controls, and the click reaches Reset.
    ASSERT_TRUE(appSays(QStringLiteral("display opened on timers, by idle")))
        << m_output.toStdString();
    QTest::qWait(11000);
    // The pointer already rests on the centre of Reset, so the target is three pixels off in each
    // direction: the same point again would be no movement.
    moveAndClick(environment(), reset + QPoint(3, 3));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<TimerRun> now = storedRun(m_configPath);
            return now && now->isReset();
        },
        5000));
    // What the application has written since the last wait is fetched first. The search then
    // starts at m_read, past the "display closed" of the first click, which would otherwise be
    // found.
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_EQ(m_output.indexOf(QStringLiteral("display closed"), m_read), -1)
        << m_output.toStdString();
}

// The hidden chevron takes no click either: the display ends on its face.
TEST_F(DeskDisplay, aClickInPlaceOverTheHiddenNextFaceChevronEndsTheDisplayOnItsFace)
{
    ASSERT_NO_FATAL_FAILURE(writeDefaults(
        R"({"idleMinutes": 1, "welcomeSeen": true, "facesOn": ["digitalClock", "analogClock"],
            "currentFace": "digitalClock"})"));
    // Matches the settings above: two faces, with the first one showing, so that the computed
    // chevron is the one the display would have.
    FaceControls::State first;
    first.count = 2;
    first.index = 0;
    const QRectF window(QPointF(), QSizeF(screenSize(environment())));
    movePointer(
        environment(),
        FaceControls::layout(window, first, FaceControls::titleFont()).nextFace.center().toPoint());

    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on digitalClock, by idle")))
        << m_output.toStdString();
    clickInPlaceOnTheDisplay(environment());
    EXPECT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    // Searches the output from its very beginning. A click taken by the chevron would have logged
    // "display face analogClock", as the Right key does in the first test.
    EXPECT_EQ(m_output.indexOf(QStringLiteral("display face")), -1) << m_output.toStdString();
}
