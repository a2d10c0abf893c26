/*
 * Draws one split-flap card from prepared images, so that a frame of a flip is mostly image
 * copying. paint() asks shadow() and face() for their images, lays down the shadow and a dark
 * slit, and puts the card together from halves through drawHalf(). angles() turns the time into a
 * flip into the tilt of the two moving halves. The images are caches filled inside const methods,
 * so painting changes the object, and a reference from face() holds only until its slot is used
 * again.
 */
#include "Faces/Clocks/FlipCard.h"

#include "Faces/Clocks/ClockLook.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/SoftBlur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The shadow is drawn and blurred at a quarter of device resolution, which makes the blur cheaper,
// and then enlarged. For a width of 200 at ratio 1 the blur is 10, so the small image is (200 +
// 40) * 0.25 = 60 pixels wide.
constexpr qreal ShadowScale = 0.25;

// The face fill: the background a little toward the text colour.
QColor faceColour(const Theme &theme)
{
    // The share of text colour mixed in. On a black background with white text, k = 0.13 gives a
    // grey of about 33 out of 255.
    const double k = theme.isLight() ? 0.08 : 0.13;
    const RGB &b = theme.background;
    const RGB &p = theme.primary;
    return QColor::fromRgbF(float(b.r * (1 - k) + p.r * k),
                            float(b.g * (1 - k) + p.g * k),
                            float(b.b * (1 - k) + p.b * k));
}

// A turn about a horizontal hinge at height hingeY, seen in perspective
// from `distance` in front of the card.
QTransform flapTransform(qreal centreX, qreal hingeY, double degrees, qreal distance)
{
    // QTransform products apply from left to right: the hinge moves to the origin, the card turns,
    // and the hinge moves back. The sine term is the perspective divisor. A point 100 above the
    // hinge at -30 degrees and distance 500 is divided by 1 - 100 * 0.5 / 500 = 0.9, so it lands
    // at 86.6 / 0.9, about 96 above. The signs used by angles() thus make both free edges swing
    // towards the viewer.
    const double a = degrees * std::numbers::pi / 180;
    const QTransform turn(1, 0, 0, 0, std::cos(a), -std::sin(a) / distance, 0, 0, 1);
    return QTransform::fromTranslate(-centreX, -hingeY) * turn
           * QTransform::fromTranslate(centreX, hingeY);
}

} // namespace

// The flaps move one after the other. The one that waits or has finished stands at 90 or -90,
// which drawHalf() skips, so no more than one moving flap is seen.
FlipCard::Angles FlipCard::angles(double t)
{
    if (t <= 0)
        return {0, 90};
    if (t < TopSeconds)
        return {-90 * Easing::easeIn(t / TopSeconds), 90};
    // The lower flap's time starts when the upper one is done: 0.325 s into the flip is (0.325 -
    // 0.2) / 0.25 = 0.5 of its way, before easing.
    if (t < FlipSeconds)
        return {-90, 90 * (1 - Easing::easeOut((t - TopSeconds) / BottomSeconds))};
    return {0, 0};
}

