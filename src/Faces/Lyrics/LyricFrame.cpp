#include "Faces/Lyrics/LyricFrame.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Regions.h"
#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Kit/Upscale.h"
#include "Faces/Kit/WideVectors.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#define VELMARCH_BYTE_SHUFFLES 1
#endif

namespace LyricDrawing {

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double smoothstep(double x)
{
    x = clamp01(x);
    return x * x * (3 - 2 * x);
}

double smootherstep(double x)
{
    x = clamp01(x);
    return x * x * x * (x * (6 * x - 15) + 10);
}

namespace {

// A drawn copy of a word: the word, its size on the screen, and for an
// exact copy its quarter-pixel offset. A resampled copy is drawn a step
// larger than asked and scaled down on the way. A copy is the word's
// coverage alone, laid in whatever colour the word is filled with.
struct CopyKey
{
    QString word;
    qint64 size = 0; // 1/1024 pixels per em when exact, else the step
    bool exact = false;
    int quarterX = 0;
    int quarterY = 0;

    bool operator==(const CopyKey &) const = default;
};

size_t qHash(const CopyKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.word, key.size, key.exact, key.quarterX, key.quarterY);
}

// A word standing still is laid over from a copy drawn at its exact size and
// a quarter pixel from where it falls at most: the copy's key and the whole
// pixel it is laid at.
struct ExactPlace
{
    CopyKey key;
    QPoint whole;
};

ExactPlace exactPlace(const QString &word, double scale, QPointF at)
{
    const QPointF quarters(std::round(at.x() * 4), std::round(at.y() * 4));
    const QPoint whole(int(std::floor(quarters.x() / 4)), int(std::floor(quarters.y() / 4)));
    return {{word,
             qRound64(scale * 1024),
             true,
             int(quarters.x() - whole.x() * 4.0),
             int(quarters.y() - whole.y() * 4.0)},
            whole};
}

struct Copy
{
    QImage coverage; // a byte a pixel
    QPointF offset;  // of the copy's corner from where the word's centre falls
    // Each row's first and last columns drawn on; first past last for none.
    std::shared_ptr<const std::vector<std::pair<int, int>>> rows;
    qint64 used = 0; // when it was last drawn from
};

// Where each row of a coverage is drawn on.
std::shared_ptr<const std::vector<std::pair<int, int>>> drawnRows(const QImage &image)
{
    auto rows = std::make_shared<std::vector<std::pair<int, int>>>();
    rows->reserve(std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        int first = 0;
        while (first < image.width() && row[first] == 0)
            ++first;
        int last = image.width() - 1;
        while (last >= first && row[last] == 0)
            --last;
        rows->emplace_back(first, last);
    }
    return rows;
}

constexpr int CopyLimit = 1024;
// How many places words were asked for are counted towards standing still.
// Kept apart from the copies: a moving word asks at a new place every frame,
// and those counts crowding the copies out would have every copy drawn again.
constexpr int AskedLimit = 256;
// Copies are a byte a pixel: this holds the words of a few lines at each
// size they swell through.
constexpr qint64 CopyByteLimit = qint64(1) << 20;
// The largest word kept as a copy.
constexpr qint64 CopyPixelsEach = qint64(1) << 18;
// Resampled copies come in sizes 4 % apart: scaling down that little keeps
// the edges as crisp as the eye can tell while a word grows or shrinks.
constexpr double SizeStep = 1.04;
// A word asked for at one size this many frames running is standing still.
constexpr int StillAfter = 3;
// Up to 12 % down, smooth scaling still looks crisp.
constexpr int ReuseSteps = 3;
// New resampled copies are drawn this many steps up.
constexpr int GrowSteps = 2;

QHash<CopyKey, Copy> &copies()
{
    static QHash<CopyKey, Copy> kept;
    return kept;
}

// How often each exact place has been asked for without a copy.
// By colour too: a word filled twice a frame in two colours is asked for
// twice at each place, yet stands still no sooner.
using AskedKey = std::pair<CopyKey, QRgb>;

QHash<AskedKey, int> &askedFor()
{
    static QHash<AskedKey, int> asked;
    return asked;
}

qint64 s_copyBytes = 0;
qint64 s_copyUses = 0;
WordFills::Kind s_wordFills = WordFills::Copies;
// While a frame paints, the tables are not trimmed: which copy a word is
// drawn from must stay as it was when the frame was recorded.
int s_holding = 0;
QList<DrawnPiece> s_recorded;
qint64 s_recordings = 0;

void fillDirectly(QPainter &painter, const QPainterPath &outline, QPointF centre, double size)
{
    painter.save();
    painter.translate(centre);
    painter.scale(size, size);
    painter.setPen(Qt::NoPen);
    painter.drawPath(outline);
    painter.restore();
}

// Makes room for `bytes` more: the copies drawn from longest ago go first,
// down to three quarters of the bound, so the words on screen keep theirs
// while a growing word adds a copy a step.
void trimCopies(qint64 bytes)
{
    QHash<CopyKey, Copy> &kept = copies();
    if (s_copyBytes + bytes <= CopyByteLimit && kept.size() < CopyLimit)
        return;
    std::vector<std::pair<qint64, CopyKey>> byUse;
    byUse.reserve(std::size_t(kept.size()));
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        byUse.emplace_back(it->used, it.key());
    std::sort(byUse.begin(), byUse.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    for (const auto &[used, key] : byUse) {
        if (s_copyBytes + bytes <= CopyByteLimit * 3 / 4 && kept.size() < CopyLimit * 3 / 4)
            break;
        const auto it = kept.constFind(key);
        s_copyBytes -= it->coverage.sizeInBytes();
        kept.erase(it);
    }
}

// The word at `scale` pixels per em in an image, its centre `shift` from a
// whole pixel; null when too large to keep.
std::optional<Copy> drawCopy(const Glyphs::Word &word, double scale, QPointF shift)
{
    const QRectF box(word.bounds.left() * scale + shift.x(),
                     word.bounds.top() * scale + shift.y(),
                     word.bounds.width() * scale,
                     word.bounds.height() * scale);
    const QRect area = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.isEmpty() || qint64(area.width()) * area.height() > CopyPixelsEach)
        return std::nullopt;
    // Rows of whole 32-bit words.
    const qint64 bytes = qint64((area.width() + 3) / 4 * 4) * area.height();
    if (!s_holding)
        trimCopies(bytes);
    // Drawn in colour and its coverage kept: Qt fills a path on a picture
    // of coverage alone through its pooled threads.
    QImage drawn(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return std::nullopt;
    drawn.fill(Qt::transparent);
    {
        QImage canvas = standIn(drawn);
        QPainter inner(&canvas);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.translate(shift - QPointF(area.topLeft()));
        inner.scale(scale, scale);
        inner.setPen(Qt::NoPen);
        inner.setBrush(Qt::white);
        inner.drawPath(word.path);
    }
    const QImage image = drawn.convertToFormat(QImage::Format_Alpha8);
    if (image.isNull())
        return std::nullopt;
    s_copyBytes += image.sizeInBytes();
    return Copy{image, QPointF(area.topLeft()) - shift, drawnRows(image)};
}

// Where each pixel of a scaled run samples its source: two neighbours, the
// weight of the second of 256, as the painter's smooth scaling picks them.
struct Samples
{
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::uint32_t> weight;

    // Pixels from..from+count of a picture `length` source pixels long
    // scaled by `scale` with its start at `origin`.
    void prepare(int from, int count, double origin, double scale, int length)
    {
        first.resize(std::size_t(count));
        second.resize(std::size_t(count));
        weight.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const double at = (from + i + 0.5 - origin) / scale;
            const qint64 fixed = qint64(std::floor(at * 65536)) - 32768;
            const int low = int(fixed >> 16);
            first[std::size_t(i)] = std::clamp(low, 0, length - 1);
            second[std::size_t(i)] = std::clamp(low + 1, 0, length - 1);
            weight[std::size_t(i)] = std::uint32_t((fixed & 0xffff) >> 8);
        }
    }
};

// Two rows of bytes mixed, the second taking b of 256.
VELMARCH_WIDE_VECTORS void mixRows(const std::uint8_t *__restrict top,
                                   const std::uint8_t *__restrict bottom,
                                   std::uint8_t *__restrict out,
                                   int bytes,
                                   std::uint16_t b)
{
    const std::uint16_t a = std::uint16_t(256 - b);
    for (int i = 0; i < bytes; ++i)
        out[i] = std::uint8_t((top[i] * a + bottom[i] * b + 128) >> 8);
}

using DirectPixels::byteMul;

// An opaque colour at each coverage: the premultiplied pixels of a copy.
VELMARCH_WIDE_VECTORS void colourAlpha(const std::uint8_t *__restrict alpha,
                                       QRgb *__restrict row,
                                       int width,
                                       QRgb colour)
{
    for (int x = 0; x < width; ++x)
        row[x] = byteMul(colour, alpha[x]);
}

// An opaque colour at each coverage, taken `strength` of 256: the
// premultiplied pixel a copy's coverage is laid over as, looked up.
struct Shades
{
    std::uint32_t of[256];

