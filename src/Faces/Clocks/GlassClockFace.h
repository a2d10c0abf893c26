#pragma once

#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/OptionsClockLook.h"
#include "Faces/Kit/Upscale.h"

#include <QImage>
#include <QRectF>

#include <array>
#include <chrono>

struct Theme;

// The Liquid Glass look of the Clock face: three soft colour blobs drift
// slowly across the screen, and the time is frosted glass over them, cut
// from a brighter, more saturated copy of the blobs under a sheen.
class GlassClockFace final : public OptionsClockLook
{
public:
    // One swing of the drift; it swings back and forth.
    static constexpr double DriftSeconds = 14;
    // The drift moves a few points a second at most: frames this far
    // apart are enough.
    static constexpr std::chrono::milliseconds DriftFrame{250};

    struct Blob
    {
        QPointF centre;
        qreal diameter = 0;
        QColor colour;
    };

    explicit GlassClockFace(const ClockOptions &options = {});

    static qreal base(const QSizeF &size, qreal typeScale, bool seconds);
    static std::array<QColor, 3> blobColours(const Theme &theme);
    // 0 at rest, 1 at the far end of the drift.
    double drift(const Environment &env) const;
    static std::array<Blob, 3> blobs(const QRectF &bounds, const Theme &theme, double drift);
    ClockTimeline timeline(const Environment &env) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    bool coversBackdrop() const override { return false; }

private:
    void drawBlobs(QPainter &painter,
                   const QRectF &bounds,
                   const Environment &env,
                   double drift) const;
    void drawGlass(QPainter &painter,
                   const QRectF &bounds,
                   const Environment &env,
                   double drift) const;

    ClockTextLine m_date;
    // Reused between frames.
    mutable QImage m_blobLayer;
    mutable QImage m_blobFull;
    mutable Upscale m_blobScale;
    mutable Upscale m_glassScale;
    mutable QImage m_glass;
    mutable QImage m_glassSmall;
    mutable QString m_maskText;
    mutable QFont m_maskFont;
    mutable QImage m_mask;
    mutable QImage m_shadow;
};
