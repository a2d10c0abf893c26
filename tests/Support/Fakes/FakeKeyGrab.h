#pragma once

#include "Platform/KeyGrab.h"

#include <QHash>
#include <QList>
#include <QSet>

// In-memory grabs: combinations in taken are held by "another client".
class FakeKeyGrab final : public KeyGrab
{
public:
    struct Combo
    {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        friend bool operator==(const Combo &, const Combo &) = default;
    };

    bool available = true;
    QList<Combo> taken;
    QList<Combo> reserved;
    QHash<quint32, QString> characters; // by scan code
    std::optional<Combo> grabbed;
    int grabCount = 0;
    int beeps = 0;

    bool isAvailable() const override { return available; }
    Grab grab(quint32 keyCode, quint32 modifiers) override
    {
        ++grabCount;
        grabbed.reset();
        if (!available)
            return Grab::Unavailable;
        if (taken.contains(Combo{keyCode, modifiers}))
            return Grab::Taken;
        grabbed = Combo{keyCode, modifiers};
        return Grab::Done;
    }
    void release() override { grabbed.reset(); }
    bool usedBySystem(quint32 keyCode, quint32 modifiers) const override
    {
        return reserved.contains(Combo{keyCode, modifiers});
    }
    std::optional<QString> character(quint32 nativeScanCode) const override
    {
        if (!characters.contains(nativeScanCode))
            return std::nullopt;
        return characters.value(nativeScanCode);
    }
    void beep() override { ++beeps; }

    // What the desktop does when the user presses the grabbed combination at
    // atMs on the server's clock.
    void press(qint64 atMs)
    {
        if (grabbed && onPressed)
            onPressed(std::chrono::milliseconds(atMs));
    }
};
