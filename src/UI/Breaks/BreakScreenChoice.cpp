/*
 * Keeps the indexes of the screens whose name differs from the skipped one, then looks for the
 * pointer among those kept.
 */
#include "UI/Breaks/BreakScreenChoice.h"

std::optional<ScreenChoice> breakScreens(const std::optional<QString> &skipping,
                                         const QList<ScreenSpot> &among,
                                         QPoint pointer)
{
    ScreenChoice choice;
    for (int i = 0; i < among.size(); ++i) {
        if (!skipping || among.at(i).name != *skipping)
            choice.all.append(i);
    }
    if (choice.all.isEmpty())
        return std::nullopt;
    choice.primary = choice.all.first();
    // With three screens and the second skipped, all is {0, 2}; a pointer on the second leaves
    // primary at 0.
    for (int i : choice.all) {
        if (among.at(i).geometry.contains(pointer)) {
            choice.primary = i;
            break;
        }
    }
    return choice;
}
