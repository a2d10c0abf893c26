#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QSizeF>

class Defaults;
class PhotosSlideshow;

// The photos face: the user's pictures full screen, a new random one
// cross-fading in at the chosen interval, or the message saying why none
// can be shown. The slideshow runs only while the face is on screen.
class PhotosFace final : public PainterItem
{
public:
    static constexpr double FadeSeconds = 1.5;

    // The slideshow is owned; settings are not and outlive the face.
    explicit PhotosFace(const Defaults &defaults);
    explicit PhotosFace(std::unique_ptr<PhotosSlideshow> slideshow);
    ~PhotosFace() override;

    PhotosSlideshow &slideshow() const { return *m_slideshow; }

    // Fill when the picture's shape is near the space's, else fit whole.
    static bool fills(const QSizeF &picture, const QSizeF &space);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    std::unique_ptr<PhotosSlideshow> m_slideshow;
    mutable QSizeF m_lastSize;
    mutable qreal m_lastRatio = 1;
};
