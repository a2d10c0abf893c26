/*
 * Paints the frames of the animated backdrops on the CPU, from a shader name, a time and the
 * theme's colours into a small image. render() readies the image, finds the shader by name and
 * gives it the rows, all in one call when they are few, else in bands on several threads. A shader
 * writes every pixel from firstRow up to endRow, since a reused image still holds its last frame.
 * Frame turns pixels into view coordinates. Bands share the arguments, the image and a constant
 * noise tile; each works out the rest from the same arguments, so they join up.
 */
#include "Faces/Backdrops/AmbientShader.h"

#include "Faces/Backdrops/RainDrops.h"
#include "Faces/Kit/WideVectors.h"

#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

struct Colour
{
    float r = 0;
    float g = 0;
    float b = 0;
};

Colour colour(const RGB &rgb)
{
    return {float(rgb.r), float(rgb.g), float(rgb.b)};
}

// Does not limit t: a share outside 0 to 1 runs past the two colours and is cut only when the
// result is packed into bytes.
Colour mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Adding 0.5 before the cut to int rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1
// gives 255.5, cut to 255.
int channel(float v)
{
    return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

QRgb opaque(Colour c)
{
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

float fract(float x)
{
    return x - std::floor(x);
}

// Scattered but repeatable numbers between 0 and 1. The large factor leaves only the far decimals
// of the sine, so close values of n give unrelated results. No state is kept, so every band gets
// the same number for the same n.
float hash(float n)
{
    return fract(std::sin(n * 12.9898f) * 43758.547f);
}

// The channel conversion of opaque() without branches: max(f, 0) as
// (f + |f|) / 2 and the clamp to 255 in integers, so the compiler can
// vectorise the loops that use them. Same results.
inline float positive(float f)
{
    return 0.5f * (f + std::fabs(f));
}

// The clamp comes after the conversion, so v * 255 has to fit an int. v = 1.2 gives 306 and is
// held at 255; v = -0.2 gives -50 and is held at 0.
inline quint32 channelBits(float v)
{
    const int c = int(v * 255.0f + 0.5f);
    return quint32(c < 0 ? 0 : (c > 255 ? 255 : c));
}

inline float clamped(float f)
{
    const float low = f < 0.0f ? 0.0f : f;
    return low > 1.0f ? 1.0f : low;
}

inline QRgb opaqueBits(float r, float g, float b)
{
    return 0xff000000u | channelBits(r) << 16 | channelBits(g) << 8 | channelBits(b);
}

// Rows go in fixed blocks of pixels: loops of a known length are the ones
// the compiler vectorises. Tables per column are padded to whole blocks.
constexpr int Block = 16;

// 17 columns give 32, while 16 stay 16. Block loops run to this width, so every table they read or
// write must have it.
inline int padded(int width)
{
    return (width + Block - 1) / Block * Block;
}

// A row to write. render() detached the image before sharing its rows among
// threads; scanLine() would count a detach again from every thread at once.
inline QRgb *rowBits(QImage &image, int y)
{
    return reinterpret_cast<QRgb *>(const_cast<uchar *>(image.constScanLine(y)));
}

// The view point of a pixel centre, in units of the view's height.
struct Frame
{
    float pointsPerPixel = 1;
    float height = 1;
    float width = 1;

    // Reads the image's pixel ratio, which must be set before a shader runs. A scale of 0.125 at a
    // ratio of 2 gives 4 points per pixel. Sides under one point count as 1, so u() and v() never
    // divide by zero.
    Frame(const AmbientShader::Arguments &a, const QImage &image)
        : pointsPerPixel(1.0f / (a.scale * float(image.devicePixelRatio())))
        , height(float(std::max(a.size.height(), 1.0)))
        , width(float(std::max(a.size.width(), 1.0)))
    {}
    // At 4 points per pixel and a width of 400, column 0 lies at 2 / 400 = 0.005. An image rounded
    // up to whole pixels can have its last centre slightly past 1.
    float u(int x) const { return (float(x) + 0.5f) * pointsPerPixel / width; }
    float v(int y) const { return (float(y) + 0.5f) * pointsPerPixel / height; }
};

VELMARCH_WIDE_VECTORS void aurora(const AmbientShader::Arguments &a,
                                  const RGB &background,
                                  QImage &image,
                                  int firstRow,
                                  int endRow)
{
    const Frame frame(a, image);
    const Colour bg = colour(background);
    const Colour accent = colour(a.accent);
    const Colour secondary = colour(a.secondary);
    const float t = a.time;
    const int width = image.width();
    const int columns = padded(width);

    // Two curtains; their course across the screen depends only on x. One
    // table per quantity, so a block of pixels reads each in a row.
    std::vector<float> table(size_t(columns) * 6);
    // The six tables lie end to end in one allocation. It starts as zeros, so the padding past the
    // image's width is harmless to read and compute with.
    float *centre[2] = {table.data(), table.data() + columns};
    float *reach[2] = {table.data() + 2 * columns, table.data() + 3 * columns};
    float *glow[2] = {table.data() + 4 * columns, table.data() + 5 * columns};
    for (int x = 0; x < width; ++x) {
        const float u = frame.u(x);
        for (int i = 0; i < 2; ++i) {
            const float k = float(i) * 2.1f;
            // k shifts the second curtain's waves against the first's. The two sines move a centre
            // by at most 0.17, so the first stays between 0.17 and 0.51 of the height.
            centre[i][x] = 0.34f + 0.1f * float(i) + 0.12f * std::sin(u * 3.1f + t * 0.21f + k)
                           + 0.05f * std::sin(u * 7.3f - t * 0.37f + k);
            // Kept as an inverse to spare the pixel loop a division. The width under it swings
            // between 0.07 and 0.15 of the height and so never reaches zero.
            reach[i][x] = 1.0f / (0.11f + 0.04f * std::sin(u * 5.0f + t * 0.3f + k));
            glow[i][x] = 0.55f + 0.45f * std::sin(u * 11.0f + t * 0.5f + k * 1.7f);
        }
    }
    const float firstShare = 0.75f * a.intensity;
    const float secondShare = 0.55f * a.intensity;
    std::vector<QRgb> row(columns);
    for (int y = firstRow; y < endRow; ++y) {
        const float v = frame.v(y);
        for (int x0 = 0; x0 < columns; x0 += Block) {
            for (int j = 0; j < Block; ++j) {
                const int x = x0 + j;
                // A soft bump, 1 at the centre and 0 from one width away,
                // without a branch: (max(1 - d², 0))².
                const float d0 = (v - centre[0][x]) * reach[0][x];
                // At half a width from the centre d0 is 0.5, which gives 1 - 0.25 = 0.75 here and
                // 0.5625 once squared below.
                const float b0 = positive(1.0f - d0 * d0);
                const float d1 = (v - centre[1][x]) * reach[1][x];
                const float b1 = positive(1.0f - d1 * d1);
                const float first = firstShare * (b0 * b0 * glow[0][x]);
                const float second = secondShare * (b1 * b1 * glow[1][x]);
                // The first curtain is mixed into the background, and the second into that result,
                // so the second covers the first where they cross.
                const float r = bg.r + (accent.r - bg.r) * first;
                const float g = bg.g + (accent.g - bg.g) * first;
                const float b = bg.b + (accent.b - bg.b) * first;
                row[x] = opaqueBits(r + (secondary.r - r) * second,
                                    g + (secondary.g - g) * second,
                                    b + (secondary.b - b) * second);
            }
        }
        // Copies the real width only: the padded columns must not reach the image, whose rows need
        // not have room for them.
        std::copy_n(row.data(), width, rowBits(image, y));
    }
}

VELMARCH_WIDE_VECTORS void mesh(const AmbientShader::Arguments &a,
                                const RGB &background,
                                QImage &image,
                                int firstRow,
                                int endRow)
{
    const Frame frame(a, image);
    const Colour bg = colour(background);
    const Colour accent = colour(a.accent);
    const Colour secondary = colour(a.secondary);
    const float t = a.time;
    const int width = image.width();
    const int columns = padded(width);
    const float strength = 0.45f * a.intensity;

    // Four corner colours blended across a slowly warped plane.
    const Colour corners[4] = {mix(bg, accent, strength),
                               mix(bg, secondary, strength),
                               mix(bg, secondary, strength * 0.6f),
                               mix(bg, accent, strength * 0.8f)};
    // c0 and c1 are the top left and right, c2 and c3 the bottom left and right, so accent holds
    // one diagonal and secondary the other. At intensity 1 their shares are 0.45, 0.45, 0.27 and
    // 0.36.
    const Colour c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    std::vector<float> us(columns);
    std::vector<float> warpV(columns);
    for (int x = 0; x < width; ++x) {
        const float u = frame.u(x);
        us[x] = u;
        // Each axis is pushed by a sine of the other, by at most 0.18. This push depends only on
        // the column and fits a table; the sideways one is worked out once per row.
        warpV[x] = 0.18f * std::sin(u * 3.0f - t * 0.17f);
    }
    std::vector<QRgb> row(columns);
    for (int y = firstRow; y < endRow; ++y) {
        const float v = frame.v(y);
        const float warpU = 0.18f * std::sin(v * 3.0f + t * 0.2f);
        for (int x0 = 0; x0 < columns; x0 += Block) {
            for (int j = 0; j < Block; ++j) {
                const int x = x0 + j;
                // Without the clamp, a push past the edge would run on beyond the corner colours:
                // u = 0.95 with a push of 0.18 gives 1.13, held at 1.
                const float s = clamped(us[x] + warpU);
                const float r = clamped(v + warpV[x]);
                const float topR = c0.r + (c1.r - c0.r) * s;
                const float topG = c0.g + (c1.g - c0.g) * s;
                const float topB = c0.b + (c1.b - c0.b) * s;
                const float bottomR = c2.r + (c3.r - c2.r) * s;
                const float bottomG = c2.g + (c3.g - c2.g) * s;
                const float bottomB = c2.b + (c3.b - c2.b) * s;
                row[x] = opaqueBits(topR + (bottomR - topR) * r,
                                    topG + (bottomG - topG) * r,
                                    topB + (bottomB - topB) * r);
            }
        }
        std::copy_n(row.data(), width, rowBits(image, y));
    }
}

void rain(const AmbientShader::Arguments &a,
          const RGB &background,
          QImage &image,
          int firstRow,
          int endRow)
{
    const Frame frame(a, image);
    const Colour bg = colour(background);
    const Colour accent = colour(a.accent);
    const Colour secondary = colour(a.secondary);
    const float t = a.time;
    const int width = image.width();

    // Faint streaks on a wet pane, glowing a little from the top. Most
    // columns carry none: their rows are one colour each.
    std::vector<int> streaks;
    std::vector<float> streak(width);
    std::vector<float> phase(width);
    for (int x = 0; x < width; ++x) {
        // u times the width is back in points, so cells are 3 points wide at any reduced scale: a
        // centre at 10 points falls in cell 3.
        const float cell = std::floor(frame.u(x) * frame.width / 3.0f);
        const float h = hash(cell);
        // Strength grows from 0 at the threshold to at most 0.09: a hash of 0.92 gives 0.05. All
        // columns of a cell share its hash, so they act as one streak.
        streak[x] = h > 0.82f ? (h - 0.82f) * 0.5f : 0;
        phase[x] = h * 50.0f;
        if (streak[x] > 0)
            streaks.push_back(x);
    }
    for (int y = firstRow; y < endRow; ++y) {
        const float v = frame.v(y);
        // The glow fades with the square of the height left: at intensity 1 its share is 0.14 at
        // the very top and 0.035 halfway down.
        const Colour row = mix(bg, secondary, 0.14f * a.intensity * (1.0f - v) * (1.0f - v));
        auto *line = rowBits(image, y);
        std::fill_n(line, width, opaque(row));
        for (const int x : streaks) {
            // The bracket stays between 0.2 and 1, so a streak dims but does not vanish. Taking t
            // away inside the sine moves the bright parts downwards.
            const float amount = streak[x] * a.intensity
                                 * (0.6f + 0.4f * std::sin(v * 9.0f - t * 0.8f + phase[x]));
            line[x] = opaque(mix(row, accent, amount));
        }
    }
}

void rainDrops(
    const AmbientShader::Arguments &a, const RGB &, QImage &image, int firstRow, int endRow)
{
    const Frame frame(a, image);
    const Colour tint = mix(colour(a.accent), colour(a.secondary), 0.5f);
    // The drops are laid over what is already there, so the last frame has to be cleared first; 0
    // is fully clear in the premultiplied format.
    for (int y = firstRow; y < endRow; ++y)
        std::fill_n(rowBits(image, y), image.width(), 0);
    // Each band places drops of its own from the same arguments, so threads share no RainDrops
    // object. The rectangle passed below keeps each to its own rows.
    RainDrops drops;
    drops.place(QSizeF(frame.width, frame.height), 1.0 / frame.pointsPerPixel, a.time, a.intensity);
    drops.layOver(image,
                  QPoint(),
                  QRect(0, firstRow, image.width(), endRow - firstRow),
                  opaque(tint));
}

// One row of a disc over what is under it: a flat disc with a soft rim, as
// an out-of-focus light. Outside the disc the weight is 0 and the pixel
// comes back as it was, so every pixel of the square is worked the same way.
VELMARCH_WIDE_VECTORS void discRow(QRgb *line,
                                   int x0,
                                   int x1,
                                   float unitsPerPixel,
                                   float cx,
                                   float dy2,
                                   float inverseRadius,
                                   float strength,
                                   Colour tint)
{
    auto one = [&](int x) {
        const float dx = (float(x) + 0.5f) * unitsPerPixel - cx;
        // The distance from the centre in radii. The weight is full up to 0.85 and falls to 0 at
        // 1: d = 0.925 gives 0.075 / 0.15 = 0.5.
        const float d = std::sqrt(dx * dx + dy2) * inverseRadius;
        const float rim = (1.0f - d) / 0.15f;
        const float edge = d < 0.85f ? 1.0f : (d < 1.0f ? rim : 0.0f);
        const float weight = strength * edge;
        const QRgb under = line[x];
        const float r = float((under >> 16) & 0xff) / 255.0f;
        const float g = float((under >> 8) & 0xff) / 255.0f;
        const float b = float(under & 0xff) / 255.0f;
        line[x] = opaqueBits(r + (tint.r - r) * weight,
                             g + (tint.g - g) * weight,
                             b + (tint.b - b) * weight);
    };
    int x = x0;
    // This works in the image row itself, which has no padding to spill into, so the pixels short
    // of a whole block go one by one afterwards.
    for (; x + Block <= x1; x += Block) {
        for (int j = 0; j < Block; ++j)
            one(x + j);
    }
    for (; x < x1; ++x)
        one(x);
}

VELMARCH_WIDE_VECTORS void bokeh(const AmbientShader::Arguments &a,
                                 const RGB &background,
                                 QImage &image,
                                 int firstRow,
                                 int endRow)
{
    const Frame frame(a, image);
    const Colour bg = colour(background);
    const Colour accent = colour(a.accent);
    const Colour secondary = colour(a.secondary);
    const int width = image.width();
    // Discs are measured in view heights both across and down, which keeps them round whatever the
    // view's shape.
    const float unitsPerPixel = frame.pointsPerPixel / frame.height;

    for (int y = firstRow; y < endRow; ++y) {
        const float v = frame.v(y);
        const QRgb fill = opaque(mix(bg, secondary, 0.08f * a.intensity * v));
        std::fill_n(rowBits(image, y), width, fill);
    }
    // Each disc only touches the pixels of its own square.
    for (size_t i = 0; i + 3 < a.discs.size(); i += 4) {
        // Four floats make a disc. An incomplete group at the end is skipped, and an empty list
        // leaves just the background.
        const float cx = a.discs[i];
        const float cy = a.discs[i + 1];
        const float radius = a.discs[i + 2];
        const float brightness = a.discs[i + 3];
        // The sign of the brightness picks the colour and its size the strength: -0.5 at intensity
        // 1 gives secondary at 0.175.
        const Colour tint = brightness > 0 ? accent : secondary;
        const float strength = 0.35f * a.intensity * std::abs(brightness);
        // Bounds are rounded outwards, as extra pixels weigh 0. In a view 128 points high at one
        // pixel per point, cx = 0.5 and radius = 0.125 give x0 = 48 and x1 = 81, one past the last
        // column.
        const int x0 = std::max(0, int(std::floor((cx - radius) / unitsPerPixel)));
        const int x1 = std::min(width, int(std::ceil((cx + radius) / unitsPerPixel)) + 1);
        // Cut to the band's rows, so a disc across two bands is drawn in part by each. Both take
        // the discs in the same order, so overlaps look the same on either side.
        const int y0 = std::max(firstRow, int(std::floor((cy - radius) / unitsPerPixel)));
        const int y1 = std::min(endRow, int(std::ceil((cy + radius) / unitsPerPixel)) + 1);
        const float share = strength;
        for (int y = y0; y < y1; ++y) {
            const float dy = (float(y) + 0.5f) * unitsPerPixel - cy;
            const float dy2 = dy * dy;
            auto *line = rowBits(image, y);
            discRow(line, x0, x1, unitsPerPixel, cx, dy2, 1.0f / radius, share, tint);
        }
    }
}

// Film grain: a fixed tile of noise that jumps to a new offset every frame.
// Held as floats so a row of it feeds the vectorised loop below directly.
const std::array<float, 256 * 256> &noiseTile()
{
    // Built on first use. Bands may arrive here together; the language makes the others wait until
    // the static is ready.
    static const std::array<float, 256 * 256> tile = [] {
        std::array<float, 256 * 256> noise{};
        // The start must not be 0, since shifts and exclusive-ors would then yield 0 for ever.
        // Being fixed, it gives the same tile on every run, with values from -128 to 127.
        quint32 state = 0x9e3779b9u;
        for (float &n : noise) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            n = float(int(state & 0xff) - 128);
        }
        return noise;
    }();
    return tile;
}

VELMARCH_WIDE_VECTORS void grain(const AmbientShader::Arguments &a,
                                 const RGB &background,
                                 QImage &image,
                                 int firstRow,
                                 int endRow)
{
    const Frame frame(a, image);
    const Colour bg = colour(background);
    const Colour accent = colour(a.accent);
    const float t = a.time;
    const int width = image.width();
    const auto &tile = noiseTile();
    // The grain jumps twelve times a second: t = 1.3 gives 15.6, so step 15. Renders within one
    // step get the same offsets.
    const int step = int(std::floor(t * 12.0f));
    const int offsetX = int(hash(float(step)) * 256.0f);
    const int offsetY = int(hash(float(step) + 31.7f) * 256.0f);
    // Noise reaches 128 in size, so at intensity 1 it moves a channel by at most 0.07, about 18 of
    // 255 steps.
    const float amount = 0.07f * a.intensity / 128.0f;
    const float strength = 0.16f * a.intensity;

    const int columnsPadded = padded(width);

    // A slow glow drifting around the screen under the grain.
    const float gx = 0.5f + 0.3f * std::sin(t * 0.05f);
    const float gy = 0.5f + 0.25f * std::cos(t * 0.043f);
    std::vector<float> columnGlow(columnsPadded);
    for (int x = 0; x < width; ++x) {
        // Brought from widths to heights, the unit of dv below, so the glow is round rather than
        // stretched with the view.
        const float d = (frame.u(x) - gx) * frame.width / frame.height;
        columnGlow[x] = d * d;
    }
    std::vector<float> noise(columnsPadded);
    std::vector<QRgb> row(columnsPadded);
    for (int y = firstRow; y < endRow; ++y) {
        const float dv = frame.v(y) - gy;
        const float dv2 = dv * dv;
        // The tile's row from the frame's offset on, wrapping every 256.
        const float *source = tile.data() + ((y + offsetY) & 255) * 256;
        for (int x = 0; x < width;) {
            // Copies up to the tile's edge, then starts again at its left: with offsetX = 200 and
            // 100 columns, 56 values come from 200 on and 44 from 0 on.
            const int from = (x + offsetX) & 255;
            const int run = std::min(256 - from, width - x);
            std::copy_n(source + from, run, noise.data() + x);
            x += run;
        }
        for (int x0 = 0; x0 < columnsPadded; x0 += Block) {
            const float *glowColumn = columnGlow.data() + x0;
            const float *n = noise.data() + x0;
            QRgb *out = row.data() + x0;
            for (int j = 0; j < Block; ++j) {
                // The same bump at 1.4 d, without taking the root of d².
                const float fall = positive(1.0f - 1.96f * (glowColumn[j] + dv2));
                // fall is 0 from 1 / 1.4, about 0.71 heights, away from the glow's centre; beyond
                // that only background and grain remain.
                const float glow = strength * fall * fall;
                // One value goes to all three channels, so grain changes brightness rather than
                // tint. Sums outside 0 to 1 are cut in channelBits().
                const float grain = n[j] * amount;
                out[j] = 0xff000000u | channelBits(bg.r + (accent.r - bg.r) * glow + grain) << 16
                         | channelBits(bg.g + (accent.g - bg.g) * glow + grain) << 8
                         | channelBits(bg.b + (accent.b - bg.b) * glow + grain);
            }
        }
        std::copy_n(row.data(), width, rowBits(image, y));
    }
}

} // namespace

