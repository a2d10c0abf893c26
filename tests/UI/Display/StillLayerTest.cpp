/*
 * Checks a layer that keeps an item's picture and lays it over a background, drawing the item
 * again only when it has to. The item counts its paints and the layer counts its whole and part
 * draws, which shows how much work each frame took. The pixels are compared with the item painted
 * straight onto the same background, so saved work must not change the picture. The last test lays
 * the kept picture row by row through a hook instead of a painter.
 */
#include "UI/Display/StillLayer.h"

#include <QPainter>
#include <QPixmap>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two blocks that show the moment: a wide one that moves with the minute
// and a small one with the second, in translucent ink. Its dirty rect is
// the seconds' block alone, as a clock's is.
struct TickingItem final : PainterItem
{
    // Mutable because paint() is const. It counts direct paints as well as those the layer asks
    // for.
    mutable int paints = 0;

    static QRectF secondsRect(const QRectF &bounds)
    {
        return QRectF(bounds.left() + 300, bounds.top() + 40, 80, 60);
    }
    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        ++paints;
        const QTime time = env.moment().time();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 180));
        // Moves 3 to the right with each minute: at 10:15 it runs from 65 to 265.5, clear of the
        // seconds' block at 300. The half pixel leaves a soft edge, which tests the blending.
        painter.drawEllipse(
            QRectF(bounds.left() + 20 + 3 * time.minute(), bounds.top() + 30, 200.5, 90));
        painter.setBrush(env.theme.accent.toColor());
        const QRectF seconds = secondsRect(bounds);
        // Stays inside secondsRect at every second: at 59 it ends at 300 + 59 + 17.3 = 376.3,
        // short of 380. If it reached past, a part draw would leave a piece of it behind.
        painter.drawRoundedRect(QRectF(seconds.left() + time.second(), seconds.top() + 5, 17.3, 40),
                                4,
                                4);
    }
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextSecond; }
    // Answers for the turn that follows the moment in `env`: asked at 10:15:59 it gives the whole
    // bounds, asked at 10:16:00 the seconds alone. So the moment already shown is the one to ask
    // with.
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override
    {
        // The minute's turn moves the wide block too.
        if (env.moment().time().second() == 59)
            return bounds;
        return secondsRect(bounds);
    }
};

// A background that differs at every pixel.
void paintGround(QImage &image)
{
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(20, 90, 160));
    gradient.setColorAt(1, QColor(220, 160, 40));
    // The rect is in pixels. On an image with two pixels a point it is larger than the picture,
    // which is still covered in full.
    painter.fillRect(image.rect(), gradient);
}

// The item painted straight over the background, as a host without a layer does.
QImage direct(const TickingItem &item, const QRectF &bounds, const Environment &env, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    paintGround(image);
    QPainter painter(&image);
    item.paint(painter, bounds, env);
    return image;
}

// A difference of 1 in a channel is let pass, since blending by way of a layer may round
// differently from painting straight. Both images have to be of the same size, as the loops follow
// the first.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1)
                ++count;
        }
    }
    return count;
}

const QSize Size(480, 160);
// Starts 200 ms into a second, so there are 800 ms left before the next turn.
const QDateTime Start(QDate(2024, 3, 1), QTime(10, 15, 7, 200), QTimeZone::utc());

Environment at(const QDateTime &moment, const Theme &theme = Theme::dark())
{
    Environment env;
    env.theme = theme;
    env.now = moment;
    return env;
}

} // namespace

TEST(StillLayer, drawsTheItemOnlyWhenItsPictureChangesAndOnlyThePartThatTurns)
{
    enum class Draw { None, Part, Whole };
    struct Case
    {
        const char *name;
        QDateTime shown;
        QDateTime next;
        Theme theme;
        QPointF move; // of the item's bounds
        Draw draw;
    };
    const QDateTime lastSecond = Start.addSecs(52); // 10:15:59.2
    // From 7.2 seconds, 700 ms later is 7.9 and nothing turns, 900 ms later is 8.1 and the
    // seconds' part is enough, 1900 ms later is 9.1 and one turn has been missed. The dirty rect
    // speaks for a single turn, so a skipped second or a step back needs a whole draw, as do a new
    // palette and a moved picture.
    const Case cases[] = {
        {"a frame within the second", Start, Start.addMSecs(700), Theme::dark(), {}, Draw::None},
        {"the next second", Start, Start.addMSecs(900), Theme::dark(), {}, Draw::Part},
        {"two seconds on", Start, Start.addMSecs(1900), Theme::dark(), {}, Draw::Whole},
        {"a moment before", Start, Start.addSecs(-1), Theme::dark(), {}, Draw::Whole},
        {"the minute turns", lastSecond, lastSecond.addSecs(1), Theme::dark(), {}, Draw::Whole},
        {"another palette", Start, Start.addMSecs(100), Theme::light(), {}, Draw::Whole},
        {"the picture moved", Start, Start.addMSecs(100), Theme::dark(), {1, 0}, Draw::Whole},
    };
    // Reaches 8 past the screen on each side, so the item is larger than the area the layer is
    // asked to cover.
    const QRectF bounds(-8, -8, Size.width() + 16, Size.height() + 16);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TickingItem item;
        StillLayer layer;
        QImage screen(Size, QImage::Format_RGB32);
        paintGround(screen);
        {
            // The painter ends with this block, before paintGround opens its own on the same
            // image; Qt allows one at a time.
            QPainter painter(&screen);
            layer.paint(painter, QRectF(QPointF(), Size), item, bounds, at(c.shown));
        }
        ASSERT_EQ(layer.wholeDraws(), 1);
        // Checked before direct() is called, which paints the item too and adds to the count.
        ASSERT_EQ(item.paints, 1);
        const QRectF nextBounds = bounds.translated(c.move);
        // The ink is translucent, so without a fresh ground the second picture would blend with
        // the first.
        paintGround(screen);
        {
            QPainter painter(&screen);
            layer.paint(painter, QRectF(QPointF(), Size), item, nextBounds, at(c.next, c.theme));
        }
        EXPECT_EQ(layer.wholeDraws(), c.draw == Draw::Whole ? 2 : 1);
        EXPECT_EQ(layer.partDraws(), c.draw == Draw::Part ? 1 : 0);
        EXPECT_EQ(differingPixels(screen, direct(item, nextBounds, at(c.next, c.theme), Size)), 0)
            << "the layer shows what painting the item straight over the frame shows";
    }
}

