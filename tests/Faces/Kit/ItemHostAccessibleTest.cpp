#include "Faces/Kit/ItemHostAccessible.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/ItemHost.h"
#include "Faces/Kit/PainterItem.h"
#include "Support/ManualClock.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An item whose name and pieces the test sets; the name carries the moment
// it was asked for, to show the host hands over its clock's time.
class NamedItem final : public PainterItem
{
public:
    QString name;
    std::vector<AccessiblePart> parts;

    void paint(QPainter &, const QRectF &, const Environment &) const override {}
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }
    QString accessibleName(const Environment &env) const override
    {
        return name.isEmpty() ? QString() : name + env.moment().toString(QStringLiteral(" HH:mm"));
    }
    std::vector<AccessiblePart> accessibleParts(const QRectF &, const Environment &) const override
    {
        return parts;
    }
};

QList<QString> s_names;

void recordNames(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && qobject_cast<ItemHost *>(event->object()))
        s_names.append(
            QAccessible::queryAccessibleInterface(event->object())->text(QAccessible::Name));
}

} // namespace

TEST(ItemHostAccessible, screenReadersGetTheItemsNameAndPieces)
{
    ItemHostAccessible::install();
    ManualClock clock(QDateTime(QDate(2026, 12, 16), QTime(15, 4)));
    ItemHost host(clock);
    auto owned = std::make_unique<NamedItem>();
    NamedItem *item = owned.get();
    item->name = QStringLiteral("25 min timer, 12:04 <b>");
    item->parts = {{QRectF(0, 0, 50, 40), QStringLiteral("Clock"), {}},
                   {QRectF(50, 0, 50, 40),
                    QStringLiteral("Mac Battery"),
                    QStringLiteral("Battery 82 percent, On power")}};
    host.setItem(std::move(owned));
    host.resize(100, 40);

    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&host);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("25 min timer, 12:04 <b> 15:04"));
    ASSERT_EQ(face->childCount(), 2);
    QAccessibleInterface *card = face->child(1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Mac Battery"));
    EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("Battery 82 percent, On power"));
    EXPECT_EQ(card->parent(), face);
    EXPECT_EQ(face->indexOfChild(card), 1);
    EXPECT_EQ(card->rect().size(), QSize(50, 40));
    EXPECT_EQ(face->childAt(host.mapToGlobal(QPoint(70, 10)).x(),
                            host.mapToGlobal(QPoint(70, 10)).y()),
              card);

    // A board that loses a card loses its child; an asked-for child past
    // the end is none.
    item->parts.pop_back();
    EXPECT_EQ(face->childCount(), 1);
    EXPECT_EQ(face->child(1), nullptr);

    // A name the owner set on the widget wins.
    host.setAccessibleName(QStringLiteral("Preview"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Preview"));
}

TEST(ItemHostAccessible, tellsNameChangesAfterRepaintsAtMostOnceASecond)
{
    ItemHostAccessible::install();
    s_names.clear();
    ItemHostAccessible::setTell(recordNames);
    ManualClock clock(QDateTime(QDate(2026, 12, 16), QTime(15, 4)));
    ItemHost host(clock);
    auto owned = std::make_unique<NamedItem>();
    NamedItem *item = owned.get();
    item->name = QStringLiteral("Eye break in 12 min");
    host.setItem(std::move(owned));
    host.resize(100, 40);
    host.show();
    host.grab();

    // A repaint with the same name says nothing; a new name is told once,
    // after the quiet second, however many repaints come before.
    host.grab();
    clock.advance(60'000);
    item->name = QStringLiteral("Eye break in 11 min");
    host.grab();
    host.grab();
    EXPECT_TRUE(s_names.isEmpty());
    QTest::qWait(1300);
    EXPECT_EQ(s_names, QList<QString>{QStringLiteral("Eye break in 11 min 15:05")});

    ItemHostAccessible::setTell(nullptr);
}
