#include "Core/Look/RGB.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

std::optional<RGB> RGB::fromHex(const QString &hex)
{
    // Six code units in UTF-16 are six in UTF-8 only when all are ASCII,
    // which the digit test below demands anyway.
    if (hex.size() != 6
        || !std::all_of(hex.begin(), hex.end(), [](QChar c) { return isHexDigit(c.unicode()); }))
        return std::nullopt;
    const uint v = hex.toUInt(nullptr, 16);
    return RGB{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

double RGB::luminance() const
{
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrastRatio(const RGB &a, const RGB &b)
{
    const double la = a.luminance();
    const double lb = b.luminance();
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

RGB RGB::readable(const RGB &background, double ratio) const
{
    const RGB target = background.luminance() <= 0.18 ? RGB{1, 1, 1} : RGB{0, 0, 0};
    RGB current = *this;
    double t = 0;
    // Each step mixes from this colour afresh, never from the previous step.
    while (contrastRatio(current, background) < ratio && t < 1) {
        t = std::min(t + 0.05, 1.0);
        current = {r * (1 - t) + target.r * t,
                   g * (1 - t) + target.g * t,
                   b * (1 - t) + target.b * t};
    }
    return current;
}
