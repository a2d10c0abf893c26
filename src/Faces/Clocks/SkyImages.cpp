/*
 * Loads each sky picture from the application's resources on first request and returns the same
 * pointer afterwards.
 */
#include "Faces/Clocks/SkyImages.h"

#include <QImage>
#include <QString>

namespace {

// The image is kept for the whole run. A null result is kept too, so a missing picture is not
// tried again.
const QImage *load(const QString &name)
{
    QImage image(QStringLiteral(":/sky/%1.jpg").arg(name));
    return image.isNull() ? nullptr : new QImage(std::move(image));
}

} // namespace

const QImage *SkyImages::sun()
{
    static const QImage *const image = load(QStringLiteral("sun"));
    return image;
}

const QImage *SkyImages::moon()
{
    static const QImage *const image = load(QStringLiteral("moon"));
    return image;
}

const QImage *SkyImages::earth()
{
    static const QImage *const image = load(QStringLiteral("earth"));
    return image;
}
