#pragma once

#include "App/PlatformServices.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeAwakeState.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakeCallDetector.h"
#include "Support/Fakes/FakeDeskWindowing.h"
#include "Support/Fakes/FakeIdleTime.h"
#include "Support/Fakes/FakePowerState.h"
#include "Support/Fakes/FakeScreenLock.h"

#include <memory>

// Every platform service of the application in this process as a fake, so
// the tests never reach the real session.
inline PlatformServices fakePlatform()
{
    PlatformServices services;
    services.idle = std::make_unique<FakeIdleTime>();
    services.awake = std::make_unique<FakeAwakeState>();
    services.lock = std::make_unique<FakeScreenLock>();
    services.battery = std::make_unique<FakeBatterySource>();
    services.power = std::make_unique<FakePowerState>();
    services.windowing = std::make_unique<FakeDeskWindowing>();
    services.makeAudio = [] { return std::make_unique<FakeAudioOutput>(); };
    services.makeCalls = [] { return std::make_unique<FakeCallDetector>(); };
    return services;
}
