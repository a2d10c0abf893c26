#pragma once

#include "Platform/DesktopShortcut.h"

// A desktop that keeps the shortcut: it remembers the proposal and binds
// whatever the test says the user chose.
class FakeDesktopShortcut final : public DesktopShortcut
{
public:
    QStringList proposals;
    QString bound;

    void bind(const QString &preferredTrigger) override { proposals.append(preferredTrigger); }
    QString trigger() const override { return bound; }

    void choose(const QString &trigger)
    {
        bound = trigger;
        emit triggerChanged();
    }
    void press(qint64 atMs) { emit activated(atMs); }
};