    Shades(std::uint32_t colour, std::uint32_t strength)
    {
        for (std::uint32_t c = 0; c < 256; ++c) {
            std::uint32_t x = byteMul(colour, c);
            if (strength < 256)
                x = ((((x & 0xff00ff) * strength) >> 8) & 0xff00ff)
                    | ((((x >> 8) & 0xff00ff) * strength) & 0xff00ff00);
            of[c] = x;
        }
    }
};

// Pixels of a colour laid over by a coverage each, in one pass in wide
// vectors.
VELMARCH_WIDE_VECTORS void colourRun(std::uint32_t *__restrict target,
                                     const std::uint8_t *__restrict coverage,
                                     int count,
                                     const std::uint32_t *__restrict shades)
{
    for (int i = 0; i < count; ++i) {
        target[i] = DirectPixels::over(shades[coverage[i]], target[i]);
    }
}

// A one-colour copy laid over the target unscaled, its corner at `origin`,
// taken `alpha` of 256: as the painter lays the copy drawn in the colour.
void layCoverage(const DirectPixels::Target &target,
                 const QImage &coverage,
                 QPoint origin,
                 QRgb colour,
                 int alpha)
{
    const QRegion area = target.allowed & QRect(origin, coverage.size());
    if (area.isEmpty() || alpha <= 0)
        return;
    // A row coloured, then laid over in wide vectors.
    static std::vector<QRgb> row;
    row.resize(std::size_t(coverage.width()));
    auto *pixels = reinterpret_cast<std::uint32_t *>(target.image->bits());
    const qsizetype stride = target.image->bytesPerLine() / 4;
    for (const QRect &part : area) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            colourAlpha(coverage.constScanLine(y - origin.y()) + (part.left() - origin.x()),
                        row.data(),
                        part.width(),
                        colour | 0xff000000u);
            DirectPixels::blendOver(pixels + qsizetype(y) * stride + part.left(),
                                    row.data(),
                                    part.width(),
                                    alpha);
        }
    }
}

// A copy drawn in an opaque colour, for painters that cannot be written into.
QImage coloured(const QImage &coverage, QRgb colour)
{
    QImage picture(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QRect whole = picture.rect();
    DirectPixels::Target target{&picture, {}, QRegion(whole), 256};
    layCoverage(target, coverage, QPoint(), colour, 256);
    return picture;
}

void colourOver(std::uint32_t *target, const std::uint8_t *coverage, int count, const Shades &shades)
{
    // Most of a word's box is bare between its strokes, and a bare pixel
    // leaves the target as it is: runs of them are passed over whole.
    constexpr int Chunk = 16;
    int from = 0;
    int i = 0;
    for (; i + Chunk <= count; i += Chunk) {
        std::uint64_t halves[2];
        std::memcpy(halves, coverage + i, sizeof halves);
        if ((halves[0] | halves[1]) != 0)
            continue;
        if (i > from)
            colourRun(target + from, coverage + from, i - from, shades.of);
        from = i + Chunk;
    }
    if (count > from)
        colourRun(target + from, coverage + from, count - from, shades.of);
}

#if defined(VELMARCH_BYTE_SHUFFLES)
// Eight scaled pixels at a time, where they sample at most sixteen source
// bytes from one: the byte of each pair picked by one shuffle, the pair
// mixed in sixteen bits. The same sums as one pixel at a time.
struct Across8
{
    std::vector<int> base; // of each group of eight, its first source byte
    // Sixteen bytes each, as a vector is loaded.
    struct alignas(16) Lanes
    {
        std::uint8_t bytes[16];
    };
    std::vector<Lanes> picks;   // of each group, where each pixel samples its pair
    std::vector<Lanes> weights; // of each group, the weights of the second in 16 bits

    // The groups of the columns sampled; false where they reach too far.
    bool prepare(const Samples &across)
    {
        const int count = int(across.first.size());
        const int groups = count / 8;
        base.resize(std::size_t(groups));
        picks.resize(std::size_t(groups));
        weights.resize(std::size_t(groups));
        for (int g = 0; g < groups; ++g) {
            const int from = across.first[std::size_t(g * 8)];
            Lanes &pick = picks[std::size_t(g)];
            std::uint16_t weight[8];
            for (int k = 0; k < 8; ++k) {
                const std::size_t i = std::size_t(g * 8 + k);
                const int first = across.first[i] - from;
                const int second = across.second[i] - from;
                if (first < 0 || second > 15)
                    return false;
                pick.bytes[2 * k] = std::uint8_t(first);
                pick.bytes[2 * k + 1] = std::uint8_t(second);
                weight[k] = std::uint16_t(across.weight[i]);
            }
            base[std::size_t(g)] = from;
            std::memcpy(weights[std::size_t(g)].bytes, weight, sizeof weight);
        }
        return true;
    }
};

// Groups from..to of a row, the source starting at `column` (readable for
// sixteen bytes past every group's first).
__attribute__((target("ssse3"))) void acrossGroups(
    const Across8 &groups, int from, int to, const std::uint8_t *column, std::uint8_t *out)
{
    const __m128i full = _mm_set1_epi16(256);
    const __m128i low = _mm_set1_epi16(0x00ff);
    for (int g = from; g < to; ++g) {
        const __m128i source = _mm_loadu_si128(
            reinterpret_cast<const __m128i *>(column + groups.base[std::size_t(g)]));
        const __m128i pairs = _mm_shuffle_epi8(source,
                                               _mm_load_si128(reinterpret_cast<const __m128i *>(
                                                   groups.picks[std::size_t(g)].bytes)));
        const __m128i w = _mm_load_si128(
            reinterpret_cast<const __m128i *>(groups.weights[std::size_t(g)].bytes));
        const __m128i first = _mm_and_si128(pairs, low);
        const __m128i second = _mm_srli_epi16(pairs, 8);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(first, _mm_sub_epi16(full, w)),
                                          _mm_mullo_epi16(second, w));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + g * 8),
                         _mm_packus_epi16(_mm_srli_epi16(sum, 8), _mm_setzero_si128()));
    }
}

