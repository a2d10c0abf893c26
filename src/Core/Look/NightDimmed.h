#pragma once

class QColor;
class QImage;
struct Theme;

// At night, colours that do not come from the palette (pictures, symbols,
// artwork) turn fully grey and are then multiplied by the night palette's
// secondary colour, so they glow in its red. By day they stay as they are.
QColor nightDimmed(const QColor &color, const Theme &theme);
QImage nightDimmed(const QImage &image, const Theme &theme);
