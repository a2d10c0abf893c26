/*
 * Adds the running stretch to the elapsed time on pausing; repeating a state changes nothing.
 */
#include "Faces/Backdrops/BackdropClock.h"

void BackdropClock::setPlaying(bool playing, double now)
{
    if (playing && !started) {
        started = now;
    } else if (!playing && started) {
        elapsed += now - *started;
        started.reset();
    }
}
