/*
 * Checks a layer that shows a still scene with content turning inside its round part. Each layer
 * is built from the scene with that part painted black, Grey and white, plus the content image and
 * the point to turn about, and is then asked for a whole frame or told to draw itself into a
 * painter. The results are held against references of different strictness: a QPainter drawing,
 * the layer's own portable path and sums worked out in doubles. The helpers below paint the scenes
 * and contents that the tests share. A layer must be built before it can give a frame, and tests
 * that want the portable path set it after building.
 */
#include "Faces/NowPlaying/TurningLayer.h"

#include <QConicalGradient>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The dark square in picture() covers 20 to 180, so a see-through margin stays around it. The
// light of radius 90 covers 10 to 190 and so also falls on nothing at all in places.
constexpr int Side = 200;
const QPointF Centre(100, 100);
// Also gives the expected number of turning pixels, about 11310 for a radius of 60.
constexpr qreal Radius = 60;

using Paint = std::function<void(QPainter &)>;

// A still picture around a round part: a dark square, the part, then
// light laid over everything with the overlay and screen blends.
QImage picture(const Paint &part)
{
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(20, 20, 160, 160), QColor(20, 20, 24));
    // The save and restore keep the clip, and whatever the part does to the painter, away from the
    // light. The first test turns the painter inside its part; without the restore the light would
    // turn too and be cut off at the circle.
    p.save();
    QPainterPath circle;
    circle.addEllipse(Centre, Radius, Radius);
    p.setClipPath(circle);
    part(p);
    p.restore();
    // The light differs by direction around the centre, so a layer that turned the light along
    // with the content would not match. Its first and last colours are equal, which leaves no seam
    // where the sweep closes.
    QConicalGradient light(Centre, 30);
    light.setColorAt(0, QColor(255, 60, 60, 200));
    light.setColorAt(0.5, QColor(40, 40, 255, 120));
    light.setColorAt(1, QColor(255, 60, 60, 200));
    p.setPen(Qt::NoPen);
    // Overlay changes its formula where what lies under it passes half brightness. The result is
    // therefore not one straight line from the black picture to the white, and a picture in
    // between is needed to follow it.
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.setOpacity(0.4);
    p.setBrush(light);
    p.drawEllipse(Centre, 90, 90);
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    // This ellipse reaches over the top of the circle, so its light falls on both turning and
    // still pixels.
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QRectF(60, 40, 50, 30));
    return image;
}

QImage content()
{
    // A new QImage of this kind holds undefined pixels. No clearing is needed here because the
    // opaque gradient covers the whole rectangle.
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(QPointF(40, 40), QPointF(160, 160));
    gradient.setColorAt(0, QColor(250, 200, 10));
    gradient.setColorAt(0.5, QColor(10, 120, 240));
    gradient.setColorAt(1, QColor(200, 20, 90));
    p.fillRect(image.rect(), gradient);
    // A white bar above the centre, from 40 to 80 down. It gives the content hard edges and a
    // clear upright direction, so a wrong angle or a turn the wrong way moves it visibly.
    p.fillRect(QRectF(95, 40, 10, 40), Qt::white);
    return image;
}

Paint flat(int level)
{
    // Fills the whole square and relies on the caller's clip to cut it to the circle. The level is
    // captured by value because the returned function outlives this call.
    return
        [level](QPainter &p) { p.fillRect(QRectF(0, 0, Side, Side), QColor(level, level, level)); };
}

// Uses EXPECT and not ASSERT because a fatal assertion returns without a value, which does not
// compile in a function that returns a layer.
TurningLayer built()
{
    TurningLayer layer;
    EXPECT_TRUE(layer.build(picture(flat(0)),
                            picture(flat(TurningLayer::Grey)),
                            picture(flat(255)),
                            content(),
                            Centre));
    return layer;
}

