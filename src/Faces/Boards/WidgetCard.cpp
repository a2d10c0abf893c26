/*
 * Draws a widget's card in layers: paint() settles which glass to draw, lays the pane, calls the
 * content back with the environment it should use, then strokes the edge of clear and ink cards on
 * top. The pane comes from drawPane(), which keeps finished panes as images in one cache shared by
 * all cards and has paintPane() draw those it lacks. drawnGlass() must run first, because
 * tintFill(), material() and paintPane() expect the glass as drawn under the theme, not as set on
 * the widget. Bare cards skip the pane, the clip and the edge.
 */
#include "Faces/Boards/WidgetCard.h"

#include <QCache>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QColor withAlpha(const RGB &rgb, qreal alpha)
{
    QColor color = rgb.toColor();
    color.setAlphaF(float(alpha));
    return color;
}

// The radius is held between 0 and half the shorter side, so a 100 by 40 frame asked for 30 gets
// 20, a pill, and a negative radius gives square corners.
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
    // A pen of width 1 straddles its path, so the path moves in by half a point to keep the outer
    // edge on the frame. The radius shrinks by the same half to keep the curve parallel to the
    // card's.
    const QRectF inner = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(brush, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shapeOf(inner, qMax<qreal>(0, radius - 0.5)));
}

void rim(QPainter &painter, const QRectF &frame, qreal radius, const Theme &theme)
{
    // The light runs along the diagonal: strongest at the top left, nearly gone across the middle,
    // and partly back at the bottom right.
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
    // A theme that is not light already suits a black card and is handed back whole, its night
    // flag included.
    if (!theme.isLight())
        return theme;
    Theme ink = theme;
    ink.background = RGB{0, 0, 0};
    ink.primary = Theme::dark().primary;
    ink.secondary = Theme::dark().secondary;
    // The accent is fitted to the black set above, not to the light background it came with, so
    // the background has to be assigned first.
    ink.accent = theme.accent.readable(ink.background, 3.0);
    ink.isNight = false;
    return ink;
}

std::optional<QColor> tintFill(WidgetGlass drawn,
                               const std::optional<QColor> &tint,
                               const Theme &theme)
{
    auto faded = [](QColor color, qreal alpha) {
        // This replaces the colour's own alpha instead of multiplying it: a half transparent tint
        // still lands at 0.35 on liquid glass.
        color.setAlphaF(float(alpha));
        return color;
    };
    switch (drawn) {
    case WidgetGlass::Liquid:
        return tint ? std::optional(faded(*tint, 0.35)) : std::nullopt;
    case WidgetGlass::Frosted:
        return tint ? std::optional(faded(*tint, 0.3)) : std::nullopt;
    case WidgetGlass::Tinted:
        // The tinted look always has a fill: without a tint of its own it takes the theme's
        // accent.
        return faded(tint.value_or(theme.accent.toColor()), 0.55);
    default:
        return std::nullopt;
    }
}

QColor material(WidgetGlass drawn, const Theme &theme, Backing backing)
{
    // With nothing to blend against, the glass no longer matters and the plain background fills
    // the card.
    if (backing == Backing::Opaque)
        return theme.background.toColor();
    return withAlpha(theme.background, drawn == WidgetGlass::Frosted ? 0.6 : 0.35);
}

// What lies under the content, drawn at the origin of a frame of `size`.
static void paintPane(QPainter &painter,
                      const QSizeF &size,
                      WidgetGlass drawn,
                      const std::optional<QColor> &tint,
                      qreal radius,
                      const Theme &theme,
                      Backing backing)
{
    const QRectF frame(QPointF(), size);
    const QPainterPath shape = shapeOf(frame, radius);
    switch (drawn) {
    case WidgetGlass::Liquid:
    case WidgetGlass::Frosted:
    case WidgetGlass::Tinted:
        painter.fillPath(shape, material(drawn, theme, backing));
        // The tint goes over the material, so even on an opaque backing it mixes with the theme's
        // background instead of replacing it.
        if (const std::optional<QColor> fill = tintFill(drawn, tint, theme))
            painter.fillPath(shape, *fill);
        // This rim belongs to the pane and lies under the content; the clear look gets its rim
        // from paint() after the content.
        rim(painter, frame, radius, theme);
        break;
    case WidgetGlass::Clear: {
        const bool light = theme.isLight();
        // The shadow has to come before the material. At radius 20 it drops 3.6 points, and that
        // strip below the frame is what drawPane() leaves room for.
        softShadow(painter, shape, 0.18 * radius, light ? 0.06 : 0.2);
        painter.fillPath(shape,
                         backing == Backing::Opaque
                             ? theme.background.toColor()
                             : withAlpha(theme.background, light ? 0.3 : 0.24));
        // The sheen fades out at half height; below that the gradient holds its last stop, which
        // is fully transparent.
        QLinearGradient sheen(frame.topLeft(), QPointF(frame.left(), frame.center().y()));
        sheen.setColorAt(0, withAlpha(theme.primary, 0.1));
        sheen.setColorAt(1, withAlpha(theme.primary, 0));
        painter.fillPath(shape, sheen);
        break;
    }
    case WidgetGlass::Ink:
        painter.fillPath(shape, Qt::black);
        break;
    case WidgetGlass::Bare:
        break;
    }
}

