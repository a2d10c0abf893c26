#pragma once

#include <QColor>
#include <QString>

#include <optional>

// An sRGB colour with components from 0 to 1.
struct RGB
{
    double r = 0;
    double g = 0;
    double b = 0;

    // Exactly six hexadecimal digits, no "#".
    static std::optional<RGB> fromHex(const QString &hex);

    // WCAG 2.0 relative luminance.
    double luminance() const;
    // This colour mixed toward white or black, as little as possible, until
    // its contrast with the background reaches the ratio.
    RGB readable(const RGB &background, double ratio = 3.0) const;
    QColor toColor() const { return QColor::fromRgbF(float(r), float(g), float(b)); }

    friend bool operator==(const RGB &, const RGB &) = default;
};

double contrastRatio(const RGB &a, const RGB &b);