bool byteShuffles()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// A kept copy of one colour scaled smoothly straight into the target's
// pixels, its corner at `origin` (the image's pixels), each pixel taken
// `alpha` of 256: what the painter's smooth scaled drawing gives, without its
// hand-off of large draws to Qt's shared threads. Its coverage alone is
// scaled, and coloured on the way out.
void scaleOver(const DirectPixels::Target &target,
               const QImage &coverage,
               const std::vector<std::pair<int, int>> &drawn,
               QPointF origin,
               double scale,
               QRgb colour,
               int alpha)
{
    if (coverage.isNull() || coverage.depth() != 8 || !(scale > 0) || alpha <= 0)
        return;
    const QRect reach = QRectF(origin, QSizeF(coverage.size()) * scale).toAlignedRect();
    const QRegion area = target.allowed & reach;
    if (area.isEmpty())
        return;
    const Shades shades(colour | 0xff000000u, std::uint32_t(std::clamp(alpha, 0, 256)));
    static Samples across;
    static Samples down;
    static std::vector<std::uint8_t> mixed;
    static std::vector<std::uint8_t> covered;
    auto *pixels = reinterpret_cast<std::uint32_t *>(target.image->bits());
    const qsizetype stride = target.image->bytesPerLine() / 4;
    // Where every column and row of the whole reach samples, once: a clip
    // of many bands cuts the word into many parts.
    const QRect bounds = area.boundingRect();
    across.prepare(bounds.left(), bounds.width(), origin.x(), scale, coverage.width());
    down.prepare(bounds.top(), bounds.height(), origin.y(), scale, coverage.height());
    covered.resize(std::size_t(bounds.width()));
#if defined(VELMARCH_BYTE_SHUFFLES)
    static Across8 groups;
    const bool grouped = byteShuffles() && groups.prepare(across);
#endif
    for (const QRect &part : area) {
        const int left = part.left() - bounds.left();
        const auto firsts = across.first.begin() + left;
        const auto seconds = across.second.begin() + left;
        for (int j = 0; j < part.height(); ++j) {
            const std::size_t at = std::size_t(part.top() + j - bounds.top());
            const int y1 = down.first[at];
            const int y2 = down.second[at];
            const std::uint32_t wy = down.weight[at];
            // Only the columns near where the two source rows are drawn on:
            // most of a word's box is clear.
            int lo = INT_MAX;
            int hi = -1;
            for (const int y : {y1, wy > 0 ? y2 : y1}) {
                const auto [first, last] = drawn[std::size_t(y)];
                if (first <= last) {
                    lo = std::min(lo, first);
                    hi = std::max(hi, last);
                }
            }
            if (hi < 0)
                continue;
            const int begin = int(std::lower_bound(seconds, seconds + part.width(), lo)
                                  - across.second.begin());
            const int end = int(std::upper_bound(firsts, firsts + part.width(), hi)
                                - across.first.begin());
            if (begin >= end)
                continue;
            const int count = end - begin;
            // Down first, over the source columns the run reaches, then
            // across: each source pixel is mixed once.
            const int from = across.first[std::size_t(begin)];
            const int to = across.second[std::size_t(end - 1)];
            const std::uint8_t *column = coverage.constScanLine(y1) + from;
            // Room past the run for reading sixteen bytes at once.
            mixed.resize(std::size_t(to - from + 1) + 16);
            if (wy > 0) {
                mixRows(column,
                        coverage.constScanLine(y2) + from,
                        mixed.data(),
                        to - from + 1,
                        std::uint16_t(wy));
                column = mixed.data();
            }
#if defined(VELMARCH_BYTE_SHUFFLES)
            else if (grouped) {
                std::memcpy(mixed.data(), column, std::size_t(to - from + 1));
                column = mixed.data();
            }
#endif
            column -= from;
            // Across in one pass through plain pointers: through the kept
            // tables' members every index was loaded afresh.
            const int *firstOf = across.first.data();
            const int *secondOf = across.second.data();
            const std::uint32_t *weightOf = across.weight.data();
            std::uint8_t *out = covered.data() - begin;
            int i = begin;
            const auto one = [&](int i) {
                const std::uint32_t w = weightOf[i];
                out[i] = std::uint8_t((column[firstOf[i]] * (256 - w) + column[secondOf[i]] * w)
                                      >> 8);
            };
#if defined(VELMARCH_BYTE_SHUFFLES)
            if (grouped) {
                for (; i < end && i % 8 != 0; ++i)
                    one(i);
                const int groupsEnd = end / 8;
                if (i / 8 < groupsEnd) {
                    acrossGroups(groups, i / 8, groupsEnd, column, out);
                    i = groupsEnd * 8;
                }
            }
#endif
            for (; i < end; ++i)
                one(i);
            colourOver(pixels + qsizetype(part.top() + j) * stride + bounds.left() + begin,
                       covered.data(),
                       count,
                       shades);
        }
    }
}

// A linear gradient of one colour whose alpha alone changes: a wipe.
bool fadesOneColour(const QBrush &brush)
{
    if (brush.style() != Qt::LinearGradientPattern || !brush.gradient()
        || brush.gradient()->coordinateMode() != QGradient::LogicalMode)
        return false;
    const QGradientStops stops = brush.gradient()->stops();
    if (stops.isEmpty())
        return false;
    for (const QGradientStop &stop : stops) {
        if (stop.second.rgb() != stops.first().second.rgb())
            return false;
    }
    return true;
}

