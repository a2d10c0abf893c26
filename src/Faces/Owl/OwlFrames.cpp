/*
 * Turns a GIF held in memory, or a still picture, into outlined images for a given time and size.
 * A request first tries the image returned last, then the kept frames of that size; otherwise it
 * decodes forward through the GIF, falls back to the still picture, and adds the outline. The
 * outline comes from the picture's alpha, which is grown by a small radius and coloured before the
 * picture is painted over it. The reader only moves forward, so going back to an earlier frame
 * reopens the GIF from its start.
 */
#include "Faces/Owl/OwlFrames.h"

#include "Core/Owl/GifFrameDelays.h"
#include "Faces/Owl/OwlArt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One row of the square dilation kernel: offsets within `disk` weigh 0, the
// soft rim just beyond weighs less than 255. Heavier cells can never win the
// maximum, so they are left out.
struct KernelRow
{
    int disk = -1;
    QList<std::pair<int, uchar>> rim;
};

// Weights follow the distance past the radius, clamped to one pixel and scaled to 255. For radius
// 1.4 and reach 2, the middle row gets disk 1 and rim cells at ±2 of 0.6 × 255 = 153. The rows at
// ±2 have no zero weight and keep disk -1, with rim cells 153 in the middle and 213 at ±1; their
// corners reach 255 and are dropped.
QList<KernelRow> kernelRows(qreal radius, int reach)
{
    QList<KernelRow> rows(2 * reach + 1);
    for (int dy = -reach; dy <= reach; ++dy) {
        KernelRow &row = rows[dy + reach];
        for (int dx = -reach; dx <= reach; ++dx) {
            const qreal e = std::hypot(dx, dy) - radius;
            const int weight = e < 0 ? 0 : int(std::lround(std::min<qreal>(e, 1) * 255));
            if (weight == 0)
                row.disk = std::max(row.disk, std::abs(dx));
            else if (weight < 255)
                row.rim.append({dx, uchar(weight)});
        }
    }
    return rows;
}

// Sixteen bytes at a time: the compiler at -O2 leaves byte loops scalar.
using Bytes = uchar __attribute__((vector_size(16)));
constexpr int s_lanes = sizeof(Bytes);

