/*
 * Paints a 64-pixel rounded tile with a moon-and-stars symbol and hands it out as two icons, one
 * opaque and one dimmed.
 */
#include "UI/Tray/MenuBarIcon.h"

#include "Faces/Kit/Symbols.h"
#include "UI/Kit/BrandShapes.h"

#include <QPainter>
#include <QPainterPath>

QImage MenuBarIcon::image(bool active)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(active ? 1.0 : DimmedOpacity);
    // The tile is 60 pixels wide; insets of 64 * 0.18 = 11.52 leave the symbol about 37.
    const QRectF square(2, 2, Size - 4, Size - 4);
    QPainterPath tile;
    tile.addRoundedRect(square, Size * 0.22, Size * 0.22);
    painter.fillPath(tile, Brand::navy());
    Symbols::draw(painter,
                  square.adjusted(Size * 0.18, Size * 0.18, -Size * 0.18, -Size * 0.18),
                  QStringLiteral("moon.stars.fill"),
                  Brand::yellow());
    return image;
}

const QIcon &MenuBarIcon::icon(bool active)
{
    // Built on the first call, which must come after QGuiApplication exists, because QPixmap needs
    // it.
    static const QIcon lit(QPixmap::fromImage(image(true)));
    static const QIcon dimmed(QPixmap::fromImage(image(false)));
    return active ? lit : dimmed;
}
