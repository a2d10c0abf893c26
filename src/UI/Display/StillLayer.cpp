/*
 * Keeps an item's picture in a layer with alpha and blends it over each frame. update() compares
 * the item, geometry and environment with those of the last drawing, and fit() then tells whether
 * to keep the layer, redraw its dirty part or redraw it whole. draw() leaves behind the spans of
 * drawn pixels in each row, and compose() and the row hook blend from these. Both take the layer
 * as it stands, so update() has to come first.
 */
#include "UI/Display/StillLayer.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// Whole seconds or minutes since the epoch, rounded down.
qint64 periodOf(const QDateTime &at, qint64 seconds)
{
    const qint64 since = at.toSecsSinceEpoch();
    // Integer division rounds towards zero, so moments before the epoch are shifted first: -1 s in
    // minutes gives (-1 - 59) / 60 = -1, not 0.
    return since >= 0 ? since / seconds : (since - seconds + 1) / seconds;
}

} // namespace

void StillLayer::clear()
{
    m_image = QImage();
    m_item = nullptr;
}

// Measures the time passed in the unit the item asked for at its last drawing. Only a step to the
// very next period is a Turn, because the dirty part describes a single turn: for a minute item,
// 10:00:59 to 10:01:00 is a Turn, while a jump to 10:02 or a step back is Whole.
StillLayer::Fit StillLayer::fit(const QDateTime &at) const
{
    const QDateTime shown = m_env.moment();
    if (!at.isValid() || !shown.isValid())
        return at == shown ? Fit::Same : Fit::Whole;
    qint64 period = 0;
    switch (m_redraw) {
    case Redraw::Never:
        return Fit::Same;
    case Redraw::NextFrame:
        return at == shown ? Fit::Same : Fit::Whole;
    case Redraw::NextSecond:
        period = 1;
        break;
    case Redraw::NextMinute:
        period = 60;
        break;
    }
    const qint64 before = periodOf(shown, period), now = periodOf(at, period);
    if (now == before)
        return Fit::Same;
    return now == before + 1 ? Fit::Turn : Fit::Whole;
}

void StillLayer::paint(QPainter &painter,
                       const QRectF &area,
                       const PainterItem &item,
                       const QRectF &bounds,
                       const Environment &env)
{
    update(painter, area, item, bounds, env);
    compose(painter);
}

void StillLayer::update(const QPainter &painter,
                        const QRectF &area,
                        const PainterItem &item,
                        const QRectF &bounds,
                        const Environment &env)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qCeil(area.width() * ratio), qCeil(area.height() * ratio));
    // Both copies lose their moment before they are compared, so time passing alone does not count
    // as a changed environment; fit() judges that.
    Environment plain = env, shownPlain = m_env;
    plain.now.reset();
    shownPlain.now.reset();
    const bool same = m_item == &item && !m_image.isNull() && m_area == area && m_bounds == bounds
                      && m_image.size() == pixels && m_image.devicePixelRatio() == ratio
                      && shownPlain == plain;
    const Fit fits = same ? fit(env.moment()) : Fit::Whole;
    if (fits == Fit::Turn) {
        // What the turn after the shown moment changes; all of it when the
        // item cannot tell.
        const QRectF dirty = item.dirtyRect(bounds, m_env).intersected(bounds);
        if (dirty == bounds) {
            draw(item, env, QRectF());
        } else {
            // An empty dirty part ends as a whole drawing too, since draw() reads an empty
            // rectangle that way.
            draw(item, env, dirty);
        }
    } else if (fits == Fit::Whole) {
        // A new layer starts clear, so m_used is emptied to match it. At an unchanged size the old
        // pixels stay, and draw() clears them through m_used.
        if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_image.setDevicePixelRatio(ratio);
            m_image.fill(Qt::transparent);
            m_used = QRect();
        }
        m_item = &item;
        m_area = area;
        m_bounds = bounds;
        draw(item, env, QRectF());
    }
}

void StillLayer::draw(const PainterItem &item, const Environment &env, const QRectF &part)
{
    // Parts are widened to whole pixels: at ratio 1.5, a part from 10.5 to 13.5 within the area
    // covers pixels 15.75 to 20.25 and becomes 15 up to 21.
    const qreal ratio = m_image.devicePixelRatio();
    // A part is cleared and drawn in whole pixels; a whole drawing clears
    // only what the last one reached, the rest being clear already.
    const QRect pixels = part.isEmpty() ? m_used
                                        : QRectF((part.topLeft() - m_area.topLeft()) * ratio,
                                                 part.size() * ratio)
                                                  .toAlignedRect()
                                              & m_image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        std::memset(m_image.scanLine(y) + pixels.left() * 4, 0, size_t(pixels.width()) * 4);
    QPainter layer(&m_image);
    layer.translate(-m_area.topLeft());
    layer.setClipRect(m_bounds);
    if (!part.isEmpty()) {
        // The clip is the very rectangle just cleared, turned back into the item's coordinates. A
        // smaller one would leave cleared edges undrawn, and a larger one would blend onto pixels
        // that still hold the old picture.
        layer.setClipRect(QRectF(m_area.topLeft() + QPointF(pixels.topLeft()) / ratio,
                                 QSizeF(pixels.size()) / ratio),
                          Qt::IntersectClip);
    }
    item.paint(layer, m_bounds, env);
    layer.end();
    m_env = env;
    // Belongs to the environment stored above: fit() measures the next moment against this pair.
    m_redraw = item.nextRedraw(env);
    if (part.isEmpty()) {
        m_spans.assign(size_t(m_image.height()), {});
        findSpans(0, m_image.height() - 1);
        ++m_wholeDraws;
    } else {
        findSpans(pixels.top(), pixels.bottom());
        ++m_partDraws;
    }
    // Rebuilt from all rows, since a part may have lost pixels as well as gained them. It must
    // hold every drawn pixel, or the next whole drawing would leave some uncleared.
    m_used = QRect();
    for (int y = 0; y < int(m_spans.size()); ++y) {
        for (const Span &span : m_spans[size_t(y)])
            m_used |= QRect(span.left, y, span.right - span.left, 1);
    }
}

