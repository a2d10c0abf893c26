#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <string>

// Paints an item offscreen on its palette's background. A template, so the
// support library needs none of the areas it helps to test.
template<typename Item, typename Env>
QImage render(QSize size, const Item &item, const Env &env)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(env.theme.background.toColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    item.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), env);
    painter.end();
    return image;
}

// The smallest rect of pixels that differ from the background; empty when
// nothing was drawn.
QRect inkBounds(const QImage &image, const QColor &background);

// Whether some pixel is close to the colour (anti-aliasing blurs edges, so
// the centre of a stroke is what counts).
bool containsColor(const QImage &image, const QColor &color, int tolerance = 8);

// The smallest rect holding every pixel that differs between two images.
QRect changedPixels(const QImage &a, const QImage &b);

// The largest difference of any channel, alpha too, between two images of
// one size and format.
int largestDifference(const QImage &a, const QImage &b);

// A picture of one colour as a player hands one over: PNG bytes.
QByteArray pngOf(const QColor &color, QSize size = {32, 32});

// "(x, y w×h)", for failure messages.
std::string rectText(const QRectF &rect);
