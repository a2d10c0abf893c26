/*
 * Paints the record with its tonearm, the compact disc and the flat cover from a song's artwork,
 * keeping the costly parts as images between frames. Each picture is keyed by kind, size, pixel
 * ratio and theme; a changed key or artwork empties the stored layers and the draw call builds
 * them again before it places them. One Layers object therefore holds a single picture at a time,
 * while the tonearm has a key and image of its own. Record and disc go through the same steps: the
 * standing parts are drawn around three flat greys, the turning content is drawn apart, and the
 * turning layer joins them at the angle of the frame. Sizes are shares of the picture's side, so
 * shapes keep their proportions at any scale.
 */
#include "Faces/NowPlaying/RecordArt.h"

#include "Core/Look/NightDimmed.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Environment.h"
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Faces/NowPlaying/TurningLayer.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {

QColor white(qreal alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// The result is baked into cached layers, which is why the layer key carries the night flag.
QColor dimmed(const QColor &color, const Environment &env)
{
    return env.theme.isNight ? nightDimmed(color, env.theme) : color;
}

// A clockwise angular gradient starting at `start` degrees (0 = 3 o'clock);
// Qt's conical gradient runs the other way, so the stops are mirrored.
QConicalGradient angular(const QPointF &centre, qreal start, const QList<QColor> &stops)
{
    QConicalGradient gradient(centre, -start);
    const int n = int(stops.size());
    // Stops are spread evenly, so there must be at least two, and the first and last should match
    // or a seam shows at the start angle. With five stops, the second lands at 1 - 1/4 = 0.75,
    // which is a quarter turn clockwise.
    for (int i = 0; i < n; ++i)
        gradient.setColorAt(1.0 - qreal(i) / (n - 1), stops[i]);
    return gradient;
}

QList<QColor> greys(std::initializer_list<qreal> levels)
{
    QList<QColor> colors;
    for (qreal level : levels)
        colors << QColor::fromRgbF(float(level), float(level), float(level));
    return colors;
}

// Repeats the eight colours and closes with the first so the ends meet: two rounds give 17 stops,
// and each colour shows twice, half a turn apart.
QList<QColor> rainbow(int rounds)
{
    const QList<QColor> once{QColor(255, 59, 48),
                             QColor(255, 149, 0),
                             QColor(255, 204, 0),
                             QColor(52, 199, 89),
                             QColor(50, 173, 230),
                             QColor(0, 122, 255),
                             QColor(175, 82, 222),
                             QColor(255, 45, 85)};
    QList<QColor> colors;
    for (int r = 0; r < rounds; ++r)
        colors << once;
    colors << once.first();
    return colors;
}

// Full strength reaches to the circle's radius less the blur, then fades to nothing at the radius
// plus the blur. For a circle 200 wide and a blur of 8 the fade runs from 92/108, about 0.85, to
// 1. The lower bound of 0 covers a circle smaller than its blur.
void softShadow(QPainter &painter, const QRectF &circle, qreal radius, qreal down, qreal alpha)
{
    QRadialGradient shadow(circle.center() + QPointF(0, down), circle.width() / 2 + radius);
    const qreal inner = (circle.width() / 2 - radius) / (circle.width() / 2 + radius);
    shadow.setColorAt(std::max(0.0, inner), QColor::fromRgbF(0, 0, 0, float(alpha)));
    shadow.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    const qreal r = circle.width() / 2 + radius;
    painter.drawEllipse(circle.center() + QPointF(0, down), r, r);
}

} // namespace

namespace RecordArt {

// Shares of the record's radius, not of its side. The first, 0.4, lies just outside the label,
// whose edge is at 0.36; the last of the 32 is 0.4 + 31 × 0.018 = 0.958. Each is worked out from
// k, so rounding errors do not add up.
QList<qreal> grooveRadii()
{
    QList<qreal> radii;
    const qreal step = 0.018;
    for (int k = 0;; ++k) {
        const qreal rr = 0.4 + k * step;
        if (rr >= 0.97)
            break;
        radii << rr;
    }
    return radii;
}

// Shares of the disc's radius, starting at the outer edge of the silver band: 46/120 of the radius
// is the same circle as 46/240 of the side in discStillRadius. The 51 rings end at about 0.983,
// short of the rim.
QList<qreal> discRingRadii()
{
    QList<qreal> radii;
    const qreal step = 0.012;
    const qreal first = 46.0 / 120.0;
    for (int k = 0;; ++k) {
        const qreal rr = first + k * step;
        if (rr >= 0.985)
            break;
        radii << rr;
    }
    return radii;
}

// Must agree with labelOf in drawVinyl, which uses the same 0.36 and the same centre. In a frame
// 200 high the label is 72 wide and starts 64 below the top.
QRectF vinylLabel(const QRectF &frame)
{
    const qreal side = frame.height();
    const qreal label = 0.36 * side;
    return QRectF(frame.center().x() - label / 2, frame.top() + (side - label) / 2, label, label);
}

namespace {

// Every cached layer is a square around the picture's centre reaching
// `reach` × side from it plus a pixel for the antialiased edge: shadows need
// a margin, the rest only as far as they paint, since each layer is blended
// whole every frame.
constexpr qreal ShadowReach = 0.6;
// Enough for the flat cover, which has no shadow and so paints nothing outside its square.
constexpr qreal DiscReach = 0.5;
constexpr qreal BandReach = 46.0 / 240.0;

// The counterpart of layer(): both use reach × side + 1 from the centre, so an image made there
// fits this rectangle. Side 200 and reach 0.6 give a square of 242.
QRectF reachRect(const QRectF &square, qreal reach)
{
    const qreal half = reach * square.width() + 1;
    return QRectF(square.center() - QPointF(half, half), QSizeF(2 * half, 2 * half));
}

QImage layer(qreal side,
             qreal ratio,
             qreal reach,
             const std::function<void(QPainter &, const QRectF &)> &draw)
{
    const qreal half = reach * side + 1;
    // Rounded up so a fractional last pixel is not cut off; at least one pixel keeps the image
    // valid.
    const int pixels = std::max(1, int(std::ceil(2 * half * ratio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The callback draws in logical units, in a square centred in the image. With side 200 and
    // reach 0.6 it starts at 121 - 100 = 21, and the margin around it is left for shadow and soft
    // edges.
    draw(painter, QRectF(half - side / 2, half - side / 2, side, side));
    return image;
}

void put(QPainter &painter,
         const QImage &image,
         qreal reach,
         const QRectF &square,
         qreal angle = 0,
         QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver)
{
    // The reach has to be the one the layer was made with, since the image is stretched to this
    // rectangle.
    const QRectF target = reachRect(square, reach);
    painter.save();
    painter.setCompositionMode(mode);
    if (angle != 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(square.center());
        painter.rotate(angle);
        painter.translate(-square.center());
    }
    painter.drawImage(target, image);
    painter.restore();
}

// Takes the circle's alpha away instead of painting over it, so whatever the picture is later laid
// on shows through. The hole is given as a radius.
void eraseHole(QPainter &painter, const QRectF &square, qreal hole)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(square.center(), hole, hole);
    painter.restore();
}

} // namespace

// Tells the caller whether it has to build its layers now. After true they are empty and the key
// is already stored, so a caller that did not fill them would get false next time and have nothing
// to draw.
bool Layers::prepare(const QByteArray &key, const std::optional<QByteArray> &art)
{
    const bool same = key == m_key && sameArtwork(art, m_art);
    // The newest buffer, so the next frame compares one pointer.
    m_art = art;
    if (same)
        return false;
    m_key = key;
    m_images.clear();
    m_turning.clear();
    return true;
}

// Everything the layers depend on but the artwork, which is compared apart.
static QByteArray layerKey(char kind, qreal side, qreal ratio, const Environment &env)
{
    // Anything more that the drawing of a layer comes to read must join this key, or an old
    // picture stays on screen. The side is kept to two decimals, so smaller differences do not
    // cause a rebuild. A record of side 200 at ratio 2 by day starts with "v200.00 2 d", followed
    // by the three colours.
    QByteArray key;
    key += kind;
    key += QByteArray::number(side, 'f', 2) + ' ' + QByteArray::number(ratio) + ' ';
    key += env.theme.isNight ? 'n' : 'd';
    key += env.theme.secondary.toColor().name().toLatin1()
           + env.theme.background.toColor().name().toLatin1()
           + env.theme.accent.toColor().name().toLatin1();
    return key;
}

namespace {

using Paint = std::function<void(QPainter &, const QRectF &)>;

QColor probeGrey(int level)
{
    return QColor(level, level, level);
}

// The three probes and the content of a turning picture, made into its layer.
void buildTurning(TurningLayer &turning,
                  qreal side,
                  qreal ratio,
                  const std::function<QImage(const Paint &)> &still,
                  const Paint &content)
{
    // Stands in for the turning content with one even grey. The circle drawn here also gives the
    // content its round outline, because the content itself is painted as a square.
    const auto flat = [](int level) -> Paint {
        return [level](QPainter &p, const QRectF &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(probeGrey(level));
            p.drawEllipse(r);
        };
    };
    // Same margin as in layer(), so this is the centre of all four images in device pixels: side
    // 200 at ratio 2 gives 121 × 2 = 242 in an image 484 wide. The probes must be made with
    // ShadowReach too, or they would not line up with the content.
    const qreal half = ShadowReach * side + 1;
    turning.build(still(flat(0)),
                  still(flat(TurningLayer::Grey)),
                  still(flat(255)),
                  layer(side, ratio, ShadowReach, content),
                  QPointF(half * ratio, half * ratio));
}

// Where the picture's corner goes: on whole device pixels while the painter
// only moves, so the picture is copied, not resampled.
std::optional<QPointF> snappedCorner(const QPainter &painter, const QRectF &square)
{
    // Under scaling or rotation no whole-pixel corner would give a plain copy, so the caller has
    // to resample.
    if (painter.transform().type() > QTransform::TxTranslate)
        return std::nullopt;
    const QRectF target = reachRect(square, ShadowReach);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Rounding is done in device pixels and brought back: at ratio 2 a corner at 10.3 is pixel
    // 20.6, goes to 21 and returns as 10.5.
    const QPointF device = painter.transform().map(target.topLeft());
    const QPointF snapped(std::round(device.x() * ratio) / ratio,
                          std::round(device.y() * ratio) / ratio);
    // The shift of 0.2 in that case can be added in the painter's own coordinates because the
    // transform only moves.
    return target.topLeft() + (snapped - device);
}

void putTurning(QPainter &painter,
                TurningLayer &turning,
                const QRectF &square,
                qreal angle,
                quint64 under,
                const QRegion &reused)
{
    if (turning.isEmpty())
        return;
    painter.save();
    // Turned straight into the painter's image where it can be.
    if (const std::optional<QPointF> corner = snappedCorner(painter, square)) {
        // The corner is on a whole pixel, so smoothing could only blur the copy.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // When the layer cannot write into the painter's image it returns false, and the frame is
        // drawn as an ordinary image at the same corner, so the picture does not jump between the
        // two ways.
        if (turning.drawInto(painter, *corner, angle, under, reused)) {
            painter.restore();
            return;
        }
        painter.drawImage(*corner, turning.frame(angle));
    } else {
        // Here the painter scales or rotates, so the corner stays unrounded and the frame is
        // smoothed.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(reachRect(square, ShadowReach).topLeft(), turning.frame(angle));
    }
    painter.restore();
}

} // namespace

void Layers::drawVinyl(QPainter &painter,
                       const QRectF &frame,
                       const NowPlayingInfo &info,
                       qreal recordAngle,
                       qreal armAngle,
                       const Environment &env,
                       quint64 under,
                       const QRegion &reused)
{
    const qreal side = frame.height();
    if (side <= 0)
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The layers are built around the record's square, not the wider frame; the frame itself is
    // still needed for the arm's pivot.
    const QRectF record = vinylRecord(frame);
    const QColor black = dimmed(QColor::fromRgbF(0.0549f, 0.0549f, 0.0627f), env);
    const auto labelOf = [side](const QRectF &r) {
        const qreal label = 0.36 * side;
        return QRectF(r.center().x() - label / 2, r.center().y() - label / 2, label, label);
    };
    if (prepare(layerKey('v', side, ratio, env), info.artwork)) {
        // Shadow, record, label and sheen in one picture; the grooves are
        // round and the sheen and shadow stand still, so only the label turns.
        const auto still = [&](const Paint &label) {
            // Runs once for each probe, so apart from the label callback it has to draw the same
            // thing each time.
            return layer(side, ratio, ShadowReach, [&](QPainter &p, const QRectF &r) {
                // The shadow reaches 0.5 + 0.04 + 0.02 = 0.56 of the side below the centre, inside
                // ShadowReach's 0.6. A larger blur or drop would be cut off at the layer's edge.
                softShadow(p, r, 0.04 * side, 0.02 * side, 0.4);
                const QPointF c = r.center();
                p.setPen(Qt::NoPen);
                p.setBrush(black);
                p.drawEllipse(r);
                p.setBrush(Qt::NoBrush);
                for (qreal share : grooveRadii()) {
                    const qreal rr = share * side / 2;
                    // Five steps of 0.018 make 0.09, so every fifth groove is brighter, beginning
                    // with the fourth: 0.454 leaves 0.004, while its neighbours 0.436 and 0.472
                    // leave 0.076 and 0.022.
                    const bool bright = std::fmod(share, 0.09) < 0.02;
                    p.setPen(QPen(white(bright ? 0.07 : 0.03), 0.6));
                    p.drawEllipse(c, rr, rr);
                }
                label(p, labelOf(r));
                p.setPen(Qt::NoPen);
                // Painted after the label so the spindle hole stays on top of the artwork.
                p.setBrush(env.theme.background.toColor());
                p.drawEllipse(c, 0.0125 * side, 0.0125 * side);
                // Six stops lie 72 degrees apart, which puts the two highlights at 72 and 288
                // degrees clockwise from 3 o'clock. Drawn last, the sheen falls on the label as
                // well.
                p.setBrush(
                    angular(c,
                            0,
                            {white(0), white(0.1), white(0), white(0), white(0.07), white(0)}));
                p.drawEllipse(r);
            });
        };
        buildTurning(m_turning, side, ratio, still, [&](QPainter &p, const QRectF &r) {
            const QRectF label = labelOf(r);
            // A rim of record black beyond the label gives the turned picture's edge pixels a
            // matching colour to blend with, instead of transparency.
            p.fillRect(label.adjusted(-2, -2, 2, 2), black);
            NowPlayingFace::drawArtworkFill(p, label, info.artwork, true, env);
        });
    }
    putTurning(painter, m_turning, record, recordAngle, under, reused);
    drawArm(painter, frame, armAngle, env);
}

void Layers::drawArm(QPainter &painter, const QRectF &frame, qreal armAngle, const Environment &env)
{
    // The arm moves once a second, or while it swings: drawn once per angle.
    const qreal side = frame.height();
    const qreal ratio = painter.device()->devicePixelRatioF();
    // In a frame 220 by 200 the record spans 10 to 210 and the pivot sits at 210, on the line of
    // its right edge. drawTonearm works out the same point, so the two shares must be changed
    // together.
    const QPointF pivot(frame.left() + 1.05 * side, frame.top() + 0.14 * side);
    // By day the arm has a fixed colour, so a dash takes the place of the theme's and a change of
    // theme colour does not redraw it.
    QByteArray key = QByteArray::number(armAngle, 'f', 3) + ' ' + QByteArray::number(side, 'f', 2)
                     + ' ' + QByteArray::number(ratio) + ' '
                     + (env.theme.isNight ? env.theme.secondary.toColor().name().toLatin1() : "-");
    // The box below must hold the arm and its shadow before turning: they reach 0.56 + 0.08 +
    // 0.016 = 0.656 of the side down, within 0.67, and 0.045 + 0.01 = 0.055 sideways, within 0.06.
    QTransform turn;
    turn.rotate(armAngle);
    // The arm and its shadow, as laid out around the pivot before turning.
    const QRectF reach = turn.mapRect(QRectF(-0.06 * side, -0.15 * side, 0.12 * side, 0.82 * side))
                             .adjusted(-1, -1, 1, 1);
    if (key != m_armKey) {
        m_armKey = key;
        // The size is rounded to the nearest pixel, so two more keep the last row and column from
        // being lost.
        const QSize pixels = (reach.size() * ratio).toSize() + QSize(2, 2);
        m_arm = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_arm.setDevicePixelRatio(ratio);
        m_arm.fill(Qt::transparent);
        QPainter p(&m_arm);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is measured from the pivot, so the pivot's place in the image is the negated
        // corner. The frame passed next is set back by the pivot's shares, which drawTonearm adds
        // again.
        const QPointF origin = -reach.topLeft();
        drawTonearm(p,
                    QRectF(origin.x() - 1.05 * side, origin.y() - 0.14 * side, 1.1 * side, side),
                    armAngle,
                    env);
    }
    painter.drawImage(pivot + reach.topLeft(), m_arm);
}

void Layers::drawDisc(QPainter &painter,
                      const QRectF &square,
                      const std::optional<QByteArray> &art,
                      qreal angle,
                      const Environment &env,
                      quint64 under,
                      const QRegion &reused)
{
    const qreal side = square.width();
    if (side <= 0)
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // All radii. On a side of 240 the hole is 15, the clear hub 33 and the silver band runs from
    // there to 46, 13 wide.
    const qreal hub = 33.0 / 240.0 * side;
    const qreal hole = 15.0 / 240.0 * side;
    const qreal band = discStillRadius(side);
    const qreal bandWidth = band - hub;
    if (prepare(layerKey('d', side, ratio, env), art)) {
        // The disc is composed as one group over its shadow; only the printed
        // face turns, and the light over it is folded into the probes.
        const auto still = [&](const Paint &face) {
            // Composed without the shadow, because the overlay and screen modes and the erasing at
            // the end would otherwise act on the shadow too.
            QImage disc = layer(side, ratio, ShadowReach, [&](QPainter &p, const QRectF &r) {
                const QPointF c = r.center();
                using Mode = QPainter::CompositionMode;
                p.save();
                // The printed face runs on under the opaque silver band but
                // stops short of its inner edge, where it would show through
                // that edge's soft pixels: the band is then all that stays.
                const qreal faceInner = (hub + band) / 2;
                // Two circles under the odd-even rule leave the ring between them. On a side of
                // 240 the face stops at (33 + 46) / 2 = 39.5, halfway under the band. The clip is
                // dropped again right after the face.
                QPainterPath ring;
                ring.setFillRule(Qt::OddEvenFill);
                ring.addEllipse(r);
                ring.addEllipse(c, faceInner, faceInner);
                p.setClipPath(ring);
                face(p, r);
                p.restore();
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(white(0.035), 0.5));
                for (qreal share : discRingRadii())
                    p.drawEllipse(c, share * side / 2, share * side / 2);
                p.setPen(Qt::NoPen);
                p.setCompositionMode(Mode::CompositionMode_Overlay);
                p.setOpacity(0.22);
                p.setBrush(angular(c, -20, rainbow(2)));
                p.drawEllipse(r);
                p.setOpacity(1);
                p.setCompositionMode(Mode::CompositionMode_Screen);
                // Eight stops lie about 51 degrees apart, so the strong glint falls near -9
                // degrees and the weaker one near 197, almost opposite.
                p.setBrush(angular(c,
                                   -60,
                                   {white(0),
                                    white(0.4),
                                    white(0),
                                    white(0),
                                    white(0),
                                    white(0.3),
                                    white(0),
                                    white(0)}));
                p.drawEllipse(r);
                p.setCompositionMode(Mode::CompositionMode_SourceOver);
                p.setBrush(Qt::NoBrush);
                p.setPen(
                    QPen(QBrush(angular(c, 35, greys({0.92, 0.55, 0.85, 0.45, 0.92}))), bandWidth));
                // A stroke spreads to both sides of its path, so the path runs along the band's
                // middle: 46 - 6.5 = 39.5, covering 33 to 46.
                p.drawEllipse(c, band - bandWidth / 2, band - bandWidth / 2);
                p.setCompositionMode(Mode::CompositionMode_Overlay);
                p.setOpacity(0.3);
                p.setPen(QPen(QBrush(angular(c, 100, rainbow(1))), bandWidth));
                p.drawEllipse(c, band - bandWidth / 2, band - bandWidth / 2);
                p.setOpacity(1);
                p.setCompositionMode(Mode::CompositionMode_SourceOver);
                p.setBrush(white(0.22));
                p.setPen(Qt::NoPen);
                p.drawEllipse(c, hub, hub);
                p.setBrush(Qt::NoBrush);
                // The fine rings are at least one unit wide so they do not vanish on a small disc,
                // and are inset by half their width so they stay inside their radius.
                const qreal inner = std::max(1.0, 0.004 * side);
                p.setPen(QPen(white(0.45), inner));
                p.drawEllipse(c, 0.72 * hub - inner / 2, 0.72 * hub - inner / 2);
                const qreal edge = std::max(1.0, 0.003 * side);
                p.setPen(QPen(white(0.6), edge));
                p.drawEllipse(c, hub - edge / 2, hub - edge / 2);
                p.setOpacity(0.8);
                p.setPen(QPen(QBrush(angular(c, 35, greys({0.92, 0.55, 0.85, 0.45, 0.92}))),
                              0.012 * side));
                // Inset by half of its width, the rim's stroke ends exactly at the disc's edge.
                p.drawEllipse(c, side / 2 - 0.006 * side, side / 2 - 0.006 * side);
                p.setOpacity(1);
                // The clear hub lets 70 % through and the hole all of it.
                p.setCompositionMode(Mode::CompositionMode_DestinationOut);
                // This has to follow all the strokes over the hub, since it removes only what is
                // already painted. The opaque circle then clears the hole fully.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgbF(0, 0, 0, 0.3f));
                p.drawEllipse(c, hub, hub);
                p.setBrush(Qt::black);
                p.drawEllipse(c, hole, hole);
            });
            QImage picture = layer(side, ratio, ShadowReach, [&](QPainter &p, const QRectF &r) {
                softShadow(p, r, 0.04 * side, 0.02 * side, 0.35);
                // The shadow is cut as well, or it would darken the hole.
                eraseHole(p, r, hole);
            });
            QPainter over(&picture);
            // Both layers share side, ratio and reach, so they line up corner to corner.
            over.drawImage(QPointF(0, 0), disc);
            over.end();
            return picture;
        };
        buildTurning(m_turning, side, ratio, still, [&](QPainter &p, const QRectF &r) {
            // A see-through cover turns over the theme's background.
            p.fillRect(r.adjusted(-2, -2, 2, 2), env.theme.background.toColor());
            NowPlayingFace::drawArtworkFill(p, r, art, true, env);
        });
    }
    putTurning(painter, m_turning, square, angle, under, reused);
}

// Uses the same corner as putTurning, so the answer matches where the next frame would be drawn.
// It is empty when there is no turning picture or the painter does more than move.
QRegion Layers::keptUnder(const QPainter &painter, const QRectF &square, quint64 under) const
{
    if (m_turning.isEmpty())
        return {};
    const std::optional<QPointF> corner = snappedCorner(painter, square);
    return corner ? m_turning.keptUnder(painter, *corner, under) : QRegion();
}

// Within this radius the disc looks the same at every angle; drawDisc uses it as the band's outer
// edge, so a change here moves the band too.
qreal discStillRadius(qreal side)
{
    return 46.0 / 240.0 * side;
}

QRectF vinylRecord(const QRectF &frame)
{
    const qreal side = frame.height();
    return QRectF(frame.center().x() - side / 2, frame.top(), side, side);
}

void Layers::drawCover(QPainter &painter,
                       const QRectF &square,
                       const std::optional<QByteArray> &art,
                       const Environment &env)
{
    const qreal side = square.width();
    if (side <= 0)
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (prepare(layerKey('c', side, ratio, env), art)) {
        m_images.push_back(layer(side, ratio, DiscReach, [&](QPainter &p, const QRectF &r) {
            NowPlayingFace::drawArtwork(p, r, art, false, env);
        }));
    }
    // Laid straight into the painter's image at a whole pixel where it can
    // be: the painter's own draw of an image this large costs more than
    // its rows' copy, and a frame around a still cover lays only its rim.
    const std::optional<DirectPixels::Target> direct
        = DirectPixels::target(painter, DirectPixels::Use::Blend);
    // There is an image here either way: it was just added, or prepare found the earlier one still
    // good. Rows are laid pixel for pixel, so other pixel ratios take the scaled draw below.
    if (direct && m_images[0].devicePixelRatio() == 1) {
        const QPointF corner = direct->transform.map(reachRect(square, DiscReach).topLeft());
        DirectPixels::layOver(*direct, m_images[0], QPoint(qRound(corner.x()), qRound(corner.y())));
        return;
    }
    put(painter, m_images[0], DiscReach, square);
}

void drawTonearm(QPainter &painter, const QRectF &frame, qreal armAngle, const Environment &env)
{
    const qreal side = frame.height();
    const QColor arm = env.theme.isNight ? env.theme.secondary.toColor()
                                         : QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    const QPointF pivot(frame.left() + 1.05 * side, frame.top() + 0.14 * side);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.translate(pivot);
    // At 0 degrees the arm hangs straight down; a positive angle turns it clockwise, which carries
    // its lower end left over the record.
    painter.rotate(armAngle);
    // Shadow first, then the arm on top. The zero offset marks the second pass, and since the
    // painter is already turned, the shadow's offset turns with the arm.
    for (const QPointF offset : {QPointF(0.01 * side, 0.016 * side), QPointF()}) {
        const bool shadow = !offset.isNull();
        QColor tone = shadow ? QColor::fromRgbF(0, 0, 0, 0.4f) : arm;
        painter.setBrush(tone);
        painter.drawRoundedRect(QRectF(offset.x() - 0.011 * side,
                                       offset.y() - 0.1 * side,
                                       0.022 * side,
                                       0.72 * side),
                                0.011 * side,
                                0.011 * side);
        painter.drawEllipse(offset + QPointF(0, -0.085 * side), 0.045 * side, 0.045 * side);
        // Only the arm's end piece becomes slightly see-through; the shadow keeps its 0.4.
        if (!shadow)
            tone.setAlphaF(0.9f);
        painter.setBrush(tone);
        painter.drawRoundedRect(QRectF(offset.x() - 0.0225 * side,
                                       offset.y() + 0.56 * side,
                                       0.045 * side,
                                       0.08 * side),
                                0.01 * side,
                                0.01 * side);
    }
    painter.restore();
}

} // namespace RecordArt