// The word in the gradient's colour from a copy, faded by the gradient's
// alpha in a scratch picture the size of the word.
void fadeWord(QPainter &painter, const Glyphs::Word &word, QPointF centre, double size)
{
    const QBrush brush = painter.brush();
    const QTransform transform = painter.transform();
    const QRect area = transform
                           .mapRect(QRectF(centre.x() + word.bounds.left() * size,
                                           centre.y() + word.bounds.top() * size,
                                           word.bounds.width() * size,
                                           word.bounds.height() * size))
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2);
    static QImage scratch;
    if (area.isEmpty() || qint64(area.width()) * area.height() > (qint64(16) << 20)) {
        fillDirectly(painter, word.path, centre, size);
        return;
    }
    if (scratch.width() < area.width() || scratch.height() < area.height())
        scratch = QImage(area.size().expandedTo(scratch.size()),
                         QImage::Format_ARGB32_Premultiplied);
    {
        QPainter inner(&scratch);
        inner.setCompositionMode(QPainter::CompositionMode_Source);
        inner.fillRect(QRect(QPoint(), area.size()), Qt::transparent);
        inner.setCompositionMode(QPainter::CompositionMode_SourceOver);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setTransform(transform * QTransform::fromTranslate(-area.left(), -area.top()));
        QColor plain = brush.gradient()->stops().first().second;
        plain.setAlpha(255);
        inner.setBrush(plain);
        fillWord(inner, word, centre, size);
        // The gradient lies in the word's own units, as the brush did.
        inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        inner.translate(centre);
        inner.scale(size, size);
        inner.fillRect(inner.transform().inverted().mapRect(QRectF(QPointF(), area.size())), brush);
    }
    // Straight into the window's image where it can be: through the
    // painter, a paint clipped to many rectangles first builds a table of
    // the clip's spans for every row it covers, a megabyte each time.
    if (const auto target = DirectPixels::target(painter, DirectPixels::Use::Blend, true)) {
        const QPointF device = target->transform.map(QPointF()) - transform.map(QPointF());
        DirectPixels::layOver(*target,
                              scratch,
                              area.topLeft() + QPoint(qRound(device.x()), qRound(device.y())),
                              QRect(QPoint(), area.size()));
        return;
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), scratch, QRect(QPoint(), area.size()));
    painter.restore();
}

// Whether a copy of the word at `scale` pixels per em is small enough to keep.
bool copyFits(const Glyphs::Word &word, double scale)
{
    const QRect area = QRectF(word.bounds.left() * scale,
                              word.bounds.top() * scale,
                              word.bounds.width() * scale,
                              word.bounds.height() * scale)
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2);
    return !area.isEmpty() && qint64(area.width()) * area.height() <= CopyPixelsEach;
}

// How fillWord will draw the word as the tables stand: from its outline (0),
// an exact copy (1) or the resampled copy of a step (2, the step); faded
// words (3) depend on more than that and count as new every time.
std::pair<int, qint64> howFilled(const QPainter &painter,
                                 const Glyphs::Word &word,
                                 QPointF centre,
                                 double size)
{
    const QTransform &transform = painter.transform();
    const QBrush &brush = painter.brush();
    if ((brush.style() != Qt::SolidPattern && !fadesOneColour(brush))
        || transform.type() > QTransform::TxScale || transform.m11() != transform.m22()
        || transform.m11() <= 0 || word.key.isEmpty() || !(size > 0))
        return {0, 0};
    if (brush.style() != Qt::SolidPattern)
        return {3, ++s_recordings};
    const double scale = transform.m11() * size;
    const QPointF at = transform.map(centre);
    QColor colour = brush.color();
    colour.setAlpha(255);
    const QHash<CopyKey, Copy> &kept = copies();
    const auto [exactKey, whole] = exactPlace(word.key, scale, at);
    if (kept.contains(exactKey))
        return {1, 0};
    const auto count = askedFor().constFind({exactKey, colour.rgba()});
    if (count != askedFor().constEnd() && *count + 1 >= StillAfter && copyFits(word, scale))
        return {1, 0};
    const double step = std::ceil(std::log(scale) / std::log(SizeStep) - 1e-9);
    for (int larger = 0; larger <= ReuseSteps; ++larger) {
        if (kept.contains({word.key, qint64(step) + larger, false, 0, 0}))
            return {2, qint64(step) + larger};
    }
    if (!copyFits(word, std::pow(SizeStep, step + GrowSteps)))
        return {0, 0};
    return {2, qint64(step) + GrowSteps};
}

// Where the painter draws inside `box` (its logical coordinates), in the
// device's pixels with room for smoothing, and what its clip is.
QRect reachOf(const QPainter &painter, const QRectF &box, QRectF &clip)
{
    QRect reach = painter.transform().mapRect(box).toAlignedRect().adjusted(-3, -3, 3, 3);
    if (painter.hasClipping()) {
        clip = painter.transform().mapRect(painter.clipBoundingRect());
        reach &= clip.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return reach;
}

size_t hashOf(const QTransform &t)
{
    return qHashMulti(0, t.m11(), t.m22(), t.dx(), t.dy());
}

size_t hashOf(const QRectF &r)
{
    return qHashMulti(0, r.x(), r.y(), r.width(), r.height());
}

} // namespace

