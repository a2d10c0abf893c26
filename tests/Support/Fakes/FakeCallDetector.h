#pragma once

#include "Platform/CallDetector.h"

// A call that tests switch on and off, counting how often it was asked.
class FakeCallDetector final : public CallDetector
{
public:
    bool inCall = false;
    int asked = 0;

    bool callInProgress() override
    {
        ++asked;
        return inCall;
    }
};
