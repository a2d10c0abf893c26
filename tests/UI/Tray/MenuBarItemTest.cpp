/*
 * Checks where the tray item's panel goes, when a click may open it, and how the icon follows a
 * setting. Placement is tested as a plain function of rectangles. The other two tests build a real
 * item over settings in a temporary folder and drive it through toggle(), close() and changed
 * settings. The click test moves its clock by hand, so elapsed time is exact.
 */
#include "UI/Tray/MenuBarItem.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/QtPrinters.h"
#include "UI/Tray/MenuBarIcon.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(MenuBarItem, thePanelOpensUnderTheItemInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect bottomPanelScreen(0, 0, 1920, 1040);
    const QSize panel(300, 400);
    struct Case
    {
        const char *name;
        QRect item;
        QRect available;
        QRect frame;
        bool above;
    };
    // The panel keeps 2 px from the item and 4 px from the sides of the available area. Below the
    // item that gives y = 0 + 24 + 2 = 26; above it, 1050 - 2 - 400 = 648. At the right edge x =
    // 1920 - 300 - 4 = 1616, and in the 200 px wide area the same sum gives 200 - 300 - 4 = -104,
    // which beats the left limit of 4.
    const Case cases[] = {
        {"under the item", {1500, 0, 24, 24}, screen, {1500, 26, 300, 400}, false},
        {"near the right edge", {1900, 0, 24, 24}, screen, {1616, 26, 300, 400}, false},
        {"near the left edge", {0, 0, 24, 24}, screen, {4, 26, 300, 400}, false},
        {"a point for an item", {1000, 10, 1, 1}, screen, {1000, 13, 300, 400}, false},
        {"a bottom panel opens upward",
         {1500, 1050, 24, 24},
         bottomPanelScreen,
         {1500, 648, 300, 400},
         true},
        {"narrower than the panel: the right limit wins",
         {10, 0, 24, 24},
         {0, 0, 200, 800},
         {-104, 26, 300, 400},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MenuBarItem::Placement placement = MenuBarItem::place(c.item, panel, c.available);
        EXPECT_EQ(placement.frame, c.frame);
        EXPECT_EQ(placement.above, c.above);
    }
}

TEST(MenuBarItem, aClickRightAfterAClosingDoesNotReopen)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    steady_clock::time_point now{};
    int built = 0;
    MenuBarItem item(
        defaults,
        [&built] {
            ++built;
            return new QLabel(QStringLiteral("panel"));
        },
        [&now] { return now; });
    const QRect at(100, 0, 24, 24);

    item.toggle(at);
    ASSERT_TRUE(item.panel());
    EXPECT_TRUE(item.panel()->isVisible());
    now += 200ms;
    item.toggle(at); // closes
    EXPECT_FALSE(item.panel());

    const struct
    {
        milliseconds after;
        bool opens;
    } clicks[] = {{200ms, false}, {300ms, false}, {400ms, true}};
    // The first row measures from the toggle that closed the panel, and the refused clicks leave
    // it closed, so the three rows share one closing time. The guard therefore ends after 300 ms
    // and no later than 400 ms.
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.after.count());
        item.close();
        const steady_clock::time_point closed = now;
        now = closed + click.after;
        item.toggle(at);
        EXPECT_EQ(item.panel() != nullptr, click.opens);
        now = closed; // each row measures from the same close
        if (item.panel())
            now += click.after;
    }
    EXPECT_EQ(built, 2) << "a new content at every opening";

    // Escape closes it too, and counts as a close for the guard.
    ASSERT_TRUE(item.panel());
    QTest::keyClick(item.panel(), Qt::Key_Escape);
    EXPECT_FALSE(item.panel());
    now += 100ms;
    item.toggle(at);
    EXPECT_FALSE(item.panel());
}

TEST(MenuBarItem, theIconDimsWhileTheIdleStartIsOff)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    MenuBarItem item(defaults, [] { return nullptr; });
    EXPECT_TRUE(item.isActiveIcon());
    // The cache key identifies an icon's contents, so an equal key later shows that the icon was
    // not replaced.
    const qint64 lit = item.tray()->icon().cacheKey();
    defaults.setBool("autoStart", false);
    EXPECT_FALSE(item.isActiveIcon());
    const qint64 dimmed = item.tray()->icon().cacheKey();
    EXPECT_NE(dimmed, lit);
    defaults.setBool("clockSeconds", true);
    EXPECT_EQ(item.tray()->icon().cacheKey(), dimmed) << "other keys leave the icon alone";

    const QImage on = MenuBarIcon::image(true);
    const QImage off = MenuBarIcon::image(false);
    const QPoint middle(MenuBarIcon::Size / 2, 4);
    EXPECT_EQ(qAlpha(on.pixel(middle)), 255);
    EXPECT_NEAR(qAlpha(off.pixel(middle)), 255 * MenuBarIcon::DimmedOpacity, 2);
}
