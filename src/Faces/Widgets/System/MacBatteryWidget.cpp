/*
 * Draws one battery reading as a ring with a symbol in it, and adds the charge and the state in
 * words where the card's shape allows. paint first settles whether there is a reading at all, then
 * lays the card out as a strip or as a stack. Both layouts share drawRing, and they take their
 * colour from tint and their words from status, which also feeds the spoken label. Lengths are
 * multiples of the layout's unit, so the card scales as a whole. Nothing is kept between calls.
 */
#include "Faces/Widgets/System/MacBatteryWidget.h"

#include "Core/PlatformTexts.h"
#include "Core/System/SystemSnapshot.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Widgets/System/SystemColours.h"

#include <QPainter>

#include <algorithm>

namespace MacBatteryWidget {

QColor tint(const BatterySource::Reading &r, const Theme &theme)
{
    // Tested before charging, so 15 % off power is red, while 15 % on power is green when charging
    // and the accent when not. BatteriesWidget follows another rule: there a low charge is red
    // even while charging.
    if (r.percent <= 20 && !r.onAC)
        return SystemColours::signal(Theme::signalRed, theme).toColor();
    if (r.charging)
        return SystemColours::signal(Theme::signalGreen, theme).toColor();
    return theme.accent.toColor();
}

QString status(const BatterySource::Reading &r)
{
    if (r.charging) {
        // An estimate below one minute counts as no estimate and falls through to the plain word.
        // duration is given seconds: 95 minutes go in as 5700.
        if (r.minutesToFull >= 1)
            return SystemSnapshot::duration(double(r.minutesToFull) * 60)
                   + QStringLiteral(" to full");
        return QStringLiteral("Charging");
    }
    return r.onAC ? QStringLiteral("On power") : QStringLiteral("On battery");
}

QString accessibleLabel(const BatterySource::Reading &r)
{
    // The sentence ends with status(), so a new wording there changes what is read out as well as
    // what is drawn.
    return QStringLiteral("Battery %1 percent, ").arg(r.percent) + status(r);
}

static QString charge(const BatterySource::Reading &r)
{
    return QStringLiteral("%1%").arg(r.percent);
}

// The ring and what it holds; the charge inside only when asked.
static void drawRing(QPainter &painter,
                     const QRectF &square,
                     const BatterySource::Reading &r,
                     const QColor &colour,
                     const Theme &theme,
                     qreal symbolSize,
                     std::optional<qreal> chargeSize)
{
    // paint passes a side of 0 when the card is too small for a ring. The symbol has a size of its
    // own, so without this return it would still be drawn.
    if (square.width() <= 0)
        return;
    // The ring takes a share, so 82 % goes in as 0.82. The symbol and the charge are centred in
    // the rectangle that comes back.
    const QRectF inner = WidgetRing::draw(painter,
                                          square,
                                          r.percent / 100.0,
                                          colour,
                                          SystemColours::track(theme));
    const QString symbol = r.charging ? QStringLiteral("bolt.fill")
                                      : QStringLiteral("laptopcomputer");
    // Without a charge size the height is 0, so the sum below is the symbol alone and the symbol
    // sits at the centre.
    const qreal chargeHeight = chargeSize ? WidgetText::lineHeight(
                                   WidgetText::rounded(*chargeSize, QFont::Bold))
                                          : 0;
    const qreal total = symbolSize + chargeHeight;
    // Symbol and charge are centred as one block: with a symbol of 12 and a line of 20 the block
    // starts 16 above the centre, and the charge starts 4 above it.
    const qreal top = inner.center().y() - total / 2;
    Symbols::draw(painter,
                  QRectF(inner.center().x() - symbolSize / 2, top, symbolSize, symbolSize),
                  symbol,
                  colour);
    if (chargeSize) {
        WidgetText::line(painter,
                         QRectF(inner.left(), top + symbolSize, inner.width(), chargeHeight),
                         charge(r),
                         WidgetText::rounded(*chargeSize, QFont::Bold),
                         theme.primary.toColor(),
                         Qt::AlignCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
    }
}

void paint(QPainter &painter,
           const QRectF &bounds,
           const Environment &env,
           const std::optional<BatterySource::Reading> &reading)
{
    // A missing reading is not a charge of 0 %: it gets a message instead of an empty ring, and
    // nothing below may dereference it.
    if (!reading) {
        WidgetMessage{QStringLiteral("battery.0percent"),
                      QStringLiteral("No battery"),
                      PlatformTexts::noBatteryBody,
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    }
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    // Returns before painter.save(), so each save here still meets its restore.
    if (u <= 0)
        return;
    const BatterySource::Reading &r = *reading;
    const QColor colour = tint(r, env.theme);
    const QRectF area = frame.content();
    const qreal W = l.size.width();
    const qreal H = l.size.height();
    const bool tall = l.tall();

    painter.save();
    // A card that is both wide and tall takes the stacked branch.
    if (l.wide() && !tall) {
        // Strip: the ring at the left, the caption, charge and state beside it.
        const qreal side = std::max<qreal>(0, H - 0.21 * u);
        // The side is the card's height less 0.21 units, so a card one unit high gets a ring of
        // 0.79 units, centred on the content's height.
        const QRectF ring(area.left(), area.center().y() - side / 2, side, side);
        drawRing(painter, ring, r, colour, env.theme, 0.22 * u, std::nullopt);
        const QFont big = WidgetText::rounded(0.32 * u, QFont::DemiBold);
        const QFont small = WidgetText::rounded(0.078 * u, QFont::Medium);
        const qreal caps = 0.066 * u * 1.25;
        const qreal gap = 0.0198 * u;
        // This sum must match the steps of y below (caption, gap, charge, gap, state), or the
        // column is no longer centred beside the ring.
        const qreal column = caps + gap + WidgetText::lineHeight(big) + gap
                             + WidgetText::lineHeight(small);
        // The space beside the ring is dropped along with the ring, so the text then starts at the
        // content's left edge.
        const qreal x = ring.right() + (side > 0 ? 0.105 * u : 0);
        const qreal width = std::max<qreal>(0, area.right() - x);
        qreal y = area.center().y() - column / 2;
        WidgetCaps::draw(painter,
                         QRectF(x, y, width, caps),
                         QStringLiteral("Battery"),
                         0.066 * u,
                         colour);
        y += caps + gap;
        WidgetText::line(painter,
                         QRectF(x, y, width, WidgetText::lineHeight(big)),
                         charge(r),
                         big,
                         env.theme.primary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
        y += WidgetText::lineHeight(big) + gap;
        WidgetText::line(painter,
                         QRectF(x, y, width, WidgetText::lineHeight(small)),
                         status(r),
                         small,
                         env.theme.secondary.toColor());
    } else {
        // Stacked: the ring centred, the state under it on tall cards.
        const QFont statusFont = WidgetText::rounded(0.1 * u, QFont::DemiBold);
        // Holds the state line and the gap above it; at 0 the ring is centred in the whole
        // content.
        const qreal statusHeight = tall ? WidgetText::lineHeight(statusFont) + 0.05 * u : 0;
        const qreal g = tall ? 0.62 : 1.0;
        // The smaller of two limits wins. On a tall card of 1 by 2 units the width allows 0.79 and
        // the height 1.79 * 0.62, about 1.11, so the side is 0.79 units.
        const qreal side = H < 0.21 * u ? 0
                                        : std::max<qreal>(0,
                                                          std::min(std::max<qreal>(0, W - 0.21 * u),
                                                                   (H - 0.21 * u) * g));
        const qreal ringSpace = std::max<qreal>(0, area.height() - statusHeight);
        const QRectF ring(area.center().x() - side / 2,
                          area.top() + (ringSpace - side) / 2,
                          side,
                          side);
        // Symbol and charge are 0.12 and 0.14 units on tall cards, and 0.1 and 0.125 on the
        // others.
        drawRing(painter,
                 ring,
                 r,
                 colour,
                 env.theme,
                 0.1 * u * (tall ? 1.2 : 1.0),
                 0.1 * u * (tall ? 1.4 : 1.25));
        // The line is pinned to the bottom, in the space statusHeight kept free. Other stacked
        // cards show the state only through the symbol and the colour.
        if (tall) {
            WidgetText::line(painter,
                             QRectF(area.left(),
                                    area.bottom() - WidgetText::lineHeight(statusFont),
                                    area.width(),
                                    WidgetText::lineHeight(statusFont)),
                             status(r),
                             statusFont,
                             env.theme.secondary.toColor(),
                             Qt::AlignCenter);
        }
    }
    painter.restore();
}

} // namespace MacBatteryWidget
