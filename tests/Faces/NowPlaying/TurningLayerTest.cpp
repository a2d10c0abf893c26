#include "Faces/NowPlaying/TurningLayer.h"

#include <QConicalGradient>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Side = 200;
const QPointF Centre(100, 100);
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
    p.save();
    QPainterPath circle;
    circle.addEllipse(Centre, Radius, Radius);
    p.setClipPath(circle);
    part(p);
    p.restore();
    QConicalGradient light(Centre, 30);
    light.setColorAt(0, QColor(255, 60, 60, 200));
    light.setColorAt(0.5, QColor(40, 40, 255, 120));
    light.setColorAt(1, QColor(255, 60, 60, 200));
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.setOpacity(0.4);
    p.setBrush(light);
    p.drawEllipse(Centre, 90, 90);
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QRectF(60, 40, 50, 30));
    return image;
}

QImage content()
{
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(QPointF(40, 40), QPointF(160, 160));
    gradient.setColorAt(0, QColor(250, 200, 10));
    gradient.setColorAt(0.5, QColor(10, 120, 240));
    gradient.setColorAt(1, QColor(200, 20, 90));
    p.fillRect(image.rect(), gradient);
    p.fillRect(QRectF(95, 40, 10, 40), Qt::white);
    return image;
}

Paint flat(int level)
{
    return
        [level](QPainter &p) { p.fillRect(QRectF(0, 0, Side, Side), QColor(level, level, level)); };
}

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

} // namespace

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
                if (std::abs(r - Radius) < 1.5)
                    continue;
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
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
        plain.setPortable(true);
        for (double angle : {0.0, 0.3, 45.0, 91.7, 180.0, 271.25, 359.9}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
            const QImage a = wide.frame(angle).copy();
            const QImage &b = plain.frame(angle);
            int differing = 0;
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x)
                    differing += a.pixel(x, y) != b.pixel(x, y);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}
