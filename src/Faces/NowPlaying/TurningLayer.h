#pragma once

#include <QImage>
#include <QPointF>

#include <cstdint>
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
    // False (and empty) when the sizes differ.
    bool build(const QImage &black,
               const QImage &grey,
               const QImage &white,
               const QImage &content,
               QPointF centre);
    void clear();
    bool isEmpty() const { return m_frame.isNull(); }
    // How many pixels turn.
    qsizetype turningPixels() const { return m_probes.size(); }

    // The picture with the content turned clockwise by `degrees`.
    const QImage &frame(double degrees);
    // Turns with the plain per-pixel code even where vector code exists;
    // both give the same pixels.
    void setPortable(bool portable);

private:
    struct Span
    {
        int y, x0, x1;
        qsizetype probe; // the first pixel's probes
    };
    // Each turning pixel as the three pictures show it, one list per picture
    // so neighbouring pixels load together.
    struct Probes
    {
        std::vector<std::uint32_t> black, grey, white;
        qsizetype size() const { return qsizetype(black.size()); }
    };
    QImage m_frame;
    QImage m_content;
    QPointF m_centre;
    std::vector<Span> m_spans;
    Probes m_probes;
    double m_shown = -1;
    bool m_portable = false;
};
