/*
 * Composes a drifting four-colour mesh into a picture 64 pixels wide, lays a soft copy of the
 * artwork and a dark veil over it, and scales the result up to the screen. paint() reuses the last
 * picture while the time step, theme, target size and artwork stay the same, and otherwise
 * composes a new one, blended with the old artwork's picture for a while after a change. changes()
 * may compose the next step ahead and compares it with the picture shown to find what needs
 * repainting; paint() then picks that composition up. Both round the time with step(), so their
 * frames can be compared for equality.
 */
#include "Faces/NowPlaying/ArtBackdrop.h"

#include "Core/Look/NightDimmed.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/OpaqueBlur.h"
#include "Faces/Kit/Regions.h"
#include "Faces/NowPlaying/ArtImage.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Lab
{
    double l, a, b;
};

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toSrgb(double c)
{
    // Mixing in Oklab can leave the range a screen can show. Clamping comes first, as a negative
    // base with a fractional exponent would give NaN.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

Lab oklab(const RGB &c)
{
    const double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

RGB fromOklab(const Lab &c)
{
    // The cubes undo the cube roots taken in oklab(); the matrices on either side are the inverses
    // of those there.
    const double l = std::pow(c.l + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.l - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.l - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return {toSrgb(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
            toSrgb(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            toSrgb(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

RGB lerp(const RGB &a, const RGB &b, double f)
{
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Where a point lies in the quad a (0, 0), b (1, 0), c (1, 1), d (0, 1)
// whose sides are straight: the inverse of placing by the bilinear blend,
// clamped to the quad.
QPointF placeIn(
    const QPointF &p, const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
{
    const QPointF e = b - a, f = d - a, g = a - b + c - d, h = p - a;
    // With p = a + e·u + f·v + g·u·v, crossing h - f·v with e + g·v removes u and leaves k2·v² +
    // k1·v + k0 = 0.
    const double k2 = cross(g, f);
    const double k1 = cross(e, f) + cross(h, g);
    const double k0 = cross(h, e);
    // Either coordinate gives u once v is known; dividing by the larger one keeps away from a
    // divisor near zero.
    const auto uFor = [&](double v) {
        const double x = e.x() + g.x() * v;
        const double y = e.y() + g.y() * v;
        return std::abs(x) > std::abs(y) ? (h.x() - f.x() * v) / x : (h.y() - f.y() * v) / y;
    };
    double v;
    // In a parallelogram g is zero and the equation is linear. In the unit square the point (0.25,
    // 0.75) has k1 = 1 and k0 = -0.75, so v = 0.75.
    if (std::abs(k2) < 1e-9) {
        v = std::abs(k1) < 1e-12 ? 0 : -k0 / k1;
    } else {
        // A point outside the quad may have no real solution; the zero keeps the root from
        // becoming NaN, and the clamping below then gives some place in the quad.
        const double root = std::sqrt(std::max(0.0, k1 * k1 - 4 * k0 * k2));
        v = (-k1 - root) / (2 * k2);
        // Only a root within 0 to 1 lies in the quad, so the other one is taken when the first
        // falls outside by more than rounding.
        if (v < -1e-6 || v > 1 + 1e-6)
            v = (-k1 + root) / (2 * k2);
    }
    return {std::clamp(uFor(v), 0.0, 1.0), std::clamp(v, 0.0, 1.0)};
}

} // namespace

// The colour of a point of the unit square under the drifting mesh: found
// in whichever of the four patches holds it.
static RGB meshColor(const ArtBackdrop::Mesh &mesh, const QPointF &p)
{
    double best = std::numeric_limits<double>::max();
    RGB color{0, 0, 0};
    // The patch on the point's side of the middle point first: it nearly
    // always holds it, and then the others need no look.
    const QPointF &middle = mesh.points[4];
    const int likely = (p.y() > middle.y() ? 2 : 0) + (p.x() > middle.x() ? 1 : 0);
    for (int turn = 0; turn < 4; ++turn) {
        // Visits the likely patch and then the others in order, none twice: for likely = 2 the
        // turns give 2, 0, 1, 3.
        const int patch = turn == 0 ? likely : turn <= likely ? turn - 1 : turn;
        const int row = patch / 2, col = patch % 2;
        // The points lie in rows of three, so patch 3 has the corners 4, 5, 7 and 8.
        const int i00 = row * 3 + col, i01 = i00 + 1, i10 = i00 + 3, i11 = i00 + 4;
        const auto &pt = mesh.points;
        // placeIn() takes the corners going round the quad, hence i11 before i10.
        const QPointF uv = placeIn(p, pt[i00], pt[i01], pt[i11], pt[i10]);
        const double u = uv.x(), v = uv.y();
        const QPointF at = (1 - u) * (1 - v) * pt[i00] + u * (1 - v) * pt[i01]
                           + (1 - u) * v * pt[i10] + u * v * pt[i11];
        // placeIn() clamps, so a point outside this patch is placed back on some other spot. The
        // distance is about zero only for the patch that holds the point; should rounding leave it
        // in none, the nearest patch gives the colour.
        const double miss = QLineF(at, p).length();
        if (miss < best) {
            best = miss;
            color = lerp(lerp(mesh.colors[i00], mesh.colors[i01], u),
                         lerp(mesh.colors[i10], mesh.colors[i11], u),
                         v);
            if (miss < 1e-6)
                break;
        }
    }
    return color;
}

RGB ArtBackdrop::mix(const RGB &a, const RGB &b, double fraction)
{
    const Lab x = oklab(a), y = oklab(b);
    return fromOklab(
        {x.l + (y.l - x.l) * fraction, x.a + (y.a - x.a) * fraction, x.b + (y.b - x.b) * fraction});
}

std::array<RGB, 4> ArtBackdrop::fallback(const Theme &theme)
{
    // The accent takes the top left and bottom right corners of the mesh, with the two dark
    // colours in the other corners.
    return {theme.accent,
            RGB{27 / 255.0, 42 / 255.0, 74 / 255.0},
            RGB{42 / 255.0, 27 / 255.0, 61 / 255.0},
            theme.accent};
}

ArtBackdrop::Mesh ArtBackdrop::mesh(const std::array<RGB, 4> &c, double t)
{
    // The two waves repeat after about 44 and 57 seconds, so the shape as a whole seldom returns.
    // At t = 0, dx is 0 and dy is 0.12, which puts the middle point at (0.5, 0.62).
    const float dx = float(0.12 * std::sin(t / 7));
    const float dy = float(0.12 * std::cos(t / 9));
    Mesh mesh;
    // Corners stay put and edge points slide only along their own edge, by half the middle's
    // shift. The four patches therefore cover the whole square at any t.
    mesh.points = {QPointF(0, 0),
                   QPointF(0.5 + dx * 0.5, 0),
                   QPointF(1, 0),
                   QPointF(0, 0.5 - dy * 0.5),
                   QPointF(0.5 + dx, 0.5 + dy),
                   QPointF(1, 0.5 + dy * 0.5),
                   QPointF(0, 1),
                   QPointF(0.5 - dx * 0.5, 1),
                   QPointF(1, 1)};
    const RGB black{0, 0, 0};
    mesh.colors = {c[0],
                   mix(c[0], c[1], 0.5),
                   c[1],
                   mix(c[0], c[2], 0.5),
                   mix(c[3], black, 0.3),
                   mix(c[1], c[3], 0.5),
                   c[2],
                   mix(c[2], c[3], 0.5),
                   c[3]};
    return mesh;
}

void ArtBackdrop::compose(const QSize &small,
                          const std::optional<QByteArray> &art,
                          double t,
                          const Theme &theme)
{
    // Compared before m_art is overwritten, or a new artwork would pass for the old one.
    const bool same = sameArtwork(art, m_art);
    // The newest buffer, so the next frame compares one pointer.
    m_art = art;
    if (!same) {
        // Stays empty without readable artwork. The fallback is then chosen at each composition
        // rather than stored, so it follows a change of the theme's accent.
        m_palette = ArtPalette::colors(art);
        // Cleared first, so an artwork that cannot be decoded does not keep the blurred copy of
        // the one before.
        m_soft = QImage();
        constexpr int TinySide = 24;
        if (const std::optional<QImage> image = ArtImage::decoded(art, TinySide)) {
            // decoded() may return a larger picture than asked for, so it is brought to exactly 24
            // × 24 here, whatever its proportions. RGB32 drops the alpha before the blur.
            const QImage tiny = image->convertToFormat(QImage::Format_RGB32)
                                    .scaled(TinySide,
                                            TinySide,
                                            Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
            m_soft = OpaqueBlur::apply(tiny, 5);
        }
    }
    if (m_small.size() != small)
        m_small = QImage(small, QImage::Format_RGB32);
    const Mesh mesh = ArtBackdrop::mesh(m_palette.value_or(fallback(theme)), t);
    const qreal w = small.width();
    const qreal h = small.height();
    // Each pixel takes the colour of the point of its patch it lies on: the
    // patch's corners blended as they are placed.
    for (int y = 0; y < small.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_small.scanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            // Sampled at the pixel's centre: the first of 64 columns stands for x = 0.5 / 64.
            const QPointF p((x + 0.5) / w, (y + 0.5) / h);
            const RGB c = meshColor(mesh, p);
            line[x] = qRgb(int(std::lround(std::clamp(c.r, 0.0, 1.0) * 255)),
                           int(std::lround(std::clamp(c.g, 0.0, 1.0) * 255)),
                           int(std::lround(std::clamp(c.b, 0.0, 1.0) * 255)));
        }
    }
    QPainter painter(&m_small);
    if (!m_soft.isNull()) {
        // A centred square half as long again as the longer side covers the picture in both
        // directions; what hangs over is cut off.
        const qreal side = std::max(w, h) * 1.5;
        painter.setOpacity(0.35);
        painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF((w - side) / 2, (h - side) / 2, side, side), m_soft);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
    }
    QLinearGradient veil(0, 0, w, h);
    veil.setColorAt(0, QColor(0, 0, 0, 0));
    veil.setColorAt(1, QColor(0, 0, 0, int(0.3 * 255)));
    painter.fillRect(QRectF(0, 0, w, h), veil);
    // The painter must let go of m_small before the night step replaces the image.
    painter.end();
    // Converted back to RGB32, because blended() and changes() read the rows as QRgb.
    if (theme.isNight)
        m_small = nightDimmed(m_small, theme).convertToFormat(QImage::Format_RGB32);
}

bool ArtBackdrop::isBlending(double now) const
{
    // A time before the change does not count as blending, so a caller whose clock starts again at
    // zero gets the new artwork at once.
    return m_changedAt && !m_reduceMotion && now - *m_changedAt < BlendSeconds
           && now >= *m_changedAt;
}

// The two small pictures mixed, `share` of the second.
static QImage blended(const QImage &from, const QImage &to, double share)
{
    QImage out(to.size(), QImage::Format_RGB32);
    // The share as a whole number of 256ths, so that 256 gives exactly the second picture. Going
    // from 100 to 200 at a half, f is 128 and the result 100 + (12800 >> 8) = 150.
    const int f = std::clamp(int(std::lround(share * 256)), 0, 256);
    for (int y = 0; y < out.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(from.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(to.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const auto mix = [f](int p, int q) { return p + (((q - p) * f) >> 8); };
            o[x] = qRgb(mix(qRed(a[x]), qRed(b[x])),
                        mix(qGreen(a[x]), qGreen(b[x])),
                        mix(qBlue(a[x]), qBlue(b[x])));
        }
    }
    return out;
}

QSize ArtBackdrop::smallSize(const QRectF &bounds)
{
    // The height follows the proportions: 1920 × 1080 gives 64 × 36. Callers turn away empty
    // bounds first, as the width is a divisor. Very tall bounds stop at 256 rows.
    const int smallWidth = 64;
    const int smallHeight = std::max(1,
                                     int(std::lround(smallWidth * bounds.height()
                                                     / bounds.width())));
    return QSize(smallWidth, std::min(smallHeight, 256));
}

std::optional<QRegion> ArtBackdrop::changes(const QRectF &bounds,
                                            const std::optional<QByteArray> &art,
                                            double shownT,
                                            double t,
                                            const Theme &theme,
                                            double now,
                                            int framesPerSecond)
{
    const int rate = std::clamp(framesPerSecond, 1, FramesPerSecond);
    // A comparison means something only if the picture on screen is the unblended frame the caller
    // says it holds, with the same theme and artwork.
    if (bounds.isEmpty() || !m_shown || m_shown->blended || m_shown->theme != theme
        || m_shown->t != step(shownT, rate) || isBlending(now) || !sameArtwork(art, m_art))
        return std::nullopt;
    const QSize small = smallSize(bounds);
    if (m_shownSmall.size() != small || m_shown->target.isEmpty())
        return std::nullopt;
    t = step(t, rate);
    if (t == m_shown->t)
        return QRegion();
    // compose() writes into m_small, which may share its pixels with m_shownSmall. Qt copies them
    // on the first write, so the picture shown stays intact for the comparison below.
    if (!m_composed || m_composed->t != t || m_composed->theme != theme || m_small.size() != small)
        compose(small, art, t, theme);
    // Only m_composed is set: nothing has been drawn yet, so m_shown must go on describing the
    // screen.
    m_composed = Shown{t, theme, false, m_shown->target};
    // Each run of changed pixels of a row reaches the pixels of the screen
    // that blend it: a step of the slow mesh moves a level here and there.
    m_upscale.setRowPairs(true);
    const QSizeF extent(small);
    const QSize target = m_shown->target;
    // reach() answers in pixels of the target, and these factors lead back to the painter's units:
    // bounds 800 wide on a target of 1600 give 0.5.
    const qreal toX = bounds.width() / target.width();
    const qreal toY = bounds.height() / target.height();
    QList<QRect> reached;
    for (int y = 0; y < small.height(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(m_shownSmall.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(m_small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            if (was[x] == is[x])
                continue;
            // Neighbouring changed pixels become one rectangle: with 3, 4 and 5 changed, end is 5
            // and the search goes on at 6.
            int end = x;
            while (end + 1 < small.width() && was[end + 1] != is[end + 1])
                ++end;
            const QRect pixels = m_upscale.reach(QRect(QPoint(x, y), QPoint(end, y)),
                                                 extent,
                                                 target);
            // Rounded outwards, so a screen pixel touched only in part is repainted too.
            reached.append(QRectF(bounds.left() + pixels.left() * toX,
                                  bounds.top() + pixels.top() * toY,
                                  pixels.width() * toX,
                                  pixels.height() * toY)
                               .toAlignedRect());
            x = end;
        }
    }
    return Regions::united(reached);
}

double ArtBackdrop::step(double t, int framesPerSecond)
{
    // At 15 steps a second, t = 0.5 falls in step 7 and becomes 7 / 15. Times within one step give
    // the identical double, which is why the frames can be compared with ==.
    return std::floor(t * framesPerSecond) / framesPerSecond;
}

void ArtBackdrop::paint(QPainter &painter,
                        const QRectF &bounds,
                        const std::optional<QByteArray> &art,
                        double t,
                        const Theme &theme,
                        double now,
                        int framesPerSecond)
{
    if (bounds.isEmpty())
        return;
    // Has to come before compose(), which replaces both m_art and the picture to blend from. The
    // first picture ever has nothing before it and appears without a blend.
    if (!sameArtwork(art, m_art) && !m_small.isNull()) {
        // Shared until the new composition paints over m_small.
        m_before = m_small;
        m_changedAt = now;
    }
    // Asked after m_changedAt is set, so the first frame of a new artwork already belongs to the
    // blend.
    const bool blending = isBlending(now);
    // Turning looks draw more often than the backdrop moves: between its
    // own frames the last picture stands.
    t = step(t, std::clamp(framesPerSecond, 1, FramesPerSecond));
    const QSize target = (bounds.size() * painter.device()->devicePixelRatioF()).toSize();
    // A blended frame never counts as the same, so once the blend is over one more frame is made
    // with the new picture alone.
    const bool same = m_shown && m_shown->t == t && m_shown->theme == theme && !m_shown->blended
                      && !blending && m_shown->target == target && sameArtwork(art, m_art);
    if (!same) {
        const QSize small = smallSize(bounds);
        // A frame that changes() looked at ahead is composed already.
        const bool composed = m_composed && m_composed->t == t && m_composed->theme == theme
                              && !blending && m_small.size() == small && sameArtwork(art, m_art);
        if (!composed)
            compose(small, art, t, theme);
        // A composition made ahead serves one paint only.
        m_composed.reset();
        // blended() walks both pictures by the size of the second, so they must match. After a
        // resize the old picture is dropped and the new one stands alone.
        if (blending && m_before.size() == m_small.size()) {
            const double share = Easing::easeInOut((now - *m_changedAt) / BlendSeconds);
            m_shownSmall = blended(m_before.convertToFormat(QImage::Format_RGB32), m_small, share);
        } else {
            m_before = QImage();
            m_shownSmall = m_small;
        }
        m_shown = Shown{t, theme, blending, target};
        // Only marked here: the full-size copy is scaled further down, and only if scaleInto()
        // returns false.
        m_frameStale = true;
    }
    // The mesh is so smooth that each pair of rows may share one blend: at
    // most a level apart even for an artwork of pure, opposed quarters.
    m_upscale.setRowPairs(true);
    painter.save();
    // Multiplied into the painter's own opacity, so a fade set by the caller still holds.
    if (theme.isNight)
        painter.setOpacity(painter.opacity() * 0.35);
    if (!m_upscale.scaleInto(painter, bounds, target, m_shownSmall, QSizeF(m_shownSmall.size()))) {
        // Repaints of an unchanged picture reuse the scaled copy; a new picture or target size
        // makes it again.
        if (m_frameStale || m_frame.size() != target) {
            if (m_frame.size() != target)
                m_frame = QImage(target, QImage::Format_RGB32);
            m_upscale.scale(m_shownSmall, m_frame);
            m_frameStale = false;
        }
        // Laid faintly into a window's pixels itself: the painter blends
        // through a clip of several rectangles otherwise than without one.
        if (!DirectPixels::layOver(painter, m_frame, bounds.topLeft()))
            painter.drawImage(bounds, m_frame);
    }
    painter.restore();
}
