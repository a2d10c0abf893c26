#include "UI/Breaks/CurtainAccessible.h"
#include "Support/ManualClock.h"
#include "UI/Breaks/BreakScene.h"
#include "UI/Breaks/CurtainPanel.h"

#include <QTest>

#include <gtest/gtest.h>

// The curtain's ring is the element that holds the focus while the curtain
// does, read as the ring's label, in its place among the scene's pieces.
TEST(CurtainAccessible, theRingHoldsTheFocusWhileTheCurtainDoes)
{
    ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
    BreakScene::Options options;
    options.ends = clock.now().addSecs(20);
    CurtainPanel panel(std::make_unique<BreakScene>(options), clock);
    panel.resize(1440, 900);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.setFocus();
    ASSERT_TRUE(panel.hasFocus());

    QAccessibleInterface *curtain = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_TRUE(dynamic_cast<CurtainAccessible *>(curtain));
    QAccessibleInterface *ring = curtain->child(BreakScene::RingPart);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->text(QAccessible::Name), QStringLiteral("Eye break, 20 seconds left"));
    EXPECT_EQ(ring->role(), QAccessible::StaticText);
    EXPECT_EQ(ring->parent(), curtain);
    EXPECT_EQ(curtain->indexOfChild(ring), BreakScene::RingPart);
    EXPECT_EQ(curtain->childAt(ring->rect().center().x(), ring->rect().center().y()), ring);
    EXPECT_TRUE(ring->state().focusable);
    EXPECT_TRUE(ring->state().focused);
    EXPECT_FALSE(curtain->state().focused) << "the focus is the ring's alone";
    EXPECT_EQ(curtain->focusChild(), ring);

    // The countdown moves on in its name.
    clock.advance(5000);
    EXPECT_EQ(ring->text(QAccessible::Name), QStringLiteral("Eye break, 15 seconds left"));

    // Without the focus, the ring holds none.
    panel.clearFocus();
    EXPECT_FALSE(ring->state().focused);
    EXPECT_EQ(curtain->focusChild(), nullptr);
}
