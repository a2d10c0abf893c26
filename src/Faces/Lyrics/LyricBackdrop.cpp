/*
 * Paints the still picture behind the lyrics and keeps it until the recipe changes. picture is the
 * entry: it returns a kept picture if it can, paints the very first one at once, and has later
 * ones painted on the shared pool while the old one stays up. paint works from the recipe alone,
 * layering blurred art or a glow, night tint, veil, vignette, shade and grain. lay then scales the
 * half-size result onto the stage.
 */
#include "Faces/Lyrics/LyricBackdrop.h"

#include "Core/Lyrics/LyricStardust.h"
#include "Core/WorkPool.h"
#include "Faces/Kit/OpaqueBlur.h"
#include "Faces/Kit/Upscale.h"
#include "Faces/Lyrics/StageCache.h"
#include "Faces/NowPlaying/ArtImage.h"

#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRadialGradient>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ArtSide = 256;
constexpr int KeptPictures = 2;

// From 0 for black to 1 for white, taken straight from the stored channel values.
double luminance(QRgb pixel)
{
    return (0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel)) / 255;
}

QColor rgba(const RGB &c, double alpha)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(alpha));
}

// Saturation, contrast and brightness as a colour-controls filter applies them.
void colourControls(QImage &image, double saturation, double contrast, double brightness)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double c[3] = {qRed(line[x]) / 255.0, qGreen(line[x]) / 255.0, qBlue(line[x]) / 255.0};
            const double grey = 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2];
            int out[3];
            for (int i = 0; i < 3; ++i) {
                // Saturation spreads the channel away from grey, brightness shifts it, and
                // contrast then stretches around 0.5. With c 0.6, grey 0.5, saturation 1.38,
                // brightness 0 and contrast 1.12, v is 0.638, then 0.655, stored as 167.
                double v = grey + (c[i] - grey) * saturation + brightness;
                v = (v - 0.5) * contrast + 0.5;
                out[i] = int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            }
            line[x] = qRgba(out[0], out[1], out[2], 255);
        }
    }
}

// The same grain in every picture. An image brush, since pixmaps are for the
// main thread.
const QImage &grain()
{
    // Built once, on first use, from a fixed seed; C++ makes that initialisation safe even when
    // two pool threads arrive together.
    static const QImage tile = [] {
        QImage image(128, 128, QImage::Format_Grayscale8);
        LyricStage::Seeded generator(0x5EEDCAFEULL);
        for (int y = 0; y < 128; ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < 128; ++x)
                line[x] = uchar(generator.next() & 0xFF);
        }
        return image;
    }();
    return tile;
}

// The highest mean luminance among 4 x 4 cells, so one bright corner counts although the whole is
// dark. Reads every fourth pixel both ways and needs 32-bit pixels.
double brightestCell(const QImage &image)
{
    const int W = image.width();
    const int H = image.height();
    // Samples per cell: at 640 x 384 a cell is 160 x 96 and yields 40 * 24 = 960. At least 1, so
    // tiny images don't divide by zero.
    const double cells = std::max(1, (W / 16) * (H / 16));
    double brightest = 0;
    for (int k = 0; k < 4; ++k) {
        for (int m = 0; m < 4; ++m) {
            double sum = 0;
            for (int y = k * H / 4; y < (k + 1) * H / 4; y += 4) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = m * W / 4; x < (m + 1) * W / 4; x += 4)
                    sum += luminance(line[x]);
            }
            brightest = std::max(brightest, sum / cells);
        }
    }
    return brightest;
}

struct Kept
{
    LyricBackdrop::Recipe recipe;
    QImage picture;
};

// Shared by all backdrops and without a lock. paint, which runs on the pool, must therefore stay
// away from it; picture stores finished results from its own thread.
QList<Kept> &kept()
{
    static QList<Kept> pictures;
    return pictures;
}

// The pointer holds until the list next changes, so copy the picture right away.
const QImage *find(const LyricBackdrop::Recipe &recipe)
{
    for (const Kept &entry : kept()) {
        if (entry.recipe == recipe)
            return &entry.picture;
    }
    return nullptr;
}

