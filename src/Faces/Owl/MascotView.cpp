/*
 * Paints the owl in its mood, plus the z's of a sleeping owl and the confetti of a celebrating
 * one. paint() asks transition() how far a change of mood has come, then draws either one pose or
 * the leaving pose under the entering one. Each pose goes through drawPose(), which finds the
 * frame player, takes a shadowed picture from that pose's cache and hands it to drawOwl(). The
 * caches and the remembered sway are mutable and filled in during const painting without a lock,
 * so one view must not be painted from two threads at once.
 */
#include "Faces/Owl/MascotView.h"

#include "Core/Look/BrandColors.h"
#include "Core/Look/NightDimmed.h"
#include "Core/Owl/ConfettiPiece.h"
#include "Core/Owl/MascotMotion.h"
#include "Core/Owl/MascotPace.h"
#include "Core/Owl/SleepingZ.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Owl/OwlFrames.h"

#include <QDateTime>
#include <QPainter>
#include <QTimeZone>
#include <QTransform>

#include <cmath>
#include <numbers>

// The shadow scales with the owl: u = 0.014 × side.
static constexpr qreal s_unit = 0.014;
static constexpr int s_shadowReduction = 4;
static constexpr int s_bandRows = 64;

// Three passes of a box blur are close to a Gaussian and cost the same at any radius.
static void blurAlpha(QImage &alpha, int radius)
{
    // A radius below 1 would average each byte with itself, so the image is left as it is.
    if (radius < 1)
        return;
    const int w = alpha.width();
    const int h = alpha.height();
    // Scan lines can be padded, so stepping down a column needs the stride and not the width. The
    // code takes one byte per pixel for granted.
    const qsizetype stride = alpha.bytesPerLine();
    uchar *const bits = alpha.bits();
    // Each run is written back in place, so its old values are copied here first. The longer side
    // is enough for rows and columns alike.
    QList<int> line(qMax(w, h));
    // One run of `length` bytes `step` apart, starting at `first`.
    const auto blurRun = [&](uchar *first, int length, qsizetype step) {
        for (int i = 0; i < length; ++i)
            line[i] = first[i * step];
        int sum = 0;
        // The window is summed in full only here, with positions before the start reading the
        // first byte and those past the end the last.
        for (int i = -radius; i <= radius; ++i)
            sum += line[qBound(0, i, length - 1)];
        const int width = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            first[i * step] = uchar(sum / width);
            // Sliding the window adds the byte coming in and drops the one going out, so the cost
            // does not grow with the radius. With radius 1, the run 0 0 90 0 becomes 0 30 30 30:
            // the last byte averages 90, 0 and the repeated edge 0.
            sum += line[qMin(i + radius + 1, length - 1)] - line[qMax(i - radius, 0)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            blurRun(bits + y * stride, w, 1);
        for (int x = 0; x < w; ++x)
            blurRun(bits + x, h, stride);
    }
}

MascotView::MascotView(MascotMood mood)
    : m_mood(mood)
{}

// The destructor and moves are defined here because the header only declares OwlFrames, and the
// unique_ptr in Picture needs the whole type to delete it.
MascotView::~MascotView() = default;
MascotView::MascotView(MascotView &&) noexcept = default;
MascotView &MascotView::operator=(MascotView &&) noexcept = default;

bool MascotView::setMood(MascotMood mood, const QDateTime &at)
{
    if (mood == m_mood)
        return false;
    if (at.isValid()) {
        m_leaving = m_mood;
        m_changedAt = at;
        // The picture already drawn leaves with its mood and need not be built again. The new mood
        // inherits the other cache, which frames() replaces unless it was made for the same mood
        // and motion; going back to the mood just left can thus reuse it.
        std::swap(m_leavingPicture, m_picture);
    } else {
        // Without a valid moment there is nothing to time the spring from, so a change still
        // running is dropped too.
        m_leaving.reset();
    }
    m_mood = mood;
    return true;
}

std::optional<double> MascotView::transition(const Environment &env) const
{
    if (!m_leaving || !env.moment().isValid())
        return std::nullopt;
    // A moment before the change counts as its start, so a clock set back cannot give the spring a
    // negative time.
    const double elapsed = qMax<qint64>(0, m_changedAt.msecsTo(env.moment())) / 1000.0;
    // m_leaving stays set after the change; it is this time limit that ends the transition.
    if (elapsed >= MoodSpring.settlingSeconds())
        return std::nullopt;
    return MoodSpring.progress(elapsed);
}

bool MascotView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return false;
    m_reduceMotion = reduce;
    return true;
}

