/*
 * Presents the pieces a widget draws as a tree of accessible objects, each addressed by its path
 * of child indexes. PieceAccessible holds just a widget and a path; to answer, it fetches the
 * widget's PartsAccessible and asks about that path. PartsAccessible keeps the current list of
 * pieces and a map from path to registered interface, filled on first demand. Asking for a count
 * also drops the interfaces of pieces that are gone, so counting changes that map. A pointer to a
 * part lasts only until the list is next worked out.
 */
#include "Faces/Kit/PartsAccessible.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

QAccessible::Role roleOf(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::Group:
        return QAccessible::Grouping;
    case AccessibleRole::Picture:
        return QAccessible::Graphic;
    case AccessibleRole::Text:
        return QAccessible::StaticText;
    case AccessibleRole::Button:
        return QAccessible::Button;
    }
    // A role that no case names is reported as a group.
    return QAccessible::Grouping;
}

bool startsWith(const PartsAccessible::Path &path, const PartsAccessible::Path &prefix)
{
    // The size test comes first because std::equal reads as many elements of path as prefix has. A
    // path counts as its own prefix.
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// One piece, found again by its path on every question.
class PieceAccessible final
    : public QAccessibleInterface
    , public QAccessibleActionInterface
{
public:
    PieceAccessible(QWidget *widget, PartsAccessible::Path path)
        : m_widget(widget)
        , m_path(std::move(path))
    {}

    bool isValid() const override { return current() != nullptr; }
    QObject *object() const override { return nullptr; }
    // Climbs parent by parent until the widget's own interface answers; null once the chain is
    // broken.
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QAccessibleInterface *parent() const override
    {
        PartsAccessible *owner = root();
        if (!owner)
            return nullptr;
        if (m_path.size() == 1)
            return owner;
        // Dropping the last index gives the holder: the parent of {2, 0} is the piece at {2}, and
        // that piece's parent is the widget.
        return owner->interfaceAt(PartsAccessible::Path(m_path.begin(), m_path.end() - 1));
    }
    int childCount() const override
    {
        PartsAccessible *owner = root();
        return owner ? owner->countAt(m_path) : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        PartsAccessible *owner = root();
        if (!owner || index < 0)
            return nullptr;
        PartsAccessible::Path path = m_path;
        path.push_back(index);
        return owner->interfaceAt(path);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // child(i) returns the one interface registered for that path, so comparing pointers is
        // enough. The walk registers interfaces for children not asked for before.
        for (int i = 0, count = childCount(); i < count; ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        PartsAccessible *owner = root();
        return owner ? owner->pieceAt(m_path, QPoint(x, y)) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const AccessiblePart *part = current();
        if (!part)
            return {};
        if (t == QAccessible::Name)
            return part->name;
        if (t == QAccessible::Description)
            return part->description;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const AccessiblePart *part = current();
        PartsAccessible *owner = root();
        return part && owner ? owner->globalRect(part->rect) : QRect();
    }
    QAccessible::Role role() const override
    {
        const AccessiblePart *part = current();
        return part ? roleOf(part->role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A hidden widget hides all its pieces; a part's own flag can only add to this.
        state.invisible = !m_widget || !m_widget->isVisible();
        const AccessiblePart *part = current();
        PartsAccessible *owner = root();
        // A button on a widget that takes no presses is reported as disabled, whatever its own
        // enabled flag says.
        if (part && part->role == AccessibleRole::Button && !(owner && owner->takesPresses()))
            state.disabled = true;
        if (part && part->hidden)
            state.invisible = true;
        if (part && !part->enabled)
            state.disabled = true;
        // An unset value means the piece cannot be selected at all, which differs from one that
        // can be but is not.
        if (part && part->selected) {
            state.selectable = true;
            state.selected = *part->selected;
        }
        if (const std::optional<bool> checked = owner ? owner->checkedAt(m_path) : std::nullopt) {
            state.checkable = true;
            state.checked = *checked;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller turns the void pointer straight back into an action interface, so the cast
        // must pick that base first; the two bases lie at different addresses.
        if (type == QAccessible::ActionInterface && isButton())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        PartsAccessible *owner = root();
        if (!isButton() || !owner || !owner->takesPresses() || !current()->enabled)
            return {};
        // A toggle of an on/off piece is the same tap as a press.
        if (owner->checkedAt(m_path).has_value())
            return {toggleAction(), pressAction()};
        return {pressAction()};
    }
    void doAction(const QString &name) override
    {
        // Refuses unknown names, and also buttons that are disabled, gone or on a widget taking no
        // presses, since actionNames is empty for those.
        if (!actionNames().contains(name))
            return;
        // Looked up after actionNames, whose own lookups may have rebuilt the list and left an
        // earlier pointer dangling.
        const AccessiblePart *part = current();
        if (part)
            root()->press(part->rect.center());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PartsAccessible *root() const
    {
        if (!m_widget)
            return nullptr;
        // Asked for anew each time instead of being stored; the cast gives null if the widget's
        // interface is of another kind.
        return dynamic_cast<PartsAccessible *>(QAccessible::queryAccessibleInterface(m_widget));
    }
    const AccessiblePart *current() const
    {
        PartsAccessible *owner = root();
        return owner ? owner->partAt(m_path) : nullptr;
    }
    bool isButton() const
    {
        const AccessiblePart *part = current();
        return part && part->role == AccessibleRole::Button;
    }

    // Clears itself when the widget is destroyed, which root() checks before using it.
    QPointer<QWidget> m_widget;
    PartsAccessible::Path m_path;
};

} // namespace

PartsAccessible::PartsAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{}

PartsAccessible::~PartsAccessible()
{
    // Registered interfaces belong to Qt's accessibility cache, so they stay there until deleted
    // by id.
    for (const auto &[path, id] : m_ids)
        QAccessible::deleteAccessibleInterface(id);
}

const std::vector<AccessiblePart> &PartsAccessible::currentParts() const
{
    const std::optional<quint64> revision = partsRevision();
    // Without a revision the list is rebuilt on each call, which invalidates references and part
    // pointers handed out before.
    if (!revision || revision != m_partsRevision) {
        m_parts = parts();
        m_partsRevision = revision;
    }
    return m_parts;
}

const AccessiblePart *PartsAccessible::partAt(const Path &path) const
{
    if (path.empty())
        return nullptr;
    const std::vector<AccessiblePart> *level = &currentParts();
    // Takes one index per level: {1, 0} picks the second top piece, then its first child. The loop
    // ends at the last index or at one out of range, so the path must not be empty here.
    for (size_t depth = 0;; ++depth) {
        const int index = path[depth];
        if (index < 0 || index >= int(level->size()))
            return nullptr;
        const AccessiblePart &part = (*level)[size_t(index)];
        if (depth + 1 == path.size())
            return &part;
        level = &part.parts;
    }
}

int PartsAccessible::countAt(const Path &path) const
{
    int count = 0;
    if (path.empty()) {
        count = int(currentParts().size());
    } else if (const AccessiblePart *part = partAt(path)) {
        count = int(part->parts.size());
    }
    // Pieces gone since they were asked for lose their interfaces.
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        // Catches everything below a lost child too. With path {0} and a count of 2, {0, 2} and
        // {0, 3, 1} go, while {0, 1} and {1, 5} stay.
        const bool gone = it->first.size() > path.size() && startsWith(it->first, path)
                          && it->first[path.size()] >= count;
        if (gone) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = m_ids.erase(it);
        } else {
            ++it;
        }
    }
    return count;
}

QAccessibleInterface *PartsAccessible::interfaceAt(const Path &path) const
{
    if (path.empty())
        return const_cast<PartsAccessible *>(this);
    // Checked before the map, so a path whose piece has gone gives null even while its interface
    // is still registered.
    if (!partAt(path))
        return nullptr;
    const auto found = m_ids.find(path);
    if (found != m_ids.end())
        return QAccessible::accessibleInterface(found->second);
    // Registering hands ownership to Qt; only the id is kept, to find the interface again and
    // delete it later.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(
        new PieceAccessible(widget(), path));
    m_ids.emplace(path, id);
    return QAccessible::accessibleInterface(id);
}

QAccessibleInterface *PartsAccessible::pieceAt(const Path &path, const QPoint &global) const
{
    const QPointF local = widget()->mapFromGlobal(global);
    const std::vector<AccessiblePart> *level = nullptr;
    if (path.empty()) {
        level = &currentParts();
    } else if (const AccessiblePart *part = partAt(path)) {
        level = &part->parts;
    }
    if (!level)
        return nullptr;
    // Later pieces lie over earlier ones: the controls over the face.
    for (int i = int(level->size()) - 1; i >= 0; --i) {
        if (!(*level)[size_t(i)].rect.contains(local))
            continue;
        Path inner = path;
        inner.push_back(i);
        // Stops at the direct child under the point; a deeper piece is found by asking that child
        // in turn.
        return interfaceAt(inner);
    }
    return nullptr;
}

QRect PartsAccessible::globalRect(const QRectF &local) const
{
    // Rounds outwards to whole pixels: a left of 1.5 and a width of 2 become 1 and 3.
    const QRect aligned = local.toAlignedRect();
    return QRect(widget()->mapToGlobal(aligned.topLeft()), aligned.size());
}

int PartsAccessible::childCount() const
{
    return countAt({});
}

QAccessibleInterface *PartsAccessible::child(int index) const
{
    if (index < 0)
        return nullptr;
    return interfaceAt({index});
}

int PartsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Searches only interfaces already handed out, so it creates none; an unknown one gives -1.
    for (const auto &[path, id] : m_ids)
        if (path.size() == 1 && QAccessible::accessibleInterface(id) == child)
            return path.front();
    return -1;
}

QAccessibleInterface *PartsAccessible::childAt(int x, int y) const
{
    return pieceAt({}, QPoint(x, y));
}