// Going through memcpy lets `at` have any alignment, which the shifted rows in dilate need.
Bytes load(const uchar *at)
{
    Bytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

void store(uchar *at, Bytes bytes)
{
    std::memcpy(at, &bytes, sizeof bytes);
}

Bytes larger(Bytes a, Bytes b)
{
    return a > b ? a : b;
}

// Whole blocks go first and the second loop takes the rest, so nothing past count is touched: 35
// bytes are two blocks and three single bytes.
void maxInto(uchar *out, const uchar *in, int count)
{
    int i = 0;
    for (; i + s_lanes <= count; i += s_lanes)
        store(out + i, larger(load(out + i), load(in + i)));
    for (; i < count; ++i)
        out[i] = std::max(out[i], in[i]);
}

void maxOf(uchar *out, const uchar *a, const uchar *b, int count)
{
    int i = 0;
    for (; i + s_lanes <= count; i += s_lanes)
        store(out + i, larger(load(a + i), load(b + i)));
    for (; i < count; ++i)
        out[i] = std::max(a[i], b[i]);
}

// out = max(out, in − weight), the subtraction stopping at 0.
void maxLessInto(uchar *out, const uchar *in, uchar weight, int count)
{
    const Bytes weights = Bytes{} + weight;
    const Bytes zero = {};
    int i = 0;
    for (; i + s_lanes <= count; i += s_lanes) {
        const Bytes value = load(in + i);
        // Unsigned lanes wrap, so 10 − 20 would come out as 246; lanes not above the weight take
        // zero instead.
        store(out + i, larger(load(out + i), value > weights ? value - weights : zero));
    }
    for (; i < count; ++i) {
        const uchar lessened = in[i] > weight ? uchar(in[i] - weight) : uchar(0);
        out[i] = std::max(out[i], lessened);
    }
}

// Grey-scale dilation: every pixel becomes the largest (source − weight) over
// the kernel around it. A kernel row's zero-weight disk is a horizontal
// maximum, built up once per source row for every half-width; the rim cells
// are single shifted rows. Rows without ink add nothing and are skipped.
void dilate(const QImage &source, QImage &out, qreal radius)
{
    const int width = source.width();
    const int height = source.height();
    const int reach = int(std::ceil(radius));
    const QList<KernelRow> kernel = kernelRows(radius, reach);
    int widest = 0;
    for (const KernelRow &row : kernel)
        widest = std::max(widest, row.disk);

    // Where each source row has ink: [first, last], empty when last < first.
    std::vector<int> first(height, 0);
    std::vector<int> last(height, -1);
    for (int y = 0; y < height; ++y) {
        const uchar *line = source.constScanLine(y);
        const auto isInk = [](uchar a) { return a != 0; };
        const uchar *begin = std::find_if(line, line + width, isInk);
        if (begin == line + width)
            continue;
        first[y] = int(begin - line);
        // The reverse search's base() lies one past the last inked pixel, hence the − 1.
        last[y] = int(std::find_if(std::make_reverse_iterator(line + width),
                                   std::make_reverse_iterator(begin),
                                   isInk)
                          .base()
                      - line)
                  - 1;
    }
    const auto inked = [&](int sy) { return last[sy] >= first[sy]; };

    // The 2 × reach + 1 source rows around the output row, each padded with
    // `reach` zeros on both sides, with its maxima over ±b for b = 0 … widest.
    const int window = 2 * reach + 1;
    const int levels = widest + 1;
    const int padded = width + 2 * reach;
    std::vector<uchar> spans(size_t(window) * levels * padded);
    // The buffer is a ring: source row sy lives in slot sy % window. The rows needed for one
    // output row are consecutive, so they never share a slot, and a new row lands on the one that
    // has just gone out of reach.
    const auto level = [&](int sy, int b) {
        return spans.data() + (size_t(sy % window) * levels + b) * padded;
    };
    // A row without ink leaves its slot as it was, so inked() must be checked before a level is
    // read, as the loop below does.
    const auto enter = [&](int sy) {
        if (sy >= height || !inked(sy))
            return;
        uchar *plain = level(sy, 0);
        std::fill(plain, plain + padded, 0);
        std::memcpy(plain + reach, source.constScanLine(sy), size_t(width));
        for (int b = 1; b < levels; ++b) {
            const uchar *prev = level(sy, b - 1);
            uchar *next = level(sy, b);
            next[0] = std::max(prev[0], prev[1]);
            next[padded - 1] = std::max(prev[padded - 2], prev[padded - 1]);
            // ±(b − 1) around both neighbours covers ±b; from ±0 the middle is needed too.
            maxOf(next + 1, prev, prev + 2, padded - 2);
            if (b == 1)
                maxInto(next + 1, prev + 1, padded - 2);
        }
    };

    out.fill(0);
    // Loads all but the last row of the first window; each output row then brings in the one row
    // that comes into reach.
    for (int sy = 0; sy < reach; ++sy)
        enter(sy);
    for (int y = 0; y < height; ++y) {
        enter(y + reach);
        uchar *line = out.scanLine(y);
        for (int dy = -reach; dy <= reach; ++dy) {
            const int sy = y + dy;
            if (sy < 0 || sy >= height || !inked(sy))
                continue;
            // Only columns within reach of the row's ink can change.
            const auto columns = [&](int from, int to, const auto &apply) {
                from = std::max(from, 0);
                to = std::min(to, width - 1);
                if (from <= to)
                    apply(from, to - from + 1);
            };
            const KernelRow &row = kernel[dy + reach];
            if (row.disk >= 0) {
                const uchar *spread = level(sy, row.disk) + reach;
                columns(first[sy] - row.disk, last[sy] + row.disk, [&](int x, int count) {
                    maxInto(line + x, spread + x, count);
                });
            }
            const uchar *plain = level(sy, 0) + reach;
            // Output column x reads source column x + dx, so ink from first to last shows at first
            // − dx to last − dx.
            for (const auto &[dx, weight] : row.rim)
                columns(first[sy] - dx, last[sy] - dx, [&](int x, int count) {
                    maxLessInto(line + x, plain + x + dx, weight, count);
                });
        }
    }
}

// Paints the colour with the mask's values as its alpha.
void fillThrough(QImage &target, const QImage &mask, const QColor &color)
{
    // One entry per alpha value saves premultiplying every pixel. Target and mask must have the
    // same size, and the target must be premultiplied 32-bit, since its lines are written as QRgb.
    std::array<QRgb, 256> shades;
    for (int a = 0; a < 256; ++a)
        shades[a] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
    const int width = target.width();
    const int height = target.height();
    for (int y = 0; y < height; ++y) {
        const uchar *alpha = mask.constScanLine(y);
        auto *line = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = shades[alpha[x]];
    }
}

} // namespace

