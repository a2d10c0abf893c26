/*
 * Draws three blurred colour blobs, the time as glass letters over them, and the date below.
 * paint() works out one drift value and hands it to both drawBlobs() and drawGlass(), so the blobs
 * seen through the glass move in step with those behind it. The soft parts are drawn at a quarter
 * of the size and scaled up, into member images reused from frame to frame. The text mask and its
 * shadow are rebuilt when the text, font or pixel size changes, while the blobs and the glass are
 * redrawn on each paint. nextRedraw() and frameHold() set the pace: slow frames for the drift, cut
 * short when the clock entry is about to end.
 */
#include "Faces/Clocks/GlassClockFace.h"

#include "Core/Look/Theme.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Upscale.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// One blob's resting place and size, relative to the bounds so that the picture fits any screen: x
// and y are offsets from the centre in widths and heights, d is the diameter in units of the
// shorter side.
struct Recipe
{
    qreal x;
    qreal y;
    qreal d;
};

constexpr Recipe Recipes[3] = {{-0.22, -0.12, 0.5}, {0.24, 0.1, 0.55}, {0.02, 0.3, 0.4}};
// The blob layer is drawn this much smaller than the screen and scaled up:
// it is all soft edges.
constexpr qreal LayerScale = 0.25;

// Brighter toward white and more saturated: the glass's view of the blobs.
QColor glassy(const QColor &c)
{
    // getHslF() reports a hue of -1 for greys. Zero stands in for it below, which changes nothing
    // visible because a grey has no saturation.
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    QColor result = QColor::fromHslF(h < 0 ? 0 : h, std::min(1.0f, s * 1.4f), l, a);
    // Each channel moves 22% of its remaining way to full, so 0.5 becomes 0.61 and 1 stays 1.
    // Alpha is passed through untouched.
    return QColor::fromRgbF(result.redF() + 0.22f * (1 - result.redF()),
                            result.greenF() + 0.22f * (1 - result.greenF()),
                            result.blueF() + 0.22f * (1 - result.blueF()),
                            a);
}

// Imitates a blurred disc with a gradient instead of a real blur. The colour is solid up to radius
// - blur and fades out at radius + blur: with radius 25 and blur 12 the gradient is 37 wide and
// starts to fade at 13/37, about 0.35.
void softCircle(QPainter &painter, const QPointF &centre, qreal radius, qreal blur, const QColor &c)
{
    const qreal outer = radius + blur;
    QRadialGradient gradient(centre, outer);
    // The transparent end keeps the same red, green and blue, so the edge fades without shifting
    // towards another colour.
    QColor clear = c;
    clear.setAlpha(0);
    gradient.setColorAt(0, c);
    // A blur wider than the radius would give a negative stop, which a gradient does not accept,
    // so the fade then starts at the centre.
    gradient.setColorAt(qMax<qreal>(0, (radius - blur) / outer), c);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

} // namespace

GlassClockFace::GlassClockFace(const ClockOptions &options)
    : OptionsClockLook(options)
{}

// The nominal type size that the padding, shadow, lift and date are all measured in. The tighter
// of height and width wins: for 1000 by 600 at scale 1 it is 252 without seconds (0.42 of the
// height) and 190 with them (0.19 of the width).
qreal GlassClockFace::base(const QSizeF &size, qreal typeScale, bool seconds)
{
    return typeScale * qMin(0.42 * size.height(), size.width() * (seconds ? 0.19 : 0.27));
}

// The order matters: blobs() pairs these with Recipes by index. At night every colour comes from
// the theme, while by day a fixed blue and pink join the accent.
std::array<QColor, 3> GlassClockFace::blobColours(const Theme &theme)
{
    if (theme.isNight)
        return {theme.primary.toColor(), theme.accent.toColor(), theme.secondary.toColor()};
    return {theme.accent.toColor(),
            QColor::fromRgbF(0.25f, 0.45f, 1.0f),
            QColor::fromRgbF(0.85f, 0.3f, 0.7f)};
}