double MascotView::secondsSinceReference(const QDateTime &moment)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    if (!moment.isValid())
        return 0;
    return reference.msecsTo(moment) / 1000.0;
}

Redraw MascotView::nextRedraw(const Environment &env) const
{
    // A change of mood asks for frames even when motion is reduced or the face is not current,
    // until the spring has settled.
    return isMoving(env) || transition(env) ? Redraw::NextFrame : Redraw::Never;
}

QString MascotView::accessibleName(const Environment &) const
{
    return accessibilityLabel(m_mood);
}

void MascotView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const qreal side = qMin(bounds.width(), bounds.height());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounding up means that any positive side gives at least one pixel, so this turns away empty
    // and negative bounds alone.
    if (std::ceil(side * ratio) < 1)
        return;
    const QRectF square(bounds.center() - QPointF(side, side) / 2, QSizeF(side, side));

    const std::optional<double> progress = transition(env);
    if (!progress) {
        drawPose(painter, square, m_mood, m_picture, env);
        return;
    }
    // Both poses scale about the bottom centre, where the owl stands.
    const QPointF bottom(square.center().x(), square.bottom());
    // The pose's opacity multiplies the painter's own, so a fade set by the caller is kept. The
    // spring can pass 1, hence the cap at 1 and the early return for a leaving pose at or below 0.
    const auto drawScaled = [&](MascotMood mood, Picture &cache, qreal scale, qreal opacity) {
        if (opacity <= 0)
            return;
        painter.save();
        painter.setOpacity(painter.opacity() * qMin<qreal>(opacity, 1));
        painter.translate(bottom);
        painter.scale(scale, scale);
        painter.translate(-bottom);
        drawPose(painter, square, mood, cache, env);
        painter.restore();
    };
    const double p = *progress;
    // Halfway, at p = 0.5, both poses stand at 0.925 of their size and half opacity. At p = 1.05
    // the leaving pose is skipped and the new one is briefly 1.0075 of its size. m_leaving holds a
    // value here because transition() gives no progress without it.
    drawScaled(*m_leaving, m_leavingPicture, 1 - (1 - EnteringScale) * p, 1 - p);
    drawScaled(m_mood, m_picture, EnteringScale + (1 - EnteringScale) * p, p);
}

void MascotView::drawPose(QPainter &painter,
                          const QRectF &square,
                          MascotMood mood,
                          Picture &cache,
                          const Environment &env) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = int(std::ceil(square.width() * ratio));
    const bool moving = isMoving(env);
    // A still owl is drawn at time 0, so its pose and z's do not depend on the clock.
    const double t = moving ? secondsSinceReference(env.moment()) : 0;

    // An animated owl moves in its frames; a still picture moves procedurally.
    const bool animated = !frames(cache, mood, moving).ends().isEmpty();
    const bool procedural = moving && !animated;
    // The z's bring a sleeping owl frames that its slow sway does not need:
    // the pose stays as last drawn until the sway shows, so those frames
    // change the z's alone.
    double poseAt = t;
    if (procedural && mood == MascotMood::Sleeping) {
        // Each new time is compared with the time last drawn, not with the last tick, so steps too
        // small to see add up until they show. If the pose was drawn at 10.0 and looks alike at
        // 10.04, m_swayAt stays 10.0. A change of size drops the remembered pose.
        if (m_swayAt && m_swayPixels == pixels
            && MascotPace::looksAlike(mood, false, *m_swayAt, t, pixels))
            poseAt = *m_swayAt;
        m_swayAt = poseAt;
        m_swayPixels = pixels;
    }
    drawOwl(painter, square, mood, picture(cache, pixels, ratio, t, env.theme), poseAt, procedural);
    // A still sleeping owl keeps its z's, at fixed places.
    if (mood == MascotMood::Sleeping)
        drawZzz(painter, square, t, env);
    if (mood == MascotMood::Celebrating && moving)
        drawConfetti(painter, square, t, env);
}

