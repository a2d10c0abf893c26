/*
 * Turns a board and its saved text into a left and a right face, laying whatever valid names the
 * text holds over the board's default pair.
 */
#include "Core/Faces/BoardWidgets.h"

#include <QStringList>

BoardWidgets boardWidgets(Face board, const std::optional<QString> &saved)
{
    BoardWidgets result;
    if (board == Face::Board2)
        result = {Face::Calendar, Face::Weather};
    else if (board == Face::Board3)
        result = {Face::NowPlaying, Face::Timers};

    // Empty pieces vanish before counting, so ",weather" has one piece and sets the left face, not
    // the right.
    const QStringList pieces = saved.value_or(QString()).split(u',', Qt::SkipEmptyParts);
    const auto pieceFace = [&](qsizetype i) -> std::optional<Face> {
        if (i >= pieces.size())
            return std::nullopt;
        const std::optional<Face> face = faceFromStoredName(pieces.at(i));
        if (!face || isBoard(*face))
            return std::nullopt;
        return face;
    };
    result.left = pieceFace(0).value_or(result.left);
    result.right = pieceFace(1).value_or(result.right);
    return result;
}
