/*
 * Treats a screen as asleep while its connector name is in the set.
 */
#pragma once

#include "Platform/ScreenPower.h"

#include <QSet>

class FakeScreenPower final : public ScreenPower
{
public:
    QSet<QString> asleep;
    bool isAsleep(const QString &connector) override { return asleep.contains(connector); }
};
