/*
 * Paints one metric as a card: a header, a large value with an optional detail line, and a meter,
 * ring or chart where the data and the layout call for one. draw() takes the frame's layout,
 * derives fonts and gaps from its unit, draws the header and lets shape() choose the arrangement
 * of the body below. Each arrangement sets its text through drawBlock(), using the height
 * TextBlock reports to centre the text or stand it on a lower edge.
 */
#include "Faces/Boards/Kit/MetricCard.h"

#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

using WidgetText::Digits;

struct Colours
{
    QColor tint;
    QColor track;
    QColor primary;
    QColor secondary;
};

// The value line and, below it, an optional detail line. height() counts the detail as soon as its
// font is set, so the font must be set only when there is a detail to draw; otherwise the block
// would be placed as if it had a second line.
struct TextBlock
{
    QFont valueFont;
    qreal valueMinimum = 0.5;
    std::optional<QFont> detailFont;
    qreal detailMinimum = 0.7;
    qreal spacing = 0;

    qreal valueHeight() const { return WidgetText::lineHeight(valueFont); }
    qreal height() const
    {
        return valueHeight() + (detailFont ? spacing + WidgetText::lineHeight(*detailFont) : 0);
    }
};

void drawBlock(QPainter &painter,
               const TextBlock &b,
               const QRectF &area,
               qreal top,
               const QString &value,
               const std::optional<QString> &detail,
               const Colours &c,
               Qt::Alignment horizontal = Qt::AlignLeft)
{
    WidgetText::line(painter,
                     QRectF(area.left(), top, area.width(), b.valueHeight()),
                     value,
                     b.valueFont,
                     c.primary,
                     horizontal | Qt::AlignVCenter,
                     b.valueMinimum,
                     Digits::Fixed);
    if (b.detailFont && detail)
        WidgetText::line(painter,
                         QRectF(area.left(),
                                top + b.valueHeight() + b.spacing,
                                area.width(),
                                WidgetText::lineHeight(*b.detailFont)),
                         *detail,
                         *b.detailFont,
                         c.secondary,
                         horizontal | Qt::AlignVCenter,
                         b.detailMinimum);
}

} // namespace

// Tall is tested before wide, so a layout that is both counts as tall. A chart needs two history
// values and wins over a ring. WideChart also takes wide cards with neither chart nor fraction;
// draw() then leaves the chart out.
MetricCard::Shape MetricCard::shape(const WidgetLayout &layout,
                                    qsizetype historyCount,
                                    bool hasFraction)
{
    const bool chart = historyCount >= 2;
    if (layout.tall()) {
        if (chart)
            return Shape::TallHistory;
        return hasFraction ? Shape::TallRing : Shape::TallPlain;
    }
    if (layout.wide())
        return !chart && hasFraction ? Shape::WideRing : Shape::WideChart;
    return Shape::Small;
}

QString MetricCard::percentText(double fraction)
{
    const double percent = std::round(fraction * 100);
    // Tested as a double, since converting NaN, an infinity or a number beyond int's range to int
    // is undefined; those show a dash. Nothing is clamped to 100: 0.426 gives 43% and 1.2 gives
    // 120%.
    if (!std::isfinite(percent) || std::abs(percent) > double(std::numeric_limits<int>::max()))
        return QStringLiteral("–");
    return QStringLiteral("%1%").arg(int(percent));
}

