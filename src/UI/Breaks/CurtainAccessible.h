#pragma once

#include "Faces/Kit/PartsAccessible.h"

class CurtainPanel;

// What a screen reader finds on a break curtain: the scene's ring, texts,
// jobs and owl, and the skip control, which a reader presses as a click on
// it would press it. While the curtain holds the keyboard the focus is on
// the ring, so a reader hears what the break is and the time left as the
// curtain comes up.
class CurtainAccessible final : public PartsAccessible
{
public:
    explicit CurtainAccessible(CurtainPanel *panel);
    ~CurtainAccessible() override;

    // Installs the factory that gives every curtain panel this interface;
    // further calls do nothing.
    static void install();
    // Tells a reader that the focus is on the panel's ring; nothing when it
    // shows none or does not hold the focus.
    static void announceRing(CurtainPanel *panel);

    std::vector<AccessiblePart> parts() const override;
    bool press(const QPointF &at) override;
    bool takesPresses() const override { return true; }

    QAccessible::State state() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    CurtainPanel *panel() const;
    // The ring as the element that holds the focus; none when not shown.
    QAccessibleInterface *ring() const;
    bool ringHoldsFocus() const;

    mutable QAccessible::Id m_ring = 0;
};