void StillLayer::findSpans(int top, int bottom)
{
    // Clear gaps shorter than this are blended through: a span's start and
    // end cost more than a few clear pixels.
    constexpr int Gap = 32;
    const int width = m_image.width();
    for (int y = std::max(top, 0); y <= bottom && y < m_image.height(); ++y) {
        std::vector<Span> &spans = m_spans[size_t(y)];
        spans.clear();
        const auto *row = reinterpret_cast<const quint32 *>(m_image.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && row[x] == 0)
                ++x;
            if (x == width)
                break;
            const int left = x;
            int right = x;
            // Runs on past the last drawn pixel until 32 clear ones follow or the row ends. Pixels
            // 5 and 30 make one span, 5 to 31; pixels 5 and 40 make two, 5 to 6 and 40 to 41.
            while (x < width && x - right < Gap) {
                if (row[x] != 0)
                    right = x + 1;
                ++x;
            }
            spans.push_back({left, right});
            x = right;
        }
    }
}

std::optional<QPoint> StillLayer::origin(const DirectPixels::Target &target) const
{
    const QPointF corner = target.transform.map(m_area.topLeft());
    const QPoint origin(qRound(corner.x()), qRound(corner.y()));
    // The scale must equal the layer's ratio and the corner must fall on a whole pixel. At scale
    // 1.5 without an offset, an area starting at 10 lands on 15 and fits; one starting at 11 lands
    // on 16.5 and gives none.
    if (target.transform.m11() != m_image.devicePixelRatio() || QPointF(origin) != corner)
        return std::nullopt;
    return origin;
}

void StillLayer::layRow(
    int y, std::uint32_t *row, int left, int count, QPoint origin, int opacity) const
{
    const int own = y - origin.y();
    if (own < 0 || own >= int(m_spans.size()))
        return;
    const auto *in = reinterpret_cast<const std::uint32_t *>(m_image.constScanLine(own));
    for (const Span &span : m_spans[size_t(own)]) {
        // Spans count in layer pixels, `left` and `count` in image pixels. With the origin at 100,
        // a span of 5 to 20 and 30 pixels asked from 110, image pixels 110 to 120 are blended from
        // layer pixel 10 on.
        const int from = std::max(left, span.left + origin.x());
        const int to = std::min(left + count, span.right + origin.x());
        if (from < to)
            DirectPixels::blendSparse(row + (from - left),
                                      in + (from - origin.x()),
                                      to - from,
                                      opacity);
    }
}

Upscale::RowHook StillLayer::rowHook(const QPainter &painter) const
{
    if (m_image.isNull())
        return {};
    const std::optional<DirectPixels::Target> direct = DirectPixels::target(painter,
                                                                            DirectPixels::Use::Blend,
                                                                            true);
    const std::optional<QPoint> at = direct ? origin(*direct) : std::nullopt;
    if (!at)
        return {};
    // Position and opacity are fixed here; later changes to the painter do not reach the hook.
    return
        [this, at = *at, opacity = direct->opacity](int y, std::uint32_t *row, int left, int count) {
            layRow(y, row, left, count, at, opacity);
        };
}

void StillLayer::compose(QPainter &painter) const
{
    if (m_used.isEmpty())
        return;
    // Straight into the painter's image where the layer's pixels meet its
    // own one to one.
    if (const std::optional<DirectPixels::Target> direct
        = DirectPixels::target(painter, DirectPixels::Use::Blend, true)) {
        if (const std::optional<QPoint> at = origin(*direct)) {
            auto *pixels = reinterpret_cast<std::uint32_t *>(direct->image->bits());
            const qsizetype stride = direct->image->bytesPerLine() / 4;
            for (const QRect &area : direct->allowed &m_used.translated(*at)) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    layRow(y,
                           pixels + y * stride + area.left(),
                           area.left(),
                           area.width(),
                           *at,
                           direct->opacity);
                }
            }
            return;
        }
    }
    // Without a one-to-one fit the painter does the scaling: the target is in its coordinates, the
    // source in layer pixels.
    const qreal ratio = m_image.devicePixelRatio();
    painter.drawImage(QRectF(m_area.topLeft() + QPointF(m_used.topLeft()) / ratio,
                             QSizeF(m_used.size()) / ratio),
                      m_image,
                      QRectF(m_used));
}
