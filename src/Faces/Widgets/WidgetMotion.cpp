/*
 * Passes the wish to the away, timer and music widgets by testing the item's type at run time; an
 * item of another type stays untouched.
 */
#include "Faces/Widgets/WidgetMotion.h"

#include "Faces/Widgets/Desk/MusicWidget.h"
#include "Faces/Widgets/Work/AwayWidget.h"
#include "Faces/Widgets/Work/TimerWidget.h"

void WidgetMotion::setReduceMotion(PainterItem &item, bool reduce)
{
    if (auto *away = dynamic_cast<AwayWidget *>(&item))
        away->setReduceMotion(reduce);
    if (auto *timer = dynamic_cast<TimerWidget *>(&item))
        timer->setReduceMotion(reduce);
    if (auto *music = dynamic_cast<MusicWidget *>(&item))
        music->setReduceMotion(reduce);
}
