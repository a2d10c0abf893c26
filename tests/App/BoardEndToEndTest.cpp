/*
 * Runs the application's controller inside the test process on fake platform services, with a
 * private session bus and a temporary settings folder, and follows one board from the stored file
 * to the open display. The staged program is then launched as a separate process on the same bus
 * and folder; it ends, and the settings window is expected in the first instance. A widget added
 * there must reach the display. The file and the environment variables have to be in place before
 * the controller is built, and the controller has to go before they do.
 */
#include "App/AppController.h"

#include "Core/Boards/BoardDocument.h"
#include "Faces/Boards/BoardFace.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakePowerState.h"
#include "Support/Fakes/FakeScreenLock.h"
#include "Support/ManualClock.h"
#include "Support/PrivateBus.h"
#include "UI/Display/DisplayController.h"
#include "UI/Display/DisplayRootView.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Settings/Widgets/WidgetGallery.h"
#include "UI/Settings/Widgets/WidgetSettings.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// Passed to the controller as a function. Audio and calls are factories, so each call to them
// yields a new fake.
PlatformServices fakes()
{
    PlatformServices services;
    services.idle = std::make_unique<FakeIdleTime>();
    services.awake = std::make_unique<FakeAwakeState>();
    services.lock = std::make_unique<FakeScreenLock>();
    services.battery = std::make_unique<FakeBatterySource>();
    services.power = std::make_unique<FakePowerState>();
    services.windowing = std::make_unique<FakeDeskWindowing>();
    services.makeAudio = [] { return std::make_unique<FakeAudioOutput>(); };
    services.makeCalls = [] { return std::make_unique<FakeCallDetector>(); };
    return services;
}

// The board the first board face of the open display shows, if it shows one.
std::optional<WidgetBoard> shownBoard(AppController &app)
{
    // Any link of this chain may be missing while the display is still opening; the result is then
    // nullopt, which equals no board, so a polling caller simply tries again.
    QWidget *window = app.display() ? app.display()->window() : nullptr;
    auto *root = window ? window->findChild<DisplayRootView *>() : nullptr;
    FaceView *page = root && root->faceHost() ? root->faceHost()->page(Face::Board1) : nullptr;
    auto *face = page ? dynamic_cast<BoardFace *>(page->item()) : nullptr;
    if (!face)
        return std::nullopt;
    return face->view().board();
}

} // namespace

// A board written to the settings file shows on the open display; a widget
// added on the Widgets page of settings, opened by a second launch of the
// staged application, joins it there.
TEST(BoardEndToEnd, AStoredBoardShowsAndAWidgetAddedInSettingsJoinsIt)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    QTemporaryDir config;
    BoardDocument document = BoardDocument::standard();
    WidgetBoard board = document.board(Face::Board1);
    board.glass = WidgetGlass::Ink;
    // The widgets fill columns 0 to 1 and 2 to 5 of the top rows, which leaves column 6 as the
    // next free one.
    board.widgets = {WidgetInstance{QUuid::createUuid(), WidgetKind::Moon, {0, 0, 2, 2}, {}, {}, {}},
                     WidgetInstance{QUuid::createUuid(), WidgetKind::Cpu, {2, 0, 4, 2}, {}, {}, {}}};
    document.set(board);
    const QJsonObject stored{{u"welcomeSeen"_qs, true},
                             {u"nightMode"_qs, u"off"_qs},
                             {u"currentFace"_qs, u"deck1"_qs},
                             {u"faceOrder"_qs, QJsonArray{u"deck1"_qs, u"digitalClock"_qs}},
                             {u"facesOn"_qs, QJsonArray{u"deck1"_qs, u"digitalClock"_qs}},
                             {u"widgetBoards"_qs, *document.json()}};
    {
        // The inner scope closes the file, so its buffered text is on disk before the controller
        // starts.
        QFile file(config.filePath(u"defaults.json"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(stored).toJson());
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("VELMARCH_CONFIG_DIR", config.path().toUtf8());
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(11, 0), QTimeZone::utc()));
    auto app = std::make_unique<AppController>(fakes, &clock);
    ASSERT_EQ(app->start(), AppController::Launch::Running);

    app->display()->show(DisplayController::Start::ByUser);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownBoard(*app) == board; }, WaitMs))
        << "the stored board is on the display";

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"VELMARCH_CONFIG_DIR"_qs, config.path());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, bus.address());
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
    // Waits by running this process's event loop, since the first instance lives here and has to
    // answer the second. A program that failed to start also counts as not running; the settings
    // window check below catches that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, WaitMs));
    auto *settings = qobject_cast<SettingsWindow *>(app->settingsWindow());
    ASSERT_TRUE(settings && settings->view());

    QTest::mouseClick(settings->view()->rowFor(SettingsPage::Widgets), Qt::LeftButton);
    auto *page = settings->view()->pageAs<WidgetSettings>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->board(), board);
    page->openGallery();
    ASSERT_TRUE(page->gallery());
    QPushButton *add = page->gallery()->button(WidgetKind::Memory, WidgetSize::Medium);
    ASSERT_TRUE(add);
    add->click();
    // The size is tested before last(), which needs a non-empty list. The expected column is 2 + 4
    // = 6, right beside the Cpu widget.
    const auto joined = [&] {
        const std::optional<WidgetBoard> shown = shownBoard(*app);
        return shown && shown->widgets.size() == 3
               && shown->widgets.last().kind == WidgetKind::Memory
               && shown->widgets.last().rect == GridRect{6, 0, 4, 2};
    };
    // An expectation rather than an assertion, so the closing steps below run even when the widget
    // does not appear.
    EXPECT_TRUE(QTest::qWaitFor(joined, WaitMs)) << "the added widget is on the display";

    page->gallery()->close();
    settings->close();
    app->display()->dismiss(DisplayController::Lock::No);
    app.reset();
    // Unset only once the controller is gone, so later tests in this process do not inherit a
    // folder that is about to be deleted.
    qunsetenv("VELMARCH_CONFIG_DIR");
}
