#pragma once

#include <QAccessibleWidget>
#include <QString>

#include <vector>

class ItemHost;
class QObject;

// What a screen reader sees of an item host: one element named by the item,
// whose children are the item's pieces (a board's cards). Qt hands it to
// AT-SPI once the factory is installed.
class ItemHostAccessible final : public QAccessibleWidget
{
public:
    explicit ItemHostAccessible(ItemHost *host);
    ~ItemHostAccessible() override;

    // Installs the factory that gives every item host this interface; once
    // per process, before any host is shown.
    static void install();
    // Called by the host after each repaint: tells a listening screen reader
    // when the item's name changed, at most about once a second.
    static void painted(ItemHost &host);
    // Where change events go: Qt's bridge, or a test's recorder (none
    // restores the bridge). Qt hands events on only while a screen reader
    // listens, which no offscreen test can arrange.
    using Tell = void (*)(QAccessibleEvent *event);
    static void setTell(Tell tell);
    // The name the item gives at the host's moment.
    static QString itemName(const ItemHost &host);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    ItemHost *host() const;
    // Keeps one registered child per piece; returns how many there are.
    int refreshParts() const;

    mutable std::vector<QAccessible::Id> m_parts;
};
