#pragma once

#include <QDBusVirtualObject>
#include <QPointer>

class QComboBox;

// Stands in front of Qt's AT-SPI bridge on its own connection and serves
// what this Qt leaves out, passing everything else on unchanged:
// - a drop-down and its list offer Selection over their choices, and
//   selecting one stores what a click on it stores;
// - an on/off control is checkable, not only checked while on.
class AccessibleBus final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // Steps in once the bridge is on the accessibility bus; until then, and
    // once done, it does nothing. Cheap enough to call whenever a reader
    // asks for an object.
    static void attach();
    // Chooses the drop-down's row as a click on it does: the choice is
    // activated, so what it is bound to is stored.
    static bool choose(QComboBox *combo, int row);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    explicit AccessibleBus(QDBusVirtualObject *bridge);

    bool selection(const QDBusMessage &message,
                   const QDBusConnection &connection,
                   const QString &member,
                   const QVariantList &arguments);

    QPointer<QDBusVirtualObject> m_bridge;
};
