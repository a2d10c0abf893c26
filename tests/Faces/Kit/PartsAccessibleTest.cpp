/*
 * Checks that the tree of accessible pieces is worked out once per revision, and anew when there
 * is no revision. CountedAccessible supplies the pieces and counts how often it is asked, the
 * factory attaches it to the one widget with the right name, and walk goes through the tree as a
 * reader would. Title, revision and count are static, so the test can change them without going
 * through the interface.
 */
#include "Faces/Kit/PartsAccessible.h"

#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Two cards, the second holding a button, counted each time they are worked out.
class CountedAccessible final : public PartsAccessible
{
public:
    explicit CountedAccessible(QWidget *widget)
        : PartsAccessible(widget, QAccessible::Pane)
    {}

    static inline int s_built = 0;
    // Empty means that the widget does not say when its pieces change, so none may be kept.
    static inline std::optional<quint64> s_revision;
    static inline QString s_title = QStringLiteral("Timers");

    std::vector<AccessiblePart> parts() const override
    {
        ++s_built;
        // The button's rectangle is in the same coordinates as its card's, not relative to it: x
        // 60 to 80 lies within the card's 50 to 100.
        return {{{0, 0, 50, 50}, QStringLiteral("Clock"), {}, AccessibleRole::Picture, {}},
                {{50, 0, 50, 50},
                 s_title,
                 {},
                 AccessibleRole::Group,
                 {{{60, 10, 20, 20}, QStringLiteral("Start"), {}, AccessibleRole::Button, {}}}}};
    }
    std::optional<quint64> partsRevision() const override { return s_revision; }
};

QAccessibleInterface *countedFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == u"counted"_qs)
        return new CountedAccessible(static_cast<QWidget *>(object));
    // Null leaves other objects to the remaining factories.
    return nullptr;
}

// What a reader walking the whole tree hears.
QStringList walk(QAccessibleInterface *under)
{
    QStringList heard;
    for (int i = 0; i < under->childCount(); ++i) {
        QAccessibleInterface *child = under->child(i);
        heard << child->text(QAccessible::Name);
        (void) child->rect();
        (void) child->role();
        (void) child->state();
        EXPECT_EQ(child->parent(), under);
        EXPECT_EQ(under->indexOfChild(child), i);
        // Depth first, each piece before its own children, which gives the order Clock, Timers,
        // Start.
        heard << walk(child);
    }
    return heard;
}

} // namespace

TEST(PartsAccessible, thePiecesAreWorkedOutOncePerRevisionHoweverManyQuestionsComeBetween)
{
    // A static initialiser runs once per process, however often the test body is repeated.
    static const bool installed = [] {
        QAccessible::installFactory(countedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    QWidget widget;
    // Set before the interface is queried, because the factory goes by this name.
    widget.setObjectName(u"counted"_qs);
    widget.resize(100, 50);
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&widget);
    // The casts to PartsAccessible below depend on the factory's object being the one that
    // answered.
    ASSERT_NE(dynamic_cast<CountedAccessible *>(root), nullptr);
    const QStringList all{u"Clock"_qs, u"Timers"_qs, u"Start"_qs};

    // GIVEN a widget that says when its pieces change
    CountedAccessible::s_revision = 1;
    CountedAccessible::s_built = 0;
    EXPECT_EQ(walk(root), all);
    EXPECT_EQ(walk(root), all);
    EXPECT_EQ(CountedAccessible::s_built, 1) << "a whole walk, twice, between two changes";
    // The path {1} is the second card. The same address on a second question shows that the pieces
    // were kept, not rebuilt with equal content.
    const AccessiblePart *card = static_cast<PartsAccessible *>(root)->partAt({1});
    EXPECT_EQ(static_cast<PartsAccessible *>(root)->partAt({1}), card) << "the same pieces";

    // WHEN they change, THEN the next question hears the new ones, once.
    CountedAccessible::s_title = u"Countdowns"_qs;
    EXPECT_EQ(root->child(1)->text(QAccessible::Name), u"Timers"_qs)
        << "nothing is worked out again before the widget says";
    CountedAccessible::s_revision = 2;
    EXPECT_EQ(root->child(1)->text(QAccessible::Name), u"Countdowns"_qs);
    EXPECT_EQ(walk(root), (QStringList{u"Clock"_qs, u"Countdowns"_qs, u"Start"_qs}));
    // One build for revision 1 and one for revision 2, shared by the single question and the walk
    // after it.
    EXPECT_EQ(CountedAccessible::s_built, 2);

    // A widget that never says is asked on every question, as before.
    CountedAccessible::s_revision.reset();
    CountedAccessible::s_built = 0;
    (void) root->child(0)->text(QAccessible::Name);
    (void) root->child(0)->rect();
    // A lower bound, as one question may work the pieces out more than once.
    EXPECT_GE(CountedAccessible::s_built, 2);
    // The title outlives the test, so it is put back for a repeated run.
    CountedAccessible::s_title = u"Timers"_qs;
}