OwlFrames::OwlFrames(MascotMood mood, bool moving)
    : OwlFrames(imageName(mood), moving ? loopData(mood) : std::nullopt, DefaultKeptBytes)
{}

OwlFrames::OwlFrames(const QString &stillName,
                     const std::optional<QByteArray> &gif,
                     qsizetype keptBytes)
    : m_stillName(stillName)
    , m_keptBytes(keptBytes)
{
    if (!gif)
        return;
    const std::optional<QList<std::optional<double>>> delays = gifFrameDelays(*gif);
    if (!delays || delays->isEmpty())
        return;
    // Must be set before openSource(), whose buffer reads from this member.
    m_gif = *gif;
    if (!openSource() || m_source->size().isEmpty()) {
        m_source.reset();
        return;
    }
    m_canvas = m_source->size();
    m_timing = OwlFrameTiming(*delays);
}

// Defined here because the header only forward-declares QBuffer and QImageReader, and the
// unique_ptr members need the full types to delete them.
OwlFrames::~OwlFrames() = default;

// Starts again from the first frame. The old reader goes before its buffer is rewound, and
// m_nextIndex returns to 0 with the new one. On failure m_source stays null, so decode() gives
// null and frame() turns to the still picture.
bool OwlFrames::openSource()
{
    m_source.reset();
    if (!m_buffer) {
        m_buffer = std::make_unique<QBuffer>(&m_gif);
        m_buffer->open(QIODevice::ReadOnly);
    }
    m_buffer->seek(0);
    auto reader = std::make_unique<QImageReader>(m_buffer.get(), QByteArrayLiteral("gif"));
    if (!reader->canRead())
        return false;
    m_source = std::move(reader);
    m_nextIndex = 0;
    return true;
}

QImage OwlFrames::frame(double t, int maxPixels)
{
    if (maxPixels < 1)
        return {};
    const int index = m_timing.frameAt(t);
    // Also holds null results and frames that did not fit the budget, so asking again for the same
    // frame and size costs no decode.
    if (m_current && m_current->index == index && m_current->pixels == maxPixels)
        return m_current->image;
    // A new size drops the kept frames and their byte count together.
    if (maxPixels != m_kept.pixels)
        m_kept = {maxPixels, {}, 0};
    if (const auto kept = m_kept.frames.constFind(index); kept != m_kept.frames.cend()) {
        m_current = Current{index, maxPixels, *kept};
        return *kept;
    }

    ++m_decodes;
    QImage picture = decode(index, maxPixels);
    if (picture.isNull())
        picture = stillPicture(m_stillName, maxPixels);
    const QImage result = picture.isNull() ? QImage() : outlined(picture, maxPixels);
    m_current = Current{index, maxPixels, result};
    // Nothing is evicted: once the budget is full, further frames are decoded each time they come
    // round. A 256 × 256 frame takes 262,144 bytes, so the default 20 MiB hold 80 of them.
    if (!result.isNull() && m_kept.bytes + result.sizeInBytes() <= m_keptBytes) {
        m_kept.frames.insert(index, result);
        m_kept.bytes += result.sizeInBytes();
    }
    return result;
}

