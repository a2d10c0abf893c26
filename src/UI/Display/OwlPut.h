#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWindow;

// The owl's frames past the backing store: each is drawn over a copy of
// what lies under its square and put on the window alone, as only the part
// that differs from the frame the window shows.
class OwlPut final
{
public:
    // Puts a frame (device pixels) on the window at a device point; false
    // when it cannot.
    using FramePut = std::function<bool(QWindow &window, const QImage &frame, const QPoint &at)>;
    // Paints in the view's points.
    using Draw = std::function<void(QPainter &painter)>;

    OwlPut();
    ~OwlPut();

    void setPut(FramePut put) { m_put = std::move(put); }
    bool canPut() const { return bool(m_put); }

    // The square `corner` as `layers` painted it when first asked, copied:
    // what lies under the owl changes less often than the owl.
    void paintUnder(QPainter &painter, const QRect &corner, qreal ratio, const Draw &layers);
    // What lies under the owl changed where `changed` reaches.
    void forgetUnder(const QRegion &changed);
    void forgetUnder() { m_under.reset(); }

    // A frame of `owl` over what lies under `corner`, put at the device
    // point `at` of the window; false when it cannot be put, and the frame
    // is to be painted as usual.
    bool put(QWindow &window,
             const QRect &corner,
             qreal ratio,
             const QPoint &at,
             const Draw &layers,
             const Draw &owl);
    // Whether the window's square still shows the last frame put.
    bool isShown() const { return m_shown; }
    void hide() { m_shown = false; }
    // The window shows a later owl than the backing store holds, until the
    // owl's square is painted again.
    bool isAhead() const { return m_ahead; }
    void caughtUp() { m_ahead = false; }

private:
    // What lies under the square, painted when first asked.
    const QImage &under(const QRect &corner, qreal ratio, const Draw &layers);

    struct Under
    {
        QRect rect;
        QImage image;
    };

    FramePut m_put;
    std::optional<Under> m_under;
    // The frame being drawn and the last one put.
    QImage m_frame;
    std::unique_ptr<QPainter> m_painter;
    QImage m_last;
    QRect m_lastRect;
    bool m_shown = false;
    bool m_ahead = false;
};
