#pragma once

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"
#include "Faces/Kit/PainterItem.h"

#include <QString>

#include <optional>

// Holds a face's place in the face builder until its real view lands: the
// face's symbol and title in the palette, and the look when it is given one.
class StandInFace final : public PainterItem
{
public:
    explicit StandInFace(Face face, std::optional<FaceStyle> look = std::nullopt);

    Face face() const { return m_face; }
    std::optional<FaceStyle> look() const { return m_look; }
    bool setLook(std::optional<FaceStyle> look); // false when nothing changed

    // The face's system symbol name.
    static QString symbol(Face face);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    Face m_face;
    std::optional<FaceStyle> m_look;
};
