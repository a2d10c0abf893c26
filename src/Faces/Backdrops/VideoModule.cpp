/*
 * Exports the module's entry point, which builds its one QtVideoPorts on the first call.
 */
#include "Faces/Backdrops/QtVideoPorts.h"

extern "C" Q_DECL_EXPORT VideoPorts *velmarchVideoPorts()
{
    static QtVideoPorts ports;
    return &ports;
}
