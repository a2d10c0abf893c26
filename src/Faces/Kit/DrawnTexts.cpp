#include "Faces/Kit/DrawnTexts.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/UnseenDeviceMetrics.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <cmath>

namespace {

struct Piece
{
    QString text;
    QPointF start; // on the baseline
    qreal end = 0;
    qreal size = 0;
};

class TextEngine final : public QPaintEngine
{
public:
    TextEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyOpacity)
            m_opacity = state.opacity();
        if (state.state() & QPaintEngine::DirtyPen)
            m_penAlpha = state.pen().color().alphaF();
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    // Only texts count: everything else is drawn nowhere.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawRects(const QRect *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPoints(const QPoint *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        const QString text = item.text();
        if (text.trimmed().isEmpty() || m_opacity <= 0 || m_penAlpha <= 0)
            return;
        const QPointF start = m_transform.map(at);
        const qreal end = m_transform.map(at + QPointF(item.width(), 0)).x();
        const qreal size = std::max<qreal>(1,
                                           (item.ascent() + item.descent())
                                               * std::abs(m_transform.m22()));
        if (!m_pieces.isEmpty()) {
            Piece &last = m_pieces.last();
            // Within half a letter's height the pieces are one word; up to
            // a word's gap further, the next word of the same text.
            const qreal gap = start.x() - last.end;
            const bool sameLine = std::abs(last.start.y() - start.y()) < 0.1 * size;
            if (sameLine && gap >= -1 && gap < 0.6 * size) {
                const bool spaced = last.text.back().isSpace() || text.front().isSpace();
                last.text += (gap > 0.12 * size && !spaced ? QStringLiteral(" ") : QString())
                             + text;
                last.end = end;
                return;
            }
        }
        m_pieces.append({text, start, end, size});
    }
    QPaintEngine::Type type() const override { return QPaintEngine::User; }

    QStringList texts() const
    {
        QStringList texts;
        for (const Piece &piece : m_pieces)
            texts.append(piece.text.simplified());
        return texts;
    }

private:
    QList<Piece> m_pieces;
    qreal m_opacity = 1;
    qreal m_penAlpha = 1;
    QTransform m_transform;
};

class TextDevice final : public QPaintDevice
{
public:
    explicit TextDevice(const QSize &size)
        : m_size(size)
    {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const TextEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return unseenDeviceMetric(metric, m_size);
    }

private:
    QSize m_size;
    mutable TextEngine m_engine;
};

} // namespace

QStringList DrawnTexts::of(const PainterItem &item, const QRectF &bounds, const Environment &env)
{
    // Drawn scaled, as a preview is, the items draw their glyphs themselves
    // rather than copy images of them kept from earlier frames.
    constexpr qreal Scale = 2;
    TextDevice device((bounds.size() * Scale).toSize().expandedTo(QSize(1, 1)));
    {
        QPainter painter(&device);
        painter.scale(Scale, Scale);
        painter.translate(-bounds.topLeft());
        item.paint(painter, bounds, env);
    }
    return device.engine().texts();
}