// Finds or draws the whole card face for a text. A miss overwrites the slot m_next points to, and
// a hit leaves m_next alone, so the slot replaced may be the one returned last.
const QImage &FlipCard::face(const QString &text, const Style &style, qreal pixelRatio) const
{
    for (Face &f : m_faces) {
        if (f.text == text && f.style == style && f.pixelRatio == pixelRatio && !f.image.isNull())
            return f.image;
    }
    Face &f = m_faces[m_next];
    m_next = 1 - m_next;
    const qreal w = style.width;
    const qreal c = height(w);
    f.text = text;
    f.style = style;
    f.pixelRatio = pixelRatio;
    // Rounded up, and at least one pixel, so the card's edge isn't cut off: width 100 at ratio 1.5
    // is 150 by 173 pixels.
    f.image = QImage(QSize(qMax(1, int(std::ceil(w * pixelRatio))),
                           qMax(1, int(std::ceil(c * pixelRatio)))),
                     QImage::Format_ARGB32_Premultiplied);
    f.image.setDevicePixelRatio(pixelRatio);
    f.image.fill(Qt::transparent);
    QPainter painter(&f.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, c),
                         cornerRadius(w, style.radius),
                         cornerRadius(w, style.radius));
    painter.fillPath(shape, faceColour(style.theme));
    if (style.gloss) {
        QLinearGradient gloss(0, 0, 0, c);
        gloss.setColorAt(0, QColor(255, 255, 255, int(255 * (style.theme.isNight ? 0.04 : 0.12))));
        gloss.setColorAt(0.5, Qt::transparent);
        // Two stops almost at the same place make a hard edge at the hinge, from clear to 20 %
        // black. A second stop at exactly 0.5 would replace the first.
        gloss.setColorAt(0.5000001, QColor(0, 0, 0, int(255 * 0.2)));
        gloss.setColorAt(0.62, QColor(0, 0, 0, int(255 * 0.06)));
        gloss.setColorAt(1, QColor(0, 0, 0, int(255 * 0.12)));
        painter.fillPath(shape, gloss);
    }
    const QRectF room(0.04 * w, 0, 0.92 * w, c);
    QFont font = clockFont(style.design, ClockTextRole::Time, 0.68 * c, QFont::Bold);
    font = FitText::fitted(font, text, room.size(), 0.5, FitText::Digits::Fixed);
    painter.setFont(font);
    painter.setPen(style.theme.primary.toColor());
    FixedDigits::draw(painter, room, Qt::AlignCenter, text);
    painter.end();
    return f.image;
}

// Keeps a single shadow. Gloss and font don't affect its shape, so the comparison leaves them out
// and changing them doesn't cause a new blur.
const QImage &FlipCard::shadow(const Style &style, qreal pixelRatio) const
{
    if (m_shadowStyle.width == style.width && m_shadowStyle.radius == style.radius
        && m_shadowStyle.theme == style.theme && m_shadowRatio == pixelRatio && !m_shadow.isNull())
        return m_shadow;
    const qreal w = style.width;
    const qreal c = height(w);
    const qreal blur = 0.05 * w;
    const qreal scale = pixelRatio * ShadowScale;
    // A margin of twice the blur on each side gives the soft edge room to fade out. paint() places
    // the image with the same margin, so the two must change together.
    m_shadow = QImage(QSize(qMax(1, int((w + 4 * blur) * scale)),
                            qMax(1, int((c + 4 * blur) * scale))),
                      QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    QPainter painter(&m_shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(2 * blur, 2 * blur, w, c),
                         cornerRadius(w, style.radius),
                         cornerRadius(w, style.radius));
    painter.fillPath(shape, QColor(0, 0, 0, int(255 * (style.theme.isLight() ? 0.15 : 0.45))));
    painter.end();
    SoftBlur::apply(m_shadow, blur * scale);
    // Kept at full size, so each paint is a plain copy.
    m_shadow = m_shadow.scaled(QSize(int(std::ceil((w + 4 * blur) * pixelRatio)),
                                     int(std::ceil((c + 4 * blur) * pixelRatio))),
                               Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    m_shadow.setDevicePixelRatio(pixelRatio);
    m_shadowStyle = style;
    m_shadowRatio = pixelRatio;
    return m_shadow;
}

// Draws the upper or lower half of a card image into its place in rect, turned about the edge next
// to the gap. An angle of 0 means at rest, and perspective isn't read then.
void FlipCard::drawHalf(QPainter &painter,
                        const QImage &card,
                        const QRectF &rect,
                        bool top,
                        double angle,
                        qreal perspective,
                        qreal radius)
{
    const qreal w = rect.width();
    const qreal g = gap(w);
    const qreal h = (rect.height() - g) / 2;
    const QRectF target = top ? QRectF(rect.left(), rect.top(), w, h)
                              : QRectF(rect.left(), rect.bottom() - h, w, h);
    const qreal ratio = card.devicePixelRatio();
    // The source is in image pixels while the target is in painter units, hence the ratio.
    const QRectF source((target.left() - rect.left()) * ratio,
                        (target.top() - rect.top()) * ratio,
                        target.width() * ratio,
                        target.height() * ratio);
    if (angle == 0) {
        // At rest a half is a plain copy of whole pixels.
        if (painter.transform().type() > QTransform::TxTranslate || ratio != 1.0)
            painter.drawImage(target, card, source);
        else
            painter.drawImage(QPoint(qRound(target.left()), qRound(target.top())),
                              card,
                              source.toRect());
        return;
    }
    // Near 90 degrees the cosine is almost 0 and the transform would squash the half to a line.
    if (std::abs(angle) >= 89.9)
        return; // edge-on: nothing to see
    // A turned flap darkens toward 65 % standing edge-on: black over the
    // flap's own shape, rounded where the card is.
    const qreal corner = qMin(cornerRadius(w, radius), h);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect.left(), rect.top(), w, rect.height()), corner, corner);
    QPainterPath half;
    half.addRect(target);
    shape = shape.intersected(half);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal hinge = top ? target.bottom() : target.top();
    // Combined with the painter's own transform, so the turn happens in the caller's coordinates;
    // restore() then undoes it.
    painter.setWorldTransform(flapTransform(target.center().x(), hinge, angle, perspective), true);
    painter.drawImage(target, card, source);
    // At 45 degrees the alpha is 255 * 45 * 0.35 / 90, about 44.
    painter.fillPath(shape, QColor(0, 0, 0, int(255 * std::abs(angle) * 0.35 / 90)));
    painter.restore();
}

