/*
 * Tests the fog that frosts the screen edges and shows a short hint. The mask and the hint's size
 * and place are static functions, checked with plain numbers. The last test goes through show()
 * and hide() with a fake windowing layer, once with a compositor, where panels cover whole
 * screens, and once without, where just the hint's capsule is shown. A panel leaves panels() at
 * once but stays on screen until its fade is over.
 */
#include "UI/Panels/EdgeFog.h"

#include "Support/Fakes/FakePanelWindowing.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(EdgeFog, theMaskIsOpaqueAtEachEdgeAndClearASixthOfTheShortSideIn)
{
    struct Case
    {
        QSize size;
        int band;
    };
    // The band is a sixth of the shorter side, whichever way the screen is turned: 1080 / 6 = 180
    // and 300 / 6 = 50.
    const Case cases[] = {{{1920, 1080}, 180}, {{1080, 1920}, 180}, {{600, 300}, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        const QImage mask = EdgeFog::edgeMask(c.size);
        ASSERT_EQ(mask.size(), c.size);
        const int w = c.size.width();
        const int h = c.size.height();
        EXPECT_GE(alphaAt(mask, w / 2, 0), 245);
        EXPECT_GE(alphaAt(mask, w / 2, h - 1), 245);
        EXPECT_GE(alphaAt(mask, 0, h / 2), 245);
        EXPECT_GE(alphaAt(mask, w - 1, h / 2), 245);
        // Half way through the band, about half frost.
        EXPECT_NEAR(alphaAt(mask, w / 2, c.band / 2), 128, 12);
        // The alpha must be almost gone one pixel past the band, from the top edge here and from
        // the left edge below, and exactly 0 in the middle.
        EXPECT_LE(alphaAt(mask, w / 2, c.band + 1), 2);
        EXPECT_LE(alphaAt(mask, c.band + 1, h / 2), 2);
        EXPECT_EQ(alphaAt(mask, w / 2, h / 2), 0);
    }
    EXPECT_TRUE(EdgeFog::edgeMask(QSize()).isNull() || EdgeFog::edgeMask(QSize()).size().isEmpty());
}

TEST(EdgeFog, theHintSitsCentredAboveTheBottom)
{
    const QRect hint = EdgeFog::hintRect(QSize(1920, 1080), QSize(220, 50));
    // Centred across the width, (1920 - 220) / 2 = 850, with 28 pixels left free below the hint,
    // so its top is at 1002.
    EXPECT_EQ(hint, QRect(850, 1080 - 28 - 50, 220, 50));
    EXPECT_EQ(EdgeFog::hintText(FogReason::Posture), "Sit up tall");
    EXPECT_EQ(EdgeFog::hintText(FogReason::Blink), "Blink slowly a few times");
    const QSize size = EdgeFog::hintSize(FogReason::Blink, QGuiApplication::font());
    // The height is 34 for the capsule plus a margin of 8 above and below, 50 in total.
    EXPECT_EQ(size.height(), 34 + 2 * 8);
    EXPECT_GT(size.width(), EdgeFog::hintSize(FogReason::Posture, QGuiApplication::font()).width());
}

TEST(EdgeFog, panelsCoverEveryScreenLetClicksThroughAndCloseAfterTheFade)
{
    struct Case
    {
        const char *name;
        bool compositor;
    };
    for (const Case &c : {Case{"frost", true}, Case{"hint only", false}}) {
        SCOPED_TRACE(c.name);
        FakePanelWindowing windowing;
        windowing.compositor = c.compositor;
        EdgeFog fog(&windowing);
        fog.hide(); // nothing showing: nothing happens
        EXPECT_TRUE(fog.panels().isEmpty());

        fog.show(FogReason::Posture);
        const QList<QScreen *> screens = QGuiApplication::screens();
        const QList<QWidget *> panels = fog.panels();
        ASSERT_EQ(panels.size(), screens.size());
        // Panels are matched to screens by index, so panels() has to keep the order of
        // QGuiApplication::screens().
        for (int i = 0; i < panels.size(); ++i) {
            QWidget *panel = panels[i];
            const QRect screen = screens[i]->geometry();
            EXPECT_TRUE(panel->isVisible());
            EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
            EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
            if (c.compositor) {
                EXPECT_EQ(panel->geometry(), screen);
            } else {
                // The capsule alone, without the margin around it.
                const QRect hint = panel->geometry().adjusted(-8, -8, 8, 8);
                EXPECT_EQ(hint,
                          EdgeFog::hintRect(screen.size(), hint.size()).translated(screen.topLeft()));
            }
        }
        EXPECT_EQ(windowing.keptAbove.size(), panels.size());

        // A second fog replaces the first; the old panels close once faded.
        fog.show(FogReason::Blink);
        // The QPointers turn null when a panel is deleted, so the check after the fade accepts a
        // panel that is either gone or hidden without touching a dead widget.
        QList<QPointer<QWidget>> old;
        for (QWidget *p : panels)
            old.append(p);
        EXPECT_EQ(fog.panels().size(), screens.size());
        fog.hide();
        EXPECT_TRUE(fog.panels().isEmpty());
        // Waits 150 ms longer than the fade, with the event loop running so that the animation can
        // finish.
        QTest::qWait(EdgeFog::FadeOutMs + 150);
        for (const QPointer<QWidget> &p : old)
            EXPECT_TRUE(!p || !p->isVisible());
    }
}

} // namespace
