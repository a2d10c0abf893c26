/*
 * Records painting as rectangles. A QPainter opened on the device gets the nested engine, which
 * reduces each drawing call it handles to a bounding rect, maps it through the painter's current
 * transform and appends it to the device's public lists. Text goes into both lists. Nothing here
 * clears them, so a second painting adds to the first.
 */
#pragma once

#include "Faces/Kit/UnseenDeviceMetrics.h"

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTextItem>

// A device that keeps where each drawing lands, in device pixels, and draws
// nothing; text is kept with the words drawn.
class SpyDevice final : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QRectF rect;
    };

    explicit SpyDevice(QSize size)
        : m_size(size)
    {}

    QList<QRectF> drawn;
    QList<Text> texts;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return unseenDeviceMetric(metric, m_size);
    }

private:
    class Engine final : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from applying transforms itself, so coordinates
        // arrive unmapped and are mapped here once.
        explicit Engine(SpyDevice &device)
            : QPaintEngine(AllFeatures)
            , m_device(device)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Nothing to copy: the transform is read from the engine's state at each drawing.
        void updateState(const QPaintEngineState &) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { note(r); }
        void drawImage(const QRectF &r,
                       const QImage &,
                       const QRectF &,
                       Qt::ImageConversionFlags) override
        {
            note(r);
        }
        // The outline's bounds leave out the pen: a stroke 4 wide reaches 2 beyond them.
        void drawPath(const QPainterPath &path) override { note(path.boundingRect()); }
        void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
        {
            note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
        }
        void drawRects(const QRectF *rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                note(rects[i]);
        }
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            // The point lies on the baseline: at y 20, an ascent of 12 and a descent of 4 give a
            // top of 8 and a height of 16.
            const QRectF r(p.x(),
                           p.y() - item.ascent(),
                           item.width(),
                           item.ascent() + item.descent());
            note(r);
            m_device.texts.append({item.text(), state->transform().mapRect(r)});
        }

    private:
        // Clipping is not applied, and a rotated rect is kept as the upright box around it.
        void note(const QRectF &r) { m_device.drawn.append(state->transform().mapRect(r)); }
        SpyDevice &m_device;
    };

    QSize m_size;
    // Mutable because the const paintEngine() must return a non-const pointer.
    mutable Engine m_engine{*this};
};