QImage keep(const LyricBackdrop::Recipe &recipe, const QImage &picture)
{
    // Drops the picture added longest ago, not the one least recently used, since find doesn't
    // reorder the list.
    if (kept().size() >= KeptPictures)
        kept().removeFirst();
    kept().append({recipe, picture});
    return picture;
}

} // namespace

void LyricBackdrop::forgetKept()
{
    // Pictures that backdrops hold in m_last stay alive.
    kept().clear();
}

double LyricBackdrop::lift(double meanLuminance)
{
    // How much dark art needs brightening: 0 from a mean of 0.22 upwards, 0.5 at 0.11, 1 for
    // black.
    return std::max(0.0, (0.22 - meanLuminance) / 0.22);
}

double LyricBackdrop::veilAlpha(double brightest, bool dark, bool night)
{
    const double target = dark ? 0.24 : 0.28;
    const double floor = dark ? (night ? 0.8 : 0.24) : (night ? 0.7 : 0.18);
    // Solves brightest * (1 - alpha) = target, so the brightest cell comes down to about the
    // target: dark by day with 0.6 gives 1 - 0.24 / 0.6 = 0.6. The floor keeps some veil over dim
    // pictures, and 0.01 prevents a division by zero.
    return std::clamp(std::max(floor, 1 - target / std::max(0.01, brightest)), 0.0, 1.0);
}

QImage LyricBackdrop::paint(const Recipe &recipe)
{
    const int W = std::max(1, int(recipe.size.width()));
    const int H = std::max(1, int(recipe.size.height()));
    const double midX = W / 2.0;
    const double midY = H / 2.0;
    const double D = std::hypot(W, H);
    // Heights are given from the bottom edge.
    const auto up = [H](double fromBottom) { return H - fromBottom; };

    // At half the size: the picture is blurred and smooth throughout, and
    // is scaled up as it is laid, so it keeps a quarter of the memory.
    QImage canvas((W + 1) / 2, (H + 1) / 2, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(QColor::fromRgbF(0.025f, 0.025f, 0.035f));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on everything is given in full-size coordinates, W by H.
    painter.scale(0.5, 0.5);
    const QRectF whole(0, 0, W, H);

    const std::optional<QImage> art = recipe.art ? ArtImage::decode(*recipe.art, ArtSide)
                                                 : std::nullopt;
    if (art && !art->isNull()) {
        // Straight alpha, not premultiplied, because colourControls reads and writes the raw
        // channels.
        QImage small = art->scaled(ArtSide, ArtSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        for (int y = 0; y < ArtSide; y += 8) {
            const auto *line = reinterpret_cast<const QRgb *>(small.constScanLine(y));
            for (int x = 0; x < ArtSide; x += 8)
                sum += luminance(line[x]);
        }
        // Every eighth pixel both ways makes 32 * 32 = 1024 samples, so this number must change
        // along with ArtSide or the step.
        const double g = lift(sum / 1024);
        colourControls(small, 1.38 + 0.42 * g, 1.12 + 0.18 * g, 0.11 * g);
        const QImage soft = OpaqueBlur::apply(small, recipe.dark ? 8.0 : 6.5);
        // A centred square a little larger than the longer side, so the art covers the stage
        // whatever its shape.
        const double side = std::max(W, H) * 1.08;
        painter.drawImage(QRectF(midX - side / 2, midY - side / 2, side, side), soft);
    } else {
        // Without art, or with art that can't be decoded, a glow in the theme's accent takes its
        // place.
        const RGB &a = recipe.theme.accent;
        QRadialGradient glow(QPointF(midX, midY), 0.6 * D, QPointF(midX, up(0.62 * H)), 0);
        glow.setColorAt(0, rgba(a, 0.65));
        glow.setColorAt(0.5, rgba({0.25 * a.r, 0.25 * a.g, 0.35 * a.b}, 0.9));
        glow.setColorAt(1, rgba({0.02, 0.02, 0.02}, 1));
        painter.fillRect(whole, glow);
    }

    if (recipe.theme.isNight) {
        // The pixels are rewritten directly, so the painter must let go of the canvas first.
        // Starting it again resets its state, hence the hint and scale below.
        painter.end();
        const RGB &tint = recipe.theme.secondary;
        for (int y = 0; y < canvas.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(canvas.scanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                const double grey = (0.3 * qRed(line[x]) + 0.59 * qGreen(line[x])
                                     + 0.11 * qBlue(line[x]))
                                    / 255;
                // Brightness alone survives, multiplied into the night tint: white becomes the
                // tint itself, black stays black.
                line[x] = qRgb(int(std::lround(grey * tint.r * 255)),
                               int(std::lround(grey * tint.g * 255)),
                               int(std::lround(grey * tint.b * 255)));
            }
        }
        painter.begin(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.5, 0.5);
    }

    // Measured after the art and tint are in place and before the veil covers them, as the alpha
    // depends on what lies beneath.
    painter.fillRect(whole,
                     rgba({0.015, 0.015, 0.025},
                          veilAlpha(brightestCell(canvas), recipe.dark, recipe.theme.isNight)));

    // By day a weak glow goes over the veil, so the veil doesn't dim it; the night picture keeps
    // to its single tint.
    if (!recipe.theme.isNight) {
        const RGB colour = StageCache::livelySync(recipe.art).value_or(recipe.theme.accent);
        QRadialGradient glow(QPointF(0.5 * W, up(0.55 * H)),
                             0.48 * D,
                             QPointF(0.5 * W, up(0.62 * H)),
                             0);
        glow.setColorAt(0, rgba(colour, 0.14));
        glow.setColorAt(1, rgba({0, 0, 0}, 0));
        painter.fillRect(whole, glow);
    }

    const double V = 0.56 * D;
    // Clear around a focal circle slightly above the middle, darkening towards the edges.
    QRadialGradient vignette(QPointF(midX, midY), V, QPointF(midX, up(0.52 * H)), 0.26 * V);
    vignette.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    vignette.setColorAt(0.56, QColor::fromRgbF(0, 0, 0, 0.18f));
    vignette.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.58f));
    painter.fillRect(whole, vignette);

    // Darkens the bottom 26% of the height, strongest at the very edge.
    QLinearGradient shade(QPointF(0, H), QPointF(0, up(0.26 * H)));
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.46f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    painter.fillRect(whole, shade);

    painter.setOpacity(0.026);
    painter.fillRect(whole, QBrush(grain()));
    painter.end();
    // Opaque throughout: scaled up straight into the stage's pictures.
    canvas.convertTo(QImage::Format_RGB32);
    return canvas;
}

