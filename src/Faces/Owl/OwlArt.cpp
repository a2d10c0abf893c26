/*
 * Draws the owl from plain vector shapes, with wings, eyes and a laptop that depend on its mood.
 * paint() works in the drawing's own units and layers the parts from back to front; picture()
 * scales those units to a square image of the size asked for. The shapes are mirrored about x =
 * 50, so a change to one side needs its twin on the other.
 */
#include "Faces/Owl/OwlArt.h"

#include "Core/Look/BrandColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>

namespace {

const QPointF s_leftEye(39, 39);
const QPointF s_rightEye(61, 39);
const QPointF s_leftShoulder(24, 56);
const QPointF s_rightShoulder(76, 56);
// The top edge lies at y = 0 and the ellipse is centred on x = 0, so turning it about the origin
// swings it from the shoulder.
const QRectF s_wing(-8, 0, 16, 38); // hangs from the shoulder

QColor bellyColor()
{
    return QColor(0xf6, 0xe2, 0xbd);
}

QColor footColor()
{
    return QColor(0xe8, 0x8a, 0x2a);
}

// Wing angles in degrees from hanging down; positive turns the left wing outward.
struct WingPose
{
    qreal left = 12;
    qreal right = 12;
};

WingPose wingPose(MascotMood mood)
{
    switch (mood) {
    case MascotMood::NeedsYou:
        return {12, 150}; // waving
    case MascotMood::Celebrating:
        return {140, 140};
    case MascotMood::Stretching:
        return {160, 160};
    case MascotMood::Sleeping:
        return {6, 6};
    case MascotMood::Idle:
    case MascotMood::Working:
        break;
    }
    // Idle and working owls take the defaults of 12 degrees on both sides.
    return {};
}

std::array<QPainterPath, 2> wings(MascotMood mood)
{
    const WingPose pose = wingPose(mood);
    QPainterPath shape;
    shape.addEllipse(s_wing);
    QTransform left;
    left.translate(s_leftShoulder.x(), s_leftShoulder.y());
    left.rotate(pose.left);
    QTransform right;
    right.translate(s_rightShoulder.x(), s_rightShoulder.y());
    // The sign is turned round to mirror the left wing. At 12 degrees the left tip, 38 below its
    // shoulder, moves about 7.9 outwards to (16.1, 93.2), and the right one to (83.9, 93.2).
    right.rotate(-pose.right);
    return {left.map(shape), right.map(shape)};
}

QPainterPath bodyShape()
{
    QPainterPath shape;
    // Overlapping parts under the winding rule: no costly path booleans.
    shape.setFillRule(Qt::WindingFill);
    shape.addEllipse(QRectF(19, 34, 62, 62));
    shape.addEllipse(QRectF(21, 14, 58, 50));
    // Both ears run clockwise, as Qt's ellipses do. Listed the other way round, an ear would
    // cancel the winding where it overlaps the head and leave a hole.
    shape.addPolygon(QPolygonF({{23, 30}, {25, 8}, {40, 19}, {23, 30}}));
    shape.addPolygon(QPolygonF({{77, 30}, {60, 19}, {75, 8}, {77, 30}}));
    return shape;
}

QPainterPath feet()
{
    QPainterPath path;
    path.addEllipse(QRectF(35, 93, 11, 6));
    path.addEllipse(QRectF(54, 93, 11, 6));
    return path;
}

void drawClosedEye(QPainter &painter, const QPointF &centre, bool smiling)
{
    // Smiling eyes arch up (^); sleeping eyes hang down.
    const qreal bend = smiling ? -7 : 7;
    QPainterPath lid;
    lid.moveTo(centre + QPointF(-6, smiling ? 2 : 0));
    // The curve reaches only half way to its control point. A smiling lid has its ends at 2 and
    // its control at -5, so its top is at -1.5; a sleeping lid goes from 0 down to 3.5.
    lid.quadTo(centre + QPointF(0, bend + (smiling ? 2 : 0)), centre + QPointF(6, smiling ? 2 : 0));
    painter.strokePath(lid, QPen(Brand::navy(), 2.6, Qt::SolidLine, Qt::RoundCap));
}

} // namespace

QImage OwlArt::picture(MascotMood mood, int pixels)
{
    // The result is a null image when the size is below 1 or the image cannot be allocated, so
    // callers need to allow for one.
    if (pixels < 1)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal scale = pixels / PictureUnits;
    painter.scale(scale, scale);
    // Coming after the scale, this shift is in the drawing's units and not in pixels.
    painter.translate(PictureOrigin);
    paint(painter, mood);
    return image;
}