void fillWord(QPainter &painter, const Glyphs::Word &word, QPointF centre, double size)
{
    if (s_wordFills == WordFills::Record) {
        QRectF clip;
        const QRect reach = reachOf(painter,
                                    QRectF(centre.x() + word.bounds.left() * size,
                                           centre.y() + word.bounds.top() * size,
                                           word.bounds.width() * size,
                                           word.bounds.height() * size),
                                    clip);
        const auto [how, detail] = howFilled(painter, word, centre, size);
        const QBrush &brush = painter.brush();
        s_recorded.append({reach,
                           qHashMulti(0,
                                      word.key,
                                      hashOf(word.bounds),
                                      centre.x(),
                                      centre.y(),
                                      size,
                                      hashOf(painter.transform()),
                                      int(brush.style()),
                                      brush.color().rgba(),
                                      painter.opacity(),
                                      hashOf(clip),
                                      how,
                                      detail)});
        return;
    }
    const QTransform &transform = painter.transform();
    const QBrush &brush = painter.brush();
    // Big antialiased outlines are slow to fill, and the same word comes
    // back frame after frame: plain colours on an unrotated painter are
    // drawn from kept copies.
    if (s_wordFills == WordFills::Outlines
        || (brush.style() != Qt::SolidPattern && !fadesOneColour(brush))
        || transform.type() > QTransform::TxScale || transform.m11() != transform.m22()
        || transform.m11() <= 0 || word.key.isEmpty() || !(size > 0)) {
        fillDirectly(painter, word.path, centre, size);
        return;
    }
    if (brush.style() != Qt::SolidPattern) {
        fadeWord(painter, word, centre, size);
        return;
    }
    const double scale = transform.m11() * size;
    const QPointF at = transform.map(centre);
    QColor colour = brush.color();
    const double alpha = colour.alphaF();
    colour.setAlpha(255);
    QHash<CopyKey, Copy> &kept = copies();

    // Standing still, the word is laid over from an exact copy, a quarter
    // pixel from where it falls at most.
    const auto [exactKey, whole] = exactPlace(word.key, scale, at);
    auto exact = kept.find(exactKey);
    if (exact == kept.end()) {
        QHash<AskedKey, int> &asked = askedFor();
        const AskedKey askedKey{exactKey, colour.rgba()};
        auto count = asked.find(askedKey);
        if (count == asked.end()) {
            if (asked.size() >= AskedLimit && !s_holding)
                asked.clear();
            asked.insert(askedKey, 0);
        } else if (++*count >= StillAfter) {
            asked.erase(count);
            const QPointF shift(exactKey.quarterX / 4.0, exactKey.quarterY / 4.0);
            // Drawing may empty the table.
            if (const std::optional<Copy> drawn = drawCopy(word, scale, shift))
                exact = kept.insert(exactKey, *drawn);
        }
    }
    if (exact != kept.end()) {
        exact->used = ++s_copyUses;
        const QPoint corner = whole
                              + (exact->offset
                                 + QPointF(exactKey.quarterX / 4.0, exactKey.quarterY / 4.0))
                                    .toPoint();
        // Laid in the device's pixels: a layer's painter drawn smaller is
        // written into as well as a window's.
        painter.save();
        painter.resetTransform();
        if (auto target = DirectPixels::target(painter, DirectPixels::Use::Blend)) {
            const QPointF device = target->transform.map(QPointF());
            layCoverage(*target,
                        exact->coverage,
                        corner + QPoint(qRound(device.x()), qRound(device.y())),
                        colour.rgba(),
                        int(std::lround(target->opacity * alpha)));
        } else {
            painter.setOpacity(painter.opacity() * alpha);
            painter.drawImage(corner, coloured(exact->coverage, colour.rgba()));
        }
        painter.restore();
        return;
    }
    // Growing or shrinking: a copy a step larger, scaled down smoothly.
    const double step = std::ceil(std::log(scale) / std::log(SizeStep) - 1e-9);
    const double stepScale = std::pow(SizeStep, step);
    CopyKey stepKey{word.key, qint64(step), false, 0, 0};
    auto resampled = kept.find(stepKey);
    // A shrinking word makes do with a copy a few steps larger for a while.
    for (int larger = 1; resampled == kept.end() && larger <= ReuseSteps; ++larger) {
        const CopyKey largerKey{word.key, qint64(step) + larger, false, 0, 0};
        resampled = kept.find(largerKey);
        if (resampled != kept.end())
            stepKey = largerKey;
    }
    if (resampled == kept.end()) {
        // Drawn a little larger than asked, so a word that grows keeps it for
        // the next steps too, as a shrinking word does.
        stepKey.size = qint64(step) + GrowSteps;
        std::optional<Copy> drawn = drawCopy(word,
                                             stepScale * std::pow(SizeStep, GrowSteps),
                                             QPointF());
        if (!drawn) {
            fillDirectly(painter, word.path, centre, size);
            return;
        }
        resampled = kept.insert(stepKey, *drawn);
    }
    resampled->used = ++s_copyUses;
    const double shrink = scale / std::pow(SizeStep, double(stepKey.size));
    if (auto target = DirectPixels::target(painter, DirectPixels::Use::Blend, true)) {
        // As for an exact copy: the device's own offset added to `at`.
        const QPointF device = target->transform.map(QPointF())
                               - painter.transform().map(QPointF());
        scaleOver(*target,
                  resampled->coverage,
                  *resampled->rows,
                  at + device + resampled->offset * shrink,
                  shrink,
                  colour.rgba(),
                  int(std::lround(target->opacity * alpha)));
        return;
    }
    painter.save();
    painter.setTransform(QTransform(shrink, 0, 0, shrink, at.x(), at.y()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * alpha);
    painter.drawImage(resampled->offset, coloured(resampled->coverage, colour.rgba()));
    painter.restore();
}

WordFills::WordFills(Kind kind)
    : m_before(s_wordFills)
{
    s_wordFills = kind;
    if (kind == Record) {
        s_recorded.clear();
        // Trimmed now, if need be, so that no paint of the recorded frame
        // trims them.
        trimCopies(0);
        if (askedFor().size() >= AskedLimit)
            askedFor().clear();
    }
}

QList<DrawnPiece> WordFills::recorded() const
{
    return s_recorded;
}

HeldCopies::HeldCopies()
{
    ++s_holding;
}

HeldCopies::~HeldCopies()
{
    --s_holding;
}

WordFills::~WordFills()
{
    s_wordFills = m_before;
}

void forgetCopies()
{
    copies().clear();
    s_copyBytes = 0;
}

QImage standIn(QImage &image)
{
    return QImage(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
}

int wordCopyCount()
{
    return int(copies().size());
}

qint64 wordCopyBytes()
{
    return s_copyBytes;
}

namespace {

// Every pixel of a row or'd together: most rows of a layer are clear.
VELMARCH_WIDE_VECTORS QRgb rowUnion(const QRgb *__restrict row, int width)
{
    QRgb any = 0;
    for (int x = 0; x < width; ++x)
        any |= row[x];
    return any;
}

} // namespace

QRect drawnBounds(const QImage &layer)
{
    const int width = layer.width();
    const int height = layer.height();
    int top = height;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        // Most rows are empty: one pass over them without stopping.
        if (qAlpha(rowUnion(row, width)) == 0)
            continue;
        int first = 0;
        while (qAlpha(row[first]) == 0)
            ++first;
        int last = width - 1;
        while (last > first && qAlpha(row[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

namespace {

// Blue, green and red bytes to opaque 32-bit pixels: four bytes read at
// once but for the last pixel, whose fourth may lie past the picture.
#if defined(VELMARCH_BYTE_SHUFFLES)
// Four pixels a shuffle; sixteen bytes are read for twelve, so the last
// five pixels are left to the plain loop.
__attribute__((target("ssse3"))) int unpackBgrShuffled(const uchar *__restrict from,
                                                       std::uint32_t *__restrict to,
                                                       int count)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 6 <= count; i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i),
                         _mm_or_si128(_mm_shuffle_epi8(bytes, order), alpha));
    }
    return i;
}
#endif

void unpackBgr(const uchar *__restrict from, std::uint32_t *__restrict to, int count)
{
    int i = 0;
#if defined(VELMARCH_BYTE_SHUFFLES)
    if (byteShuffles())
        i = unpackBgrShuffled(from, to, count);
#endif
    for (; i + 1 < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + 3 * i, 4);
        to[i] = pixel | 0xff000000u;
    }
    for (; i < count; ++i)
        to[i] = 0xff000000u | from[3 * i] | std::uint32_t(from[3 * i + 1]) << 8
                | std::uint32_t(from[3 * i + 2]) << 16;
}

VELMARCH_WIDE_VECTORS void markDrawn(const QRgb *__restrict row,
                                     std::uint8_t *__restrict mark,
                                     int width)
{
    for (int x = 0; x < width; ++x)
        mark[x] |= std::uint8_t(row[x] >> 24 != 0);
}

VELMARCH_WIDE_VECTORS void markChanged(const QRgb *__restrict row,
                                       const QRgb *__restrict before,
                                       std::uint8_t *__restrict mark,
                                       int width)
{
    for (int x = 0; x < width; ++x)
        mark[x] |= std::uint8_t(row[x] != before[x]);
}

VELMARCH_WIDE_VECTORS std::uint8_t anyMarked(const std::uint8_t *__restrict marks, int width)
{
    std::uint8_t any = 0;
    for (int x = 0; x < width; ++x)
        any |= marks[x];
    return any;
}

VELMARCH_WIDE_VECTORS void orMarks(std::uint8_t *__restrict into,
                                   const std::uint8_t *__restrict marks,
                                   int width)
{
    for (int x = 0; x < width; ++x)
        into[x] |= marks[x];
}

// The runs of a layer's columns near marked ones, band by band; `mark`
// marks a row's columns in its band's marks.
template<typename Mark>
QList<QRect> reachOf(const QSize &size, int rows, int gap, Mark mark)
{
    QList<QRect> reach;
    const int width = size.width();
    const int height = size.height();
    if (rows < 1 || width < 1 || height < 1)
        return reach;
    const int bands = (height + rows - 1) / rows;
    // Which columns each band draws in: one pass over every pixel, in order.
    std::vector<std::uint8_t> used(std::size_t(bands) * std::size_t(width), 0);
    for (int y = 0; y < height; ++y)
        mark(y, used.data() + std::size_t(y / rows) * std::size_t(width));
    // Most bands are clear, and so are their neighbours: those are passed.
    std::vector<std::uint8_t> any(std::size_t(bands) + 2, 0);
    for (int band = 0; band < bands; ++band)
        any[std::size_t(band) + 1] = anyMarked(used.data() + std::size_t(band) * std::size_t(width),
                                               width);
    std::vector<std::uint8_t> near(std::size_t(width) + 2);
    for (int band = 0; band < bands; ++band) {
        if (!(any[std::size_t(band)] | any[std::size_t(band) + 1] | any[std::size_t(band) + 2]))
            continue;
        // The band, its neighbours above and below, a column either side.
        std::fill(near.begin(), near.end(), 0);
        for (int b = std::max(0, band - 1); b <= std::min(bands - 1, band + 1); ++b)
            orMarks(near.data() + 1, used.data() + std::size_t(b) * std::size_t(width), width);
        const int top = band * rows;
        const int bottom = std::min(top + rows, height) - 1;
        int start = -1;
        int end = -1;
        for (int x = 0; x < width; ++x) {
            if (!(near[std::size_t(x)] | near[std::size_t(x) + 1] | near[std::size_t(x) + 2]))
                continue;
            if (start >= 0 && x - end > gap) {
                reach.append(QRect(QPoint(start, top), QPoint(end, bottom)));
                start = -1;
            }
            if (start < 0)
                start = x;
            end = x;
        }
        if (start >= 0)
            reach.append(QRect(QPoint(start, top), QPoint(end, bottom)));
    }
    return reach;
}

} // namespace

QList<QRect> drawnReach(const QImage &layer, int rows, int gap, const QRect &within)
{
    const QRect part = within.isNull() ? layer.rect() : within & layer.rect();
    return reachOf(layer.size(), rows, gap, [&](int y, std::uint8_t *marks) {
        if (y < part.top() || y > part.bottom())
            return;
        markDrawn(reinterpret_cast<const QRgb *>(layer.constScanLine(y)) + part.left(),
                  marks + part.left(),
                  part.width());
    });
}

QList<QRect> changedReach(
    const QImage &layer, const QImage &before, int rows, int gap, const QRect &within)
{
    if (layer.size() != before.size() || layer.depth() != 32 || before.depth() != 32)
        return {QRect(QPoint(), layer.size())};
    const QRect part = within.isNull() ? layer.rect() : within & layer.rect();
    return reachOf(layer.size(), rows, gap, [&](int y, std::uint8_t *marks) {
        if (y < part.top() || y > part.bottom())
            return;
        markChanged(reinterpret_cast<const QRgb *>(layer.constScanLine(y)) + part.left(),
                    reinterpret_cast<const QRgb *>(before.constScanLine(y)) + part.left(),
                    marks + part.left(),
                    part.width());
    });
}

const std::uint32_t *opaqueRun(
    const QImage &picture, int x, int y, int count, std::vector<std::uint32_t> &room)
{
    if (picture.depth() == 32)
        return reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y)) + x;
    room.resize(std::size_t(std::max(count, 0)));
    unpackBgr(picture.constScanLine(y) + 3 * qsizetype(x), room.data(), count);
    return room.data();
}

