/*
 * Answers a screen reader's questions about a curtain panel from the parts its scene reports at
 * that moment. The ring gets an interface of its own, because it has to report the keyboard focus
 * that the panel really holds. child(), indexOfChild(), childAt() and focusChild() therefore all
 * swap the base class's ring piece for that one object, so a reader meets the same ring whichever
 * way it comes. The ring in turn finds its curtain through the panel and reads its text and place
 * from there.
 */
#include "UI/Breaks/CurtainAccessible.h"

#include "Faces/Kit/Environment.h"
#include "UI/Breaks/BreakScene.h"
#include "UI/Breaks/CurtainPanel.h"
#include "UI/Kit/LeafAccessible.h"

#include <QPointer>

namespace {

// Qt tries the class names up the object's inheritance chain; null leaves the object to the other
// factories.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("CurtainPanel"))
        if (auto *panel = qobject_cast<CurtainPanel *>(object))
            return new CurtainAccessible(panel);
    return nullptr;
}

// The ring, read as the scene's ring piece is, and focused while its
// curtain holds the keyboard.
class RingAccessible final : public LeafAccessible
{
public:
    explicit RingAccessible(CurtainPanel *panel)
        : m_panel(panel)
    {}

    // Turns false when the panel is gone or its scene reports no ring, as on a panel that draws
    // only its background.
    bool isValid() const override { return part() != nullptr; }
    QAccessibleInterface *parent() const override { return curtain(); }

    QString text(QAccessible::Text t) const override
    {
        const AccessiblePart *ring = part();
        if (!ring)
            return {};
        if (t == QAccessible::Name)
            return ring->name;
        if (t == QAccessible::Description)
            return ring->description;
        return {};
    }
    QRect rect() const override
    {
        const AccessiblePart *ring = part();
        return ring ? curtain()->globalRect(ring->rect) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.invisible = !m_panel || !m_panel->isVisible();
        // A destroyed panel already counts as invisible, so the test on the left keeps m_panel
        // from being dereferenced when null.
        state.focused = !state.invisible && m_panel->hasFocus();
        return state;
    }

private:
    // Looked up at each call, not stored: once the panel is destroyed the QPointer is null, and
    // the ring's text, rectangle and parent all come back empty.
    CurtainAccessible *curtain() const
    {
        return m_panel ? dynamic_cast<CurtainAccessible *>(
                   QAccessible::queryAccessibleInterface(m_panel))
                       : nullptr;
    }
    const AccessiblePart *part() const
    {
        const CurtainAccessible *owner = curtain();
        return owner ? owner->partAt({BreakScene::RingPart}) : nullptr;
    }

    QPointer<CurtainPanel> m_panel;
};

} // namespace

CurtainAccessible::CurtainAccessible(CurtainPanel *panel)
    : PartsAccessible(panel, QAccessible::Window)
{}

// Qt's registry owns the ring's interface, so it is removed by its id; 0 means that no ring was
// ever asked for.
CurtainAccessible::~CurtainAccessible()
{
    if (m_ring)
        QAccessible::deleteAccessibleInterface(m_ring);
}

void CurtainAccessible::install()
{
    // A static local is initialised on the first call only, so the factory is installed once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void CurtainAccessible::announceRing(CurtainPanel *panel)
{
    if (!QAccessible::isActive() || !panel->hasFocus())
        return;
    auto *curtain = dynamic_cast<CurtainAccessible *>(QAccessible::queryAccessibleInterface(panel));
    if (!curtain || !curtain->ring())
        return;
    // The event names the panel and a child index; Qt resolves the index through child(), which
    // answers with the ring's own interface.
    QAccessibleEvent event(panel, QAccessible::Focus);
    event.setChild(BreakScene::RingPart);
    QAccessible::updateAccessibility(&event);
}

CurtainPanel *CurtainAccessible::panel() const
{
    return static_cast<CurtainPanel *>(widget());
}

std::vector<AccessiblePart> CurtainAccessible::parts() const
{
    // The countdown moves every second: the pieces are worked out afresh
    // for each question.
    return panel()->scene().accessibleParts(QRectF(panel()->rect()), panel()->environment());
}

bool CurtainAccessible::press(const QPointF &at)
{
    return panel()->press(at);
}

// Built at the first request and kept by id. When the scene stops showing a ring the answer is
// null but the registration stays, so the same object returns with the ring.
QAccessibleInterface *CurtainAccessible::ring() const
{
    if (!partAt({BreakScene::RingPart}))
        return nullptr;
    if (!m_ring)
        m_ring = QAccessible::registerAccessibleInterface(
            new RingAccessible(const_cast<CurtainPanel *>(panel())));
    return QAccessible::accessibleInterface(m_ring);
}

bool CurtainAccessible::ringHoldsFocus() const
{
    return panel()->hasFocus() && ring();
}

QAccessible::State CurtainAccessible::state() const
{
    QAccessible::State state = PartsAccessible::state();
    // The focus is the ring's, not the window's as well.
    if (ringHoldsFocus())
        state.focused = false;
    return state;
}

QAccessibleInterface *CurtainAccessible::child(int index) const
{
    // Without a ring the index falls through to the base class, like any other.
    if (index == BreakScene::RingPart)
        if (QAccessibleInterface *shown = ring())
            return shown;
    return PartsAccessible::child(index);
}

int CurtainAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The base class does not hand out this interface, so it is matched here first; it sits at
    // RingPart while shown and is no child, -1, otherwise.
    if (child && m_ring && child == QAccessible::accessibleInterface(m_ring))
        return ring() ? BreakScene::RingPart : -1;
    return PartsAccessible::indexOfChild(child);
}

QAccessibleInterface *CurtainAccessible::childAt(int x, int y) const
{
    // The base class does the hit test and may find its own piece for the ring; that piece is
    // exchanged for the focusable one.
    QAccessibleInterface *at = PartsAccessible::childAt(x, y);
    return at && at == interfaceAt({BreakScene::RingPart}) ? ring() : at;
}

QAccessibleInterface *CurtainAccessible::focusChild() const
{
    return ringHoldsFocus() ? ring() : nullptr;
}
