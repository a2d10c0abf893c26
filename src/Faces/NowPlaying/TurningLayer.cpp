#include "Faces/NowPlaying/TurningLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// Two pixels mixed, f of 256 of the second; two channels at a time.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0xff00ff) * g + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
    const std::uint32_t ag = (((a >> 8) & 0xff00ff) * g + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
    return rb | ag;
}

// One channel of the picture for content channel c, from its three probes;
// without branches, as c changes from pixel to pixel.
inline std::uint32_t follow(int c, int black, int grey, int white)
{
    const int low = std::min(c, TurningLayer::Grey);
    const int high = std::max(c - TurningLayer::Grey, 0);
    const int v = black + (((grey - black) * low * 512 + (white - grey) * high * 516) >> 16);
    return std::uint32_t(std::clamp(v, 0, 255));
}

inline std::uint32_t channel(std::uint32_t p, int shift)
{
    return (p >> shift) & 0xff;
}

} // namespace

void TurningLayer::clear()
{
    m_frame = QImage();
    m_content = QImage();
    m_spans.clear();
    m_probes.clear();
    m_shown = -1;
}

bool TurningLayer::build(const QImage &black,
                         const QImage &grey,
                         const QImage &white,
                         const QImage &content,
                         QPointF centre)
{
    clear();
    const QSize size = black.size();
    if (size.isEmpty() || grey.size() != size || white.size() != size || content.size() != size)
        return false;
    const auto format = QImage::Format_ARGB32_Premultiplied;
    const QImage b = black.convertToFormat(format);
    const QImage g = grey.convertToFormat(format);
    const QImage w = white.convertToFormat(format);
    m_content = content.convertToFormat(format);
    m_frame = b;
    m_centre = centre;
    for (int y = 0; y < size.height(); ++y) {
        const auto *rb = reinterpret_cast<const std::uint32_t *>(b.constScanLine(y));
        const auto *rg = reinterpret_cast<const std::uint32_t *>(g.constScanLine(y));
        const auto *rw = reinterpret_cast<const std::uint32_t *>(w.constScanLine(y));
        int x = 0;
        while (x < size.width()) {
            if (rb[x] == rg[x] && rb[x] == rw[x]) {
                ++x;
                continue;
            }
            Span span{y, x, x, qsizetype(m_probes.size())};
            while (x < size.width() && !(rb[x] == rg[x] && rb[x] == rw[x])) {
                m_probes.push_back({rb[x], rg[x], rw[x]});
                ++x;
            }
            span.x1 = x;
            m_spans.push_back(span);
        }
    }
    return true;
}

const QImage &TurningLayer::frame(double degrees)
{
    if (m_frame.isNull() || degrees == m_shown)
        return m_frame;
    m_shown = degrees;
    const double radians = degrees * M_PI / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const int width = m_content.width();
    const int height = m_content.height();
    const qsizetype stride = m_content.bytesPerLine() / 4;
    const auto *source = reinterpret_cast<const std::uint32_t *>(m_content.constBits());
    constexpr double One = 65536.0;
    const int maxX = (width - 2) << 16;
    const int maxY = (height - 2) << 16;
    const int stepX = int(std::lround(cosine * One));
    const int stepY = int(std::lround(-sine * One));
    // Bands of a few rows, walked in short runs across, so the turned reads
    // of one run stay in the cache for the rows below it.
    constexpr int BandRows = 8;
    constexpr int Run = 32;
    std::size_t first = 0;
    while (first < m_spans.size()) {
        std::size_t last = first;
        int left = m_spans[first].x0, right = m_spans[first].x1;
        while (last < m_spans.size() && m_spans[last].y < m_spans[first].y + BandRows) {
            left = std::min(left, m_spans[last].x0);
            right = std::max(right, m_spans[last].x1);
            ++last;
        }
        for (int from = left; from < right; from += Run) {
            for (std::size_t i = first; i < last; ++i) {
                const Span &span = m_spans[i];
                const int x0 = std::max(span.x0, from);
                const int x1 = std::min(span.x1, from + Run);
                if (x0 >= x1)
                    continue;
                auto *out = reinterpret_cast<std::uint32_t *>(m_frame.scanLine(span.y));
                const Probe *probe = m_probes.data() + span.probe + (x0 - span.x0);
                // The content point shown at a pixel's centre is that centre turned back.
                const double dx = x0 + 0.5 - m_centre.x();
                const double dy = span.y + 0.5 - m_centre.y();
                int sx = int(std::lround((m_centre.x() + dx * cosine + dy * sine - 0.5) * One));
                int sy = int(std::lround((m_centre.y() - dx * sine + dy * cosine - 0.5) * One));
                for (int x = x0; x < x1; ++x, ++probe, sx += stepX, sy += stepY) {
                    const int cx = std::clamp(sx, 0, maxX);
                    const int cy = std::clamp(sy, 0, maxY);
                    const std::uint32_t *p = source + qsizetype(cy >> 16) * stride + (cx >> 16);
                    const std::uint32_t fx = (cx >> 8) & 0xff;
                    const std::uint32_t fy = (cy >> 8) & 0xff;
                    const std::uint32_t c = mix(mix(p[0], p[1], fx),
                                                mix(p[stride], p[stride + 1], fx),
                                                fy);
                    const std::uint32_t r = follow(int(channel(c, 16)),
                                                   int(channel(probe->black, 16)),
                                                   int(channel(probe->grey, 16)),
                                                   int(channel(probe->white, 16)));
                    const std::uint32_t g = follow(int(channel(c, 8)),
                                                   int(channel(probe->black, 8)),
                                                   int(channel(probe->grey, 8)),
                                                   int(channel(probe->white, 8)));
                    const std::uint32_t b = follow(int(channel(c, 0)),
                                                   int(channel(probe->black, 0)),
                                                   int(channel(probe->grey, 0)),
                                                   int(channel(probe->white, 0)));
                    const std::uint32_t a = channel(probe->black, 24);
                    // Premultiplied channels never exceed their alpha.
                    out[x] = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8)
                             | std::min(b, a);
                }
            }
        }
        first = last;
    }
    return m_frame;
}