// A large round part of grey `level` (radii `body`) with an ellipse of
// light (radii `light`) laid over it in the overlay blend: the walk's
// pictures, bigger than its blocks.
QImage litPart(QSize size, QPointF centre, QSizeF body, QSizeF light, QColor colour, int level)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the default pen would draw an outline around both ellipses.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(level, level, level));
    p.drawEllipse(centre, body.width(), body.height());
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.setBrush(colour);
    p.drawEllipse(centre, light.width(), light.height());
    return image;
}

// Every pixel of `size` made by `pixel` from the next number of a plain
// generator started at `seed`.
template<typename Pixel>
QImage noise(QSize size, std::uint32_t seed, Pixel pixel)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, so the same seed gives the same image on every
            // run. The low bits of such a generator repeat after few steps, which is why the
            // callers use the high ones.
            seed = seed * 1664525u + 1013904223u;
            // The value is stored as it comes, so it must already be a valid premultiplied pixel.
            // Both callers return opaque ones, for which that holds with any colour.
            line[x] = pixel(seed);
        }
    }
    return image;
}

// Smooth content from corner to corner.
QImage gradientContent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(250, 200, 10));
    gradient.setColorAt(0.5, QColor(10, 120, 240));
    gradient.setColorAt(1, QColor(200, 20, 90));
    p.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

// The reference puts the turned content into the scene before the light is laid over it. The layer
// gets no such picture, only the three flat ones and the content, and must arrive at nearly the
// same pixels.
TEST(TurningLayerTest, MatchesThePictureDrawnWithTheTurnedContent)
{
    TurningLayer layer = built();
    // Only the round part turns.
    EXPECT_NEAR(double(layer.turningPixels()),
                M_PI * Radius * Radius,
                0.05 * M_PI * Radius * Radius);
    const QImage source = content();
    for (double angle : {0.0, 37.0, 90.0, 200.5}) {
        SCOPED_TRACE(angle);
        const QImage expected = picture([&](QPainter &p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Moves the centre to the origin, turns there and moves it back, so the centre stays
            // in place. Qt applies the last call to the points first, so the order matters. A
            // positive angle turns clockwise on the screen.
            p.translate(Centre);
            p.rotate(angle);
            p.translate(-Centre);
            p.drawImage(QPointF(0, 0), source);
        });
        const QImage &shown = layer.frame(angle);
        int worst = 0;
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                // The circle's own edge is antialiased differently by either way.
                const qreal r = std::hypot(x + 0.5 - Centre.x(), y + 0.5 - Centre.y());
                // Leaves out pixels whose middle lies between 58.5 and 61.5 from the centre. The
                // halves added above measure from the middle of a pixel rather than its corner.
                if (std::abs(r - Radius) < 1.5)
                    continue;
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                // Keeps the largest difference in any channel, alpha included, so one bad pixel
                // fails the test however well the rest match.
                worst = std::max({worst,
                                  std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)),
                                  std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        EXPECT_LE(worst, 12);
    }
}

TEST(TurningLayerTest, RefusesPicturesOfDifferentSizes)
{
    TurningLayer layer;
    // The white picture alone is cut to 10 by 10 while the others stay 200 by 200. After the
    // refusal the layer can still be asked: it says it is empty and gives a null frame.
    EXPECT_FALSE(layer.build(picture(flat(0)),
                             picture(flat(128)),
                             picture(flat(255)).copy(0, 0, 10, 10),
                             content(),
                             Centre));
    EXPECT_TRUE(layer.isEmpty());
    EXPECT_TRUE(layer.frame(10).isNull());
}

