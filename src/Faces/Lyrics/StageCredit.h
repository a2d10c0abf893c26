#pragma once

#include "Core/Clocks/ClockHours.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Faces/Lyrics/LyricFrame.h"

#include <QDateTime>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The layers that frame the lyrics: the cover card with title, artist,
// progress and the note, gliding between a large card in quiet stretches and
// a small one in the corner while words show; and the small clock on top.
namespace StageCredit {

struct Inputs
{
    const NowPlayingInfo &info;
    double presence = 0;
    std::optional<double> songFraction;
    std::optional<double> anticipation;
    std::optional<QString> note;
};

// Draws into the soft layer (glow and shadow only) or the sharp one.
void credit(QPainter &painter, const LyricFrame &frame, const Inputs &inputs);
// The note as the sharp credit draws it, and where; none while it is not
// drawn (the card in the corner, or faded out).
struct ShownNote
{
    QString text;
    QRectF rect;
};
std::optional<ShownNote> shownNote(const LyricFrame &frame, const Inputs &inputs);
// The song's bar alone, as the sharp credit draws it, and where it lies
// whatever the fraction; empty when it is not drawn. Nothing the credit
// draws after the bar reaches it.
void songBar(QPainter &painter, const LyricFrame &frame, const Inputs &inputs);
QRectF songBarArea(const LyricFrame &frame, const Inputs &inputs);
// The rounded artwork card in a square; strength scales its coloured glow.
// The artwork is kept reduced to the `largest` side the card is drawn at.
void cover(QPainter &painter,
           const LyricFrame &frame,
           const NowPlayingInfo &info,
           const QRectF &square,
           double strength,
           double largest);
// Drops the reduced artwork kept.
void forgetKept();
// The date line and the time at the top of the stage.
void editorialClock(QPainter &painter,
                    const QSizeF &size,
                    double typeScale,
                    const QDateTime &moment,
                    ClockHours hours,
                    const QColor &ink);

// The credit's state: 0 the large centred card, 1 the small corner card.
double state(double presence, bool still);

} // namespace StageCredit
