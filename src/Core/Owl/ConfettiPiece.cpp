#include "Core/Owl/ConfettiPiece.h"

#include <cmath>

QList<ConfettiPiece> ConfettiPiece::at(double seconds, const QSizeF &canvas)
{
    const double t = seconds;
    QList<ConfettiPiece> pieces;
    pieces.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        // Fixed per-piece numbers from a hash-like sine, so every frame agrees.
        const double f = 12.9898 * i;
        const double v = (0.25 + 0.2 * std::abs(std::sin(f))) * t;
        const double q0 = std::abs(std::sin(3 * f)) + v;
        const double q = q0 - std::floor(q0);
        const double x = canvas.width() * (0.05 + 0.9 * std::abs(std::sin(7 * f)))
                         + 0.03 * canvas.width() * std::sin(2 * t + f);
        // From just above the top to just below the bottom.
        const double y = (1.1 * q - 0.1) * canvas.height();
        const double opacity = q > 0.8 ? (1 - q) / 0.2 : 1;
        pieces.append({QPointF(x, y), f + 3 * t, opacity, i % PaletteSize});
    }
    return pieces;
}
