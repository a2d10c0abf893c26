/*
 * Logs the windows passed to prepare(), bringForward() and activate() in call order. Activating a
 * window does not change what activeWindow() reports: a test sets that separately.
 */
#pragma once

#include "Platform/DeskWindowing.h"

#include <QList>

class FakeDeskWindowing final : public DeskWindowing
{
public:
    bool available = true;
    QList<WindowID> prepared;
    QList<WindowID> broughtForward;
    std::optional<WindowID> active;
    QList<WindowID> activated;

    bool isAvailable() const override { return available; }
    void prepare(WindowID window) override { prepared.append(window); }
    void bringForward(WindowID window) override { broughtForward.append(window); }
    std::optional<WindowID> activeWindow() override { return active; }
    void activate(WindowID window) override { activated.append(window); }
};
