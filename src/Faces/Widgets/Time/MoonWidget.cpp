/*
 * Draws the moon's phase with its name, lit share and coming dates. draw takes one date from the
 * clock and uses it for the disc, the texts and the two dates, so they describe the same moment. A
 * wide widget that is not tall gets the disc beside the texts, other shapes get it above them.
 * drawDisc keeps a scaled picture in m_picture from one call to the next.
 */
#include "Faces/Widgets/Time/MoonWidget.h"

#include "Core/Sky/MoonPhase.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetStat.h"
#include "Faces/Clocks/SkyImages.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QDateTime later(const QDateTime &date, double days)
{
    return date.addMSecs(qint64(std::llround(days * 86'400'000.0)));
}

} // namespace

// The wait is counted from date itself, and the result stays in date's time zone, so taking its
// calendar day in draw gives the day in that zone.
QDateTime MoonWidget::nextFull(const QDateTime &date)
{
    return later(date, MoonPhase::at(date).daysToFull());
}

QDateTime MoonWidget::nextNew(const QDateTime &date)
{
    return later(date, MoonPhase::at(date).daysToNew());
}

void MoonWidget::drawDisc(QPainter &painter,
                          const QRectF &rect,
                          const QDateTime &date,
                          const Theme &theme) const
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side < 2)
        return;
    // The largest square centred in rect, so the disc stays round whatever the shape of the space.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const MoonPhase phase = MoonPhase::at(date);
    const QPainterPath lit = phase.litShape(square);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath disc;
    disc.addEllipse(square);
    // Intersecting keeps the caller's clip in force. The picture is drawn as a square, and this
    // clip cuts off its corners.
    painter.setClipPath(disc, Qt::IntersectClip);
    if (const QImage *picture = SkyImages::moon()) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Counted in device pixels and rounded up, so the picture is sharp on dense screens: a
        // side of 50.2 at ratio 2 needs 101 pixels.
        const QSize pixels(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
        // An empty m_picture has size 0 by 0, so the first call scales as well. A change of side
        // or of pixel ratio scales anew.
        if (m_picture.size() != pixels)
            m_picture = picture->scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The whole disc is drawn faintly first, for the dark part. The opacity is multiplied
        // rather than set so that a caller's fading still holds: 0.5 becomes 0.06 here and 0.5
        // again after the division.
        painter.setOpacity(painter.opacity() * 0.12);
        painter.drawImage(square, m_picture);
        painter.setOpacity(painter.opacity() / 0.12);
        // Must come after the faint pass: it narrows the clip to the lit shape for the rest of
        // this drawing, and the dark part would stay empty otherwise.
        painter.setClipPath(lit, Qt::IntersectClip);
        painter.drawImage(square, m_picture);
    } else {
        // Without a picture the same two layers are drawn as flat shapes, a faint disc under the
        // lit part.
        painter.setPen(Qt::NoPen);
        painter.setBrush(TimeText::withAlpha(theme.secondary, 0.15));
        painter.drawEllipse(square);
        painter.setBrush(theme.primary.toColor());
        painter.drawPath(lit);
    }
    painter.restore();
}

void MoonWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const CardSize size = TimeText::size(l);
    const QDateTime date = m_clock.date(env);
    const QRectF area = frame.content();
    if (!date.isValid() || area.isEmpty())
        return;
    const QLocale locale;
    const qreal u = size.u;
    const Theme &theme = env.theme;
    const MoonPhase phase = MoonPhase::at(date);
    const QString litText = QStringLiteral("%1% lit").arg(phase.litPercent());
    const qreal valueSize = 0.1 * u;
    const qreal statHeight = WidgetStat::height(l, valueSize);
    // Two equal columns with a gap of 0.105 u between them. For u = 100 and a width of 210.5 each
    // column is 100 wide, and the second starts at 110.5.
    auto dates = [&](const QPointF &topLeft, qreal width) {
        const qreal half = std::max<qreal>(0, (width - 0.105 * u) / 2);
        WidgetStat::draw(painter,
                         QRectF(topLeft.x(), topLeft.y(), half, statHeight),
                         l,
                         QStringLiteral("Full Moon"),
                         DateText::date(nextFull(date).date(), locale, QStringLiteral("MMMd")),
                         theme,
                         valueSize);
        WidgetStat::draw(painter,
                         QRectF(topLeft.x() + half + 0.105 * u, topLeft.y(), half, statHeight),
                         l,
                         QStringLiteral("New Moon"),
                         DateText::date(nextNew(date).date(), locale, QStringLiteral("MMMd")),
                         theme,
                         valueSize);
    };

    if (size.wide() && !size.tall()) {
        // At most half the width, so the texts beside the disc keep the other half less the gap.
        const qreal side = std::min(size.innerHeight(), area.width() / 2);
        drawDisc(painter,
                 QRectF(area.left(), area.center().y() - side / 2, side, side),
                 date,
                 theme);
        const qreal x = area.left() + side + 0.105 * u;
        const qreal width = std::max<qreal>(0, area.right() - x);
        const QFont capsFont = WidgetCaps::font(0.066 * u);
        const QFont nameFont = TimeText::rounded(0.1 * u * 1.4, QFont::DemiBold);
        qreal y = area.top();
        TimeText::line(painter,
                       QRectF(x, y, width, TimeText::height(capsFont)),
                       WidgetCaps::shown(litText),
                       capsFont,
                       theme.accent.toColor());
        y += TimeText::height(capsFont) + 0.3 * 0.066 * u;
        TimeText::line(painter,
                       QRectF(x, y, width, TimeText::height(nameFont)),
                       phase.name(),
                       nameFont,
                       theme.primary.toColor(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       0.75);
        // The dates sit at the bottom edge, but move down below the name when the area is too low
        // for both.
        dates(QPointF(x, std::max(y + TimeText::height(nameFont), area.bottom() - statHeight)),
              width);
        return;
    }
    const bool tall = size.tall();
    const Qt::Alignment alignment = (tall ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    const QFont nameFont = TimeText::rounded(tall ? 0.1 * u * 1.4 : 0.078 * u, QFont::DemiBold);
    const QFont litFont = TimeText::rounded(0.066 * u, QFont::Medium);
    const qreal gap = 0.05 * u;
    const qreal texts = TimeText::height(nameFont) + TimeText::height(litFont);
    // Height reserved under the disc: the gap, both text lines and, in a tall widget, the dates
    // with a gap of their own.
    const qreal below = texts + gap + (tall ? statHeight + gap : 0);
    // The disc gets what is left. When the texts need the whole height this is 0, and drawDisc
    // then draws nothing.
    const QRectF discRect(area.left(),
                          area.top(),
                          area.width(),
                          std::max<qreal>(0, area.height() - below));
    drawDisc(painter, discRect, date, theme);
    qreal y = discRect.bottom() + gap;
    TimeText::line(painter,
                   QRectF(area.left(), y, area.width(), TimeText::height(nameFont)),
                   phase.name(),
                   nameFont,
                   theme.primary.toColor(),
                   alignment);
    y += TimeText::height(nameFont);
    TimeText::line(painter,
                   QRectF(area.left(), y, area.width(), TimeText::height(litFont)),
                   litText,
                   litFont,
                   TimeText::secondary(theme),
                   alignment);
    // The limit of 2.4 u keeps the two dates close together in a widget that is wide as well as
    // tall.
    if (tall)
        dates(QPointF(area.left(), area.bottom() - statHeight), std::min(area.width(), 2.4 * u));
}
