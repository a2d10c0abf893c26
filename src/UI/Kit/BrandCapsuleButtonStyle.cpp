/*
 * Draws a push button as a capsule that shrinks slightly while held. The pressed and released
 * signals start an animation whose values go into m_pressScale, and each value triggers a repaint
 * at that scale. Painting and hit testing use the same fixed-height shape, centred vertically in
 * the widget.
 */
#include "UI/Kit/BrandCapsuleButtonStyle.h"

#include "UI/Kit/BrandShapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

static QFont labelFont(QFont font)
{
    font.setPixelSize(BrandCapsuleButtonStyle::FontPixels);
    font.setWeight(QFont::DemiBold);
    return font;
}

BrandCapsuleButtonStyle::BrandCapsuleButtonStyle(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_press(new QVariantAnimation(this))
{
    // The label font is stored on the widget, so sizeHint measures with the same font that paint
    // draws with.
    setFont(labelFont(font()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_press->setDuration(PressMilliseconds);
    // An ease-out: cubic Bézier (0, 0) (0.58, 1).
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) implicitly; the arguments are the two control points and the end,
    // which must be (1, 1) for a complete easing curve.
    easeOut.addCubicBezierSegment({0, 0}, {0.58, 1}, {1, 1});
    m_press->setEasingCurve(easeOut);
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

QSize BrandCapsuleButtonStyle::sizeHint() const
{
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    // The extra Height leaves 15 at each side, the radius of the rounded ends. A label 80.2 wide
    // gives 81 + 30 = 111.
    return {int(std::ceil(label)) + Height, Height};
}

QSize BrandCapsuleButtonStyle::minimumSizeHint() const
{
    return sizeHint();
}

void BrandCapsuleButtonStyle::animatePress(bool down)
{
    m_press->stop();
    // Starting from the current scale avoids a jump: a release at 0.985 grows back from 0.985, not
    // from 0.97.
    m_press->setStartValue(m_pressScale);
    m_press->setEndValue(down ? PressedScale : 1.0);
    m_press->start();
}

void BrandCapsuleButtonStyle::paint(QPainter &painter, const QRectF &bounds) const
{
    const QRectF shape(bounds.left(), bounds.center().y() - Height / 2.0, bounds.width(), Height);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre and back makes the capsule shrink about its middle instead
    // of the top left corner.
    painter.translate(shape.center());
    painter.scale(m_pressScale, m_pressScale);
    painter.translate(-shape.center());
    if (!isEnabled())
        painter.setOpacity(0.5);

    // drawCapsule
    painter.fillPath(Brand::capsule(shape), Brand::gradient(Brand::yellow(), shape));

    // drawLabel
    painter.setFont(font());
    painter.setPen(Brand::navy());
    painter.drawText(shape, Qt::AlignCenter | Qt::TextDontClip, text());

    if (Brand::showsFocusRing(*this)) {
        QColor ring = Brand::navy();
        ring.setAlphaF(0.6f);
        Brand::drawFocusRing(painter, Brand::capsule(shape), ring);
    }
    painter.restore();
}

void BrandCapsuleButtonStyle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}

bool BrandCapsuleButtonStyle::hitButton(const QPoint &pos) const
{
    const QRectF bounds = rect();
    const QRectF shape(bounds.left(), bounds.center().y() - Height / 2.0, bounds.width(), Height);
    // Tests the centre of the clicked pixel against the full-size capsule, so the corners outside
    // the round ends do not react, and the press animation does not change the clickable area.
    return Brand::capsule(shape).contains(QPointF(pos) + QPointF(0.5, 0.5));
}
