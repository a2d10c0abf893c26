#include "UI/Display/OwlPut.h"

#include "Faces/Kit/Regions.h"

#include <QPainter>

#include <cstring>

OwlPut::OwlPut() = default;

OwlPut::~OwlPut() = default;

const QImage &OwlPut::under(const QRect &corner, qreal ratio, const Draw &layers)
{
    if (!m_under || m_under->rect != corner || m_under->image.devicePixelRatio() != ratio) {
        // Opaque, as the display is, so its copy is a plain blit.
        QImage image(corner.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        painter.translate(-corner.topLeft());
        layers(painter);
        painter.end();
        m_under = Under{corner, std::move(image)};
    }
    return m_under->image;
}

void OwlPut::paintUnder(QPainter &painter, const QRect &corner, qreal ratio, const Draw &layers)
{
    const QImage &image = under(corner, ratio, layers);
    // Within a clip of more than one rectangle Qt blends rows this many on
    // helper threads, whose wakes cost more than the copy: clipped to the
    // square, the copy stays a blit on this thread.
    painter.save();
    painter.setClipRect(corner, Qt::IntersectClip);
    painter.drawImage(corner.topLeft(), image);
    painter.restore();
}

void OwlPut::forgetUnder(const QRegion &changed)
{
    if (m_under && changed.intersects(m_under->rect))
        m_under.reset();
}

bool OwlPut::put(QWindow &window,
                 const QRect &corner,
                 qreal ratio,
                 const QPoint &at,
                 const Draw &layers,
                 const Draw &owl)
{
    if (!m_put)
        return false;
    const QSize size = corner.size() * ratio;
    if (m_frame.size() != size || m_frame.devicePixelRatio() != ratio) {
        // The painter stays open on the frame: beginning one costs more than
        // drawing the owl.
        m_painter.reset();
        m_frame = QImage(size, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(ratio);
        m_painter = std::make_unique<QPainter>(&m_frame);
        m_shown = false;
    }
    // The frame is what lies under, byte for byte: copied, not painted.
    const QImage &below = under(corner, ratio, layers);
    std::memcpy(m_frame.bits(), below.constBits(), std::size_t(m_frame.sizeInBytes()));
    m_painter->save();
    m_painter->translate(-corner.topLeft());
    owl(*m_painter);
    m_painter->restore();
    // Only what differs from the frame the window shows is sent: between
    // two frames the owl mostly blinks or breathes.
    const bool onShown = m_shown && m_lastRect == corner && m_last.size() == size;
    const QRect part = onShown ? Regions::differing(m_frame, m_last) : QRect(QPoint(), size);
    if (!part.isEmpty()
        && !m_put(window, part.size() == size ? m_frame : m_frame.copy(part), at + part.topLeft())) {
        m_shown = false;
        return false;
    }
    if (!part.isEmpty()) {
        // A new size differs everywhere, so its part is the whole frame.
        if (m_last.size() != size)
            m_last = QImage(size, QImage::Format_RGB32);
        std::memcpy(m_last.scanLine(part.top()),
                    m_frame.constScanLine(part.top()),
                    std::size_t(m_frame.bytesPerLine()) * std::size_t(part.height()));
    }
    m_lastRect = corner;
    m_shown = true;
    m_ahead = true;
    return true;
}
