/*
 * Sorts a local hour into day, twilight or night; unlisted hours are night.
 */
#include "Core/Sky/Sky.h"

Sky skyAtHour(int hour)
{
    if (hour >= 7 && hour <= 17)
        return Sky::Day;
    if (hour == 5 || hour == 6 || hour == 18 || hour == 19)
        return Sky::Twilight;
    return Sky::Night;
}
