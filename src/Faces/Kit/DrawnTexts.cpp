#include "Faces/Kit/DrawnTexts.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/UnseenDeviceMetrics.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <algorithm>
#include <cmath>

namespace {

struct Piece
{
    QString text;
    QPointF start; // on the baseline
    qreal end = 0;
    qreal size = 0;
    qreal top = 0;
    qreal bottom = 0;

    QRectF rect() const { return QRectF(start.x(), top, end - start.x(), bottom - top); }
};

struct Mark
{
    enum class Kind { Label, Group, Hide };
    Kind kind;
    QRectF rect; // on the device
    QString label;
};

// A text or an element, placed for the reading order.
struct Item
{
    QString text;
    QRectF rect;
    bool element = false;
};

bool holds(const QRectF &rect, const QPointF &point)
{
    return rect.adjusted(-1, -1, 1, 1).contains(point);
}

// The next line of a wrapped paragraph: the same type, one line further
// down, and set to the same edge or middle.
bool continues(const Piece &above, const Piece &below)
{
    const qreal size = above.size;
    if (std::abs(below.size - size) > 0.05 * size)
        return false;
    const qreal step = below.start.y() - above.start.y();
    if (step < 0.9 * size || step > 1.1 * size)
        return false;
    const qreal slack = 0.5 * size;
    return std::abs(below.start.x() - above.start.x()) < slack
           || std::abs(below.end - above.end) < slack
           || std::abs((below.start.x() + below.end) - (above.start.x() + above.end)) < 2 * slack;
}

// Items cut apart where a gap runs across all of them, along one axis: bands
// from the top when across, columns from the left when not.
QList<QList<Item>> cut(QList<Item> items, bool across)
{
    const auto low = [across](const Item &item) {
        return across ? item.rect.top() : item.rect.left();
    };
    const auto high = [across](const Item &item) {
        return across ? item.rect.bottom() : item.rect.right();
    };
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        return low(a) < low(b);
    });
    QList<QList<Item>> parts;
    qreal reach = 0;
    for (const Item &item : std::as_const(items)) {
        // Boxes that only touch, as lines set without leading do, stay apart.
        if (parts.isEmpty() || low(item) >= reach - 0.5)
            parts.append(QList<Item>());
        parts.last().append(item);
        reach = parts.last().size() == 1 ? high(item) : std::max(reach, high(item));
    }
    return parts;
}

// Top to bottom, then left to right: the drawing is cut into bands where a
// gap runs across it and into columns where one runs down it, again inside
// each. What no gap parts reads line by line: texts whose middles lie in the
// first's height share a line, read from the left.
void sortForReading(QList<Item> &items)
{
    if (items.size() < 2)
        return;
    for (const bool across : {true, false}) {
        QList<QList<Item>> parts = cut(items, across);
        if (parts.size() < 2)
            continue;
        items.clear();
        for (QList<Item> &part : parts) {
            sortForReading(part);
            items += part;
        }
        return;
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.rect.top() < b.rect.top();
    });
    QList<QList<Item>> lines;
    for (const Item &item : std::as_const(items)) {
        if (!lines.isEmpty()) {
            const QRectF &first = lines.last().first().rect;
            const qreal middle = item.rect.center().y();
            if ((middle >= first.top() && middle <= first.bottom())
                || (first.center().y() >= item.rect.top()
                    && first.center().y() <= item.rect.bottom())) {
                lines.last().append(item);
                continue;
            }
        }
        lines.append({item});
    }
    items.clear();
    for (QList<Item> &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const Item &a, const Item &b) {
            return a.rect.left() < b.rect.left();
        });
        items += line;
    }
}