OwlFrames &MascotView::frames(Picture &cache, MascotMood mood, bool moving) const
{
    // A new player replaces the whole Picture, so the finished image of another mood cannot be
    // taken for this one's.
    if (!cache.frames || cache.mood != mood || cache.moving != moving)
        cache = {mood, moving, std::make_unique<OwlFrames>(mood, moving)};
    return *cache.frames;
}

bool MascotView::playsFrames(const Environment &env) const
{
    // Asking may build the player for the current mood, which the next moving paint then finds in
    // m_picture.
    return isMoving(env) && !frames(m_picture, m_mood, true).ends().isEmpty();
}

const QImage &MascotView::picture(
    Picture &cache, int pixels, qreal ratio, double t, const Theme &theme) const
{
    QImage frame = cache.frames->frame(t, pixels);
    if (frame.isNull()) // no outlined frame: the bundled picture as it is, if any
        frame = OwlFrames::stillPicture(imageName(cache.mood), pixels);
    const std::optional<RGB> nightTint = theme.isNight ? std::optional(theme.secondary)
                                                       : std::nullopt;
    // The finished image is reused while the source frame, night colour, size and pixel ratio are
    // the same. A null frame has key 0, as a fresh cache does, but the fresh cache's empty image
    // fails the width test, so a transparent picture is built once and then kept.
    if (cache.frameKey == frame.cacheKey() && cache.nightTint == nightTint
        && cache.image.width() == pixels && cache.image.devicePixelRatio() == ratio)
        return cache.image;

    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!frame.isNull()) {
        // The frame fits the square, centred.
        const QSizeF fitted = QSizeF(frame.size()).scaled(pixels, pixels, Qt::KeepAspectRatio);
        const QRectF place(QPointF(pixels - fitted.width(), pixels - fitted.height()) / 2, fitted);
        const qreal u = s_unit * pixels;

        // drawShadow: black at 25 %, blurred by 1.5 u and dropped by u. A blur hides
        // detail, so it is drawn at a quarter of the size and scaled up.
        const int shadowPixels = qMax(1, pixels / s_shadowReduction);
        // The scale comes from the rounded size, as the division drops a remainder: 202 pixels
        // give a shadow of 50 and a scale of 50 / 202, not exactly a quarter.
        const qreal shadowScale = qreal(shadowPixels) / pixels;
        QImage shadow(shadowPixels, shadowPixels, QImage::Format_Alpha8);
        shadow.fill(0);
        QPainter p(&shadow);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(shadowScale, shadowScale);
        // An Alpha8 image keeps only coverage, so the owl's colours drop out and its silhouette is
        // left.
        p.drawImage(place.translated(0, u), frame);
        p.end();
        // At 1000 pixels u is 14 and the shadow is 250 wide, so the radius is 1.5 × 14 / 2 × 0.25
        // = 2.625, rounded to 3. The painter has to end before the bytes are changed directly.
        blurAlpha(shadow, qMax(1, int(std::lround(1.5 * u / 2 * shadowScale))));

        p.begin(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(0.25);
        p.drawImage(QRectF(0, 0, pixels, pixels), shadow);
        p.setOpacity(1);
        p.drawImage(place, frame);
        p.end();
        image = nightDimmed(image, theme);
    }
    // The ratio is set last, so all the drawing above is measured in plain pixels.
    image.setDevicePixelRatio(ratio);
    cache.frameKey = frame.cacheKey();
    cache.nightTint = nightTint;
    cache.image = image;
    ++m_pictureBuilds;
    return cache.image;
}

