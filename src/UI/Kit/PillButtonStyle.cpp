/*
 * Draws a capsule button that shrinks on a spring while pressed. The button's pressed and released
 * signals start an animation, whose values are stored as the press scale and trigger a repaint;
 * painting applies that scale about the capsule's centre. Painting and hit testing take the
 * capsule from the same helper, so the clickable shape matches the one drawn at rest.
 */
#include "UI/Kit/PillButtonStyle.h"

#include "UI/Kit/BrandShapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

// The time the spring needs to settle, rounded up to whole milliseconds so that the animation does
// not end early.
static const int s_pressMilliseconds = int(
    std::ceil(PillButtonStyle::PressSpring.settlingSeconds() * 1000));

// QEasingCurve takes a plain function of progress, so the spring's constants are fixed here.
static qreal pressEasing(qreal progress)
{
    // Turns progress back into seconds for the spring. The animation's duration must stay
    // s_pressMilliseconds, or the spring would run at the wrong speed.
    return PillButtonStyle::PressSpring.progress(progress * s_pressMilliseconds / 1000.0);
}

PillButtonStyle::PillButtonStyle(const QString &text, bool prominent, QWidget *parent)
    : QPushButton(text, parent)
    , m_prominent(prominent)
    , m_press(new QVariantAnimation(this))
{
    QFont label = font();
    label.setPixelSize(FontPixels);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_press->setDuration(s_pressMilliseconds);
    QEasingCurve spring;
    spring.setCustomType(pressEasing);
    m_press->setEasingCurve(spring);
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    // Qt also emits released when the pointer is dragged off a held button, so the scale springs
    // back then too.
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void PillButtonStyle::setProminent(bool prominent)
{
    if (prominent == m_prominent)
        return;
    m_prominent = prominent;
    // Only colours differ between the two looks, so the size hint stands and a repaint is enough.
    update();
}

QSize PillButtonStyle::sizeHint() const
{
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    // A label 61.3 wide gives 62 + 2 * 20 = 102.
    return {int(std::ceil(label)) + 2 * HorizontalPadding, Height};
}

QSize PillButtonStyle::minimumSizeHint() const
{
    // Equal to the size hint, so a layout does not squeeze the label.
    return sizeHint();
}

void PillButtonStyle::animatePress(bool down)
{
    m_press->stop();
    // Starts from the scale now on screen, so a release halfway through a press turns back without
    // a jump.
    m_press->setStartValue(m_pressScale);
    m_press->setEndValue(down ? PressedScale : 1.0);
    m_press->start();
}

QRectF PillButtonStyle::shapeRect(const QRectF &bounds) const
{
    // Keeps the fixed height and centres it: in bounds 50 high from 0, the capsule starts at 25 -
    // 19 = 6. The width is taken from the bounds.
    return {bounds.left(), bounds.center().y() - Height / 2.0, bounds.width(), qreal(Height)};
}

void PillButtonStyle::paint(QPainter &painter, const QRectF &bounds) const
{
    const QRectF shape = shapeRect(bounds);
    const QColor text = palette().color(QPalette::WindowText);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling between the two moves shrinks capsule, label and focus ring together towards the
    // centre.
    painter.translate(shape.center());
    painter.scale(m_pressScale, m_pressScale);
    painter.translate(-shape.center());
    if (!isEnabled())
        painter.setOpacity(0.5);

    // drawCapsule: the quiet pill is the faintest fill of the text colour.
    QColor quaternary = text;
    quaternary.setAlphaF(0.1f);
    painter.fillPath(Brand::capsule(shape), m_prominent ? Brand::yellow() : quaternary);

    // drawLabel
    painter.setFont(font());
    painter.setPen(m_prominent ? Brand::navy() : text);
    // Without clipping, a label wider than the padded space is still drawn whole.
    painter.drawText(shape.adjusted(HorizontalPadding, 0, -HorizontalPadding, 0),
                     Qt::AlignCenter | Qt::TextDontClip,
                     this->text());

    if (Brand::showsFocusRing(*this)) {
        QColor ring = m_prominent ? Brand::navy() : text;
        ring.setAlphaF(0.6f);
        Brand::drawFocusRing(painter, Brand::capsule(shape), ring);
    }
    painter.restore();
}

void PillButtonStyle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}

bool PillButtonStyle::hitButton(const QPoint &pos) const
{
    // Clicks outside the round ends miss. The press scale is left out, so a pointer near the rim
    // does not slip off as the button shrinks; the half pixel tests the pixel's centre.
    return Brand::capsule(shapeRect(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}
