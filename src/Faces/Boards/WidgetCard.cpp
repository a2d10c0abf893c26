#include "Faces/Boards/WidgetCard.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor withAlpha(const RGB &rgb, qreal alpha)
{
    QColor color = rgb.toColor();
    color.setAlphaF(float(alpha));
    return color;
}

QPainterPath shapeOf(const QRectF &frame, qreal radius)
{
    QPainterPath path;
    const qreal r = qBound<qreal>(0, radius, qMin(frame.width(), frame.height()) / 2);
    path.addRoundedRect(frame, r, r);
    return path;
}

// A 1 point line kept inside the shape.
void strokeInside(QPainter &painter, const QRectF &frame, qreal radius, const QBrush &brush)
{
    const QRectF inner = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(brush, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shapeOf(inner, qMax<qreal>(0, radius - 0.5)));
}

void rim(QPainter &painter, const QRectF &frame, qreal radius, const Theme &theme)
{
    QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
    gradient.setColorAt(0, withAlpha(theme.primary, 0.5));
    gradient.setColorAt(0.42, withAlpha(theme.primary, 0.07));
    gradient.setColorAt(0.7, withAlpha(theme.primary, 0.06));
    gradient.setColorAt(1, withAlpha(theme.primary, 0.22));
    strokeInside(painter, frame, radius, gradient);
}

// Without a painter blur a shadow is one offset copy of the shape, faint.
void softShadow(QPainter &painter, const QPainterPath &shape, qreal dy, qreal opacity)
{
    painter.fillPath(shape.translated(0, dy), QColor::fromRgbF(0, 0, 0, float(opacity)));
}

} // namespace

namespace WidgetCard {

WidgetGlass drawnGlass(WidgetGlass glass, const Theme &theme)
{
    const bool glassy = glass == WidgetGlass::Liquid || glass == WidgetGlass::Frosted
                        || glass == WidgetGlass::Tinted;
    return theme.isNight && glassy ? WidgetGlass::Ink : glass;
}

Theme inkTheme(const Theme &theme)
{
    if (!theme.isLight())
        return theme;
    Theme ink = theme;
    ink.background = RGB{0, 0, 0};
    ink.primary = Theme::dark().primary;
    ink.secondary = Theme::dark().secondary;
    ink.accent = theme.accent.readable(ink.background, 3.0);
    ink.isNight = false;
    return ink;
}

std::optional<QColor> tintFill(WidgetGlass drawn,
                               const std::optional<QColor> &tint,
                               const Theme &theme)
{
    auto faded = [](QColor color, qreal alpha) {
        color.setAlphaF(float(alpha));
        return color;
    };
    switch (drawn) {
    case WidgetGlass::Liquid:
        return tint ? std::optional(faded(*tint, 0.35)) : std::nullopt;
    case WidgetGlass::Frosted:
        return tint ? std::optional(faded(*tint, 0.3)) : std::nullopt;
    case WidgetGlass::Tinted:
        return faded(tint.value_or(theme.accent.toColor()), 0.55);
    default:
        return std::nullopt;
    }
}

QColor material(WidgetGlass drawn, const Theme &theme, Backing backing)
{
    if (backing == Backing::Opaque)
        return theme.background.toColor();
    return withAlpha(theme.background, drawn == WidgetGlass::Frosted ? 0.6 : 0.35);
}

void paint(QPainter &painter,
           const QRectF &frame,
           WidgetGlass glass,
           const std::optional<QColor> &tint,
           qreal radius,
           const Environment &env,
           const Content &content,
           Backing backing)
{
    const Theme &theme = env.theme;
    const WidgetGlass drawn = drawnGlass(glass, theme);
    const QPainterPath shape = shapeOf(frame, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    if (drawn == WidgetGlass::Bare) {
        content(painter, frame, env);
        painter.restore();
        return;
    }

    Environment inner = env;
    switch (drawn) {
    case WidgetGlass::Liquid:
    case WidgetGlass::Frosted:
    case WidgetGlass::Tinted:
        painter.fillPath(shape, material(drawn, theme, backing));
        if (const std::optional<QColor> fill = tintFill(drawn, tint, theme))
            painter.fillPath(shape, *fill);
        rim(painter, frame, radius, theme);
        break;
    case WidgetGlass::Clear: {
        const bool light = theme.isLight();
        softShadow(painter, shape, 0.18 * radius, light ? 0.06 : 0.2);
        painter.fillPath(shape,
                         backing == Backing::Opaque
                             ? theme.background.toColor()
                             : withAlpha(theme.background, light ? 0.3 : 0.24));
        QLinearGradient sheen(frame.topLeft(), QPointF(frame.left(), frame.center().y()));
        sheen.setColorAt(0, withAlpha(theme.primary, 0.1));
        sheen.setColorAt(1, withAlpha(theme.primary, 0));
        painter.fillPath(shape, sheen);
        break;
    }
    case WidgetGlass::Ink:
        inner.theme = inkTheme(theme);
        painter.fillPath(shape, Qt::black);
        break;
    case WidgetGlass::Bare:
        break;
    }

    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    content(painter, frame, inner);
    painter.restore();

    if (drawn == WidgetGlass::Clear)
        rim(painter, frame, radius, theme);
    else if (drawn == WidgetGlass::Ink)
        strokeInside(painter, frame, radius, withAlpha(inner.theme.primary, 0.08));
    painter.restore();
}

} // namespace WidgetCard
