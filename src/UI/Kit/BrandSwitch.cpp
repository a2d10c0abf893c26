/*
 * Draws an on/off switch and slides its knob when the state changes. The toggled signal leads to
 * moveKnob, which runs an animation that writes m_knob and asks for repaints. paint uses m_knob
 * only while that animation runs and otherwise reads the checked state, so the two cannot disagree
 * at rest.
 */
#include "UI/Kit/BrandSwitch.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Kit/BrandTint.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

static constexpr int s_knobMilliseconds = 150;

BrandSwitch::BrandSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , m_knobAnimation(new QVariantAnimation(this))
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_knobAnimation->setDuration(s_knobMilliseconds);
    m_knobAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_knobAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_knob = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &BrandSwitch::moveKnob);
}

void BrandSwitch::setColorScheme(ColorScheme scheme)
{
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    update();
}

QSize BrandSwitch::sizeHint() const
{
    // The margin on both sides leaves room for the focus ring: 38 + 6 by 22 + 6, so 44 by 28.
    return {TrackWidth + 2 * FocusMargin, TrackHeight + 2 * FocusMargin};
}

// Slides the knob to the side for the new state. If a slide is still running, the new one sets out
// from wherever the knob is, so a quick second click turns it round without a jump.
void BrandSwitch::moveKnob(bool on)
{
    // At rest the knob stood on the other side, whatever a silent change left in m_knob.
    if (m_knobAnimation->state() != QAbstractAnimation::Running)
        m_knob = on ? 0 : 1;
    m_knobAnimation->stop();
    const qreal target = on ? 1 : 0;
    // Off screen there is nothing to watch: jump straight to the end.
    if (!isVisible()) {
        // The value is written directly because no animation will deliver it.
        m_knob = target;
        update();
        return;
    }
    m_knobAnimation->setStartValue(m_knob);
    m_knobAnimation->setEndValue(target);
    m_knobAnimation->start();
}

QRectF BrandSwitch::trackRect(const QRectF &bounds) const
{
    // In bounds smaller than the track, the track shrinks to fit; in larger ones it keeps its size
    // and is centred.
    const QSizeF size(qMin<qreal>(TrackWidth, bounds.width()),
                      qMin<qreal>(TrackHeight, bounds.height()));
    return QRectF(QPointF(), size)
        .translated(bounds.center() - QPointF(size.width(), size.height()) / 2);
}

void BrandSwitch::paint(QPainter &painter, const QRectF &bounds) const
{
    const QRectF track = trackRect(bounds);
    const qreal radius = track.height() / 2;
    const bool dark = m_colorScheme == ColorScheme::Dark;

    // A state set with signals blocked never reaches moveKnob: at rest the
    // knob follows the checked state, not the last animation.
    const qreal at = m_knobAnimation->state() == QAbstractAnimation::Running
                         ? m_knob
                         : (isChecked() ? 1.0 : 0.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    // drawTrack: the off colour gives way to the tint as the knob travels.
    const QColor off = dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 28);
    painter.setPen(Qt::NoPen);
    // at runs from 0 to 1 and sets both the colour blend here and the knob's place below, so they
    // stay in step.
    painter.setBrush(Brand::mix(off, BrandTint{m_colorScheme}.color(), at));
    painter.drawRoundedRect(track, radius, radius);

    // drawKnob
    const qreal inset = 1.5;
    const qreal diameter = track.height() - 2 * inset;
    // For a full-size track the diameter is 22 - 3 = 19 and the travel 38 - 3 - 19 = 16, so the
    // knob's left edge goes from 1.5 to 17.5 and the gap is equal at both ends.
    const qreal travel = track.width() - 2 * inset - diameter;
    const QRectF knob(track.left() + inset + travel * at, track.top() + inset, diameter, diameter);
    // A faint dark disc half a unit lower shows beneath the knob as its shadow.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(isDown() ? QColor(236, 236, 236) : QColor(Qt::white));
    painter.drawEllipse(knob);

    if (Brand::showsFocusRing(*this)) {
        QColor ring = BrandTint{m_colorScheme}.color();
        ring.setAlphaF(0.6f);
        const QRectF around = track.adjusted(-FocusMargin, -FocusMargin, FocusMargin, FocusMargin);
        QPainterPath shape;
        shape.addRoundedRect(around, around.height() / 2, around.height() / 2);
        QPainterPath inner;
        inner.addRoundedRect(track, radius, radius);
        // Cutting the track out of the larger shape leaves a ring FocusMargin wide around it.
        painter.fillPath(shape.subtracted(inner), ring);
    }
    painter.restore();
}

void BrandSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}

bool BrandSwitch::hitButton(const QPoint &pos) const
{
    // Only the track's rectangle takes clicks; the focus margin around it does not.
    return trackRect(rect()).contains(pos);
}