// Reads forward from m_nextIndex to the wanted frame. With 5 next, asking for 7 reads 5 and 6 and
// returns 7; asking for 3 reopens the GIF and reads 0 to 3.
QImage OwlFrames::decode(int index, int maxPixels)
{
    if (!m_source || (index < m_nextIndex && !openSource()))
        return {};
    // Capped at 1, so a small canvas is never enlarged; 400 × 300 at 200 pixels gives 200 × 150.
    const qreal factor = std::min<qreal>(qreal(maxPixels)
                                             / std::max(m_canvas.width(), m_canvas.height()),
                                         1);
    const QSize size(std::max(1, qRound(m_canvas.width() * factor)),
                     std::max(1, qRound(m_canvas.height() * factor)));
    while (m_nextIndex <= index) {
        // Earlier frames are read only for what they leave on the canvas: unscaled.
        m_source->setScaledSize(m_nextIndex == index ? size : QSize());
        const QImage image = m_source->read();
        if (image.isNull()) {
            m_nextIndex = INT_MAX; // the next frame starts over from the first
            return {};
        }
        if (m_nextIndex++ == index)
            return image;
    }
    return {};
}

QImage OwlFrames::outlined(const QImage &image, int maxPixels)
{
    if (image.isNull() || maxPixels < 1)
        return {};
    // A decoded frame already fits and stays at factor 1; a bundled still picture arrives at its
    // own size and is scaled here.
    const qreal factor = std::min<qreal>(qreal(maxPixels) / std::max(image.width(), image.height()),
                                         1);
    const QSize size(std::max(1, qRound(image.width() * factor)),
                     std::max(1, qRound(image.height() * factor)));
    QImage silhouette(size, QImage::Format_Alpha8);
    QImage grown(size, QImage::Format_Alpha8);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (silhouette.isNull() || grown.isNull() || result.isNull())
        return {};

    // New QImage memory is uninitialised, so it is cleared before the picture's alpha is painted
    // in.
    silhouette.fill(0);
    QPainter painter(&silhouette);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), image);
    painter.end();

    // The radius follows the scaled size, so the outline keeps its share of the picture: 2.8
    // pixels at 200.
    dilate(silhouette, grown, OutlineShare * std::max(size.width(), size.height()));
    fillThrough(result, grown, outlineColor());

    painter.begin(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), image);
    painter.end();
    return result;
}

// A bundled file that cannot be read is passed over for the next match. Bundled pictures come back
// at their own size, which outlined() then reduces; maxPixels only sets the size of our own
// drawing.
QImage OwlFrames::stillPicture(const QString &name, int maxPixels)
{
    // Bundled artwork wins, under any suffix. The folder is listed rather
    // than the reader left to guess: guessing loads every image plugin.
    const QDir bundled(QStringLiteral(":/owl"));
    for (const QString &file : bundled.entryList({name + QStringLiteral(".*")}, QDir::Files)) {
        if (const QImage image = QImageReader(bundled.filePath(file)).read(); !image.isNull())
            return image;
    }
    for (const MascotMood mood : allMascotMoods)
        if (imageName(mood) == name)
            return OwlArt::picture(mood, maxPixels);
    return {};
}

std::optional<QByteArray> OwlFrames::loopData(MascotMood mood)
{
    QFile file(QStringLiteral(":/owl/%1.gif").arg(loopName(mood)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
