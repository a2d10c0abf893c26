/*
 * Checks the desktop signals that decide whether a break should wait. Desktop entry files are
 * parsed for categories and names, and window rectangles are compared with the screens. Then fakes
 * for idle time, calls, input and the front window feed DesktopBreakSensors, and smartPause is
 * asked for its reason as they change. The sensors read their sources afresh on each question, so
 * a test alters a fake and asks the same object again. The last test covers Wayland, where idle
 * holds and the idle time take over from X input and the front window.
 */
#include "Platform/DesktopBreakSensors.h"
#include "Platform/DesktopEntries.h"
#include "Platform/FrontWindow.h"
#include "Platform/InputActivity.h"
#include "Platform/Linux/EwmhFrontWindow.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/Fakes/FakeIdleTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct FakeInput final : InputActivity
{
    quint32 keys = 0;
    // A huge age stands for no recent key, so typing stays silent until a test sets it.
    double sinceKey = 1e9;
    bool button = false;
    quint32 keyCount() override { return keys; }
    double secondsSinceKey() override { return sinceKey; }
    bool leftButtonDown() override { return button; }
};

struct FakeFront final : FrontWindow
{
    std::optional<FrontProgram> program;
    int asked = 0;
    std::optional<FrontProgram> fullscreenProgram() override
    {
        ++asked;
        return program;
    }
};

} // namespace

TEST(DesktopEntries, readsOnlyTheMainGroup)
{
    // The second group repeats the Categories key, so a parser that ignored group headings could
    // return "Other" or mix the two.
    const QByteArray entry = "# a comment\n[Desktop Entry]\nName=Tux\nCategories=Game;ArcadeGame;\n"
                             "StartupWMClass=supertux2\n[Desktop Action New]\nCategories=Other\n";
    EXPECT_EQ(DesktopEntries::categories(entry), "Game;ArcadeGame;");
    EXPECT_EQ(DesktopEntries::startupWindowClass(entry), "supertux2");
    EXPECT_EQ(DesktopEntries::categories("[Desktop Action X]\nCategories=Game\n"), "");

    QTemporaryDir dir;
    // The file name does not contain the window class alone, so the lookup of "SuperTux2" has to
    // go through StartupWMClass, and it must ignore case to match "supertux2".
    QFile byClass(QDir(dir.path()).filePath("org.example.Tux.desktop"));
    ASSERT_TRUE(byClass.open(QIODevice::WriteOnly));
    byClass.write(entry);
    byClass.close();
    // This entry has no StartupWMClass, so its class can match only the file name. It has no Name
    // either, which is why nameOf gives an empty text for it below.
    QFile byName(QDir(dir.path()).filePath("pdfpc.desktop"));
    ASSERT_TRUE(byName.open(QIODevice::WriteOnly));
    byName.write("[Desktop Entry]\nCategories=Office;Presentation;\n");
    byName.close();
    EXPECT_EQ(DesktopEntries::categoriesForWindowClass("SuperTux2", {dir.path()}),
              "Game;ArcadeGame;");
    EXPECT_EQ(DesktopEntries::categoriesForWindowClass("pdfpc", {dir.path()}),
              "Office;Presentation;");
    EXPECT_EQ(DesktopEntries::categoriesForWindowClass("other", {dir.path()}), "");
    EXPECT_EQ(DesktopEntries::categoriesForWindowClass("", {dir.path()}), "");

    EXPECT_EQ(DesktopEntries::nameOf("org.example.Tux", {dir.path()}), "Tux");
    EXPECT_EQ(DesktopEntries::nameOf("pdfpc", {dir.path()}), "");
    EXPECT_EQ(DesktopEntries::nameOf("../pdfpc", {dir.path()}), "");
    // Any program may leave a FIFO there: it is passed over, never waited on.
    const QByteArray fifo = QFile::encodeName(QDir(dir.path()).filePath("org.example.Fifo.desktop"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a lookup that opened
    // it that way would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_EQ(DesktopEntries::nameOf("org.example.Fifo", {dir.path()}), "");
    EXPECT_EQ(DesktopEntries::categoriesForWindowClass("org.example.Fifo", {dir.path()}), "");
    // The translated key comes first on purpose: only the plain Name key may answer.
    EXPECT_EQ(DesktopEntries::name("[Desktop Entry]\nName[de]=Tuxi\nName=Tux\n"), "Tux");
}

TEST(EwmhFrontWindow, fillsAScreenOnlyExactly)
{
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)};
    EXPECT_TRUE(EwmhFrontWindow::fillsScreen(QRect(1920, 0, 2560, 1440), screens));
    // One pixel short in width is already not fullscreen. The accepted case above also needs the
    // offset 1920, since the screens are compared by position as well as size.
    EXPECT_FALSE(EwmhFrontWindow::fillsScreen(QRect(0, 0, 1919, 1080), screens));
    EXPECT_FALSE(EwmhFrontWindow::fillsScreen(QRect(0, 0, 1920, 1080), {}));
}