void MetricCard::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const QRectF area = frame.content();
    const qreal u = l.unit;
    // Leaves before save(), so no restore() is owed.
    if (u <= 0 || area.width() <= 0 || area.height() <= 0)
        return;
    QColor track = env.theme.secondary.toColor();
    track.setAlphaF(0.22f);
    const Colours c{tint.value_or(env.theme.accent.toColor()),
                    track,
                    env.theme.primary.toColor(),
                    env.theme.secondary.toColor()};
    const qreal pad = l.pad();
    const qreal gap = 0.05 * u;
    const bool roomy = l.wide() || l.tall();
    const std::optional<QFont> detailFont = detail ? std::optional(
                                                WidgetText::rounded(0.066 * u, QFont::Medium))
                                                   : std::nullopt;
    // With a unit of 100 the value font is 32 on a wide or tall card and 26.4 on a small one, the
    // detail font 6.6 and the space between them 1.32.
    const TextBlock valueBlock{WidgetText::rounded(0.4 * u * (roomy ? 0.8 : 0.66), QFont::DemiBold),
                               0.5,
                               detailFont,
                               0.7,
                               0.2 * 0.066 * u};
    const qreal meterHeight = 0.5 * 0.066 * u;
    const bool meter = fraction.has_value();
    // The 0 is never drawn: meters and rings appear only when there is a fraction.
    const double shown = fraction.value_or(0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF header = WidgetHeader::draw(painter, area, l, symbol, title, env.theme);
    // The height stops at 0 when the header fills the area, so the shapes below don't get a
    // negative one.
    const QRectF body(area.left(),
                      header.bottom() + gap,
                      area.width(),
                      std::max<qreal>(0, area.bottom() - header.bottom() - gap));
    const auto meterAt = [&](const QRectF &rect) {
        WidgetMeter::draw(painter, rect, shown, c.tint, c.track);
    };

    switch (shape(l, history.size(), meter)) {
    case Shape::TallHistory: {
        drawBlock(painter, valueBlock, body, body.top(), value, detail, c);
        // The text hangs from the top and the meter stands on the bottom edge; the chart gets what
        // is left between them, and is dropped when nothing is.
        qreal chartTop = body.top() + valueBlock.height() + gap;
        qreal chartBottom = body.bottom();
        if (meter) {
            meterAt(QRectF(body.left(), body.bottom() - meterHeight, body.width(), meterHeight));
            chartBottom -= meterHeight + gap;
        }
        if (chartBottom > chartTop)
            Sparkline::draw(painter,
                            QRectF(body.left(), chartTop, body.width(), chartBottom - chartTop),
                            history,
                            range,
                            c.tint);
        break;
    }
    case Shape::TallPlain: {
        // With no chart or ring to share the body, the value font grows from 0.32 to 0.52 of the
        // unit.
        const TextBlock big{WidgetText::rounded(0.4 * u * 1.3, QFont::DemiBold),
                            0.5,
                            detail ? std::optional(WidgetText::rounded(0.078 * u, QFont::Medium))
                                   : std::nullopt,
                            0.5,
                            0.3 * 0.066 * u};
        // Half the block's height above the middle, so value and detail are centred as one, and a
        // value alone is centred by itself.
        drawBlock(painter, big, body, body.center().y() - big.height() / 2, value, detail, c);
        break;
    }
    case Shape::TallRing: {
        // Taken from the layout's size, not from body, so the header's height does not shrink the
        // ring. A layout of 200 by 300 with a pad of 10 gives 0.66 * 180 = 118.8.
        const qreal s = 0.66
                        * std::max<qreal>(0,
                                          std::min(l.size.width() - 2 * pad,
                                                   l.size.height() - 2 * pad));
        const QRectF inside = WidgetRing::draw(painter,
                                               WidgetRing::square(body.center(), s),
                                               shown,
                                               c.tint,
                                               c.track);
        const TextBlock inner{WidgetText::rounded(0.16 * s, QFont::DemiBold),
                              0.5,
                              detailFont,
                              0.6,
                              0.2 * 0.066 * u};
        // Keeps the text clear of the ring's curve: of a ring 100 wide, 14 go on each side and 72
        // are left for the text.
        const qreal side = 0.14 * s;
        const QRectF text(body.center().x() - s / 2 + side,
                          inside.top(),
                          std::max<qreal>(0, s - 2 * side),
                          inside.height());
        drawBlock(painter,
                  inner,
                  text,
                  body.center().y() - inner.height() / 2,
                  value,
                  detail,
                  c,
                  Qt::AlignHCenter);
        break;
    }
    case Shape::WideRing: {
        // The ring stands at the right edge with the percentage inside it, while the value and
        // detail stand at the bottom left.
        const qreal side = 0.78 * std::max<qreal>(0, l.size.height() - 2 * pad);
        const QRectF ring(body.right() - side, body.center().y() - side / 2, side, side);
        WidgetRing::draw(painter, ring, shown, c.tint, c.track);
        WidgetText::line(painter,
                         ring,
                         percentText(shown),
                         WidgetText::rounded(0.1 * u, QFont::DemiBold),
                         c.primary,
                         Qt::AlignCenter,
                         0.5,
                         Digits::Fixed);
        // Ends one pad before the ring; the width stops at 0 when the ring leaves no room.
        const QRectF left(body.left(),
                          body.top(),
                          std::max<qreal>(0, ring.left() - pad - body.left()),
                          body.height());
        drawBlock(painter, valueBlock, left, body.bottom() - valueBlock.height(), value, detail, c);
        break;
    }
    case Shape::WideChart: {
        // Very wide cards give the text a smaller share and the chart more. With a unit of 100 and
        // a pad of 10, a width of 340 leaves the text 0.34 * 320 = 108.8, and one of 300 leaves it
        // 0.46 * 280 = 128.8.
        const qreal share = l.size.width() > 3.2 * u ? 0.34 : 0.46;
        const qreal leftWidth = std::min(body.width(),
                                         std::max<qreal>(0, l.size.width() - 2 * pad) * share);
        // Stacked from the bottom up: the meter first, if there is one, then the text a gap above
        // it. Without a meter the text stands on the body's edge.
        qreal bottom = body.bottom();
        if (meter) {
            meterAt(QRectF(body.left(), bottom - meterHeight, leftWidth, meterHeight));
            bottom -= meterHeight + gap;
        }
        drawBlock(painter,
                  valueBlock,
                  QRectF(body.left(), body.top(), leftWidth, body.height()),
                  bottom - valueBlock.height(),
                  value,
                  detail,
                  c);
        // Without a chart the text still keeps to its share on the left.
        if (history.size() >= 2) {
            const qreal chartLeft = body.left() + leftWidth + pad;
            if (body.right() > chartLeft)
                Sparkline::draw(painter,
                                QRectF(chartLeft,
                                       body.top(),
                                       body.right() - chartLeft,
                                       body.height()),
                                history,
                                range,
                                c.tint);
        }
        break;
    }
    // A small card draws no chart, even with a history; the text and meter use the full width.
    case Shape::Small: {
        qreal bottom = body.bottom();
        if (meter) {
            meterAt(QRectF(body.left(), bottom - meterHeight, body.width(), meterHeight));
            bottom -= meterHeight + gap;
        }
        drawBlock(painter, valueBlock, body, bottom - valueBlock.height(), value, detail, c);
        break;
    }
    }
    // Pairs with the save() above, so each case must leave by break, not by return.
    painter.restore();
}
