/*
 * Reports a compositor only when a test switches it on, and logs the windows prepared and kept
 * above in call order.
 */
#pragma once

#include "Platform/PanelWindowing.h"

#include <QList>

class FakePanelWindowing final : public PanelWindowing
{
public:
    bool compositor = false;
    QList<WindowID> prepared;
    QList<WindowID> keptAbove;

    bool hasCompositor() const override { return compositor; }
    void prepare(WindowID window) override { prepared.append(window); }
    void keepAbove(WindowID window) override { keptAbove.append(window); }
};
