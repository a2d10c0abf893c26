/*
 * Draws weather symbols from simple shapes, chosen by name. Table maps each name to a set of part
 * bits; contains, names and draw all read it, so a new combination of existing parts needs just a
 * new row. draw paints the parts from back to front in a centred square, with every measure a
 * fraction of its side, so a symbol looks alike at any size. The helpers draw the shapes that more
 * than one case needs or that take several steps.
 */
#include "Faces/Weather/WeatherSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// One bit each, so that parts can be joined with | and tested with &. The values say nothing of
// the drawing order, which is fixed in draw.
enum Part : unsigned {
    Sun = 1,
    Moon = 2,
    Cloud = 4,
    Rain = 8,
    Drizzle = 16,
    Heavy = 32,
    Snow = 64,
    Bolt = 128,
    Fog = 256,
    Stars = 512,
    Slash = 1024,
    Wifi = 2048,
    SmallSun = 4096,
    SmallMoon = 8192,
};

struct Entry
{
    const char *name;
    unsigned parts;
};

// An entry needs at least one part, since partsOf uses 0 for an unknown name.
// "cloud.sun.rain.fill", for one, is 4 + 4096 + 8 = 4108. Names must be Latin-1, as they are read
// that way.
const Entry Table[] = {
    {"sun.max.fill", Sun},
    {"moon.stars.fill", Moon | Stars},
    {"cloud.fill", Cloud},
    {"cloud.sun", Cloud | SmallSun},
    {"cloud.sun.fill", Cloud | SmallSun},
    {"cloud.moon.fill", Cloud | SmallMoon},
    {"cloud.rain.fill", Cloud | Rain},
    {"cloud.drizzle.fill", Cloud | Drizzle},
    {"cloud.heavyrain.fill", Cloud | Heavy},
    {"cloud.sun.rain.fill", Cloud | SmallSun | Rain},
    {"cloud.moon.rain.fill", Cloud | SmallMoon | Rain},
    {"cloud.snow.fill", Cloud | Snow},
    {"sun.snow.fill", Cloud | SmallSun | Snow},
    {"cloud.sleet.fill", Cloud | Snow | Drizzle},
    {"cloud.bolt.fill", Cloud | Bolt},
    {"cloud.bolt.rain.fill", Cloud | Bolt | Rain},
    {"cloud.fog.fill", Cloud | Fog},
    {"wifi.slash", Wifi | Slash},
};

// An exact, case-sensitive match; were a name listed twice, the first row would win.
unsigned partsOf(const QString &name)
{
    for (const Entry &entry : Table)
        if (name == QLatin1String(entry.name))
            return entry.parts;
    return 0;
}

QColor shade(const QColor &tint, qreal alpha)
{
    QColor c = tint;
    // Multiplies the tint's own opacity rather than replacing it: half-transparent at 0.6 becomes
    // 0.3.
    c.setAlphaF(float(tint.alphaF() * alpha));
    return c;
}

// The disc reaches 0.55 r and eight rays, 45° apart, run from 0.75 r to 0.98 r; the round caps add
// half the pen width, 0.07 r. The ray pen stays set on return, so what is drawn next must choose
// its own.
void sun(QPainter &p, const QPointF &centre, qreal r, const QColor &colour)
{
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, r * 0.55, r * 0.55);
    QPen ray(colour, r * 0.14, Qt::SolidLine, Qt::RoundCap);
    p.setPen(ray);
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * r * 0.75,
                   centre + QPointF(std::cos(a), std::sin(a)) * r * 0.98);
    }
}

// The crescent and the cloud are built once in unit size: cutting paths
// costs more than drawing a whole frame.
const QPainterPath &unitMoon()
{
    // Built at the first call and kept, so the reference stays valid. The cutting circle lies up
    // and to the right, as y grows downwards, which leaves the crescent's body at the lower left.
    static const QPainterPath path = [] {
        QPainterPath disc;
        disc.addEllipse(QPointF(0, 0), 0.8, 0.8);
        QPainterPath bite;
        bite.addEllipse(QPointF(0.45, -0.35), 0.7, 0.7);
        return disc.subtracted(bite);
    }();
    return path;
}

// Scales the shared unit path instead of building one for each size. The restore also brings back
// the earlier pen and brush, unlike sun.
void moon(QPainter &p, const QPointF &centre, qreal r, const QColor &colour)
{
    p.save();
    p.translate(centre);
    p.scale(r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(unitMoon());
    p.restore();
}

// The base fills the lower 55% of the box. The circles' radii follow the width, so in a flat box
// they rise above its top: at 100 by 55 the right one starts at 20.9 - 27 = -6.1. draw places the
// box a tenth of the side down, which leaves room for that.
QPainterPath cloudPath(const QRectF &box)
{
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath path;
    // Winding fill unites the parts without cutting paths.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(box.left(), box.top() + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
    path.addEllipse(QPointF(box.left() + w * 0.35, box.top() + h * 0.5), w * 0.22, w * 0.22);
    path.addEllipse(QPointF(box.left() + w * 0.62, box.top() + h * 0.38), w * 0.27, w * 0.27);
    return path;
}

} // namespace

bool WeatherSymbols::contains(const QString &name)
{
    return partsOf(name) != 0;
}

QStringList WeatherSymbols::names()
{
    QStringList names;
    for (const Entry &entry : Table)
        names << QString::fromLatin1(entry.name);
    return names;
}

