/*
 * Measures and paints the warning pill. Everything hangs on the capsule: its width is the sum of
 * ring, texts and chips, and the outer size, the chip rectangles and the screen reader's parts are
 * all worked out from it. Nothing is cached, so painting, hit-testing and reading agree as long as
 * they measure with the same fonts and the same chip list. The digits count all the seconds left,
 * while the ring's arc covers only the last ten.
 */
#include "UI/Breaks/BreakPillView.h"

#include "Core/Look/BrandColors.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal Ring = 30;
constexpr qreal Spacing = 12;
constexpr qreal ChipHeight = 26;
constexpr qreal ChipPadding = 11;
constexpr qreal ChipSpacing = 6;
// The Pad values are the clear space around the capsule, the Inner values the space between its
// edge and its content.
constexpr qreal PadX = 16, PadTop = 8, PadBottom = 16;
constexpr qreal InnerX = 9, InnerY = 8;

QFont rounded(int pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QString hint(BreakKind kind)
{
    return kind == BreakKind::Eye ? QStringLiteral("Look away in a moment")
                                  : QStringLiteral("Time to stand up soon");
}

} // namespace

// The order here is the order from left to right. A strict break that may not be put off has no
// chips, and the capsule shrinks to match.
QList<BreakPillView::Chip> BreakPillView::chips() const
{
    QList<Chip> list;
    if (mayPostpone)
        list << Chip::OneMinute << Chip::FiveMinutes;
    if (!strict)
        list << Chip::Skip;
    return list;
}

QString BreakPillView::title(Chip chip)
{
    // Skip leaves the switch for the return below it, so every path yields a text; a new chip
    // without a case of its own would read as Skip.
    switch (chip) {
    case Chip::OneMinute:
        return QStringLiteral("+1m");
    case Chip::FiveMinutes:
        return QStringLiteral("+5m");
    case Chip::Skip:
        break;
    }
    return QStringLiteral("Skip");
}

QString BreakPillView::help(Chip chip)
{
    switch (chip) {
    case Chip::OneMinute:
        return QStringLiteral("One more minute");
    case Chip::FiveMinutes:
        return QStringLiteral("Five more minutes");
    case Chip::Skip:
        break;
    }
    return QStringLiteral("Skip this break");
}

std::vector<AccessiblePart> BreakPillView::accessibleParts(const QDateTime &now) const
{
    const QRectF c = capsule();
    std::vector<AccessiblePart> parts;
    parts.push_back(
        {QRectF(c.left() + InnerX, c.center().y() - Ring / 2, Ring, Ring),
         QStringLiteral("%1 in %2 seconds").arg(displayName(kind)).arg(secondsLeft(ends, now)),
         {},
         AccessibleRole::Text,
         {}});
    // Each button has the rectangle that clicks are tested against, so a press inside it reaches
    // that chip.
    for (Chip chip : chips())
        parts.push_back({chipRect(chip), title(chip), help(chip), AccessibleRole::Button, {}});
    return parts;
}

int BreakPillView::secondsLeft(const QDateTime &ends, const QDateTime &now)
{
    // Rounds up, so 9.2 seconds reads 10 and 0 appears only once the end is reached. The cap keeps
    // the value within an int.
    const double left = std::max(0.0, now.msecsTo(ends) / 1000.0);
    return int(std::ceil(std::min(left, 1e6)));
}

qreal BreakPillView::textsWidth() const
{
    // These fonts must stay the ones paint() sets for the two lines, or the texts run into the
    // chips.
    const qreal title = QFontMetricsF(rounded(13, QFont::DemiBold))
                            .horizontalAdvance(displayName(kind));
    QFont small(Fonts::Standard);
    small.setPixelSize(11);
    return std::max(title, QFontMetricsF(small).horizontalAdvance(hint(kind)));
}

