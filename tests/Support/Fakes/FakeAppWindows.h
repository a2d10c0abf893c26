/*
 * Hands back the window list a test fills in and logs activation requests in order.
 */
#pragma once

#include "Platform/AppWindows.h"

class FakeAppWindows final : public AppWindows
{
public:
    QList<Window> listed;
    QList<WindowID> activated;

    QList<Window> windows() override { return listed; }
    void activate(WindowID window) override { activated.append(window); }
};