// An unknown name draws nothing and leaves the painter untouched; contains tells beforehand.
void WeatherSymbols::draw(
    QPainter &p, const QRectF &rect, const QString &name, const QColor &tint, bool multicolour)
{
    const unsigned parts = partsOf(name);
    if (!parts)
        return;
    // The square fits the shorter side, centred: a rectangle of 288 by 216 leaves 36 free at the
    // left and right.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF box(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    // With a single tint, opacity takes the place of colour: clouds at 0.9 and drops at 0.6 of the
    // tint stay apart.
    const QColor sunColour = multicolour ? QColor(255, 200, 40) : tint;
    const QColor moonColour = multicolour ? QColor(235, 235, 250) : tint;
    const QColor cloudColour = multicolour ? QColor(230, 234, 240) : shade(tint, 0.9);
    const QColor dropColour = multicolour ? QColor(80, 170, 255) : shade(tint, 0.6);
    const QColor boltColour = multicolour ? QColor(255, 210, 0) : shade(tint, 0.6);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (parts & Sun)
        sun(p, box.center(), side * 0.5, sunColour);
    if (parts & Moon)
        moon(p, box.center() + QPointF(-side * 0.05, side * 0.05), side * 0.5, moonColour);
    if (parts & Stars) {
        p.setBrush(moonColour);
        p.drawEllipse(box.center() + QPointF(side * 0.32, -side * 0.3), side * 0.05, side * 0.05);
        p.drawEllipse(box.center() + QPointF(side * 0.4, side * 0.05), side * 0.035, side * 0.035);
    }
    // Anything beneath the cloud flattens it from 0.7 to 0.55 of the side. Its bottom then lies at
    // 0.65 instead of 0.8, and what falls starts at 0.71.
    const bool falls = parts & (Rain | Drizzle | Heavy | Snow | Bolt | Fog);
    const QRectF cloudBox(box.left(), box.top() + side * 0.1, side, side * (falls ? 0.55 : 0.7));
    // Drawn before the cloud, which then covers part of it.
    if (parts & SmallSun)
        sun(p, box.topRight() + QPointF(-side * 0.3, side * 0.25), side * 0.26, sunColour);
    if (parts & SmallMoon)
        moon(p, box.topRight() + QPointF(-side * 0.3, side * 0.25), side * 0.26, moonColour);
    if (parts & Cloud) {
        p.setPen(Qt::NoPen);
        p.setBrush(cloudColour);
        p.drawPath(cloudPath(cloudBox));
    }
    const qreal below = cloudBox.bottom() + side * 0.06;
    const auto streaks = [&](int count, qreal length, qreal width) {
        p.setPen(QPen(dropColour, side * width, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < count; ++i) {
            // Spreads the streaks from 0.25 to 0.75 of the side: three start at 0.25, 0.5 and
            // 0.75. The max avoids a division by zero for a single streak.
            const qreal x = box.left() + side * (0.25 + 0.5 * i / std::max(1, count - 1));
            p.drawLine(QPointF(x, below), QPointF(x - side * 0.06, below + side * length));
        }
    };
    // One kind of streak at most, the heaviest first. Snow is tested apart, so sleet gets both
    // flakes and short streaks.
    if (parts & Heavy)
        streaks(4, 0.3, 0.07);
    else if (parts & Rain)
        streaks(3, 0.25, 0.06);
    else if (parts & Drizzle)
        streaks(3, 0.12, 0.05);
    if (parts & Snow) {
        p.setPen(Qt::NoPen);
        p.setBrush(multicolour ? QColor(255, 255, 255) : dropColour);
        // The middle flake hangs lower through i % 2: the heights are 0.81, 0.93 and 0.81 of the
        // side.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(box.left() + side * (0.3 + 0.2 * i),
                                  below + side * (0.1 + 0.12 * (i % 2))),
                          side * 0.05,
                          side * 0.05);
    }
    // The corners are fractions of the side from a point just above the streaks' start, and
    // drawPolygon closes the outline. Coming after the rain, the bolt lies over it.
    if (parts & Bolt) {
        QPolygonF bolt;
        const QPointF o(box.left() + side * 0.5, below - side * 0.02);
        bolt << o + QPointF(0.02, 0) * side << o + QPointF(-0.12, 0.2) * side
             << o + QPointF(-0.01, 0.2) * side << o + QPointF(-0.07, 0.38) * side
             << o + QPointF(0.12, 0.14) * side << o + QPointF(0.01, 0.14) * side
             << o + QPointF(0.08, 0) * side;
        p.setPen(Qt::NoPen);
        p.setBrush(boltColour);
        p.drawPolygon(bolt);
    }
    if (parts & Fog) {
        // Shades the cloud colour once more, so with a single tint the lines come to 0.9 · 0.8 =
        // 0.72 of its opacity.
        p.setPen(QPen(shade(cloudColour, 0.8), side * 0.06, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(box.left() + side * 0.15, below + side * 0.12 * i),
                       QPointF(box.right() - side * 0.15, below + side * 0.12 * i));
    }
    if (parts & Wifi) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(tint, side * 0.08, Qt::SolidLine, Qt::RoundCap));
        const QPointF base(box.center().x(), box.top() + side * 0.85);
        // Three arcs around one base point, with radii of 0.22, 0.44 and 0.66 of the side. Qt
        // counts angles in sixteenths of a degree, so each spans 90° from 45°, centred on straight
        // up.
        for (int i = 1; i <= 3; ++i) {
            const qreal r = side * 0.22 * i;
            p.drawArc(QRectF(base - QPointF(r, r), QSizeF(2 * r, 2 * r)), 45 * 16, 90 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(base, side * 0.06, side * 0.06);
    }
    // Comes last so that it crosses the arcs.
    if (parts & Slash) {
        p.setPen(QPen(tint, side * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPointF(side * 0.15, side * 0.1),
                   box.bottomRight() - QPointF(side * 0.15, side * 0.1));
    }
    // Gives the caller back its pen, brush and render hints, whichever parts were drawn.
    p.restore();
}
