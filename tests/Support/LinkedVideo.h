#pragma once

#include "Faces/Backdrops/QtVideoPorts.h"

// The video module's code linked into the test, handed out as the module
// hands it out.
inline VideoPorts *linkedVideo()
{
    static QtVideoPorts ports;
    return &ports;
}