TEST(StillLayer, laysTheSamePictureOnEveryKindOfPainterAndDrawsAfreshOnceCleared)
{
    struct Case
    {
        const char *name;
        QImage::Format format;
        qreal ratio;
        QPointF offset; // where the painter's coordinates start on its picture
        bool pixmap;    // which the layer is drawn onto through the painter
    };
    const Case cases[] = {
        {"a window's buffer", QImage::Format_RGB32, 1, {}, false},
        {"a premultiplied image", QImage::Format_ARGB32_Premultiplied, 1, {}, false},
        {"a screen of two pixels a point", QImage::Format_RGB32, 2, {}, false},
        {"a part of the window", QImage::Format_RGB32, 1, {-100, -20}, false},
        {"a pixmap", QImage::Format_RGB32, 1, {}, true},
    };
    const QRectF bounds(0, 0, Size.width(), Size.height());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TickingItem item;
        StillLayer layer;
        // Has twice the pixels each way at a ratio of 2 but the same size in points, so the same
        // bounds fit every case.
        QImage ground(Size * c.ratio, c.format);
        ground.setDevicePixelRatio(c.ratio);
        paintGround(ground);
        const auto shown = [&](const std::function<void(QPainter &)> &paint) {
            // Both start as copies of the ground, which itself stays unpainted, so each call of
            // `shown` begins with the same background.
            QPixmap pixmap = QPixmap::fromImage(ground);
            QImage image = ground;
            {
                QPainter painter;
                if (c.pixmap)
                    painter.begin(&pixmap);
                else
                    painter.begin(&image);
                painter.translate(c.offset);
                paint(painter);
            }
            // Brings every kind of picture to one format, so that the pixels can be compared.
            return (c.pixmap ? pixmap.toImage() : image).convertToFormat(QImage::Format_RGB32);
        };
        const QImage laid = shown(
            [&](QPainter &painter) { layer.paint(painter, bounds, item, bounds, at(Start)); });
        const QImage expected = shown(
            [&](QPainter &painter) { item.paint(painter, bounds, at(Start)); });
        EXPECT_EQ(differingPixels(laid, expected), 0);
        layer.clear();
        // The picture is not looked at; the call is made only so that the cleared layer has to
        // draw.
        shown([&](QPainter &painter) { layer.paint(painter, bounds, item, bounds, at(Start)); });
        EXPECT_EQ(layer.wholeDraws(), 2) << "a cleared layer draws the item again";
    }
}

TEST(StillLayer, laidOntoRowsAsAnotherPictureWritesThemItLooksAsLaidAfter)
{
    for (const QPointF offset : {QPointF(), QPointF(-30, 12)}) {
        SCOPED_TRACE(offset.x());
        const QRectF bounds(0, 0, Size.width(), Size.height());
        TickingItem item;
        StillLayer layer;
        QImage hooked(Size, QImage::Format_RGB32), composed(Size, QImage::Format_RGB32);
        paintGround(hooked);
        paintGround(composed);
        {
            // Has to come before rowHook below: this paint fills the layer, and the hook is given
            // neither the item nor its bounds to draw from.
            QPainter painter(&composed);
            painter.translate(offset);
            layer.paint(painter, bounds, item, bounds, at(Start));
        }
        QPainter painter(&hooked);
        painter.translate(offset);
        // The painter carries the same translation as the one above, which tells the hook where
        // the picture lies on the rows.
        const Upscale::RowHook hook = layer.rowHook(painter);
        ASSERT_TRUE(hook);
        // As a writer of whole rows would call it, in two parts a row.
        for (int y = 0; y < hooked.height(); ++y) {
            // Format_RGB32 keeps each pixel in 32 bits, so a row can be read as an array of them.
            auto *row = reinterpret_cast<std::uint32_t *>(hooked.scanLine(y));
            hook(y, row, 0, 200);
            // The pointer goes to the first pixel of the part, not of the row: the second call
            // starts at 200 and covers the other 480 - 200 = 280.
            hook(y, row + 200, 200, hooked.width() - 200);
        }
        painter.end();
        // Compared exactly, without the step of 1 that differingPixels lets pass, because both
        // ways lay the same kept picture.
        EXPECT_EQ(hooked, composed);
        EXPECT_EQ(item.paints, 1) << "drawn once for both";
    }
}
