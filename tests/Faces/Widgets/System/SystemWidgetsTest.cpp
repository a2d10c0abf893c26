/*
 * Checks the system cards: processor, memory, disk, network, uptime, battery, the summary and the
 * device batteries. Most tests pass a fixed snapshot to static functions or paint it straight into
 * an image, so no sampler is involved. The others build widgets on a model and watch its follower
 * count, which goes up when a card is drawn on the current face and drops when the face is left.
 * The last test joins all of it: a stored board is loaded, drawn and fed with real figures from
 * the host.
 */
#include "Core/Boards/BoardDocument.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/System/FakeHostStats.h"
#include "Core/System/ProcHostStats.h"
#include "Core/System/SystemStatsModel.h"
#include "Core/Time/ContinuousSleep.h"
#include "Faces/Boards/BoardFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Widgets/System/BatteriesWidget.h"
#include "Faces/Widgets/System/MacBatteryWidget.h"
#include "Faces/Widgets/System/NetworkWidget.h"
#include "Faces/Widgets/System/SystemColours.h"
#include "Faces/Widgets/System/SystemFace.h"
#include "Faces/Widgets/System/SystemSummaryWidget.h"
#include "Support/Render.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// In units of 200 these are 1 × 1, 2.1 × 1, 2.1 × 2.1 and 3.4 × 1.
constexpr qreal Unit = 200;
const QSize Small(200, 200);
const QSize Medium(420, 200);
const QSize Large(420, 420);
const QSize VeryWide(680, 200);

// Fonts are registered here, before any card can be drawn with them. The fixed time keeps texts
// such as the start of the uptime from changing between runs.
Environment environment(const Theme &theme = Theme::dark())
{
    Fonts::registerAll();
    Environment env;
    env.theme = theme;
    env.widgetUnit = Unit;
    env.now = QDateTime(QDate(2026, 12, 16), QTime(15, 0));
    return env;
}

// A busy machine with round results: 12 of 16 GiB memory is 75 %, 20 of 500 GB free is 96 % used,
// and 26 hours is 1 d 2 h. The battery stands at 82 %, on power but not charging, and -1 means no
// estimate.
SystemSnapshot busy()
{
    SystemSnapshot s;
    s.cpu = 0.42;
    s.memoryUsed = 12ull << 30;
    s.memoryTotal = 16ull << 30;
    s.diskFree = 20'000'000'000ull;
    s.diskTotal = 500'000'000'000ull;
    s.down = 1'250'000;
    s.up = 80'000;
    s.uptime = 26 * 3600;
    s.battery = BatterySource::Reading{82, false, true, -1};
    // The histories have known peaks: processor load climbs from 0.2 to 0.78, receiving tops out
    // at 6 × 1000 and sending at 4 × 300.
    for (int i = 0; i < 30; ++i) {
        s.cpuHistory.append(0.2 + 0.02 * i);
        s.memoryHistory.append(0.7);
        s.downHistory.append(1000.0 * (i % 7));
        s.upHistory.append(300.0 * (i % 5));
    }
    return s;
}

