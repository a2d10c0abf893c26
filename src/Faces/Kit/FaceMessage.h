#pragma once

#include <QString>

#include <optional>

class QPainter;
class QRectF;
struct Environment;

// The message a face shows in place of its content: a large symbol, a title
// and an optional sentence of advice, centred and sized from the space.
struct FaceMessage
{
    QString symbol;
    QString title;
    std::optional<QString> detail;

    // The sizes all follow min(0.62 × W, H).
    static qreal measure(const QRectF &bounds);
    // Draws in the palette's text colours; scale is the face's type scale,
    // applied about the centre.
    void paint(QPainter &painter, const QRectF &bounds, const Environment &env, qreal scale) const;

    friend bool operator==(const FaceMessage &, const FaceMessage &) = default;
};