double GlassClockFace::drift(const Environment &env) const
{
    // A still picture rests at 0, the same position the swing starts from.
    if (!env.isCurrentFace || reduceMotion() || !env.moment().isValid())
        return 0;
    // Swings out over 14 s and back over the next 14, from the wall clock,
    // so every frame is a function of its moment.
    const double seconds = std::fmod(env.moment().toMSecsSinceEpoch() / 1000.0, 2 * DriftSeconds);
    // Folds the 28 s cycle into a rise and a fall: 7 s gives 0.5, 14 s gives 1 and 21 s gives 2 -
    // 1.5 = 0.5 again. Both ends meet at 0, so the cycle repeats without a jump.
    const double swing = seconds < DriftSeconds ? seconds / DriftSeconds
                                                : 2 - seconds / DriftSeconds;
    return Easing::easeInOut(swing);
}

std::array<GlassClockFace::Blob, 3> GlassClockFace::blobs(const QRectF &bounds,
                                                          const Theme &theme,
                                                          double drift)
{
    const qreal m = qMin(bounds.width(), bounds.height());
    // Over the drift the horizontal offsets grow from 0.85 to 1.15 of the recipe while the
    // vertical ones shrink from 1.2 to 0.8, so the blobs spread sideways as they close in
    // vertically.
    const qreal a = 0.85 + 0.3 * drift;
    const qreal c = 1.2 - 0.4 * drift;
    const std::array<QColor, 3> colours = blobColours(theme);
    std::array<Blob, 3> result;
    for (int i = 0; i < 3; ++i) {
        result[i] = {bounds.center()
                         + QPointF(bounds.width() * Recipes[i].x * a,
                                   bounds.height() * Recipes[i].y * c),
                     m * Recipes[i].d,
                     colours[i]};
    }
    return result;
}

ClockTimeline GlassClockFace::timeline(const Environment &env) const
{
    // Seconds are followed only on the current face; elsewhere the entry turns by the coarser
    // timeline even if the option is on. drawGlass() lays out the text by the option alone, so its
    // format stays the same.
    return ClockTimeline::clockTimeline(options().seconds && env.isCurrentFace);
}

void GlassClockFace::drawBlobs(QPainter &painter,
                               const QRectF &bounds,
                               const Environment &env,
                               double drift) const
{
    // The full image is sized in device pixels, so that it can be copied to the screen one to one.
    // The small one takes a quarter of each side: 1920 by 1080 pixels become 480 by 270.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize full(qMax(1, int(std::ceil(bounds.width() * ratio))),
                     qMax(1, int(std::ceil(bounds.height() * ratio))));
    const QSize small(qMax(2, int(full.width() * LayerScale)),
                      qMax(2, int(full.height() * LayerScale)));
    if (m_blobLayer.size() != small)
        m_blobLayer = QImage(small, QImage::Format_ARGB32_Premultiplied);
    // The layer is reused, so the last frame's blobs must be wiped before new ones are blended in.
    m_blobLayer.fill(Qt::transparent);
    {
        QPainter layer(&m_blobLayer);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setOpacity(env.theme.isLight() ? 0.45 : 0.6);
        // Lets the blobs be drawn in the coordinates of bounds: the translation moves its top left
        // corner to the origin, then the scale shrinks it to the layer.
        layer.scale(small.width() / bounds.width(), small.height() / bounds.height());
        layer.translate(-bounds.topLeft());
        const qreal blur = 0.12 * qMin(bounds.width(), bounds.height());
        for (const Blob &blob : blobs(bounds, env.theme, drift))
            softCircle(layer, blob.centre, blob.diameter / 2, blur, blob.colour);
    }
    // Under scaling or rotation a one-to-one copy is impossible, so the painter stretches the
    // small layer itself.
    if (painter.transform().type() > QTransform::TxTranslate) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bounds, m_blobLayer);
        painter.restore();
        return;
    }
    // Our own bilinear upscale: Qt's smooth scaling of a whole screen costs
    // several times more, spread over its worker threads.
    if (m_blobFull.size() != full) {
        m_blobFull = QImage(full, QImage::Format_ARGB32_Premultiplied);
        m_blobFull.setDevicePixelRatio(ratio);
    }
    m_blobScale.scale(m_blobLayer, m_blobFull);
    painter.drawImage(bounds.topLeft(), m_blobFull);
}