// Panes are drawn once per size and look and then copied: a full board of
// anti-aliased gradients each frame costs more than the widgets themselves.
static void drawPane(QPainter &painter,
                     const QRectF &frame,
                     WidgetGlass drawn,
                     const std::optional<QColor> &tint,
                     qreal radius,
                     const Theme &theme,
                     Backing backing)
{
    // Each pane is inserted at the default cost of 1, so the limit means 64 panes, whatever their
    // size.
    static QCache<QString, QImage> panes(64);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Room below for the clear pane's shadow.
    const qreal below = qCeil(0.18 * qMax<qreal>(0, radius)) + 1;
    // A 100 by 50 frame with radius 20 at ratio 2 gets ceil(3.6) + 1 = 5 points below, so the
    // image is 200 by 110 pixels.
    const QSize pixels(qCeil((frame.width()) * ratio), qCeil((frame.height() + below) * ratio));
    // An empty or very large pane gets no image and is drawn directly, moved to the frame because
    // paintPane() works at the origin.
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192) {
        painter.save();
        painter.translate(frame.topLeft());
        paintPane(painter, frame.size(), drawn, tint, radius, theme, backing);
        painter.restore();
        return;
    }
    // The key must name everything paintPane() draws from; an input added there but not here would
    // bring back panes of another look. The position is left out because panes are drawn at the
    // origin. The last field tells no tint from a fully transparent black one, as both write 0 for
    // the colour.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7%8%9%10|%11|%12")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(int(drawn))
                            .arg(tint ? tint->rgba() : 0u, 0, 16)
                            .arg(radius)
                            .arg(ratio)
                            .arg(theme.background.toColor().rgb(), 0, 16)
                            .arg(theme.primary.toColor().rgb(), 0, 16)
                            .arg(theme.accent.toColor().rgb(), 0, 16)
                            .arg(theme.isLight())
                            .arg(int(backing))
                            .arg(tint.has_value());
    QImage *image = panes.object(key);
    if (!image) {
        image = new QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set before the painter opens, paintPane() can work in points, and the
        // copy below lands at the frame's size.
        image->setDevicePixelRatio(ratio);
        image->fill(Qt::transparent);
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        paintPane(p, frame.size(), drawn, tint, radius, theme, backing);
        p.end();
        // The cache owns the image from here. Its cost is below the limit, so insert() drops older
        // panes rather than this one, and the pointer stays valid for the copy.
        panes.insert(key, image);
    }
    painter.drawImage(frame.topLeft(), *image);
}

void paint(QPainter &painter,
           const QRectF &frame,
           WidgetGlass glass,
           const std::optional<QColor> &tint,
           qreal radius,
           const Environment &env,
           const Content &content,
           Backing backing,
           bool clipContent)
{
    const Theme &theme = env.theme;
    const WidgetGlass drawn = drawnGlass(glass, theme);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Bare content gets the caller's environment unchanged and is not clipped, even when
    // clipContent is set.
    if (drawn == WidgetGlass::Bare) {
        content(painter, frame, env);
        painter.restore();
        return;
    }

    Environment inner = env;
    if (drawn == WidgetGlass::Ink)
        inner.theme = inkTheme(theme);
    drawPane(painter, frame, drawn, tint, radius, theme, backing);

    // This inner save keeps the clip, and any painter state the content leaves behind, away from
    // the edge stroked afterwards.
    painter.save();
    if (clipContent)
        painter.setClipPath(shapeOf(frame, radius), Qt::IntersectClip);
    content(painter, frame, inner);
    painter.restore();

    // The edge comes last so that content reaching the border cannot cover it.
    if (drawn == WidgetGlass::Clear)
        rim(painter, frame, radius, theme);
    else if (drawn == WidgetGlass::Ink)
        strokeInside(painter, frame, radius, withAlpha(inner.theme.primary, 0.08));
    painter.restore();
}

} // namespace WidgetCard