TEST(DesktopBreakSensors, readsEachSourceAndMissingOnesAsNoSignal)
{
    // With no source set, each question has a neutral answer instead of a null access.
    DesktopBreakSensors none({});
    EXPECT_EQ(none.idleSeconds(), 0);
    EXPECT_EQ(none.keyCount(), 0u);
    EXPECT_FALSE(none.screenLocked());
    EXPECT_EQ(none.smartPause(3).reason(), std::nullopt);

    FakeIdleTime idle;
    idle.idle = std::chrono::milliseconds(90500);
    FakeCallDetector calls;
    FakeInput input;
    input.keys = 42;
    input.sinceKey = 1;
    FakeFront front;
    QList<IdleHold> holds;
    // The holds are fetched through a function that captures the local list by reference, so
    // assigning to it later changes what the sensors see. The 100 is our own process id.
    DesktopBreakSensors sensors(
        {&idle, nullptr, &calls, &input, &front, [&] { return holds; }, 100});
    EXPECT_DOUBLE_EQ(sensors.idleSeconds(), 90.5);
    EXPECT_EQ(sensors.keyCount(), 42u);
    // The argument is the typing window in seconds. The last key was 1 s ago, which lies inside 3
    // s but not inside 1 s: the limit itself is excluded.
    EXPECT_EQ(sensors.smartPause(3).reason(), SmartPauseReason::Typing);
    EXPECT_EQ(sensors.smartPause(1).reason(), std::nullopt);

    // A fullscreen program alone gives no reason. It takes an idle hold by the same process, 200
    // in both, to make it one; the window of 0 keeps typing out of these checks.
    front.program = FrontProgram{200, "firefox", ""};
    EXPECT_EQ(sensors.smartPause(0).reason(), std::nullopt);
    holds = {{"idle", "firefox", "video", "block", 200}};
    EXPECT_EQ(sensors.smartPause(0).reason(), SmartPauseReason::Fullscreen);
    // The fullscreen signal is still present here, so this also fixes the order: a call is
    // reported first.
    calls.inCall = true;
    EXPECT_EQ(sensors.smartPause(0).reason(), SmartPauseReason::Call);
}

TEST(DesktopBreakSensors, underWaylandHoldsAndTheIdleTimeStandForWhatXCannotSee)
{
    FakeIdleTime idle;
    idle.idle = std::chrono::milliseconds(500);
    FakeInput input;
    FakeFront front;
    // A browser playing video in a Wayland window: its hold names no pid.
    QList<IdleHold> holds = {{"idle", "org.mozilla.firefox", "Playing video", "block", 0}};
    // Sensors made here share the fakes and the hold list by reference and differ only in the two
    // flags, so one change below reaches them all.
    const auto sensors = [&](bool wayland, bool idleSeesWayland) {
        return DesktopBreakSensors({&idle,
                                    nullptr,
                                    nullptr,
                                    &input,
                                    &front,
                                    [&] { return holds; },
                                    100,
                                    wayland,
                                    idleSeesWayland});
    };

    // On X11 a hold must belong to the front window's process. This one names no pid and there is
    // no front window, so it has no effect.
    auto x11 = sensors(false, false);
    EXPECT_EQ(x11.smartPause(0).reason(), std::nullopt) << "no front window, no recent key";
    auto wayland = sensors(true, true);
    // The idle time is only 0.5 s here, which would count as typing on its own, so the hold is
    // ranked above it.
    EXPECT_EQ(wayland.smartPause(0).reason(), SmartPauseReason::Fullscreen);

    // Neither hold may count: the first carries our own pid 100, and the second blocks sleep, not
    // idling.
    holds = {{"idle", "velmarch", "", "block", 100}, {"sleep", "updater", "", "block", 7}};
    EXPECT_EQ(wayland.smartPause(0).reason(), SmartPauseReason::Typing)
        << "only our own and sleep holds; input half a second ago";
    idle.idle = std::chrono::milliseconds(2500);
    // Here 2.5 s without input is no longer typing while 0.5 s was, although the argument is 0
    // both times; the idle signal does not depend on that window.
    EXPECT_EQ(wayland.smartPause(0).reason(), std::nullopt);
    idle.idle = std::chrono::milliseconds(500);
    auto xIdleOnly = sensors(true, false);
    EXPECT_EQ(xIdleOnly.smartPause(0).reason(), std::nullopt)
        << "an idle time that sees only X input adds nothing to the key counter";
    // An unknown idle time must not be taken as 0 s, which would look like input at this very
    // moment.
    idle.idle.reset();
    EXPECT_EQ(wayland.smartPause(0).reason(), std::nullopt) << "no idle time: no signal";
}