void GlassClockFace::drawGlass(QPainter &painter,
                               const QRectF &bounds,
                               const Environment &env,
                               double drift) const
{
    // The text comes from the timeline's entry rather than the raw moment, so it stays constant
    // between entries and the mask below can be kept.
    const QDateTime entry = timeline(env).entry(env.moment());
    const ClockReading r = reading(entry, options().hours);
    const QString text = r.text(options().seconds);
    const qreal b = base(bounds.size(), env.faceTypeScale, options().seconds);
    QFont font = clockFont(options().font, ClockTextRole::Time, b, QFont::Bold);
    font = FitText::fitted(font,
                           text,
                           QSizeF(bounds.width() * 0.92, bounds.height()),
                           0.5,
                           FitText::Digits::Fixed);
    const QFontMetricsF metrics(font);
    const qreal width = FixedDigits::width(font, metrics, text);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Leaves room around the letters for the blurred shadow, which would otherwise be cut off at
    // the image's edge.
    const qreal pad = 0.15 * b;
    const QRectF textRect(bounds.center().x() - width / 2 - pad,
                          bounds.center().y() - metrics.height() / 2 - pad,
                          width + 2 * pad,
                          metrics.height() + 2 * pad);
    const QSize pixels(qMax(1, int(std::ceil(textRect.width() * ratio))),
                       qMax(1, int(std::ceil(textRect.height() * ratio))));

    // The glyph mask and its shadow change with the text only.
    if (m_maskText != text || m_maskFont != font || m_mask.size() != pixels) {
        m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_mask.setDevicePixelRatio(ratio);
        m_mask.fill(Qt::transparent);
        QPainter mask(&m_mask);
        mask.setRenderHint(QPainter::TextAntialiasing);
        mask.setFont(font);
        mask.setPen(Qt::black);
        // Drawn with the same fixed digit widths that the fitting and measuring above assumed,
        // inset by the padding.
        FixedDigits::draw(mask, QRectF(pad, pad, width, metrics.height()), Qt::AlignCenter, text);
        mask.end();
        QImage small = m_mask.scaled(m_mask.size() * LayerScale,
                                     Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        // The blur radius is converted to the pixels of the shrunken copy: for a base of 200 at
        // ratio 2 it is 0.1 * 200 * 2 * 0.25 = 10.
        SoftBlur::apply(small, 0.1 * b * ratio * LayerScale);
        // Kept at full size with its opacity, so a frame copies it as it is.
        m_shadow = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        Upscale().scale(small, m_shadow);
        m_shadow.setDevicePixelRatio(ratio);
        QPainter fade(&m_shadow);
        // DestinationIn multiplies the shadow's alpha by that of the fill, which thins it evenly
        // without painting a colour over it.
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fade.fillRect(m_shadow.rect(),
                      QColor(0, 0, 0, int(255 * (env.theme.isLight() ? 0.12 : 0.35))));
        fade.end();
        m_maskText = text;
        m_maskFont = font;
    }

    // Glass and shadow share this offset, so they rise and sink together with the shadow 0.07 b
    // lower.
    const qreal lift = (drift * 2 - 1) * -0.03 * b; // +0.03 b at rest, -0.03 b drifted
    painter.drawImage(textRect.topLeft() + QPointF(0, lift + 0.07 * b), m_shadow);

    // What the glass shows: the blobs brighter, more saturated, softer and a
    // little larger, under a sheen, cut to the glyphs.
    if (m_glass.size() != pixels) {
        m_glass = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_glass.setDevicePixelRatio(ratio);
    }
    // The blobs behind the glass are soft: drawn small, then scaled up.
    const QSize small(qMax(2, int(pixels.width() * LayerScale)),
                      qMax(2, int(pixels.height() * LayerScale)));
    if (m_glassSmall.size() != small)
        m_glassSmall = QImage(small, QImage::Format_ARGB32_Premultiplied);
    m_glassSmall.fill(Qt::transparent);
    {
        QPainter glass(&m_glassSmall);
        glass.setRenderHint(QPainter::Antialiasing);
        glass.scale(small.width() / textRect.width(), small.height() / textRect.height());
        // The lift is taken off here because the finished image is drawn shifted by it. Without
        // this the blobs in the glass would ride along with the letters instead of staying over
        // those behind. The calls apply to points in reverse order, so the 12% enlargement about
        // the centre of bounds comes first.
        glass.translate(-textRect.topLeft() - QPointF(0, lift));
        glass.translate(bounds.center());
        glass.scale(1.12, 1.12);
        glass.translate(-bounds.center());
        const qreal blur = 0.12 * qMin(bounds.width(), bounds.height()) + 0.08 * b;
        glass.setOpacity(env.theme.isLight() ? 0.45 : 0.6);
        for (const Blob &blob : blobs(bounds, env.theme, drift))
            softCircle(glass, blob.centre, blob.diameter / 2, blur, glassy(blob.colour));
    }
    // Replaces the previous frame's glass, which nothing clears; the sheen and the mask must come
    // after it.
    m_glassScale.scale(m_glassSmall, m_glass);
    {
        QPainter glass(&m_glass);
        QLinearGradient sheen(0, 0, 0, textRect.height());
        sheen.setColorAt(0, colour(env.theme.primary, 0.6));
        sheen.setColorAt(1, colour(env.theme.primary, 0.12));
        glass.fillRect(QRectF(QPointF(), textRect.size()), sheen);
        // Keeps the glass only where the mask has ink, in proportion to its alpha, so the letter
        // edges stay smooth. The sheen has to be in place first to be cut along with the blobs.
        glass.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        glass.drawImage(QPointF(), m_mask);
    }
    painter.drawImage(textRect.topLeft() + QPointF(0, lift), m_glass);
}

void GlassClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    // Empty bounds must stop here, as drawBlobs() divides by their width and height.
    if (!entry.isValid() || bounds.isEmpty())
        return;
    const double d = drift(env);
    drawBlobs(painter, bounds, env, d);
    drawGlass(painter, bounds, env, d);
    const qreal b = base(bounds.size(), env.faceTypeScale, options().seconds);
    const ClockTextLine::Fit date
        = fit(clockFont(options().font, ClockTextRole::Detail, 0.15 * b, QFont::Medium),
              ClockTimeline::longDate(entry.date()),
              bounds.width() * 0.92,
              0.5);
    // The date is centred 0.75 b below the middle of the screen. draw() gets a baseline, hence the
    // step up by half the height and back down by the ascent.
    const qreal middle = bounds.center().y() + 0.75 * b;
    m_date.draw(painter,
                QPointF(bounds.center().x() - date.width / 2,
                        middle - date.height() / 2 + date.ascent),
                date,
                colour(env.theme.secondary));
}

Redraw GlassClockFace::nextRedraw(const Environment &env) const
{
    // The drift passes through exactly 0 once per cycle; the second condition keeps frames coming
    // at that point. Otherwise the timeline decides.
    return drift(env) > 0 || (env.isCurrentFace && !reduceMotion()) ? Redraw::NextFrame
                                                                    : timeline(env).redraw();
}

std::chrono::milliseconds GlassClockFace::frameHold(const QRectF &,
                                                    qreal,
                                                    const Environment &env) const
{
    // The time must still turn on its whole second or minute.
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (!entry.isValid())
        return DriftFrame;
    const qint64 step = line.period == ClockTimeline::Period::Second ? 1000 : 60000;
    // Waits for the entry's end or the drift interval, whichever is sooner: 300 ms into a second
    // leaves 700, so 250 is returned, while 900 ms in leaves 100. A moment past the end gives 0.
    const qint64 left = step - entry.msecsTo(env.moment());
    return std::chrono::milliseconds(std::clamp<qint64>(left, 0, DriftFrame.count()));
}