// Names must match exactly, case included. An unknown one gives nullptr, which render() has to
// check before calling.
AmbientShader::Function AmbientShader::named(const QString &function)
{
    static const QHash<QString, Function> functions = {
        {QStringLiteral("aurora"), &aurora},
        {QStringLiteral("rain"), &rain},
        {QStringLiteral("rainDrops"), &rainDrops},
        {QStringLiteral("bokeh"), &bokeh},
        {QStringLiteral("mesh"), &mesh},
        {QStringLiteral("grain"), &grain},
    };
    return functions.value(function, nullptr);
}

// Unknown names count as opaque too. A new shader that leaves clear pixels must be added here, or
// its image gets a format without alpha.
bool AmbientShader::isOpaque(const QString &function)
{
    return function != QLatin1String("rainDrops");
}

QImage AmbientShader::render(const QString &function,
                             const Arguments &arguments,
                             const RGB &background,
                             QSize pixelSize,
                             qreal pixelsPerPoint)
{
    QImage image;
    render(function, arguments, background, pixelSize, pixelsPerPoint, image);
    return image;
}

void AmbientShader::render(const QString &function,
                           const Arguments &arguments,
                           const RGB &background,
                           QSize pixelSize,
                           qreal pixelsPerPoint,
                           QImage &image)
{
    const QImage::Format format = isOpaque(function) ? QImage::Format_RGB32
                                                     : QImage::Format_ARGB32_Premultiplied;
    // Keeps the caller's buffer from frame to frame and allocates only when the size or format
    // changes.
    if (image.size() != pixelSize || image.format() != format)
        image = QImage(pixelSize, format);
    // Has to come after a possible new image, which starts at a ratio of 1, and before shading, as
    // Frame reads it.
    image.setDevicePixelRatio(pixelsPerPoint);
    const Function shade = named(function);
    if (!shade || image.isNull()) {
        image.fill(Qt::transparent);
        return;
    }
    // Below this, handing rows to other threads costs more than it saves:
    // a thread woken for every frame of grain costs a busy machine more
    // than the rows it takes.
    constexpr qint64 ThreadedPixels = 400'000;
    const int rows = image.height();
    // Multiplied in 64 bits so that large sizes cannot overflow an int.
    if (qint64(rows) * image.width() < ThreadedPixels) {
        shade(arguments, background, image, 0, rows);
        return;
    }
    // Detached once here, so the threads below only write.
    image.bits();
    // Each band gets enough rows to be worth waking a thread for.
    const int bands = int(std::clamp(qint64(rows) * image.width() / ThreadedPixels,
                                     qint64(1),
                                     qint64(std::clamp(QThread::idealThreadCount(), 1, 8))));
    // One band for each full 400,000 pixels, from 1 up to 8 or the ideal thread count if lower:
    // 1600 by 1000 gives 4 where four threads are available. The list just numbers the bands.
    std::vector<int> starts(bands);
    std::iota(starts.begin(), starts.end(), 0);
    // Returns only when every band is done, so the lambda can hold references to this call's
    // arguments and the image is complete afterwards.
    QtConcurrent::blockingMap(starts, [&](int band) {
        // Each band ends where the next begins, with no gap or overlap even when the rows do not
        // divide evenly: 10 rows in 3 bands go 0 to 3, 3 to 6 and 6 to 10.
        const int first = rows * band / bands;
        const int end = rows * (band + 1) / bands;
        shade(arguments, background, image, first, end);
    });
}
