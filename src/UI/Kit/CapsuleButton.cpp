/*
 * Sizes, draws and animates a push button shaped as a capsule. The prominence picks the metrics,
 * and applyLook turns them into a font, a size policy and a press animation; the size hints
 * measure text in that font, so it has to be set before they mean anything. Pressing and releasing
 * run the animation, whose values land in m_pressScale and ask for a repaint. Drawing, placing of
 * the texts and hit testing all start from shapeRect, so they agree on where the capsule is.
 */
#include "UI/Kit/CapsuleButton.h"

#include "UI/Kit/BrandShapes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// Rounded up, so that the animation does not end before the spring has settled.
static const int s_springMilliseconds = int(
    std::ceil(CapsuleButton::PressSpring.settlingSeconds() * 1000));

// QEasingCurve takes a plain function of progress, so the spring's constants are fixed here.
static qreal springEasing(qreal progress)
{
    // Turns the share of the duration back into seconds: were the duration 400 ms, progress 0.5
    // would be 0.2 s into the spring. The animation must run for this same duration, or the spring
    // plays at the wrong speed.
    return CapsuleButton::PressSpring.progress(progress * s_springMilliseconds / 1000.0);
}

CapsuleButton::CapsuleButton(const QString &text, Prominence prominence, QWidget *parent)
    : QPushButton(text, parent)
    , m_prominence(prominence)
    , m_press(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    // Needs m_press, which the initializer list has already made.
    applyLook();
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

const CapsuleButton::Metrics &CapsuleButton::metrics() const
{
    return m_prominence == Prominence::Main ? MainMetrics : PillMetrics;
}

void CapsuleButton::setProminence(Prominence prominence)
{
    if (prominence == m_prominence)
        return;
    m_prominence = prominence;
    applyLook();
    // Height and padding come from the metrics, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

void CapsuleButton::applyLook()
{
    // Starts from the font in use, so the family stays and only the size and weight change.
    QFont label = font();
    label.setPixelSize(metrics().fontPixels);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    const bool main = m_prominence == Prominence::Main;
    setSizePolicy(main ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (main) {
        m_press->setDuration(MainPressMilliseconds);
        // An ease-out: cubic Bézier (0, 0) (0.58, 1).
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        // Two control points, then the end point; the start is an implied (0, 0), and an easing
        // curve has to end at (1, 1).
        easeOut.addCubicBezierSegment({0, 0}, {0.58, 1}, {1, 1});
        m_press->setEasingCurve(easeOut);
    } else {
        m_press->setDuration(s_springMilliseconds);
        QEasingCurve spring;
        spring.setCustomType(springEasing);
        m_press->setEasingCurve(spring);
    }
}

void CapsuleButton::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    // The key counts in sizeHint, though not in minimumSizeHint.
    updateGeometry();
    update();
}

QFont CapsuleButton::keyFont() const
{
    QFont key = font();
    key.setPixelSize(KeyPixels);
    key.setWeight(QFont::Medium);
    return key;
}

QSize CapsuleButton::sizeHint() const
{
    if (m_key.isEmpty())
        return minimumSizeHint();
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    const int padding = metrics().horizontalPadding;
    const qreal key = QFontMetricsF(keyFont()).horizontalAdvance(m_key);
    // The key's side ends in KeyInset instead of the padding. On a pill with a label 60 wide and a
    // key 30 wide: 20 + 60 + 8 + 30, and 12 more, make 130.
    return {int(std::ceil(padding + label + KeyGap + key)) + KeyInset, metrics().height};
}

CapsuleButton::Places CapsuleButton::places(const QRectF &bounds) const
{
    const QRectF shape = shapeRect(bounds);
    const int padding = metrics().horizontalPadding;
    const QRectF room = shape.adjusted(padding, 0, -padding, 0);
    // Without a key the label gets all the room between the paddings, and paint centres it there.
    if (m_key.isEmpty())
        return {room, {}, {}};

    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    const QFontMetricsF keyMetrics(keyFont());
    // At the hinted width of 130, with a label of 60 and a key of 30, the key ends at 118 and has
    // 118 - (20 + 60 + 8) = 30 to itself, so it is not elided.
    const qreal keyRight = shape.right() - KeyInset;
    const qreal keyRoom = keyRight - (room.left() + label + KeyGap);
    Places places;
    places.keyText = keyRoom > 0 ? keyMetrics.elidedText(m_key, Qt::ElideRight, keyRoom)
                                 : QString();
    // Measured again, because eliding may have shortened the key; the shorter text still ends at
    // keyRight.
    const qreal key = keyMetrics.horizontalAdvance(places.keyText);
    places.key = QRectF(keyRight - key, shape.top(), key, shape.height());

    // In the same example the key starts at 88 and the label must end by 80. Centred it would span
    // 35 to 95, so it moves to (20 + 80 - 60) / 2 = 20. A label wider than its room starts at the
    // left padding and runs over on the right.
    const qreal labelEnd = places.keyText.isEmpty() ? room.right() : places.key.left() - KeyGap;
    qreal left = shape.center().x() - label / 2;
    if (left + label > labelEnd)
        left = std::max(room.left(), (room.left() + labelEnd - label) / 2);
    places.label = QRectF(left, shape.top(), label, shape.height());
    return places;
}

// The key may be elided; the label may not.
QSize CapsuleButton::minimumSizeHint() const
{
    const qreal label = QFontMetricsF(font()).horizontalAdvance(text());
    return {int(std::ceil(label)) + 2 * metrics().horizontalPadding, metrics().height};
}

void CapsuleButton::animatePress(bool down)
{
    m_press->stop();
    // Starts from the scale now on screen, so a release halfway through a press turns back without
    // a jump.
    m_press->setStartValue(m_pressScale);
    m_press->setEndValue(down ? metrics().pressedScale : 1.0);
    m_press->start();
}

QRectF CapsuleButton::shapeRect(const QRectF &bounds) const
{
    const qreal height = metrics().height;
    // Centred vertically: a 38 high capsule in bounds 50 high starts 6 below their top, and bounds
    // that are too low are overrun equally above and below.
    return {bounds.left(), bounds.center().y() - height / 2.0, bounds.width(), height};
}

void CapsuleButton::paint(QPainter &painter, const QRectF &bounds) const
{
    const QRectF shape = shapeRect(bounds);
    const QColor text = palette().color(QPalette::WindowText);
    const bool quiet = m_prominence == Prominence::Quiet;

    // The painter may be a caller's own, so its transform, opacity, font and pen are put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales about the capsule's centre; a bare scale would pull the capsule towards the painter's
    // origin.
    painter.translate(shape.center());
    painter.scale(m_pressScale, m_pressScale);
    painter.translate(-shape.center());
    if (!isEnabled())
        painter.setOpacity(0.5);

    // drawCapsule: the quiet capsule is the faintest fill of the text colour.
    const QPainterPath capsule = Brand::capsule(shape);
    if (m_prominence == Prominence::Main) {
        painter.fillPath(capsule, Brand::gradient(Brand::yellow(), shape));
    } else if (quiet) {
        QColor quaternary = text;
        quaternary.setAlphaF(0.1f);
        painter.fillPath(capsule, quaternary);
    } else {
        painter.fillPath(capsule, Brand::yellow());
    }

    // drawLabel, drawKey
    const Places at = places(bounds);
    painter.setFont(font());
    painter.setPen(quiet ? text : Brand::navy());
    // The local colour named text hides the function, hence this->.
    painter.drawText(at.label, Qt::AlignCenter | Qt::TextDontClip, this->text());
    if (!at.keyText.isEmpty()) {
        QColor key = quiet ? text : Brand::navy();
        key.setAlphaF(0.55f);
        painter.setFont(keyFont());
        painter.setPen(key);
        painter.drawText(at.key, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, at.keyText);
    }

    // Drawn before the painter is restored, so the ring shrinks with the capsule.
    if (Brand::showsFocusRing(*this)) {
        QColor ring = quiet ? text : Brand::navy();
        ring.setAlphaF(0.6f);
        Brand::drawFocusRing(painter, capsule, ring);
    }
    painter.restore();
}

QString CapsuleButton::plainButtonStyleSheet(ColorScheme scheme)
{
    // Alphas are out of 255: on dark the fill goes from 26 (10%) to 38 (15%) under the pointer and
    // 51 (20%) when pressed. The rules weigh the same, so the later one wins: a checked button
    // keeps its yellow under the pointer, and a disabled one takes the faded text even when
    // checked.
    const bool dark = scheme == ColorScheme::Dark;
    // ".QPushButton" leaves subclasses, this class among them, alone.
    return QStringLiteral(".QPushButton { border: none; border-radius: 13px; min-height: 26px;"
                          " padding: 0 14px; background: %1; color: palette(window-text); }"
                          ".QPushButton:hover { background: %2; }"
                          ".QPushButton:pressed { background: %3; }"
                          ".QPushButton:checked { background: %4; color: %5; font-weight: 600; }"
                          ".QPushButton:disabled { color: %6; }")
        .arg(dark ? u"rgba(255,255,255,26)"_qs : u"rgba(0,0,0,20)"_qs,
             dark ? u"rgba(255,255,255,38)"_qs : u"rgba(0,0,0,31)"_qs,
             dark ? u"rgba(255,255,255,51)"_qs : u"rgba(0,0,0,46)"_qs,
             Brand::yellow().name(),
             Brand::navy().name(),
             dark ? u"rgba(255,255,255,102)"_qs : u"rgba(0,0,0,89)"_qs);
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}

bool CapsuleButton::hitButton(const QPoint &pos) const
{
    // Tests the centre of the pixel, so the corners outside the curve do not click. The press
    // scale is left out on purpose of the test: the target stays the same size while the drawn
    // capsule shrinks.
    return Brand::capsule(shapeRect(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}
