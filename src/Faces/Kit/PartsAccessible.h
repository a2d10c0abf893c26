#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QAccessibleWidget>

#include <map>
#include <optional>
#include <vector>

// What a screen reader sees of a widget that draws painter items: the
// widget, whose children are the pieces the items report, nested as they
// nest. The pieces are worked out again whenever the widget's revision
// moves, so a reader never hears a stale card, and a reader walking the tree
// costs one list however many questions it asks; a button's press action
// is a click at its middle.
class PartsAccessible : public QAccessibleWidget
{
public:
    using Path = std::vector<int>;

    PartsAccessible(QWidget *widget, QAccessible::Role role);
    ~PartsAccessible() override;

    // The pieces now, in the widget's coordinates.
    virtual std::vector<AccessiblePart> parts() const = 0;
    // Moves on whenever the pieces may change; none when the widget does not
    // say, and the pieces are then worked out on every question.
    virtual std::optional<quint64> partsRevision() const { return std::nullopt; }
    // A click at a point of the widget, as the pointer's would be; false
    // when nothing took it. Widgets that take no clicks keep the default.
    virtual bool press(const QPointF & /*at*/) { return false; }
    virtual bool takesPresses() const { return false; }
    // Whether the button at a path is on, for buttons that are on or off;
    // none for the rest. A reader's toggle of one is the same press.
    virtual std::optional<bool> checkedAt(const Path & /*path*/) const { return std::nullopt; }

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The piece at a path of child indexes, as it is now; valid until the next question.
    const AccessiblePart *partAt(const Path &path) const;
    // How many pieces a piece (the empty path: the widget) holds now.
    int countAt(const Path &path) const;
    // The interface of the piece at a path; none past the end.
    QAccessibleInterface *interfaceAt(const Path &path) const;
    // The interface of the piece under a point of the screen among those
    // the piece at a path holds; later pieces lie over earlier ones.
    QAccessibleInterface *pieceAt(const Path &path, const QPoint &global) const;
    QRect globalRect(const QRectF &local) const;

private:
    const std::vector<AccessiblePart> &currentParts() const;

    mutable std::vector<AccessiblePart> m_parts;
    mutable std::optional<quint64> m_partsRevision; // of m_parts; none before the first
    // One registered interface per path asked for, dropped when its piece goes.
    mutable std::map<Path, QAccessible::Id> m_ids;
};