void copyOpaqueRun(const QImage &picture, int x, int y, int count, std::uint32_t *to)
{
    if (count <= 0)
        return;
    if (picture.depth() == 32)
        std::memcpy(to,
                    reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y)) + x,
                    std::size_t(count) * 4);
    else
        unpackBgr(picture.constScanLine(y) + 3 * qsizetype(x), to, count);
}

void ScaledLayer::prepare(const QImage &layer, int factor, const std::optional<QRect> &within)
{
    if (layer.isNull() || factor < 1)
        return;
    m_written.clear();
    m_largeFor = -1;
    // Scaled in bands of rows, only in the runs of columns near what was
    // drawn: words in the middle, a card in a corner and scattered motes
    // leave most of the screen out.
    constexpr int Band = 8;
    constexpr int Gap = 8;
    const QRect full(QPoint(), layer.size() * factor);
    if (within && (*within & layer.rect()).isEmpty()) {
        ++m_prepared;
        return;
    }
    for (const QRect &run : drawnReach(layer, Band, Gap, within.value_or(QRect()))) {
        const QRect area = QRect(run.topLeft() * factor, run.size() * factor) & full;
        if (!area.isEmpty())
            m_written.append(area);
    }
    ++m_prepared;
}

const QImage &ScaledLayer::large(const QImage &layer, int factor) const
{
    if (m_largeFor == m_prepared)
        return m_large;
    const QSize full = layer.size() * factor;
    if (m_large.size() != full)
        m_large = QImage(full, QImage::Format_ARGB32_Premultiplied);
    m_large.fill(Qt::transparent);
    for (const QRect &area : m_written)
        m_upscale.scale(layer, QSizeF(layer.size()), full, m_large, QPoint(), area);
    m_largeFor = m_prepared;
    return m_large;
}

bool ScaledLayer::laysStraight(const QPainter &painter)
{
    const QTransform &transform = painter.transform();
    return transform.type() <= QTransform::TxTranslate
           && transform.dx() == std::floor(transform.dx())
           && transform.dy() == std::floor(transform.dy())
           && DirectPixels::target(painter, DirectPixels::Use::Blend).has_value();
}