void MascotView::drawOwl(QPainter &painter,
                         const QRectF &square,
                         MascotMood mood,
                         const QImage &image,
                         double t,
                         bool procedural) const
{
    // Without a mood the motion is asked for as that of a still owl; frames that carry their own
    // movement must not be moved a second time.
    const MascotMotion motion = MascotMotion::at(procedural ? std::optional(mood) : std::nullopt, t);
    const QPointF bottom(square.center().x(), square.bottom());
    QTransform moved;
    // Later calls act on the picture first: it is scaled and tilted about its bottom centre, then
    // lifted. Lift is a share of the width and y grows downwards, so 0.1 on a square of 200 raises
    // the owl by 20.
    moved.translate(0, -motion.lift * square.width());
    moved.translate(bottom.x(), bottom.y());
    moved.rotate(motion.tiltDegrees);
    moved.scale(motion.scaleAcross(), motion.scaleUp());
    moved.translate(-bottom.x(), -bottom.y());

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Qt blends a transformed picture of more than about a hundred rows on
    // helper threads, and waking them costs more than blending the owl:
    // it is drawn in bands of whole device rows, which gives the same pixels.
    const QTransform device = painter.combinedTransform();
    // Under a rotated or sheared painter a band would not map back to an upright rectangle, so the
    // owl is drawn in one go.
    if (device.type() > QTransform::TxScale) {
        painter.setWorldTransform(moved, true);
        painter.drawImage(square, image);
        painter.restore();
        return;
    }
    const QTransform toLogical = device.inverted();
    // The margin of 1 keeps smoothed edge pixels inside the bands.
    const QRectF reach = (moved * device).mapRect(square).adjusted(-1, -1, 1, 1);
    // Bands start at multiples of 64 wherever the owl is: a reach from 70 to 200 gives bands at
    // 64, 128 and 192.
    for (qreal top = std::floor(reach.top() / s_bandRows) * s_bandRows; top < reach.bottom();
         top += s_bandRows) {
        painter.save();
        // The clip is set before the owl's own motion is applied, so bands stay level while the
        // owl tilts. Intersecting keeps the caller's clip.
        painter.setClipRect(toLogical.mapRect(QRectF(reach.left(), top, reach.width(), s_bandRows)),
                            Qt::IntersectClip);
        painter.setWorldTransform(moved, true);
        painter.drawImage(square, image);
        painter.restore();
    }
    painter.restore();
}

void MascotView::drawZzz(QPainter &painter,
                         const QRectF &square,
                         double t,
                         const Environment &env) const
{
    const qreal side = square.width();
    QColor color = env.theme.isNight ? env.theme.secondary.toColor() : Brand::yellow();
    color.setAlpha(255);

    painter.save();
    const qreal opacity = painter.opacity();
    for (const SleepingZ &z : SleepingZ::at(t)) {
        if (z.opacity <= 0)
            continue;
        // Multiplying by the opacity found on entry lets the z's fade along with a pose that is
        // entering or leaving.
        painter.setOpacity(opacity * z.opacity);
        // The vertical offset is a share of the side counted upwards, so it is negated for the
        // painter.
        const QPointF at = square.center()
                           + QPointF(z.offsetFraction.x(), -z.offsetFraction.y()) * side;
        m_zzz.draw(painter, at, qMax(1, int(std::lround(z.sizeFraction * side))), color);
    }
    painter.restore();
}

void MascotView::drawConfetti(QPainter &painter,
                              const QRectF &square,
                              double t,
                              const Environment &env) const
{
    const qreal side = square.width();
    const QColor palette[ConfettiPiece::PaletteSize]
        = {nightDimmed(Brand::yellow(), env.theme),
           nightDimmed(env.theme.accent.toColor(), env.theme),
           nightDimmed(QColor::fromRgbF(0.94f, 0.48f, 0.06f), env.theme),
           nightDimmed(Qt::white, env.theme)};
    // The piece is centred on the origin, so the translate and rotate below spin it about its own
    // centre.
    const QRectF piece(-ConfettiPiece::WidthFraction * side / 2,
                       -ConfettiPiece::HeightFraction * side / 2,
                       ConfettiPiece::WidthFraction * side,
                       ConfettiPiece::HeightFraction * side);
    const qreal corner = ConfettiPiece::CornerFraction * side;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal opacity = painter.opacity();
    for (const ConfettiPiece &c : ConfettiPiece::at(t, square.size())) {
        painter.save();
        // Centres are measured from the square's top left corner, as the pieces are given only its
        // size.
        painter.translate(square.topLeft() + c.centre);
        painter.rotate(c.rotationRadians * 180 / std::numbers::pi);
        painter.setOpacity(opacity * c.opacity);
        painter.setBrush(palette[c.paletteIndex]);
        painter.drawRoundedRect(piece, corner, corner);
        painter.restore();
    }
    painter.restore();
}
