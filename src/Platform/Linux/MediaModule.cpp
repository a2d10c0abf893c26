/*
 * Exports one QtMediaPorts, built on first call and owned here.
 */
#include "Platform/Linux/QtMediaPorts.h"

extern "C" Q_DECL_EXPORT MediaPorts *velmarchMediaPorts()
{
    static QtMediaPorts ports;
    return &ports;
}
