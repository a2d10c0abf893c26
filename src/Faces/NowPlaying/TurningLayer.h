#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>

class QPainter;

#include <cstdint>
#include <optional>
#include <vector>

// A still picture in which one round part turns: the label of a record,
// the printed face of a disc. Everything else (grooves, light, shadow,
// blends) is drawn once, three times over: with the turning content black,
// mid grey and white. Each channel of a pixel then follows its content's
// channel along a line from black to grey and another from grey to white,
// which is exact for the blends these pictures use (plain, screen and
// overlay), so a frame only samples the turned content and interpolates.
class TurningLayer final
{
public:
    // The grey the middle picture is drawn with, of 255.
    static constexpr int Grey = 128;

    // The three pictures and the content, all of one size, premultiplied;
    // the content opaque wherever the pictures differ. `centre` in pixels.
    // False (and empty) when the sizes differ or are under 2 × 2.
    bool build(const QImage &black,
               const QImage &grey,
               const QImage &white,
               const QImage &content,
               QPointF centre);
    void clear();
    bool isEmpty() const { return m_frame.isNull(); }
    // How many pixels turn.
    qsizetype turningPixels() const { return m_turning; }

    // The picture with the content turned clockwise by `degrees`.
    const QImage &frame(double degrees);
    // The picture with the content turned, its top left corner at `topLeft`
    // (logical), painted straight into the painter's image where the painter
    // allows: the turning pixels that are opaque are written as turned, the
    // soft ones blended, and only inside the painter's clip. False, and
    // nothing drawn, where it cannot; then draw frame() instead.
    //
    // `under` names what the caller painted below the picture, 0 for
    // nothing to keep. A draw over a new `under` keeps what lies under the
    // turning pixels once the still ones are laid, inside `reused` (device
    // pixels): where later draws over it repaint. A later draw over the
    // same `under` at the same place lays those pixels back instead, so the
    // caller need not paint below the picture inside keptUnder().
    bool drawInto(QPainter &painter,
                  QPointF topLeft,
                  double degrees,
                  quint64 under = 0,
                  const QRegion &reused = QRegion());
    // The device pixels a draw at `topLeft` over `under` lays back itself;
    // empty when there are none.
    QRegion keptUnder(const QPainter &painter, QPointF topLeft, quint64 under) const;
    // Turns with the plain per-pixel code even where vector code exists;
    // both give the same pixels.
    void setPortable(bool portable);

private:
    // A row's run of turning pixels, all opaque or all soft.
    struct Span
    {
        int y, x0, x1;
        bool opaque;
    };
    // A span's part inside one block of the walk; its probes lie where the
    // walk reaches them, so they are read as one stream.
    struct Piece
    {
        int y, x0, x1;
        int span;
        qsizetype probe; // the first pixel's probes, in bytes when opaque
        bool opaque;
        int along; // how far into its span it starts
    };
    // A row's run of pixels that never change and are not clear.
    struct Still
    {
        int y, x0, x1;
        bool opaque;
    };
    struct Start
    {
        int x, y;
    };
    // The image a painter draws into and where the frame's corner lands in
    // it, when the painter lets the frame be drawn straight in.
    struct Target
    {
        QImage *image;
        QPoint origin;
        QRegion allowed; // the image's pixels the painter may change
    };
    std::optional<Target> targetOf(const QPainter &painter, QPointF topLeft) const;
    // Whether what lies under the picture is kept for `under` at the target.
    bool holds(const Target &target, quint64 under) const;
    // The content points of each span's first pixel at this angle.
    void startsAt(double degrees);
    // Turns the pieces' pixels inside `allowed` (the target's pixels) into
    // the target, the frame's corner at `origin` in it, in one walk of the
    // pieces; soft ones blended over what is there when `blend`.
    void turnInto(
        std::uint32_t *pixels, qsizetype stride, QPoint origin, const QRegion &allowed, bool blend);
    // Each turning pixel as the three pictures show it, one list per picture
    // so neighbouring pixels load together. Opaque pixels, the most, keep
    // only blue, green and red, the black picture's, then `apart` bytes on
    // the steps up to the grey's, then on to the white's: a frame reads a
    // quarter less and subtracts nothing.
    struct Probes
    {
        std::vector<std::uint32_t> black, grey, white;
        std::vector<std::uint8_t> rgb;
        qsizetype apart = 0;
        qsizetype size() const { return qsizetype(black.size()); }
    };
    QImage m_frame;
    // The content in small square tiles, each with the first row and column
    // of its neighbours, so a turned walk reads nearby memory at any angle;
    // three bytes a pixel, the top bit of each flipped, for the sampling's
    // signed sums.
    std::vector<std::uint8_t> m_tiles;
    int m_tilesAcross = 0;
    QSize m_contentSize;
    QPointF m_centre;
    std::vector<Span> m_spans;
    std::vector<Piece> m_pieces;
    Probes m_probes;
    qsizetype m_turning = 0;
    std::vector<Still> m_stills;
    std::vector<Start> m_starts;
    // A walk's rectangles in frame pixels, and each row's run of them.
    struct RowRects
    {
        int first = 0, end = 0;
    };
    std::vector<QRect> m_rects;
    std::vector<RowRects> m_rows;
    // The soft pixels met in a walk, turned together and then laid where
    // each lands: their content points, probes, turned pixels and offsets
    // in the target.
    struct SoftBatch
    {
        std::vector<int> xs, ys;
        std::vector<std::uint32_t> black, grey, white, out;
        std::vector<qsizetype> at;
    };
    SoftBatch m_soft;
    int m_stepX = 0, m_stepY = 0;
    double m_shown = -1;
    bool m_portable = false;
    // What lay under the picture outside its opaque turning pixels, with
    // the still ones laid, in a frame-sized image; kept for one `under` at
    // one place, inside m_underRegion (device pixels) only.
    QImage m_under;
    quint64 m_underStamp = 0;
    QPoint m_underOrigin;
    QRegion m_underRegion;
};
