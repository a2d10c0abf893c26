#pragma once

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class FaceView;

// What a screen reader reads of the desk display, in the view's
// coordinates: the face on screen named as it names itself, holding its
// pieces, then the owl while it says something, then the controls,
// whatever order they are added in.
class DisplayReading final
{
public:
    // Nothing while the face's page is not built.
    void addFace(const FaceView *view, const QRectF &pageRect, const Environment &env);
    // Nothing while the owl says nothing.
    void addOwl(const QString &name, const QRectF &rect);
    void addControls(std::vector<AccessiblePart> controls);

    std::vector<AccessiblePart> take();

private:
    std::optional<AccessiblePart> m_face;
    std::optional<AccessiblePart> m_owl;
    std::vector<AccessiblePart> m_controls;
};