void FlipCard::paint(QPainter &painter,
                     const QPointF &topLeft,
                     const Style &style,
                     const QString &value,
                     const QString &old,
                     double secondsIntoFlip) const
{
    const qreal w = style.width;
    const qreal c = height(w);
    const qreal g = gap(w);
    if (w <= 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF rect(topLeft, QSizeF(w, c));
    const qreal blur = 0.05 * w;
    const QImage &cast = shadow(style, ratio);
    // The shadow falls 3 % of the width lower than the card. For width 100 it reaches 10 out at
    // the sides, 7 above and 13 below.
    const QRectF shadowRect(rect.left() - 2 * blur,
                            rect.top() - 2 * blur + 0.03 * w,
                            w + 4 * blur,
                            c + 4 * blur);
    if (painter.transform().type() > QTransform::TxTranslate)
        painter.drawImage(shadowRect, cast);
    else
        painter.drawImage(QPointF(std::round(shadowRect.left()), std::round(shadowRect.top())),
                          cast);
    // Twice as high as the gap, so the halves drawn over it overlap it by half a gap each and no
    // background shows through the slit.
    painter.fillRect(QRectF(rect.left(), rect.center().y() - g, w, 2 * g),
                     QColor(0, 0, 0, int(255 * (style.theme.isLight() ? 0.7 : 1.0))));

    const bool flipping = !old.isEmpty() && old != value && secondsIntoFlip < FlipSeconds;
    const QImage &now = face(value, style, ratio);
    if (!flipping) {
        drawHalf(painter, now, rect, true, 0, 1, style.radius);
        drawHalf(painter, now, rect, false, 0, 1, style.radius);
        return;
    }
    // Keep a copy: asking for the old face may replace the cached one.
    const QImage fresh = now;
    // No further call to face() follows, so this reference stays good to the end.
    const QImage &before = face(old, style, ratio);
    const Angles a = angles(secondsIntoFlip);
    const qreal perspective = qMax(w, c) / 0.35;
    // Order matters: the resting halves go first, the new upper and the old lower. The old upper
    // flap falls and uncovers the new one, then the new lower flap comes down over the old.
    drawHalf(painter, fresh, rect, true, 0, perspective, style.radius);
    drawHalf(painter, before, rect, false, 0, perspective, style.radius);
    drawHalf(painter, before, rect, true, a.top, perspective, style.radius);
    drawHalf(painter, fresh, rect, false, a.bottom, perspective, style.radius);
}
