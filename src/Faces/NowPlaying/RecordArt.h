#pragma once

#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Faces/NowPlaying/TurningLayer.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <vector>

#include <optional>

class QPainter;
struct Environment;

// The turning pictures of the Now Playing face: a vinyl record with its
// tonearm, and a compact disc printed with the artwork. Angles in degrees,
// clockwise; both are decorations.
namespace RecordArt {

// Grooves and data rings, as radii in shares of the radius.
QList<qreal> grooveRadii();
QList<qreal> discRingRadii();

// The label of the record drawn in a vinyl frame: the only part that turns.
QRectF vinylLabel(const QRectF &frame);
// The record's own square in a vinyl frame.
QRectF vinylRecord(const QRectF &frame);
// The radius of a disc `side` across inside which nothing turns: the outer
// edge of its silver band, which is opaque over the printed face. The face
// shows through that outer edge's soft pixels only.
qreal discStillRadius(qreal side);

void drawTonearm(QPainter &painter, const QRectF &frame, qreal armAngle, const Environment &env);

// The pictures drawn from layers made once per artwork, size and palette,
// so a turning frame only turns its label or printed face.
class Layers final
{
public:
    // The record, its sheen and the arm in a frame 1.1 × side wide, side high.
    // `under` names what the caller painted below and `reused` where later
    // draws over it repaint, as TurningLayer::drawInto takes them.
    void drawVinyl(QPainter &painter,
                   const QRectF &frame,
                   const NowPlayingInfo &info,
                   qreal recordAngle,
                   qreal armAngle,
                   const Environment &env,
                   quint64 under = 0,
                   const QRegion &reused = QRegion());
    void drawDisc(QPainter &painter,
                  const QRectF &square,
                  const std::optional<QByteArray> &art,
                  qreal angle,
                  const Environment &env,
                  quint64 under = 0,
                  const QRegion &reused = QRegion());
    // The device pixels the turning picture in `square` (the disc's, or the
    // record's in its frame) lays back itself when drawn over `under`: the
    // caller need not paint below it there.
    QRegion keptUnder(const QPainter &painter, const QRectF &square, quint64 under) const;

    // The artwork in a rounded square.
    void drawCover(QPainter &painter,
                   const QRectF &square,
                   const std::optional<QByteArray> &art,
                   const Environment &env);

private:
    // True when the layers must be made again for this key and artwork.
    bool prepare(const QByteArray &key, const std::optional<QByteArray> &art);
    void drawArm(QPainter &painter, const QRectF &frame, qreal armAngle, const Environment &env);

    QByteArray m_key;
    std::optional<QByteArray> m_art;
    std::vector<QImage> m_images;
    TurningLayer m_turning;
    QByteArray m_armKey;
    QImage m_arm;
};

} // namespace RecordArt
