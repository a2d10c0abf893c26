#pragma once

#include <QList>
#include <QString>

#include <array>

class Defaults;

// What lies behind the faces. Stored by its raw value; iterable in this order.
enum class Backdrop { None, Aurora, Rain, Bokeh, Mesh, Grain, Photo, Video };

// One shader pass of an ambient backdrop, drawn back to front.
struct BackdropLayer
{
    QString function;
    double scale = 1;           // of the view's device pixels
    double intervalSeconds = 0; // minimum time between frames

    friend bool operator==(const BackdropLayer &, const BackdropLayer &) = default;
};

namespace Backdrops {

constexpr int DiscCount = 28;
constexpr int DiscValues = 4 * DiscCount;

const QList<Backdrop> &all();
QString rawValue(Backdrop kind);
// Anything unrecognised reads as None.
Backdrop fromRawValue(const QString &raw);
bool isAmbient(Backdrop kind);
QList<BackdropLayer> layers(Backdrop kind);

// The bokeh discs at a moment: x, y, radius and signed brightness per disc.
std::array<float, DiscValues> bokehDiscs(float time, float aspect);

Backdrop stored(const Defaults &defaults);

} // namespace Backdrops
