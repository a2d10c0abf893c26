/*
 * Ties each backdrop kind to its stored name, its shader passes and, for bokeh, the disc positions
 * at a moment. A saved setting goes through stored() to fromRawValue(), which compares it with
 * rawValue() of each kind in all(), so one table of names serves both directions. Disc positions
 * follow from time and aspect alone, with nothing carried over from the frame before.
 */
#include "Faces/Backdrops/Backdrop.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <cmath>

namespace Backdrops {

// fromRawValue() searches this list, so a kind left out of it would read back as None even with a
// name of its own.
const QList<Backdrop> &all()
{
    static const QList<Backdrop> kinds = {Backdrop::None,
                                          Backdrop::Aurora,
                                          Backdrop::Rain,
                                          Backdrop::Bokeh,
                                          Backdrop::Mesh,
                                          Backdrop::Grain,
                                          Backdrop::Photo,
                                          Backdrop::Video};
    return kinds;
}

QString rawValue(Backdrop kind)
{
    switch (kind) {
    case Backdrop::None:
        return QStringLiteral("none");
    case Backdrop::Aurora:
        return QStringLiteral("aurora");
    case Backdrop::Rain:
        return QStringLiteral("rain");
    case Backdrop::Bokeh:
        return QStringLiteral("bokeh");
    case Backdrop::Mesh:
        return QStringLiteral("mesh");
    case Backdrop::Grain:
        return QStringLiteral("grain");
    case Backdrop::Photo:
        return QStringLiteral("photo");
    case Backdrop::Video:
        return QStringLiteral("video");
    }
    return QStringLiteral("none");
}

Backdrop fromRawValue(const QString &raw)
{
    for (Backdrop kind : all()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return Backdrop::None;
}

bool isAmbient(Backdrop kind)
{
    switch (kind) {
    case Backdrop::Aurora:
    case Backdrop::Rain:
    case Backdrop::Bokeh:
    case Backdrop::Mesh:
    case Backdrop::Grain:
        return true;
    case Backdrop::None:
    case Backdrop::Photo:
    case Backdrop::Video:
        return false;
    }
    return false;
}

QList<BackdropLayer> layers(Backdrop kind)
{
    switch (kind) {
    case Backdrop::Aurora:
        // The numbers are scale and seconds between frames: 0.125 draws a view 1600 device pixels
        // wide as 200, and 1.0 / 15 allows at most 15 frames a second.
        return {{QStringLiteral("aurora"), 0.125, 1.0 / 15}};
    case Backdrop::Rain:
        // The two passes run at their own pace: the first at most twice a second, the drops over
        // it up to 20 times.
        return {{QStringLiteral("rain"), 0.35, 0.5}, {QStringLiteral("rainDrops"), 0.25, 0.05}};
    case Backdrop::Bokeh:
        return {{QStringLiteral("bokeh"), 0.25, 1.0 / 15}};
    case Backdrop::Mesh:
        return {{QStringLiteral("mesh"), 0.125, 1.0 / 15}};
    case Backdrop::Grain:
        return {{QStringLiteral("grain"), 0.4, 1.0 / 12}};
    case Backdrop::None:
    case Backdrop::Photo:
    case Backdrop::Video:
        return {};
    }
    return {};
}

static float fract(float x)
{
    // Rounding down rather than towards zero keeps negative input in range: -0.25 gives 0.75.
    return x - std::floor(x);
}

// Scrambles two numbers into a fraction. The same pair gives the same result, which is how a disc
// keeps its traits from frame to frame.
static float hash(float k, float s)
{
    const float x = fract(123.34f * k);
    const float y = fract(456.21f * s);
    const float d = x * (x + 45.32f) + y * (y + 45.32f);
    return fract((x + d) * (y + d));
}

std::array<float, DiscValues> bokehDiscs(float time, float aspect)
{
    std::array<float, DiscValues> discs{};
    const float t = time;
    for (int i = 0; i < DiscCount; ++i) {
        const float k = float(i);
        const float a = hash(k, 1.7f);
        const float b = hash(k, 9.1f);
        const float c = hash(k, 4.3f);
        const float brightness = 0.6f + 0.4f * std::sin((b + 0.4f) * t + k);
        discs[4 * i] = fract(a + 0.03f * std::sin(0.2f * t + k)) * aspect;
        // As time grows a disc moves from 1.15 down to -0.15 and then jumps back. The margin of
        // 0.15 is wider than the largest radius, 0.095, so the jump happens outside 0 to 1.
        discs[4 * i + 1] = 1.15f - 1.3f * fract(b + (0.004f + 0.01f * a) * t);
        discs[4 * i + 2] = 0.025f + 0.07f * c;
        // Brightness stays between 0.2 and 1, so its sign is free to mark the discs with c above
        // 0.5, those of radius over 0.06.
        discs[4 * i + 3] = c > 0.5f ? brightness : -brightness;
    }
    return discs;
}

Backdrop stored(const Defaults &defaults)
{
    return fromRawValue(defaults.string(SettingKey::backdrop));
}

} // namespace Backdrops
