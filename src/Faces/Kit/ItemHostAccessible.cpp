#include "Faces/Kit/ItemHostAccessible.h"

#include "Core/Time/Clock.h"
#include "Faces/Kit/ItemHost.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int NoticeGapMs = 1000;

ItemHostAccessible::Tell s_tell = QAccessible::updateAccessibility;

Environment hostEnvironment(const ItemHost &host)
{
    return host.environment().at(host.clock().now());
}

std::vector<AccessiblePart> partsOf(const ItemHost &host)
{
    if (!host.item())
        return {};
    return host.item()->accessibleParts(QRectF(host.rect()), hostEnvironment(host));
}

// One piece of the host's item. It asks the item afresh on every question,
// so it never shows a stale card.
class PartAccessible final : public QAccessibleInterface
{
public:
    PartAccessible(ItemHost *host, int index)
        : m_host(host)
        , m_index(index)
    {}

    bool isValid() const override { return m_host && m_index < int(partsOf(*m_host).size()); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_host ? QAccessible::queryAccessibleInterface(m_host.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        const std::optional<AccessiblePart> part = current();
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
        const std::optional<AccessiblePart> part = current();
        if (!part || !m_host)
            return {};
        const QRect local = part->rect.toAlignedRect();
        return QRect(m_host->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_host || !m_host->isVisible();
        return state;
    }

private:
    std::optional<AccessiblePart> current() const
    {
        if (!m_host)
            return std::nullopt;
        std::vector<AccessiblePart> parts = partsOf(*m_host);
        if (m_index >= int(parts.size()))
            return std::nullopt;
        return std::move(parts[m_index]);
    }

    QPointer<ItemHost> m_host;
    int m_index;
};

// Per host: the last name told and when, so a clock that repaints every
// frame does not flood the screen reader.
class NameNotice final : public QObject
{
public:
    explicit NameNotice(ItemHost &host)
        : QObject(&host)
        , m_host(host)
    {
        setObjectName(QStringLiteral("velmarch-name-notice"));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
        m_last = ItemHostAccessible::itemName(host);
        m_since.start();
    }

    void painted()
    {
        if (m_timer.isActive())
            return;
        const qint64 waited = m_since.elapsed();
        if (waited >= NoticeGapMs)
            check();
        else
            m_timer.start(int(NoticeGapMs - waited));
    }

private:
    void check()
    {
        const QString name = ItemHostAccessible::itemName(m_host);
        if (name == m_last)
            return;
        m_last = name;
        m_since.restart();
        QAccessibleEvent event(&m_host, QAccessible::NameChanged);
        s_tell(&event);
    }

    ItemHost &m_host;
    QString m_last;
    QElapsedTimer m_since;
    QTimer m_timer;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ItemHost"))
        if (auto *host = qobject_cast<ItemHost *>(object))
            return new ItemHostAccessible(host);
    return nullptr;
}

} // namespace

ItemHostAccessible::ItemHostAccessible(ItemHost *host)
    : QAccessibleWidget(host, QAccessible::Graphic)
{}

ItemHostAccessible::~ItemHostAccessible()
{
    for (const QAccessible::Id id : m_parts)
        QAccessible::deleteAccessibleInterface(id);
}

void ItemHostAccessible::install()
{
    QAccessible::installFactory(factory);
}

void ItemHostAccessible::setTell(Tell tell)
{
    s_tell = tell ? tell : QAccessible::updateAccessibility;
}

void ItemHostAccessible::painted(ItemHost &host)
{
    // Not gated on QAccessible::isActive(): platforms without a bridge say
    // false even with a listener, and the check costs one name a second.
    QObject *found = host.findChild<QObject *>(QStringLiteral("velmarch-name-notice"),
                                               Qt::FindDirectChildrenOnly);
    if (!found) {
        // The first paint sets the name; only later changes are told.
        new NameNotice(host);
        return;
    }
    static_cast<NameNotice *>(found)->painted();
}

QString ItemHostAccessible::itemName(const ItemHost &host)
{
    return host.item() ? host.item()->accessibleName(hostEnvironment(host)) : QString();
}

ItemHost *ItemHostAccessible::host() const
{
    return static_cast<ItemHost *>(widget());
}

QString ItemHostAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        // A name set on the widget by its owner wins over the item's.
        const QString own = widget()->accessibleName();
        return own.isEmpty() ? itemName(*host()) : own;
    }
    return QAccessibleWidget::text(t);
}

int ItemHostAccessible::refreshParts() const
{
    const int count = int(partsOf(*host()).size());
    while (int(m_parts.size()) > count) {
        QAccessible::deleteAccessibleInterface(m_parts.back());
        m_parts.pop_back();
    }
    while (int(m_parts.size()) < count)
        m_parts.push_back(QAccessible::registerAccessibleInterface(
            new PartAccessible(host(), int(m_parts.size()))));
    return count;
}

int ItemHostAccessible::childCount() const
{
    return refreshParts();
}

QAccessibleInterface *ItemHostAccessible::child(int index) const
{
    if (index < 0 || index >= refreshParts())
        return nullptr;
    return QAccessible::accessibleInterface(m_parts[size_t(index)]);
}

int ItemHostAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (QAccessible::accessibleInterface(m_parts[i]) == child)
            return int(i);
    return -1;
}

QAccessibleInterface *ItemHostAccessible::childAt(int x, int y) const
{
    const std::vector<AccessiblePart> parts = partsOf(*host());
    const QPoint local = host()->mapFromGlobal(QPoint(x, y));
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].rect.contains(local))
            return child(int(i));
    return nullptr;
}