// A group reads as a row of stacks: stack by stack from the left, each
// from the top.
void sortForGroup(QList<Item> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.rect.left() < b.rect.left();
    });
    QList<QList<Item>> stacks;
    qreal right = 0;
    for (const Item &item : std::as_const(items)) {
        if (!stacks.isEmpty() && item.rect.left() < right) {
            stacks.last().append(item);
            right = std::max(right, item.rect.right());
            continue;
        }
        stacks.append({item});
        right = item.rect.right();
    }
    items.clear();
    for (QList<Item> &stack : stacks) {
        std::stable_sort(stack.begin(), stack.end(), [](const Item &a, const Item &b) {
            return a.rect.top() < b.rect.top();
        });
        items += stack;
    }
}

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
        const qreal scale = std::abs(m_transform.m22());
        const qreal size = std::max<qreal>(1, (item.ascent() + item.descent()) * scale);
        const qreal top = start.y() - item.ascent() * scale;
        const qreal bottom = start.y() + item.descent() * scale;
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
                last.top = std::min(last.top, top);
                last.bottom = std::max(last.bottom, bottom);
                return;
            }
        }
        m_pieces.append({text, start, end, size, top, bottom});
    }
    QPaintEngine::Type type() const override { return QPaintEngine::User; }

    void mark(Mark mark) { m_marks.append(std::move(mark)); }

    // The texts and elements on the device, in reading order.
    QList<Item> items() const
    {
        // A paragraph's lines join before the marks take their texts.
        QList<Piece> pieces;
        for (const Piece &piece : m_pieces) {
            if (!pieces.isEmpty() && continues(pieces.last(), piece)
                && markOf(pieces.last()) == markOf(piece)) {
                Piece &above = pieces.last();
                above.text = above.text.trimmed() + u' ' + piece.text.trimmed();
                above.start.setX(std::min(above.start.x(), piece.start.x()));
                above.end = std::max(above.end, piece.end);
                above.bottom = std::max(above.bottom, piece.bottom);
                // Later lines follow the paragraph's last.
                above.start.setY(piece.start.y());
                continue;
            }
            pieces.append(piece);
        }
        QList<Item> loose;
        QList<QList<Item>> marked(m_marks.size());
        for (const Piece &piece : std::as_const(pieces)) {
            const qsizetype mark = markOf(piece);
            Item item{piece.text.simplified(), piece.rect(), false};
            if (mark < 0)
                loose.append(std::move(item));
            else
                marked[mark].append(std::move(item));
        }
        for (qsizetype i = 0; i < m_marks.size(); ++i) {
            const Mark &mark = m_marks[i];
            switch (mark.kind) {
            case Mark::Kind::Hide:
                break;
            case Mark::Kind::Label:
                if (!mark.label.trimmed().isEmpty())
                    loose.append({mark.label.simplified(), mark.rect, true});
                break;
            case Mark::Kind::Group: {
                QList<Item> inside = marked[i];
                sortForGroup(inside);
                QStringList texts;
                for (const Item &item : std::as_const(inside))
                    texts.append(item.text);
                if (!texts.isEmpty())
                    loose.append({texts.join(QStringLiteral(", ")), mark.rect, true});
                break;
            }
            }
        }
        sortForReading(loose);
        return loose;
    }

private:
    // The first mark that holds the piece's middle; -1 for none.
    qsizetype markOf(const Piece &piece) const
    {
        const QPointF middle = piece.rect().center();
        for (qsizetype i = 0; i < m_marks.size(); ++i)
            if (holds(m_marks[i].rect, middle))
                return i;
        return -1;
    }

    QList<Piece> m_pieces;
    QList<Mark> m_marks;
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

// Drawn scaled, as a preview is, the items draw their glyphs themselves
// rather than copy images of them kept from earlier frames.
constexpr qreal Scale = 2;

void mark(QPainter &painter, Mark::Kind kind, const QRectF &rect, const QString &label)
{
    QPaintEngine *engine = painter.paintEngine();
    // What is drawn fully transparent is not read, nor is its label.
    if (!engine || engine->type() != QPaintEngine::User || painter.opacity() <= 0)
        return;
    if (auto *texts = dynamic_cast<TextEngine *>(engine))
        texts->mark({kind, painter.combinedTransform().mapRect(rect), label});
}

} // namespace

QList<DrawnTexts::Text> DrawnTexts::read(const PainterItem &item,
                                         const QRectF &bounds,
                                         const Environment &env)
{
    TextDevice device((bounds.size() * Scale).toSize().expandedTo(QSize(1, 1)));
    {
        QPainter painter(&device);
        painter.scale(Scale, Scale);
        painter.translate(-bounds.topLeft());
        item.paint(painter, bounds, env);
    }
    QList<Text> texts;
    for (const Item &read : device.engine().items()) {
        const QRectF rect(read.rect.topLeft() / Scale + bounds.topLeft(), read.rect.size() / Scale);
        texts.append({read.text, rect, read.element});
    }
    return texts;
}

QStringList DrawnTexts::of(const PainterItem &item, const QRectF &bounds, const Environment &env)
{
    QStringList texts;
    for (const Text &text : read(item, bounds, env))
        texts.append(text.text);
    return texts;
}

std::vector<AccessiblePart> DrawnTexts::pieces(const QList<Text> &texts)
{
    std::vector<AccessiblePart> parts;
    bool loose = false; // the last piece gathers loose texts
    for (const Text &text : texts) {
        if (!text.element && loose) {
            AccessiblePart &run = parts.back();
            run.name += QStringLiteral(", ") + text.text;
            run.rect = run.rect.united(text.rect);
            continue;
        }
        parts.push_back({text.rect, text.text, {}, AccessibleRole::Text, {}});
        loose = !text.element;
    }
    return parts;
}

bool DrawnTexts::reads(const QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::User
           && dynamic_cast<TextEngine *>(engine) != nullptr;
}

void DrawnTexts::labelAs(QPainter &painter, const QRectF &rect, const QString &label)
{
    mark(painter, Mark::Kind::Label, rect, label);
}

void DrawnTexts::group(QPainter &painter, const QRectF &rect)
{
    mark(painter, Mark::Kind::Group, rect, {});
}

void DrawnTexts::hide(QPainter &painter, const QRectF &rect)
{
    mark(painter, Mark::Kind::Hide, rect, {});
}