// Draws one system kind with fixed figures.
QImage draw(WidgetKind kind, const SystemSnapshot &s, QSize size, const Environment &env)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(env.theme.background.toColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    SystemWidget::paint(painter, QRectF(QPointF(), QSizeF(size)), env, kind, s, 8);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

// With VELMARCH_WIDGET_SHEET set, every kind at every size goes into one PNG.
void maybeWriteSheet(const QList<WidgetKind> &kinds, const SystemSnapshot &s, const Environment &env)
{
    // Without the variable nothing is drawn or written, so ordinary runs leave no files behind.
    const QByteArray path = qgetenv("VELMARCH_WIDGET_SHEET");
    if (path.isEmpty())
        return;
    const QList<QSize> sizes{Small, Medium, Large};
    // The three cards start at 10, 230 and 670, and the last ends at 1090, which leaves a margin
    // of 10. A row of 440 holds the 420 of the tallest card with 10 above and below. A larger size
    // in the list needs a wider sheet.
    QImage sheet(1100, int(kinds.size()) * 440, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    for (qsizetype row = 0; row < kinds.size(); ++row) {
        int x = 10;
        for (const QSize &size : sizes) {
            painter.drawImage(x, int(row) * 440 + 10, draw(kinds[row], s, size, env));
            x += size.width() + 20;
        }
    }
    painter.end();
    sheet.save(QString::fromUtf8(path));
}

} // namespace

TEST(SystemWidgets, everyKindDrawsAtEverySize)
{
    const Environment env = environment();
    const QList<WidgetKind> kinds{WidgetKind::Cpu,
                                  WidgetKind::Memory,
                                  WidgetKind::Disk,
                                  WidgetKind::Network,
                                  WidgetKind::Uptime,
                                  WidgetKind::MacBattery,
                                  WidgetKind::System};
    // Written before the checks, so the picture is there to look at even when one of them fails.
    maybeWriteSheet(kinds, busy(), env);
    for (WidgetKind kind : kinds) {
        for (const QSize &size : {Small, Medium, Large, VeryWide}) {
            SCOPED_TRACE(storedName(kind).toStdString() + " " + std::to_string(size.width()) + "x"
                         + std::to_string(size.height()));
            // The empty snapshot stands for the time before the first reading; a card has to draw
            // something even then.
            for (const SystemSnapshot &s : {busy(), SystemSnapshot()}) {
                const QImage image = draw(kind, s, size, env);
                const QRect ink = inkBounds(image, env.theme.background.toColor());
                EXPECT_FALSE(ink.isEmpty());
                // Everything stays inside the card.
                EXPECT_TRUE(QRect(QPoint(), size).contains(ink));
            }
        }
    }
}

TEST(SystemWidgets, cardsFollowTheFigures)
{
    const Theme dark = Theme::dark();
    const QDateTime moment(QDate(2026, 12, 16), QTime(15, 0));
    SystemSnapshot s = busy();
    // No reading is not the same as zero: the value becomes a dash and the fraction stays unset,
    // but the core count is passed in separately and remains.
    s.cpu.reset();
    const MetricCard cpu = SystemWidget::card(WidgetKind::Cpu, s, 8, moment, dark);
    EXPECT_EQ(cpu.value, QStringLiteral("–"));
    EXPECT_EQ(cpu.detail, QStringLiteral("8 cores"));
    EXPECT_FALSE(cpu.fraction);
    EXPECT_EQ(cpu.tint, dark.accent.toColor());

    const MetricCard disk = SystemWidget::card(WidgetKind::Disk, busy(), 8, moment, dark);
    // (500 - 20) / 500 = 0.96, which is past 0.9 and so turns the card red.
    EXPECT_DOUBLE_EQ(*disk.fraction, 0.96);
    EXPECT_EQ(disk.tint, Theme::signalRed.toColor());
    EXPECT_TRUE(disk.history.isEmpty());

    const MetricCard uptime = SystemWidget::card(WidgetKind::Uptime, busy(), 8, moment, dark);
    EXPECT_EQ(uptime.value, QStringLiteral("1 d 2 h"));
    EXPECT_TRUE(uptime.detail->startsWith(QStringLiteral("since ")));
    EXPECT_FALSE(uptime.tint);

    // Here the memory total is zero, and the share has to come out as 0 and not as a division by
    // zero. Unlike the missing processor figure, the fraction is set.
    const MetricCard empty = SystemWidget::card(WidgetKind::Memory, {}, 8, moment, dark);
    EXPECT_EQ(empty.value, QStringLiteral("0%"));
    EXPECT_EQ(empty.fraction, 0.0);
}

TEST(SystemWidgets, loadColours)
{
    struct Case
    {
        double share;
        const Theme &theme;
        QColor expected;
    };
    // The upper bounds are inclusive: 0.75 keeps the accent and 0.9 is still amber. A share that
    // is not a number keeps the accent too. At night the primary colour replaces red, and by day
    // the red is adjusted until it has a contrast of 3 with the background.
    const Theme &dark = Theme::dark();
    const Case cases[] = {
        {0.75, dark, dark.accent.toColor()},
        {0.9, dark, Theme::signalAmber.toColor()},
        {0.91, dark, Theme::signalRed.toColor()},
        {std::nan(""), dark, dark.accent.toColor()},
        {0.95, Theme::night(), Theme::night().primary.toColor()},
        {0.95, Theme::light(), Theme::signalRed.readable(Theme::light().background, 3.0).toColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.share);
        EXPECT_EQ(SystemColours::load(c.share, c.theme), c.expected);
    }
}

TEST(SystemWidgets, networkLayoutsAndScale)
{
    // Width turns the compact card into a strip; height on top of that gives the tall one.
    EXPECT_EQ(NetworkWidget::layout(Small, Unit), NetworkWidget::Layout::Compact);
    EXPECT_EQ(NetworkWidget::layout(Medium, Unit), NetworkWidget::Layout::Strip);
    EXPECT_EQ(NetworkWidget::layout(Large, Unit), NetworkWidget::Layout::Tall);
    // A quiet link keeps the chart at the bottom.
    EXPECT_EQ(NetworkWidget::peak(SystemSnapshot()), 1);
    // The larger of both histories counts, 6000 against 1200. The current rate of 1,250,000 is not
    // part of it.
    EXPECT_EQ(NetworkWidget::peak(busy()), 6000);

    // Night: sending takes the primary colour, receiving keeps the accent.
    const Environment night = environment(Theme::night());
    const QImage image = draw(WidgetKind::Network, busy(), Large, night);
    EXPECT_TRUE(containsColor(image, night.theme.accent.toColor(), 24));
}

TEST(SystemWidgets, machineBattery)
{
    struct Case
    {
        BatterySource::Reading reading;
        QColor tint;
        const char *status;
    };
    const Theme &dark = Theme::dark();
    // The readings are percent, charging, on power and minutes to full. Red starts at 20
    // inclusive, but power takes it away even at 15. An estimate of 95 minutes reads 1 h 35 m; 0
    // and -1 both mean there is none to show.
    const Case cases[] = {
        {{20, false, false, -1}, Theme::signalRed.toColor(), "On battery"},
        {{21, false, false, -1}, dark.accent.toColor(), "On battery"},
        {{15, false, true, -1}, dark.accent.toColor(), "On power"},
        {{50, true, true, 95}, Theme::signalGreen.toColor(), "1 h 35 m to full"},
        {{50, true, true, 0}, Theme::signalGreen.toColor(), "Charging"},
        {{50, true, true, -1}, Theme::signalGreen.toColor(), "Charging"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(MacBatteryWidget::tint(c.reading, dark), c.tint);
        EXPECT_EQ(MacBatteryWidget::status(c.reading), QLatin1String(c.status));
    }
    EXPECT_EQ(MacBatteryWidget::accessibleLabel({82, false, true, -1}),
              QStringLiteral("Battery 82 percent, On power"));
}

TEST(SystemWidgets, summaryRows)
{
    SystemSnapshot s = busy();
    // The small card has room for three rows; the larger two show all four.
    EXPECT_EQ(SystemSummaryWidget::rows(s, Small, Unit).size(), 3);
    EXPECT_EQ(SystemSummaryWidget::rows(s, Medium, Unit).size(), 4);
    EXPECT_EQ(SystemSummaryWidget::rows(s, Large, Unit).size(), 4);
    s.cpu.reset();
    const SystemSummaryWidget::Row cpu = SystemSummaryWidget::rows(s, Large, Unit).first();
    EXPECT_EQ(cpu.value, QStringLiteral("–"));
    // The row stays in place without its reading, so the rows below do not move up.
    EXPECT_FALSE(cpu.fraction);
    // The last row has no bar even though its own figure is there.
    EXPECT_FALSE(SystemSummaryWidget::rows(s, Large, Unit).last().fraction);
}

TEST(SystemFace, followsTheSamplerOnlyOnTheCurrentFace)
{
    FakeHostStats host;
    host.memoryFigures = HostStats::Memory{1, 2, 0, 0};
    // The model gets its clock from a lambda that refers to this variable, so it must be declared
    // before the model and outlive it.
    nanoseconds boot = ContinuousSleep::bootTime() + hours(1000);
    SystemStatsModel model(host, nullptr, [&] { return boot; });
    SystemFace cpu(WidgetKind::Cpu, &model);
    SystemFace memory(WidgetKind::Memory, &model);
    Environment env = environment();

    // Drawing is what makes a card follow. Two cards share one model and count as two followers.
    render(Small, cpu, env);
    render(Small, memory, env);
    EXPECT_EQ(model.followers(), 2);
    // Gives queued work a turn, so that the first reading has arrived before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.snapshot().memoryTotal, 2u);

    env.isCurrentFace = false;
    // The two cards leave in different ways, one by being drawn off the current face and one by
    // being asked for its next redraw; both must end the following.
    render(Small, cpu, env);
    memory.nextRedraw(env);
    EXPECT_EQ(model.followers(), 0);
    EXPECT_EQ(model.snapshot().memoryTotal, 2u); // the last figures stay
}

TEST(BatteriesWidget, orderTintsAndLayouts)
{
    using Kind = DeviceBatterySource::Kind;
    // Three devices tie at 40 and are listed in a different order than expected back, so the
    // result cannot come from the input order.
    const BatteriesWidget::Devices devices{{Kind::Mouse, 40, std::nullopt, false},
                                           {Kind::Mac, 40, std::nullopt, true},
                                           {Kind::AirPods, 40, 80, false},
                                           {Kind::Keyboard, 15, std::nullopt, true}};
    const BatteriesWidget::Devices ordered = BatteriesWidget::ordered(devices);
    QList<Kind> kinds;
    for (const auto &d : ordered)
        kinds.append(d.kind);
    // The lowest charge comes first, here the keyboard with 15; the tie is then settled by kind.
    EXPECT_EQ(kinds, (QList<Kind>{Kind::Keyboard, Kind::AirPods, Kind::Mac, Kind::Mouse}));

    const Theme &dark = Theme::dark();
    EXPECT_EQ(BatteriesWidget::tint({Kind::Mouse, 20, {}, false}, dark), Theme::signalRed.toColor());
    EXPECT_EQ(BatteriesWidget::tint({Kind::Mouse, 21, {}, false}, dark), dark.accent.toColor());
    // Charging does not lift the red for a low device, unlike the machine's own battery card,
    // where being on power does.
    EXPECT_EQ(BatteriesWidget::tint({Kind::Mouse, 15, {}, true}, dark), Theme::signalRed.toColor());
    EXPECT_EQ(BatteriesWidget::tint({Kind::Mac, 60, {}, true}, Theme::night()),
              Theme::night().primary.toColor());
    EXPECT_EQ(BatteriesWidget::accessibleLabel({Kind::Mac, 85, {}, true}),
              QStringLiteral("Computer 85 percent, charging"));

    EXPECT_EQ(BatteriesWidget::layout(Small, Unit), BatteriesWidget::Layout::Rings);
    // Extra width alone keeps the rings; the rows need height as well.
    EXPECT_EQ(BatteriesWidget::layout(Medium, Unit), BatteriesWidget::Layout::Rings);
    EXPECT_EQ(BatteriesWidget::layout(Large, Unit), BatteriesWidget::Layout::Rows);

    // Fixed lists draw at every size, a low card included, and never follow.
    const Environment env = environment();
    // The reader does nothing, so no real devices can get into the test.
    BatteriesModel model([](auto) {});
    BatteriesWidget fixed(&model, devices);
    for (const QSize &size : {Small, Medium, Large, VeryWide, QSize(200, 60)}) {
        SCOPED_TRACE(size.width());
        const QImage image = render(size, fixed, env);
        EXPECT_FALSE(inkBounds(image, env.theme.background.toColor()).isEmpty());
    }
    // Five drawings have taken place by now, and a widget with its own list still has not followed
    // the model.
    EXPECT_EQ(model.followers(), 0);
    // Without a list the widget depends on the model, so a single drawing is enough to make it
    // follow.
    BatteriesWidget live(&model);
    render(Small, live, env);
    EXPECT_EQ(model.followers(), 1);
}

// A board of system widgets over this machine's own figures: the sampler
// runs while the board is the current face.
TEST(SystemFace, boardShowsLiveFigures)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    // The defaults have to be registered before the face below reads its settings.
    registerAll(defaults);
    // Real readings from this machine, so the checks below ask just whether figures exist and not
    // how large they are.
    ProcHostStats host;
    SystemStatsModel model(host, nullptr);
    JobStore jobs;
    FaceView::Context context{jobs, false, {}};
    // The system cards on the board get their figures through this pointer, so the model has to
    // outlive the face.
    context.system = &model;
    // A new id per call keeps two cards of the same kind apart, such as the two network cards.
    const auto at = [](WidgetKind kind, GridRect rect) {
        return WidgetInstance{QUuid::createUuid(),
                              kind,
                              rect,
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
    };
    WidgetBoard board;
    // The id has to match the face built below, since that is how the face finds its board.
    board.id = storedName(Face::Board1);
    board.glass = WidgetGlass::Frosted;
    // Column, row, width and height. The nine cards fill 12 × 8 cells without gaps or overlaps: 16
    // + 8 + 4 + 4 + 8 + 4 + 4 + 24 + 24 = 96. Processor and network appear twice, to show a second
    // size.
    board.widgets = {at(WidgetKind::System, {0, 0, 4, 4}),
                     at(WidgetKind::Cpu, {4, 0, 4, 2}),
                     at(WidgetKind::Memory, {8, 0, 2, 2}),
                     at(WidgetKind::Disk, {10, 0, 2, 2}),
                     at(WidgetKind::Network, {4, 2, 4, 2}),
                     at(WidgetKind::Uptime, {8, 2, 2, 2}),
                     at(WidgetKind::MacBattery, {10, 2, 2, 2}),
                     at(WidgetKind::Network, {0, 4, 6, 4}),
                     at(WidgetKind::Cpu, {6, 4, 6, 4})};
    BoardDocument document = BoardDocument::standard();
    document.set(board);
    // Stored before the face is made, so that the face loads this board and not the standard one.
    defaults.setString(SettingKey::widgetBoards, *document.json());
    // Optional copy of the board as a file; the test itself does not read it.
    if (const QByteArray path = qgetenv("VELMARCH_BOARD_JSON"); !path.isEmpty()) {
        QFile file(QString::fromUtf8(path));
        if (file.open(QIODevice::WriteOnly))
            file.write(document.json()->toUtf8());
    }
    BoardFace face(Face::Board1, context, defaults);
    Environment env = environment();
    env.widgetUnit = 0;

    const QSize screen(1920, 1080);
    render(screen, face, env);
    // The drawing above has to come first, because a face that was never drawn has no followers
    // and the sampler would not run.
    EXPECT_GT(model.followers(), 0);
    // The second reading, about 2 s after the first, gives the processor figure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.snapshot().cpu.has_value(); }, 6000));
    EXPECT_TRUE(model.snapshot().cpu);
    EXPECT_GT(model.snapshot().memoryTotal, 0u);
    // Drawn again because the first picture was made before there was a processor figure.
    const QImage image = render(screen, face, env);
    if (const QByteArray path = qgetenv("VELMARCH_BOARD_PNG"); !path.isEmpty())
        image.save(QString::fromUtf8(path));
}