TEST(TurningLayerTest, VectorCodeGivesThePixelsOfThePlainCode)
{
    // A part half see-through over nothing, so the alpha limit and clamps
    // show, beside the usual dark picture with its blends.
    const auto seeThrough = [](const Paint &part) {
        QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(Centre, Radius, Radius);
        p.setClipPath(circle);
        // The part gets an alpha of about 140, since 0.55 of 255 is 140.25. The screen light then
        // raises it to about 212 where it falls, so the turning part holds more than one alpha.
        p.setOpacity(0.55);
        part(p);
        p.setOpacity(1);
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.fillRect(QRectF(70, 70, 60, 20), QColor(200, 255, 90, 160));
        return image;
    };
    struct Case
    {
        const char *name;
        std::function<QImage(const Paint &)> draw;
        // The off-centre point (55, 62) lies about 59 from the part's middle. The part's far side
        // is then about 119 from it, so a turn can ask for content some 60 pixels beyond the left
        // or top edge.
        QPointF centre;
    };
    // Turned about a point off the part's middle, some of it samples past
    // the content's edges.
    const Case cases[] = {{"blended", picture, Centre},
                          {"see-through", seeThrough, Centre},
                          {"off centre", picture, QPointF(55, 62)}};
    for (const Case &c : cases) {
        TurningLayer wide, plain;
        for (TurningLayer *layer : {&wide, &plain}) {
            ASSERT_TRUE(layer->build(c.draw(flat(0)),
                                     c.draw(flat(TurningLayer::Grey)),
                                     c.draw(flat(255)),
                                     content(),
                                     c.centre));
        }
        // One layer takes the portable path and the other keeps its default. Both were built from
        // the same input, so a differing pixel comes from the path taken.
        plain.setPortable(true);
        for (double angle : {0.0, 0.3, 45.0, 91.7, 180.0, 271.25, 359.9}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
            const QImage a = wide.frame(angle).copy();
            const QImage &b = plain.frame(angle);
            // Counts the differing pixels and checks the sum, which gives one message for each
            // angle instead of up to 40000. No tolerance is allowed, as the two paths must agree
            // exactly.
            int differing = 0;
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(TurningLayerTest, ContentAtTheProbeLevelsShowsTheProbePicturesExactly)
{
    // Unturned about a pixel corner, each pixel samples its own content
    // pixel, whose channels are each black or grey: every channel must come
    // out as the picture drawn with that level shows it, held to the black
    // picture's alpha. Opaque and soft pixels keep their probes in different
    // forms; a channel, picture or pixel taken from the wrong place in
    // either shows here. Rows span several of the walk's blocks.
    const QSize size(700, 260);
    // Whole numbers put the centre on a pixel corner. At angle 0 each sample then falls exactly on
    // its own content pixel, with no share of a neighbour.
    const QPointF centre(350, 130);
    const auto part = [&](int level, qreal opacity) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The opacity applies to the body alone and is set back to 1 before the lights. With 0.6
        // the bare body has an alpha of 153, and the lights raise it where they fall.
        p.setOpacity(opacity);
        p.setBrush(QColor(level, level, level));
        p.drawEllipse(centre, 330, 120);
        p.setOpacity(1);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.setBrush(QColor(220, 60, 140, 170));
        p.drawEllipse(centre, 200, 90);
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.setBrush(QColor(30, 200, 90, 120));
        p.drawEllipse(centre + QPointF(120, 0), 150, 60);
        return image;
    };
    // The three highest bits choose one channel each. A number starting with the bits 101 gives
    // Grey in red, 0 in green and Grey in blue, so mixed-up channels show.
    const QImage levels = noise(size, 777, [](std::uint32_t n) {
        return qRgb(n >> 31 ? TurningLayer::Grey : 0,
                    (n >> 30) & 1 ? TurningLayer::Grey : 0,
                    (n >> 29) & 1 ? TurningLayer::Grey : 0);
    });
    struct Case
    {
        const char *name;
        qreal opacity; // of the turning part
        bool portable;
    };
    const Case cases[] = {{"opaque, vector", 1.0, false},
                          {"opaque, plain", 1.0, true},
                          {"soft, vector", 0.6, false},
                          {"soft, plain", 0.6, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The white picture is needed to build the layer but not for the expected value, because
        // no channel of this content goes above Grey.
        const QImage black = part(0, c.opacity), grey = part(TurningLayer::Grey, c.opacity);
        TurningLayer layer;
        ASSERT_TRUE(layer.build(black, grey, part(255, c.opacity), levels, centre));
        layer.setPortable(c.portable);
        const QImage &shown = layer.frame(0);
        int differing = 0;
        // Raw premultiplied pixels: pixel() would unpremultiply the soft ones.
        const auto row = [](const QImage &image, int y) {
            return reinterpret_cast<const QRgb *>(image.constScanLine(y));
        };
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb level = row(levels, y)[x], b = row(black, y)[x], g = row(grey, y)[x];
                const int alpha = qAlpha(b);
                const auto one = [&](int (*of)(QRgb)) {
                    // A premultiplied channel may not be larger than its alpha. If the black
                    // picture has alpha 153 and the grey one shows 160 in a channel, 153 is
                    // expected.
                    return std::min(of(level) == 0 ? of(b) : of(g), alpha);
                };
                differing += row(shown, y)[x] != qRgba(one(qRed), one(qGreen), one(qBlue), alpha);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(TurningLayerTest, DrawnStraightIntoAnImageGivesThePixelsOfTheFrameDrawnOver)
{
    // A part half see-through, so soft turning pixels are blended too.
    const auto seeThrough = [](const Paint &part) {
        QImage image = picture(part);
        QPainter p(&image);
        // Takes away 110 of 255 parts in the top right quarter, so opaque pixels there drop to an
        // alpha of 145. This happens after the light, and the other quarters stay as they were.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillRect(QRectF(100, 0, 100, 100), QColor(0, 0, 0, 110));
        return image;
    };
    struct Case
    {
        const char *name;
        QImage::Format format;
        std::function<QImage(const Paint &)> draw;
        QPointF at;   // where the frame's corner goes
        QRegion clip; // none when empty
        bool portable;
    };
    // Small rectangles several to a row, and a ring whose rows end inside
    // the part's soft edge: rows cut into many pieces, soft runs cut short.
    QRegion grid;
    // The rectangles are 9 by 7 at steps of 13 and 11, which leaves gaps of 4 both ways so that
    // none can merge. The start shifts with the row: 27 at 35, 26 at 46 and 25 at 57.
    for (int y = 35; y < 220; y += 11) {
        for (int x = 25 + y % 3; x < 230; x += 13)
            grid += QRect(x, y, 9, 7);
    }
    // The inner ellipse is 22 smaller on each side. The ring's middle is near (120, 107) while the
    // part's is at (130, 120), so the ring crosses the part unevenly.
    const QRegion ring = QRegion(QRect(63, 48, 115, 119), QRegion::Ellipse)
                         - QRegion(QRect(85, 70, 71, 75), QRegion::Ellipse);
    // Placed part off the target, so only some of it is drawn at all.
    const Case cases[] = {
        {"whole", QImage::Format_RGB32, picture, QPointF(30, 20), QRect(), false},
        {"see-through",
         QImage::Format_ARGB32_Premultiplied,
         seeThrough,
         QPointF(5, 40),
         QRect(),
         false},
        {"clipped", QImage::Format_RGB32, seeThrough, QPointF(30, 20), QRect(90, 70, 83, 61), false},
        {"past the edges", QImage::Format_RGB32, picture, QPointF(-45, 150), QRect(), false},
        {"plain code",
         QImage::Format_RGB32,
         seeThrough,
         QPointF(30, 20),
         QRect(60, 50, 120, 90),
         true},
        {"many rectangles", QImage::Format_RGB32, seeThrough, QPointF(30, 20), grid, false},
        {"many rectangles, plain code",
         QImage::Format_ARGB32_Premultiplied,
         seeThrough,
         QPointF(30, 20),
         grid,
         true},
        {"a ring", QImage::Format_RGB32, seeThrough, QPointF(30, 20), ring, false},
    };
    for (const Case &c : cases) {
        TurningLayer straight, framed;
        for (TurningLayer *layer : {&straight, &framed}) {
            ASSERT_TRUE(layer->build(c.draw(flat(0)),
                                     c.draw(flat(TurningLayer::Grey)),
                                     c.draw(flat(255)),
                                     content(),
                                     Centre));
            // Both layers take the same path here, so the comparison is between the two ways of
            // drawing and not between the vector and the plain code.
            layer->setPortable(c.portable);
        }
        for (double angle : {0.0, 45.0, 137.0, 271.25}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
            QImage background(260, 300, c.format);
            {
                QPainter p(&background);
                QLinearGradient gradient(0, 0, 260, 300);
                gradient.setColorAt(0, QColor(40, 180, 90));
                gradient.setColorAt(1, QColor(230, 30, 150));
                p.fillRect(background.rect(), gradient);
            }
            // Both copies start from the same pixels, as blending mixes in what is already there.
            QImage a = background.copy(), b = background.copy();
            {
                QPainter p(&a);
                // An empty region given to the painter would clip everything away, so no clip must
                // be set at all. It is set before the painter is moved and so is in image
                // coordinates, the same for both images.
                if (!c.clip.isEmpty())
                    p.setClipRegion(c.clip);
                // Through the painter's own offset as the face moves it.
                p.translate(10, -5);
                // Takes the painter's offset off again: for a corner at (30, 20) it passes (20,
                // 25), which the offset of (10, -5) brings back to (30, 20).
                ASSERT_TRUE(straight.drawInto(p, c.at - QPointF(10, -5), angle));
            }
            {
                QPainter p(&b);
                if (!c.clip.isEmpty())
                    p.setClipRegion(c.clip);
                p.drawImage(c.at, framed.frame(angle));
            }
            int differing = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(TurningLayerTest, LeavesToTheFrameWhatItCannotDrawStraight)
{
    TurningLayer layer = built();
    // Each case changes one thing about a plain painter or its image, so the refusal can be put
    // down to that. False tells the caller that nothing was drawn and that it has to draw the
    // frame itself.
    struct Case
    {
        const char *name;
        QImage::Format format;
        std::function<void(QPainter &)> set;
    };
    const Case cases[] = {
        {"turned painter", QImage::Format_RGB32, [](QPainter &p) { p.rotate(10); }},
        {"scaled painter", QImage::Format_RGB32, [](QPainter &p) { p.scale(2, 2); }},
        {"half opacity", QImage::Format_RGB32, [](QPainter &p) { p.setOpacity(0.5); }},
        {"other blend",
         QImage::Format_RGB32,
         [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"unpremultiplied image", QImage::Format_ARGB32, [](QPainter &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(Side, Side, c.format);
        image.fill(QColor(10, 200, 30));
        const QImage before = image.copy();
        {
            // The inner block ends the painter before the image is compared.
            QPainter p(&image);
            c.set(p);
            EXPECT_FALSE(layer.drawInto(p, QPointF(0, 0), 30));
        }
        EXPECT_EQ(image, before) << "nothing drawn";
    }
}

TEST(TurningLayerTest, KeepsWhatLayUnderItAndLaysItBackOverTheSameUnder)
{
    const QSize size(260, 300);
    const auto backdrop = [&size] {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient gradient(0, 0, 260, 300);
        gradient.setColorAt(0, QColor(40, 180, 90));
        gradient.setColorAt(1, QColor(230, 30, 150));
        p.fillRect(image.rect(), gradient);
        return image;
    };
    const QPointF at(30, 20);
    // A number the caller picks to stand for what lies under the layer. What was kept is given
    // back only for the same number and the same place, as the checks on Under + 1 and the shifted
    // corner show.
    constexpr quint64 Under = 7;
    // Where later draws repaint: around the round part only, partly off the
    // picture's square.
    const QRegion reused = QRegion(QRect(70, 60, 140, 140), QRegion::Ellipse)
                           + QRect(0, 150, 40, 20);
    // The picture's square on the target, which limits what can be kept. Of the small rectangle,
    // 40 wide from the left edge, only the columns from 30 to 39 lie inside it.
    const QRegion square(QRect(QPoint(30, 20), QSize(Side, Side)));
    TurningLayer layer = built();
    // A whole draw over the backdrop keeps it, there only.
    QImage first = backdrop();
    {
        QPainter p(&first);
        EXPECT_TRUE(layer.keptUnder(p, at, Under).isEmpty()) << "nothing kept yet";
        // The backdrop must already be in the image at this point, since this draw keeps the
        // pixels it finds in the given region before turning content covers them.
        ASSERT_TRUE(layer.drawInto(p, at, 10, Under, reused));
        EXPECT_EQ(layer.keptUnder(p, at, Under), reused & square);
        EXPECT_TRUE(layer.keptUnder(p, at, Under + 1).isEmpty()) << "another under";
        EXPECT_TRUE(layer.keptUnder(p, at + QPointF(1, 0), Under).isEmpty()) << "another place";
    }
    struct Case
    {
        const char *name;
        QRect clip;
    };
    // The backdrop painted outside what the layer keeps fills the rest.
    const Case cases[] = {
        {"inside what is kept", QRect(100, 90, 60, 60)},
        {"across its edge", QRect(20, 60, 150, 120)},
        {"beside it", QRect(32, 22, 20, 20)},
    };
    // A second layer that is never told to keep anything. Its whole draws over a full backdrop
    // give the pixels that the partial repaints must reach.
    TurningLayer fresh = built();
    for (double angle : {10.0, 55.5, 200.0}) {
        QImage expected = backdrop();
        {
            QPainter p(&expected);
            ASSERT_TRUE(fresh.drawInto(p, at, angle));
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << angle);
            // A part painted over whatever the host left there.
            QImage part(size, QImage::Format_RGB32);
            // The backdrop has no pure magenta, so a pixel in the clip that neither the host nor
            // the layer repaints will differ from the expected picture.
            part.fill(Qt::magenta);
            {
                QPainter p(&part);
                p.setClipRect(c.clip);
                // The host asks first and paints only what the layer does not hold. This has to
                // come before the layer is drawn, or the backdrop would cover the turning part.
                const QRegion rest = QRegion(c.clip) - layer.keptUnder(p, at, Under);
                const QImage below = backdrop();
                for (const QRect &r : rest)
                    p.drawImage(r.topLeft(), below, r);
                // At the later angles this shows that the kept pixels are the bare backdrop: with
                // the first draw's content in them, soft pixels would carry traces of the old
                // angle.
                ASSERT_TRUE(layer.drawInto(p, at, angle, Under));
                EXPECT_EQ(layer.keptUnder(p, at, Under), reused & square) << "still kept";
            }
            EXPECT_EQ(part.copy(c.clip), expected.copy(c.clip));
            // Looks at the pixel diagonally outside the top left corner, such as (99, 89) for the
            // first clip.
            EXPECT_EQ(part.pixelColor(c.clip.topLeft() - QPoint(1, 1)), QColor(Qt::magenta))
                << "nothing outside the clip is touched";
        }
    }
    // A new build forgets what it kept.
    layer = built();
    // The backdrop, number and place are the same as before, so an empty answer can only come from
    // the new build.
    QImage again = backdrop();
    QPainter p(&again);
    EXPECT_TRUE(layer.keptUnder(p, at, Under).isEmpty());
}

TEST(TurningLayerTest, WidePicturesTurnAcrossTheWalksBlocks)
{
    // Rows far longer than the blocks the walk cuts them into, some soft
    // at the part's edge: every path and every clip gives the same pixels.
    const QSize size(620, 300);
    const QPointF centre(305, 150);
    const auto wide = [&](int level) {
        return litPart(size, centre, {300, 140}, {200, 100}, QColor(200, 90, 40, 150), level);
    };
    // The content is much wider than it is high. At 90 degrees the ends of the part, 300 from the
    // centre, ask for rows far above and below its 300 rows, so sampling past the edges is covered
    // too.
    const QImage source = gradientContent(size);
    TurningLayer vector, plain, straight;
    for (TurningLayer *layer : {&vector, &plain, &straight})
        ASSERT_TRUE(layer->build(wide(0), wide(TurningLayer::Grey), wide(255), source, centre));
    plain.setPortable(true);
    const QRect clip(250, 7, 300, 150); // across the blocks' and the bands' edges
    for (double angle : {0.0, 33.3, 90.0, 201.0}) {
        SCOPED_TRACE(angle);
        // The plain layer's frame serves twice: as the reference for the vector frame, and as the
        // image drawn with the painter to check the straight drawing under a clip.
        const QImage expected = plain.frame(angle).copy();
        EXPECT_EQ(vector.frame(angle), expected);
        QImage a(size, QImage::Format_RGB32), b(size, QImage::Format_RGB32);
        a.fill(QColor(30, 160, 70));
        b.fill(QColor(30, 160, 70));
        {
            QPainter p(&a);
            p.setClipRect(clip);
            ASSERT_TRUE(straight.drawInto(p, QPointF(0, 0), angle));
        }
        {
            QPainter p(&b);
            p.setClipRect(clip);
            p.drawImage(QPointF(0, 0), expected);
        }
        EXPECT_EQ(a, b);
    }
}

TEST(TurningLayerTest, VectorCodeReadsTheRightNeighboursAllOverALargeNoisyContent)
{
    // Every pixel of the content unlike its neighbours, over a picture as
    // large as a full-screen disc: a neighbour or weight taken from the
    // wrong pixel or tile anywhere shows as a differing pixel.
    const QSize size(1000, 700);
    // The fractions keep the neighbour weights in use even at a quarter turn. At 90 degrees the
    // content column for row y is y + 155.25, so two columns are mixed at three parts to one.
    const QPointF centre(503.5, 348.25);
    const auto disc = [&](int level) {
        return litPart(size, centre, {340, 340}, {250, 300}, QColor(90, 200, 160, 120), level);
    };
    // Moves the upper 24 bits into the colour channels, away from the weak low ones, and sets full
    // alpha so that every value is a valid premultiplied pixel.
    const QImage noisy = noise(size, 12345, [](std::uint32_t n) { return 0xff000000u | (n >> 8); });
    TurningLayer wide, plain;
    for (TurningLayer *layer : {&wide, &plain})
        ASSERT_TRUE(layer->build(disc(0), disc(TurningLayer::Grey), disc(255), noisy, centre));
    plain.setPortable(true);
    for (double angle : {0.0, 17.5, 90.0, 133.3, 250.01}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(wide.frame(angle), plain.frame(angle).copy());
    }
}

TEST(TurningLayerTest, StaysWithinALevelOfTheTurnedPictureWorkedOutExactly)
{
    // Every turned pixel against the same sums in doubles: the content
    // sampled between its four nearest pixels at the exact turned point,
    // each channel then following its content channel from the black
    // picture to the grey and on to the white. Smooth content, as artwork
    // scaled to the disc is; the pictures with light laid over in several
    // blends, opaque and see-through, and a band where the picture darkens
    // as its content lightens.
    const QSize size(420, 380);
    const QPointF centre(211.5, 187.25);
    const auto disc = [&](int level) {
        QImage image
            = litPart(size, centre, {170, 170}, {120, 150}, QColor(90, 200, 160, 140), level);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.setBrush(QColor(255, 230, 200, 90));
        p.drawEllipse(centre - QPointF(40, 60), 70, 40);
        // Difference with white inverts an opaque picture: a part at 0 becomes 255 and one at 255
        // becomes 0. The grey and white pictures then lie below the black one, so a layer that
        // took them to be rising would fail.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(QRectF(0, centre.y() + 30, size.width(), 40), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // Opaque pixels in this rectangle to the upper right of the centre drop to an alpha of
        // 155, so the same disc has both opaque and see-through turning pixels.
        p.fillRect(QRectF(centre.x(), 0, 200, centre.y()), QColor(0, 0, 0, 100));
        return image;
    };
    QImage art = gradientContent(size);
    {
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            // The remainders keep the blob centres inside the image, and the radii grow from 30 to
            // 107. The blobs fade out over an opaque gradient, so the content itself stays opaque.
            QRadialGradient blob(QPointF(37 * i % size.width(), 53 * i % size.height()), 30 + 7 * i);
            blob.setColorAt(0, QColor(20 * i, 255 - 17 * i, 90 + 13 * i));
            blob.setColorAt(1, Qt::transparent);
            p.setBrush(blob);
            p.drawEllipse(blob.center(), blob.radius(), blob.radius());
        }
    }
    const QImage black = disc(0), grey = disc(TurningLayer::Grey), white = disc(255);
    const auto row = [](const QImage &image, int y) {
        return reinterpret_cast<const QRgb *>(image.constScanLine(y));
    };
    struct Case
    {
        const char *name;
        bool portable;
    };
    const Case cases[] = {{"vector", false}, {"plain", true}};
    using Channel = int (*)(QRgb);
    for (const Case &c : cases) {
        TurningLayer layer;
        ASSERT_TRUE(layer.build(black, grey, white, art, centre));
        layer.setPortable(c.portable);
        for (double angle : {0.0, 12.5, 90.0, 163.0, 301.7}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
            const QImage &shown = layer.frame(angle);
            const double radians = angle * M_PI / 180, cosine = std::cos(radians),
                         sine = std::sin(radians);
            int worst = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    // Works backwards from the shown pixel to the content point that lands on it.
                    // At 90 degrees a pixel 10 to the right of the centre reads the content 10
                    // above it, which is a clockwise turn. The halves change between pixel numbers
                    // and pixel middles.
                    const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
                    // The limit is the width less 2, so that the right-hand neighbour still
                    // exists: at most column 418 is read with 419 beside it. The rows are held in
                    // the same way.
                    const double sx = std::clamp(centre.x() + dx * cosine + dy * sine - 0.5,
                                                 0.0,
                                                 size.width() - 2.0);
                    const double sy = std::clamp(centre.y() - dx * sine + dy * cosine - 0.5,
                                                 0.0,
                                                 size.height() - 2.0);
                    // Cutting off the fraction rounds down here because the values were clamped to
                    // 0 or more.
                    const int ix = int(sx), iy = int(sy);
                    const double fx = sx - ix, fy = sy - iy;
                    const QRgb b = row(black, y)[x], g = row(grey, y)[x], w = row(white, y)[x];
                    const int alpha = qAlpha(b);
                    const auto exact = [&](Channel of) {
                        const auto at = [&](int u, int v) { return double(of(row(art, v)[u])); };
                        const double level = (1 - fy)
                                                 * ((1 - fx) * at(ix, iy) + fx * at(ix + 1, iy))
                                             + fy
                                                   * ((1 - fx) * at(ix, iy + 1)
                                                      + fx * at(ix + 1, iy + 1));
                        const double middle = TurningLayer::Grey;
                        // Two straight pieces that meet at Grey. With 40 in the black picture and
                        // 100 in the grey, a content level of half Grey gives 70. The same sum
                        // holds when the grey value is the lower one, as in the inverted band.
                        const double v = level <= middle ? of(b) + (of(g) - of(b)) * level / middle
                                                         : of(g)
                                                               + (of(w) - of(g)) * (level - middle)
                                                                     / (255 - middle);
                        return std::clamp(v, 0.0, double(std::min(alpha, 255)));
                    };
                    const QRgb got = row(shown, y)[x];
                    // Alpha must match the black picture exactly. A wrong one is counted as the
                    // largest possible difference, which fails the angle whatever the colours are.
                    if (qAlpha(got) != alpha) {
                        worst = 255;
                        continue;
                    }
                    for (Channel of : {Channel(qRed), Channel(qGreen), Channel(qBlue)})
                        worst = std::max(worst, std::abs(of(got) - int(std::lround(exact(of)))));
                }
            }
            // One level leaves room for rounding in the layer's own sums, and both paths are held
            // to it. Comparing them only with each other would miss an error they share.
            EXPECT_LE(worst, 1);
        }
    }
}