void ScaledLayer::layOver(QPainter &painter,
                          const QImage &layer,
                          int factor,
                          const QImage *under) const
{
    if (layer.isNull() || factor < 1)
        return;
    const QTransform &transform = painter.transform();
    const bool aligned = transform.type() <= QTransform::TxTranslate
                         && transform.dx() == std::floor(transform.dx())
                         && transform.dy() == std::floor(transform.dy());
    if (!aligned) {
        // Scaled or off the pixel grid: Qt scales the drawn part on the way.
        const QRect drawn = drawnBounds(layer).adjusted(-1, -1, 1, 1) & layer.rect();
        if (!drawn.isEmpty())
            painter.drawImage(QRectF(QPointF(drawn.topLeft()) * factor,
                                     QSizeF(drawn.size()) * factor),
                              layer,
                              drawn);
        return;
    }
    // Each written part scaled a band at a time into a small picture and laid
    // straight into the painter's image where it allows: no full-size
    // picture to clear and fill, none of the clear pixels between the parts
    // read, nothing scaled outside what this paint reaches.
    if (const auto target = DirectPixels::target(painter, DirectPixels::Use::Blend)) {
        const QPointF corner = target->transform.map(QPointF());
        const QPoint origin(qRound(corner.x()), qRound(corner.y()));
        const QSize full = layer.size() * factor;
        auto *pixels = reinterpret_cast<std::uint32_t *>(target->image->bits());
        const qsizetype stride = target->image->bytesPerLine() / 4;
        const bool hasUnder = under
                              && (under->format() == QImage::Format_BGR888 || under->depth() == 32);
        const QRect underRect = hasUnder ? under->rect().translated(origin) : QRect();
        QList<QRect> parts;
        for (const QRect &area : m_written) {
            Regions::clip(target->allowed, area.translated(origin), parts);
            if (parts.isEmpty())
                continue;
            // Scaled once over all the parts' bounds when they fill most of
            // it: the region cut by small squares (motes) into short bands
            // would have each band scale its source rows afresh.
            QRect bounds;
            qint64 covered = 0;
            for (const QRect &part : std::as_const(parts)) {
                bounds |= part;
                covered += qint64(part.width()) * part.height();
            }
            const bool once = parts.size() > 1
                              && 2 * covered >= qint64(bounds.width()) * bounds.height();
            // Scales the layer over `area` into the band's corner.
            const auto scaleInto = [&](const QRect &area) {
                if (m_band.width() < area.width() || m_band.height() < area.height())
                    m_band = QImage(area.size().expandedTo(m_band.size()),
                                    QImage::Format_ARGB32_Premultiplied);
                m_upscale.scale(layer,
                                QSizeF(layer.size()),
                                full,
                                m_band,
                                origin - area.topLeft(),
                                QRect(QPoint(), area.size()));
            };
            if (once)
                scaleInto(bounds);
            for (const QRect &part : std::as_const(parts)) {
                // Where the part lies in the band.
                QPoint inBand = part.topLeft() - bounds.topLeft();
                if (!once) {
                    inBand = QPoint();
                    scaleInto(part);
                }
                const auto bandRow = [&](int y) {
                    return reinterpret_cast<const std::uint32_t *>(
                               m_band.constScanLine(y - part.top() + inBand.y()))
                           + inBand.x();
                };
                const QRect below = hasUnder ? part & underRect : QRect();
                if (below == part) {
                    // Laid over the picture under it on the way into the
                    // image: each pixel written once.
                    for (int y = part.top(); y <= part.bottom(); ++y)
                        DirectPixels::blendOnto(pixels + qsizetype(y) * stride + part.left(),
                                                bandRow(y),
                                                opaqueRun(*under,
                                                          part.left() - origin.x(),
                                                          y - origin.y(),
                                                          part.width(),
                                                          m_underRow),
                                                part.width(),
                                                target->opacity);
                    continue;
                }
                if (!hasUnder) {
                    DirectPixels::layOver(*target,
                                          m_band,
                                          part.topLeft(),
                                          QRect(inBand, part.size()));
                    continue;
                }
                // The picture under it first, row by row, while the row is
                // at hand.
                for (int y = part.top(); y <= part.bottom(); ++y) {
                    if (y >= below.top() && y <= below.bottom())
                        copyOpaqueRun(*under,
                                      below.left() - origin.x(),
                                      y - origin.y(),
                                      below.width(),
                                      pixels + qsizetype(y) * stride + below.left());
                    DirectPixels::blendOver(pixels + qsizetype(y) * stride + part.left(),
                                            bandRow(y),
                                            part.width(),
                                            target->opacity);
                }
            }
        }
        return;
    }
    // In one go: Qt skips clear pixels quickly, but every separate draw
    // costs it a round of threads.
    QRect united;
    for (const QRect &area : m_written)
        united |= area;
    if (!united.isEmpty())
        painter.drawImage(united.topLeft(), large(layer, factor), united);
}

void GlowPicture::paint(QPainter &painter, const LyricGlow &glow)
{
    QRadialGradient gradient(glow.centre, glow.radius);
    gradient.setStops(glow.stops);
    const double r = glow.radius;
    painter.save();
    painter.setOpacity(painter.opacity() * glow.opacity);
    // Past its radius the glow is clear: only its square is filled.
    painter.fillRect(QRectF(glow.centre.x() - r, glow.centre.y() - r, 2 * r, 2 * r), gradient);
    painter.restore();
}

void GlowPicture::draw(QPainter &painter, const LyricGlow &glow)
{
    if (!(glow.radius > 0) || glow.opacity <= 0)
        return;
    // Held to whole pixels, a glow that drifts a little keeps its picture.
    const QPoint centre = glow.centre.toPoint();
    const Key key{centre, glow.radius, glow.stops};
    if (!m_key || !(*m_key == key)) {
        m_key = key;
        // On the quarter-size grid, as the layer would draw it.
        const double r = glow.radius / 4;
        const QPointF middle = QPointF(centre) / 4;
        const QRect small = QRectF(middle.x() - r, middle.y() - r, 2 * r, 2 * r)
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1);
        QImage quarter(small.size(), QImage::Format_ARGB32_Premultiplied);
        quarter.fill(Qt::transparent);
        {
            QImage canvas = standIn(quarter);
            QPainter inner(&canvas);
            inner.setRenderHint(QPainter::Antialiasing);
            inner.translate(-QPointF(small.topLeft()));
            inner.scale(0.25, 0.25);
            paint(inner, {QPointF(centre), glow.radius, glow.stops, 1});
        }
        m_picture = quarter;
        m_corner = small.topLeft() * 4;
    }
    // Scaled up a band of rows at a time: a large glow kept at full size
    // would hold several megabytes for as long as the stage shows.
    constexpr int BandRows = 32;
    const QSize full = m_picture.size() * 4;
    if (m_band.width() != full.width())
        m_band = QImage(full.width(), BandRows, QImage::Format_ARGB32_Premultiplied);
    if (!m_upscale)
        m_upscale = std::make_unique<Upscale>();
    // Bands the painter's clip leaves out are not scaled.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect()
                                              : QRectF(QPointF(m_corner), QSizeF(full));
    painter.save();
    painter.setOpacity(painter.opacity() * glow.opacity);
    for (int top = 0; top < full.height(); top += BandRows) {
        const QRect rows(0, 0, full.width(), std::min(BandRows, full.height() - top));
        if (!clip.intersects(QRectF(rows.translated(m_corner + QPoint(0, top)))))
            continue;
        m_upscale->scale(m_picture, QSizeF(m_picture.size()), full, m_band, QPoint(0, -top), rows);
        painter.drawImage(m_corner + QPoint(0, top), m_band, rows);
    }
    painter.restore();
}

