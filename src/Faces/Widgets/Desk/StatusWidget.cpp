/*
 * Paints a card with a glowing dot and caption in the top row and a bold status text resting on
 * the bottom edge. Text and tint are chosen separately at each paint: the widget's own value if
 * set, else the stored setting. Both then pass through the static helpers, which turn them into a
 * text that is not blank and a colour that suits the theme. Every length is a share of the
 * layout's unit, so the card scales as a whole. Nothing is kept between paints and the widget
 * schedules no redraw, so a changed setting shows at the next paint asked for elsewhere.
 */
#include "Faces/Widgets/Desk/StatusWidget.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/Desk/TextBlock.h"

#include <QPainter>
#include <QRadialGradient>

StatusWidget::StatusWidget(const Defaults &defaults)
    : m_defaults(defaults)
{}

QString StatusWidget::shownText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? u"In focus"_qs : trimmed;
}

WidgetTint StatusWidget::storedTint(const QString &name)
{
    return widgetTintFromStoredName(name).value_or(WidgetTint::Rose);
}

RGB StatusWidget::colour(WidgetTint tint, const Theme &theme)
{
    const std::optional<RGB> own = rgb(tint);
    // A tint without a colour of its own follows the theme's accent. This is tested first, so it
    // holds at night too.
    if (!own)
        return theme.accent;
    // At night the picked tint gives way to the primary colour, the one the status text is drawn
    // in.
    if (theme.isNight)
        return theme.primary;
    if (theme.isLight())
        return own->readable(theme.background, 3.0);
    return *own;
}

void StatusWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // A text set on the widget wins even when blank: it then shows the fallback, not the stored
    // text.
    const QString shown = shownText(text ? *text : m_defaults.string(SettingKey::statusText));
    const WidgetTint chosen = tint ? *tint : storedTint(m_defaults.string(SettingKey::statusTint));
    const QColor colour = StatusWidget::colour(chosen, env.theme).toColor();
    const WidgetFrame frame(bounds, env, true);
    const WidgetLayout &l = frame.layout();
    const QRectF a = frame.content();
    const qreal u = l.unit;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    const qreal capsH = WidgetText::lineHeight(WidgetCaps::font(0.078 * u));
    const qreal dot = 0.0624 * u;
    // With u = 100 the dot is 6.24 wide and the glow's radius 3.12 + 3.9 = 7.02, so the row is at
    // least 14.04 high.
    const qreal glowRadius = dot / 2 + 0.039 * u;
    // The row is as high as the glow, so the glow stays inside the card.
    const qreal rowH = std::max(capsH, 2 * glowRadius);
    // The offset from the left equals glowRadius, so the glow just touches the content's left
    // edge.
    const QPointF centre(a.left() + 0.039 * u + dot / 2, a.top() + rowH / 2);
    // The glow: the colour fading out around the dot.
    QRadialGradient glow(centre, glowRadius);
    QColor soft = colour;
    soft.setAlphaF(0.8f);
    glow.setColorAt(0, soft);
    soft.setAlphaF(0);
    glow.setColorAt(1, soft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, glowRadius, glowRadius);
    // Painted after the glow, so the solid dot lies on top of it.
    painter.setBrush(colour);
    painter.drawEllipse(centre, dot / 2, dot / 2);
    // This is the glow's right edge, so the caption starts where the glow ends.
    const qreal capsLeft = centre.x() + dot / 2 + 0.039 * u;
    WidgetCaps::draw(painter,
                     QRectF(capsLeft, a.top(), std::max<qreal>(0, a.right() - capsLeft), rowH),
                     u"Status"_qs,
                     0.078 * u,
                     colour);
    // Half the height left after 0.21 u, at most 0.34 u. With u = 100, a height of 60 gives 19.5
    // and a height of 100 gives 34 instead of 39.5. A height under 21 gives 0, which leaves the
    // text out.
    const qreal size = l.size.height() < 0.21 * u
                           ? 0
                           : std::min(0.5 * (l.size.height() - 0.21 * u), 0.34 * u);
    if (size > 0) {
        const qreal top = a.top() + rowH + 0.05 * u;
        const QRectF room(a.left(), top, a.width(), std::max<qreal>(0, a.bottom() - top));
        const TextBlock block = TextBlock::fit(WidgetText::rounded(size, QFont::Bold),
                                               shown,
                                               room.size(),
                                               l.tall() ? 4 : 2,
                                               0.3);
        // Placed by the block's fitted height, so a single line sits at the bottom and the gap
        // stays under the row.
        block.draw(painter,
                   QRectF(room.left(), room.bottom() - block.height(), room.width(), block.height()),
                   env.theme.primary.toColor(),
                   Qt::AlignLeft);
    }
    painter.restore();
}