qreal BreakPillView::chipsWidth() const
{
    const QFontMetricsF metrics(rounded(12, QFont::DemiBold));
    qreal w = 0;
    const QList<Chip> list = chips();
    for (Chip chip : list)
        w += metrics.horizontalAdvance(title(chip)) + 2 * ChipPadding;
    // There is one gap fewer than chips; the max keeps an empty list at 0 and not at -6.
    return w + ChipSpacing * std::max<qsizetype>(0, list.size() - 1);
}

QRectF BreakPillView::capsule() const
{
    const qreal chipsW = chipsWidth();
    // The space before the chips is added only if there are some. The height comes to 8 + 30 + 8 =
    // 46, and size() makes that 70 with the outer padding.
    const qreal w = InnerX + Ring + Spacing + textsWidth() + (chipsW > 0 ? Spacing + chipsW : 0)
                    + InnerX;
    const qreal h = InnerY + std::max(Ring, ChipHeight) + InnerY;
    return QRectF(PadX, PadTop, w, h);
}

QSizeF BreakPillView::size() const
{
    const QRectF c = capsule();
    return QSizeF(c.width() + 2 * PadX, c.height() + PadTop + PadBottom);
}

QRectF BreakPillView::chipRect(Chip chip) const
{
    const QRectF c = capsule();
    const QFontMetricsF metrics(rounded(12, QFont::DemiBold));
    // Walks the chips from the left edge of their block until it meets the one asked for. A chip
    // not on offer gets an empty rectangle, which contains no point.
    qreal x = c.right() - InnerX - chipsWidth();
    for (Chip each : chips()) {
        const qreal w = metrics.horizontalAdvance(title(each)) + 2 * ChipPadding;
        if (each == chip)
            return QRectF(x, c.center().y() - ChipHeight / 2, w, ChipHeight);
        x += w + ChipSpacing;
    }
    return {};
}

void BreakPillView::paint(QPainter &painter, const QDateTime &now) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF c = capsule();
    // Glass without blur: a dark translucent fill and a thin light border.
    QPainterPath shape;
    shape.addRoundedRect(c, c.height() / 2, c.height() / 2);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(QColor::fromRgbF(0.10f, 0.11f, 0.14f, 0.94f));
    painter.drawPath(shape);

    const QColor primary(Qt::white);
    const double left = std::max(0.0, now.msecsTo(ends) / 1000.0);
    // The inset of 1.5 is half the pen's width, so the stroke stays inside the 30 pixel ring.
    const QRectF ring(c.left() + InnerX + 1.5, c.center().y() - Ring / 2 + 1.5, Ring - 3, Ring - 3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 38), 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    const double fraction = std::clamp(left / 10.0, 0.0, 1.0);
    if (fraction > 0) {
        painter.setPen(QPen(Brand::yellow(), 3, Qt::SolidLine, Qt::RoundCap));
        // Angles are sixteenths of a degree, from twelve o'clock and clockwise when negative. With
        // 2.5 seconds left the fraction is 0.25 and the span -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, -int(std::round(fraction * 360 * 16)));
    }
    painter.setPen(primary);
    painter.setFont(rounded(12, QFont::Bold));
    painter.drawText(ring,
                     Qt::AlignCenter | Qt::TextDontClip,
                     QString::number(secondsLeft(ends, now)));

    const qreal tx = c.left() + InnerX + Ring + Spacing;
    painter.setFont(rounded(13, QFont::DemiBold));
    // Measured from the capsule's top, the name takes 7 to 24 and the hint 24 to 38, which leaves
    // the inner 8 below.
    painter.drawText(QRectF(tx, c.top() + InnerY - 1, textsWidth(), 17),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     displayName(kind));
    QFont small(Fonts::Standard);
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 140));
    painter.drawText(QRectF(tx, c.top() + InnerY + 16, textsWidth(), 14),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     hint(kind));

    // The chips' font must match the one chipsWidth() and chipRect() measure with.
    painter.setFont(rounded(12, QFont::DemiBold));
    for (Chip chip : chips()) {
        const QRectF r = chipRect(chip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 20));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setPen(primary);
        painter.drawText(r, Qt::AlignCenter | Qt::TextDontClip, title(chip));
    }
    painter.restore();
}