void OwlArt::paint(QPainter &painter, MascotMood mood)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The eyes and the laptop are drawn with calls that would outline them in the current pen, so
    // they depend on this.
    painter.setPen(Qt::NoPen);
    // The wings go first so that the body hides their inner edges; the laptop goes last, over the
    // belly.
    drawWings(painter, mood);
    painter.fillPath(feet(), footColor());
    drawBody(painter);
    drawEyes(painter, mood);
    if (mood == MascotMood::Working)
        drawLaptop(painter);
    painter.restore();
}

void OwlArt::drawWings(QPainter &painter, MascotMood mood)
{
    for (const QPainterPath &wing : wings(mood))
        painter.fillPath(wing, wingColor());
}

void OwlArt::drawBody(QPainter &painter)
{
    painter.fillPath(bodyShape(), featherColor());

    QPainterPath belly;
    belly.addEllipse(QRectF(31, 52, 38, 40));
    painter.fillPath(belly, bellyColor());
    // Rows of small feather marks on the belly.
    const QPen mark(QColor(0xc8, 0x9a, 0x6a), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The marks stand in rows of three, four and three, each the centre of a small vee 5 wide and
    // 2.5 high.
    const QList<QPointF> marks{{43, 62},
                               {50, 62},
                               {57, 62},
                               {39, 71},
                               {46.5, 71},
                               {54, 71},
                               {61, 71},
                               {44, 80},
                               {51, 80},
                               {58, 80}};
    for (const QPointF &at : marks) {
        QPainterPath vee;
        vee.moveTo(at + QPointF(-2.5, -1.5));
        vee.lineTo(at + QPointF(0, 1));
        vee.lineTo(at + QPointF(2.5, -1.5));
        painter.strokePath(vee, mark);
    }

    QPainterPath face;
    face.addEllipse(s_leftEye, 13, 13);
    face.addEllipse(s_rightEye, 13, 13);
    // The circles have radius 13 and centres 22 apart, so they overlap from x = 48 to 52. The
    // default odd-even rule would leave that strip unfilled.
    face.setFillRule(Qt::WindingFill);
    painter.fillPath(face, faceColor());

    QPainterPath beak;
    beak.addPolygon(QPolygonF({{45.5, 46}, {54.5, 46}, {50, 55}}));
    beak.closeSubpath();
    painter.fillPath(beak, Brand::yellow());
}

void OwlArt::drawEyes(QPainter &painter, MascotMood mood)
{
    switch (mood) {
    case MascotMood::Celebrating:
        drawClosedEye(painter, s_leftEye, true);
        drawClosedEye(painter, s_rightEye, true);
        return;
    case MascotMood::Sleeping:
    case MascotMood::Stretching:
        drawClosedEye(painter, s_leftEye, false);
        drawClosedEye(painter, s_rightEye, false);
        return;
    case MascotMood::Idle:
    case MascotMood::Working:
    case MascotMood::NeedsYou:
        break;
    }

    const bool wide = mood == MascotMood::NeedsYou;
    const qreal radius = wide ? 10 : 9;
    const qreal pupil = wide ? 3.5 : 4.5;
    // A working owl looks down by 3. Its pupil then reaches 7.5 from the eye's centre, still
    // within the white of radius 9.
    const QPointF gaze = mood == MascotMood::Working ? QPointF(0, 3) : QPointF();
    for (const QPointF &centre : {s_leftEye, s_rightEye}) {
        QPainterPath eye;
        eye.addEllipse(centre, radius, radius);
        painter.fillPath(eye, Qt::white);
        painter.setBrush(Brand::navy());
        painter.drawEllipse(centre + gaze, pupil, pupil);
        painter.setBrush(Qt::white);
        // The glint is placed from the pupil's centre, so it follows the gaze.
        painter.drawEllipse(centre + gaze + QPointF(-1.5, -1.5), 1.6, 1.6);
        if (mood == MascotMood::Working) {
            // Heavy lids: concentrating on the screen below.
            painter.save();
            painter.setClipPath(eye);
            // With radius 9 the lid covers the top 7 units of the eye, from y = 30 to 37, and ends
            // just above the lowered pupil, which starts at 37.5. The restore below drops this
            // eye's clip, which would otherwise cut off the drawing that follows.
            painter.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, radius - 2),
                             faceColor().darker(115));
            painter.restore();
        }
    }
}

void OwlArt::drawLaptop(QPainter &painter)
{
    // The back of a laptop lid, held against the belly.
    painter.setBrush(Brand::navy());
    // The lid spans y = 72 to 92 and covers the lower half of the belly; the yellow dot sits at
    // its exact centre.
    painter.drawRoundedRect(QRectF(33, 72, 34, 20), 2.5, 2.5);
    painter.setBrush(Brand::yellow());
    painter.drawEllipse(QPointF(50, 82), 2.5, 2.5);
}
