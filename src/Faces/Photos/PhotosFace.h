#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QSizeF>

class Defaults;
class PhotosSlideshow;

// The photos face: the user's pictures full screen, a new random one
// cross-fading in at the chosen interval, or the message saying why none
// can be shown. The slideshow runs only while the face is on screen.
// Compact, on a board, the widget's card shows through and every picture
// fills the widget.
class PhotosFace final : public PainterItem
{
public:
    static constexpr double FadeSeconds = 1.5;

    // The slideshow is owned; settings are not and outlive the face.
    explicit PhotosFace(const Defaults &defaults, bool compact = false);
    explicit PhotosFace(std::unique_ptr<PhotosSlideshow> slideshow, bool compact = false);
    ~PhotosFace() override;

    PhotosSlideshow &slideshow() const { return *m_slideshow; }
    bool compact() const { return m_compact; }

    // Fill when the picture's shape is near the space's, else fit whole.
    static bool fills(const QSizeF &picture, const QSizeF &space);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    std::unique_ptr<PhotosSlideshow> m_slideshow;
    bool m_compact;
    mutable QSizeF m_lastSize;
    mutable qreal m_lastRatio = 1;
};