namespace {

VELMARCH_WIDE_VECTORS std::uint32_t rowTopAlpha(const QRgb *__restrict row, int width)
{
    std::uint32_t top = 0;
    for (int x = 0; x < width; ++x)
        top = std::max(top, row[x] >> 24);
    return top;
}

// Each pixel's alpha taken into `alpha`; nonzero when any pixel is not
// `colour` (opaque) at its alpha, within a level.
VELMARCH_WIDE_VECTORS std::uint32_t takeAlpha(const QRgb *__restrict row,
                                              std::uint8_t *__restrict alpha,
                                              int width,
                                              QRgb colour)
{
    std::uint32_t off = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        const std::uint32_t a = p >> 24;
        alpha[x] = std::uint8_t(a);
        const std::uint32_t e = byteMul(colour, a);
        // Each channel off by more than one, as a wrapped difference.
        const std::uint32_t blue = (p & 0xff) - (e & 0xff) + 1;
        const std::uint32_t green = ((p >> 8) & 0xff) - ((e >> 8) & 0xff) + 1;
        const std::uint32_t red = ((p >> 16) & 0xff) - ((e >> 16) & 0xff) + 1;
        off |= std::uint32_t(blue > 2) | std::uint32_t(green > 2) | std::uint32_t(red > 2);
    }
    return off;
}

// The colour every pixel of a part of a premultiplied layer is drawn in,
// each at its own alpha, with the alphas taken into `alpha` (the part's
// size, clear around it); none when they differ.
std::optional<QRgb> oneColour(const QImage &layer, const QRect &part, QImage &alpha)
{
    QPoint most(-1, -1);
    std::uint32_t top = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y)) + part.left();
        const std::uint32_t a = rowTopAlpha(row, part.width());
        if (a > top) {
            top = a;
            most = {int(std::find_if(row, row + part.width(), [a](QRgb p) { return p >> 24 == a; })
                        - row),
                    y};
        }
    }
    if (top == 0)
        return std::nullopt;
    // The colour unpremultiplied from the most opaque pixel.
    const QRgb p = reinterpret_cast<const QRgb *>(
        layer.constScanLine(most.y()))[part.left() + most.x()];
    const auto channel = [&](int shift) {
        return std::min<std::uint32_t>(255, (((p >> shift) & 0xff) * 255 + top / 2) / top);
    };
    const QRgb colour = 0xff000000u | channel(16) << 16 | channel(8) << 8 | channel(0);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        if (takeAlpha(reinterpret_cast<const QRgb *>(layer.constScanLine(y)) + part.left(),
                      alpha.scanLine(y - part.top()),
                      part.width(),
                      colour))
            return std::nullopt;
    }
    return colour;
}

} // namespace

void blurred(QPainter &painter, double radius, const std::function<void(QPainter &)> &draw)
{
    QPaintDevice *device = painter.device();
    if (!device)
        return;
    const qreal ratio = device->devicePixelRatioF();
    const QSize size = QSize(device->width(), device->height()) * ratio;
    // One layer kept between calls: the looks blur several times a frame.
    // It is left clear after each, so only what was drawn is cleared.
    static thread_local QImage layer;
    if (layer.size() != size) {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
    }
    layer.setDevicePixelRatio(ratio);
    {
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setTransform(painter.transform());
        inner.setOpacity(1);
        draw(inner);
    }
    // Only what was drawn, with room for the blur to spread, is blurred.
    const double pixels = radius * painter.transform().m11() * ratio;
    const int margin = int(std::ceil(3 * pixels)) + 2;
    const QRect drawn = drawnBounds(layer);
    if (drawn.isEmpty())
        return;
    const QRect area = drawn.adjusted(-margin, -margin, margin, margin) & layer.rect();
    // Words and symbols in one colour, as most are, are blurred by their
    // coverage alone: a quarter of the bytes.
    static thread_local QImage alpha;
    static thread_local QImage part;
    if (alpha.width() < area.width() || alpha.height() < area.height())
        alpha = QImage(area.size().expandedTo(alpha.size()), QImage::Format_Alpha8);
    // The coverage with the margin around what was drawn clear.
    QImage coverage(alpha.bits(),
                    area.width(),
                    area.height(),
                    alpha.bytesPerLine(),
                    QImage::Format_Alpha8);
    coverage.fill(0);
    const QRect inCoverage = drawn.translated(-area.topLeft());
    QImage drawnCoverage(coverage.scanLine(inCoverage.top()) + inCoverage.left(),
                         drawn.width(),
                         drawn.height(),
                         coverage.bytesPerLine(),
                         QImage::Format_Alpha8);
    const std::optional<QRgb> colour = oneColour(layer, drawn, drawnCoverage);
    QImage blurredPart;
    if (colour) {
        SoftBlur::applyAlpha(coverage, pixels);
        if (part.width() < area.width() || part.height() < area.height())
            part = QImage(area.size().expandedTo(part.size()), QImage::Format_ARGB32_Premultiplied);
        blurredPart = QImage(part.bits(),
                             area.width(),
                             area.height(),
                             part.bytesPerLine(),
                             QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < area.height(); ++y)
            colourAlpha(coverage.constScanLine(y),
                        reinterpret_cast<QRgb *>(blurredPart.scanLine(y)),
                        area.width(),
                        *colour);
    } else {
        blurredPart = layer.copy(area);
        SoftBlur::apply(blurredPart, pixels);
    }
    blurredPart.setDevicePixelRatio(ratio);
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(layer.scanLine(y)) + drawn.left(),
                    drawn.width(),
                    QRgb(0));
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(area.topLeft()) / ratio, blurredPart);
    painter.restore();
}

void symbol(QPainter &painter, const QString &name, QPointF centre, double size, const QColor &colour)
{
    if (s_wordFills == WordFills::Record) {
        QRectF clip;
        const QRect reach = reachOf(painter,
                                    QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                                    clip);
        s_recorded.append({reach,
                           qHashMulti(1,
                                      name,
                                      centre.x(),
                                      centre.y(),
                                      size,
                                      colour.rgba(),
                                      painter.opacity(),
                                      hashOf(painter.transform()),
                                      hashOf(clip))});
        return;
    }
    Symbols::draw(painter,
                  QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size),
                  name,
                  colour);
}

} // namespace LyricDrawing
