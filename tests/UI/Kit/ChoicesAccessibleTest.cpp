/*
 * Checks what a screen reader is told about a combo box's list, open and closed, and that its
 * actions choose an item. Each test builds a Picker, which shows a combo box in a window and takes
 * the list from its accessible interface; the tests then compare that list with the combo box.
 */
#include "Support/AccessibleTree.h"
#include "Support/QtPrinters.h"
#include "UI/Kit/ControlAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Picker
{
    Picker()
    {
        // Installed before the first query, because Qt keeps the interface it first makes for an
        // object.
        ControlAccessible::install();
        combo = new QComboBox(&window);
        for (const char *text : {"Off", "5 min", "15 min"})
            combo->addItem(QString::fromUtf8(text));
        combo->setCurrentIndex(1);
        window.show();
        (void) QTest::qWaitForWindowExposed(&window);
        list = QAccessible::queryAccessibleInterface(combo)->child(0);
    }

    // Null when there is no list; a row past the end gives null too.
    QAccessibleInterface *item(int row) const { return list ? list->child(row) : nullptr; }

    QWidget window;
    // Owned by the window, which deletes it as its child.
    QComboBox *combo = nullptr;
    // Can be null, and ASSERT does not work in a constructor, so each test checks it first.
    QAccessibleInterface *list = nullptr;
};

} // namespace

TEST(ChoicesAccessible, aClosedListNeitherShowsNorHoldsTheFocusWhereAnOpenOneDoes)
{
    Picker p;
    ASSERT_TRUE(p.list);
    EXPECT_EQ(p.list->role(), QAccessible::List);
    ASSERT_EQ(p.list->childCount(), 3);
    EXPECT_EQ(p.item(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(p.item(0)->text(QAccessible::Name), QStringLiteral("Off"));

    // Opened, the items show where they are drawn and the choice is focused.
    p.combo->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.combo->view()->isVisible(); }, 5000));
    EXPECT_FALSE(p.list->state().invisible);
    EXPECT_FALSE(p.item(0)->state().invisible);
    EXPECT_FALSE(p.item(0)->rect().isEmpty());
    EXPECT_TRUE(p.item(1)->state().focused);
    EXPECT_FALSE(p.item(0)->state().focused);
    // Compares pointers, so asking for the same row twice must give the same interface.
    EXPECT_EQ(p.list->focusChild(), p.item(1));

    // Closed again, the list keeps its last row, and none of it shows or is focused.
    p.combo->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.combo->view()->isVisible(); }, 5000));
    EXPECT_TRUE(p.list->state().invisible);
    EXPECT_FALSE(p.list->state().focused);
    EXPECT_EQ(p.list->focusChild(), nullptr);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QAccessible::State state = p.item(row)->state();
        EXPECT_TRUE(state.invisible);
        EXPECT_FALSE(state.focused);
        EXPECT_TRUE(p.item(row)->rect().isEmpty());
        EXPECT_EQ(state.selected, row == 1) << "the choice reads as selected";
    }
}

TEST(ChoicesAccessible, aReadersToggleOrPressOfAnItemChoosesItAsAClickDoes)
{
    for (const QString &action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        // A new picker for each action, so both start with row 1 chosen.
        Picker p;
        ASSERT_TRUE(p.list);
        QSignalSpy activated(p.combo, &QComboBox::activated);
        ASSERT_TRUE(AccessibleTree::act(p.item(2), action));
        EXPECT_EQ(p.combo->currentIndex(), 2);
        // The combo box emits activated for a user's choice, not for setCurrentIndex alone, so one
        // emission shows that the action counts as a click does.
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated.first().first().toInt(), 2);
        EXPECT_TRUE(p.item(2)->state().selected);
        EXPECT_FALSE(p.item(1)->state().selected);

        // An item gone with its row is no longer read.
        p.combo->removeItem(2);
        EXPECT_EQ(p.list->childCount(), 2);
        EXPECT_EQ(p.item(2), nullptr);
    }
}