void LyricBackdrop::lay(QPainter &painter,
                        const QRectF &whole,
                        const QImage &picture,
                        Upscale &scale)
{
    const QSize pixels(int(std::ceil(whole.width())), int(std::ceil(whole.height())));
    // If the upscaler declines, the painter stretches the picture itself.
    if (!scale.scaleInto(painter, whole, pixels, picture, QSizeF(picture.size())))
        painter.drawImage(whole, picture);
}

QImage LyricBackdrop::picture(const Recipe &recipe)
{
    // A finished paint is taken up here, by the next call, so callers must keep asking to see it.
    // It comes before the search, which can then find it. isValid guards against an empty future,
    // which has no result.
    if (m_runningRecipe && m_running.isValid() && m_running.isFinished()) {
        m_last = keep(*m_runningRecipe, m_running.result());
        m_runningRecipe.reset();
        m_running = {};
    }
    if (const QImage *stored = find(recipe)) {
        m_last = *stored;
        return m_last;
    }
    // Nothing to show meanwhile, so this one paint blocks the caller.
    if (m_last.isNull()) {
        m_last = keep(recipe, paint(recipe));
        return m_last;
    }
    // Asking again for a recipe already being painted starts no second paint.
    if (!m_runningRecipe || !(*m_runningRecipe == recipe)) {
        // A newer recipe wins; the older paint runs out and is dropped.
        m_runningRecipe = recipe;
        // The job owns a copy of the recipe and doesn't touch this object, so it may outlive the
        // backdrop.
        m_running = QtConcurrent::run(&WorkPool::shared(), [recipe] { return paint(recipe); });
    }
    return m_last;
}
