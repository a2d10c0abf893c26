#pragma once

#include "Faces/Kit/NameNotice.h"
#include "Faces/Kit/PartsAccessible.h"

#include <QString>

class ItemHost;

// What a screen reader sees of an item host: one element named by the item,
// whose children are the item's pieces (a board's cards). Qt hands it to
// AT-SPI once the factory is installed. Hosts in settings take no clicks,
// so their buttons are read but not pressed.
class ItemHostAccessible final : public PartsAccessible
{
public:
    explicit ItemHostAccessible(ItemHost *host);

    // Installs the factory that gives every item host this interface; once
    // per process, before any host is shown.
    static void install();
    static void setTell(NameNotice::Tell tell) { NameNotice::setTell(tell); }
    // The name the item gives at the host's moment.
    static QString itemName(const ItemHost &host);

    QString text(QAccessible::Text t) const override;
    std::vector<AccessiblePart> parts() const override;

private:
    ItemHost *host() const;
};
