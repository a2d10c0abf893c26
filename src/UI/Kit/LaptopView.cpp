/*
 * Draws a laptop in fixed design units and lets the painter's transform fit it to the bounds. The
 * order matters: the body comes first, then the caller's screen content clipped to the glass, then
 * the notch on top of that content. The stored width feeds the size hint alone, while painting
 * scales to the bounds it is handed. Body and notch need no instance state, so their drawing is
 * static.
 */
#include "UI/Kit/LaptopView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Our own drawing of the machine, in design units: a dark lid around the
// screen and a thin aluminium base below it.
static constexpr QRectF s_lid{24, 0, 432, 274};
static constexpr qreal s_lidRadius = 12;
// The base starts at 271 and the lid ends at 274, so the base, painted later, covers the lid's
// lowest three units and leaves no gap at the hinge.
static constexpr QRectF s_base{0, 271, 480, 13};
static constexpr QRectF s_thumbGroove{204, 271, 72, 4};

LaptopView::LaptopView(qreal laptopWidth, Screen screen, QWidget *parent)
    : QWidget(parent)
    , m_width(laptopWidth)
    , m_screen(std::move(screen))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LaptopView::setLaptopWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    // The width changes the size hint, so the layout must be told as well as the widget repainted.
    updateGeometry();
    update();
}

void LaptopView::setScreen(Screen screen)
{
    // Two std::function objects can't be compared, so a new screen is taken and repainted without
    // a check for change.
    m_screen = std::move(screen);
    update();
}

QSize LaptopView::sizeHint() const
{
    // 0.6 is the design's height over its width, 288 / 480; a width of 250 therefore asks for 250
    // by 150.
    return {int(std::ceil(m_width)), int(std::ceil(0.6 * m_width))};
}

void LaptopView::paint(QPainter &painter, const QRectF &bounds) const
{
    // The smaller ratio keeps the whole laptop visible: bounds of 960 by 288 give min(2, 1) = 1,
    // with the spare width split between the two sides.
    const qreal scale = qMin(bounds.width() / DesignSize.width(),
                             bounds.height() / DesignSize.height());
    if (scale <= 0)
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Transforms reach the points in reverse order: the design's centre moves to the origin, is
    // scaled there, and then lands on the bounds' centre.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-DesignSize.width() / 2, -DesignSize.height() / 2);
    drawLaptop(painter);
    drawScreen(painter);
    drawNotch(painter);
    painter.restore();
}

void LaptopView::drawLaptop(QPainter &painter)
{
    painter.save();
    painter.setPen(Qt::NoPen);

    // The lid: a dark bezel with a lighter rim.
    QLinearGradient rim(s_lid.topLeft(), s_lid.bottomLeft());
    rim.setColorAt(0, QColor(0x6b, 0x6e, 0x75));
    rim.setColorAt(1, QColor(0x3a, 0x3c, 0x41));
    painter.setBrush(rim);
    painter.drawRoundedRect(s_lid, s_lidRadius, s_lidRadius);
    painter.setBrush(QColor(0x0c, 0x0c, 0x0e));
    // The bottom edge is not inset, so the rim shows at the top and sides; the base covers the
    // join below.
    painter.drawRoundedRect(s_lid.adjusted(2, 2, -2, 0), s_lidRadius - 2, s_lidRadius - 2);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(ScreenRect, ScreenRadius, ScreenRadius);

    // The base: brighter on top, rounded underneath, with the opening groove.
    QPainterPath base;
    base.moveTo(s_base.topLeft());
    base.lineTo(s_base.topRight());
    // Each lower corner curves inwards over 30 units, and the left one mirrors the right.
    base.cubicTo(s_base.right(),
                 s_base.top() + 8,
                 s_base.right() - 6,
                 s_base.bottom(),
                 s_base.right() - 30,
                 s_base.bottom());
    base.lineTo(s_base.left() + 30, s_base.bottom());
    base.cubicTo(s_base.left() + 6,
                 s_base.bottom(),
                 s_base.left(),
                 s_base.top() + 8,
                 s_base.left(),
                 s_base.top());
    base.closeSubpath();
    QLinearGradient metal(s_base.topLeft(), s_base.bottomLeft());
    metal.setColorAt(0, QColor(0xe3, 0xe5, 0xe9));
    metal.setColorAt(0.35, QColor(0xc4, 0xc7, 0xcd));
    metal.setColorAt(1, QColor(0x7d, 0x80, 0x87));
    painter.setBrush(metal);
    painter.drawPath(base);
    painter.setBrush(QColor(0x9a, 0x9d, 0xa3));
    painter.drawRoundedRect(s_thumbGroove, 2, 2);

    // A soft shadow under the feet.
    QRadialGradient shadow(QPointF(240, 285), 240);
    shadow.setColorAt(0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setBrush(shadow);
    // The strip is just 4 units high, ending at the design's lower edge of 288. The gradient fades
    // along it: at x = 20, 220 of the 240 units from the centre, about 6 of the 70 alpha is left.
    painter.drawRect(QRectF(20, 284, 440, 4));
    painter.restore();
}

void LaptopView::drawScreen(QPainter &painter) const
{
    // Calling an empty std::function would throw; without content the black glass from drawLaptop
    // stays visible.
    if (!m_screen)
        return;
    painter.save();
    QPainterPath glass;
    glass.addRoundedRect(ScreenRect, ScreenRadius, ScreenRadius);
    // Intersecting, not replacing, keeps any clip the caller has already set.
    painter.setClipPath(glass, Qt::IntersectClip);
    painter.translate(ScreenRect.topLeft());
    // The content sees its own origin at (0, 0) and a size of 416 by 260, whatever size the laptop
    // is drawn at.
    m_screen(painter, QRectF(QPointF(), ScreenRect.size()));
    painter.restore();
}

void LaptopView::drawNotch(QPainter &painter)
{
    const QRectF n = NotchRect;
    const qreal r = NotchRadius;
    QPainterPath notch;
    notch.moveTo(n.topLeft());
    notch.lineTo(n.topRight());
    notch.lineTo(n.right(), n.bottom() - r);
    // The control point is the square corner itself, which rounds the two lower corners; the upper
    // ones stay square against the screen's top edge.
    notch.quadTo(n.bottomRight(), QPointF(n.right() - r, n.bottom()));
    notch.lineTo(n.left() + r, n.bottom());
    notch.quadTo(n.bottomLeft(), QPointF(n.left(), n.bottom() - r));
    notch.closeSubpath();
    painter.save();
    painter.fillPath(notch, Qt::black);
    painter.restore();
}

void LaptopView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}
