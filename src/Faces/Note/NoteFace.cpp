/*
 * Draws a note as large centred text, or hands the drawing to the widget when compact. A full
 * paint trims the note and shows a hint if nothing is left; otherwise it takes a pixel size from
 * fittedSize() and draws inside the padded area. Measuring and drawing share font(), textArea()
 * and s_flags, so a size that fitted when measured breaks its lines the same way when drawn.
 */
#include "Faces/Note/NoteFace.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FaceMessage.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

static constexpr int s_flags = Qt::AlignCenter | Qt::TextWordWrap;

static QRectF textArea(const QRectF &bounds)
{
    return bounds.adjusted(0.07 * bounds.width(),
                           0.1 * bounds.height(),
                           -0.07 * bounds.width(),
                           -0.1 * bounds.height());
}

NoteFace::NoteFace(bool compact)
    : m_compact(compact)
{
    Fonts::registerAll();
}

bool NoteFace::setNote(const QString &note)
{
    if (m_note == note)
        return false;
    m_note = note;
    // The widget gets its own text here, and compact painting relies on it alone, so both must
    // change together.
    m_widget.setText(note);
    return true;
}

QString NoteFace::trimmed(const QString &note)
{
    return note.trimmed();
}

QFont NoteFace::font(qreal pixelSize)
{
    QFont font(Fonts::Rounded);
    font.setWeight(QFont::DemiBold);
    // Rounded down to whole pixels and kept at 1 or more, since Qt refuses a pixel size of zero.
    font.setPixelSize(qMax(1, int(std::floor(pixelSize))));
    return font;
}

qreal NoteFace::fittedSize(const QString &text, const QSizeF &size, qreal typeScale)
{
    const qreal full = 0.3 * size.height() * typeScale;
    const QRectF area = textArea(QRectF(QPointF(), size));
    const qreal floor = full * MinimumScale;
    // Each try is 6 % smaller than the last: at a height of 800 and typeScale 1 it goes 240,
    // 225.6, 212.1 and so on towards the floor of 36, 31 tries at most.
    for (qreal pixels = full; pixels > floor; pixels *= 0.94) {
        const QFontMetricsF metrics(font(pixels));
        // The huge height leaves only the width to limit the wrapping. The width is still checked
        // below, because word wrap does not split a single long word.
        const QRectF needed = metrics.boundingRect(QRectF(QPointF(), QSizeF(area.width(), 1e6)),
                                                   s_flags,
                                                   text);
        const int lines = qRound(needed.height() / metrics.lineSpacing());
        if (lines <= MaximumLines && needed.height() <= area.height() + 0.5
            && needed.width() <= area.width() + 0.5)
            return pixels;
    }
    return floor;
}

void NoteFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    if (m_compact) {
        m_widget.paint(painter, bounds, env);
        return;
    }
    const QString text = trimmed(m_note);
    if (text.isEmpty()) {
        const FaceMessage empty{QStringLiteral("note.text"),
                                QStringLiteral("No note"),
                                QStringLiteral("Write one in Velmarch Settings › Faces › Note.")};
        empty.paint(painter, bounds, env, env.faceTypeScale);
        return;
    }
    const qreal pixels = fittedSize(text, bounds.size(), env.faceTypeScale);
    const QFont used = font(pixels);
    const QRectF area = textArea(bounds);
    // Past four lines at the smallest size the rest is cut off below.
    const QFontMetricsF metrics(used);
    // Whole lines only, and at least one even when the area is lower than a line.
    const int lines = qMax(1, qMin(MaximumLines, int(area.height() / metrics.lineSpacing())));
    const qreal height = lines * metrics.lineSpacing();
    const QRectF needed = metrics.boundingRect(QRectF(QPointF(), QSizeF(area.width(), 1e6)),
                                               s_flags,
                                               text);
    QRectF box = area;
    if (needed.height() > height)
        box = QRectF(area.left(), area.center().y() - height / 2, area.width(), height);

    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(used);
    painter.setPen(env.theme.primary.toColor());
    // Overflowing text starts at the top of the box, so its beginning stays readable; centred, it
    // would lose lines at both ends.
    painter.drawText(box,
                     needed.height() > height ? (Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap)
                                              : s_flags,
                     text);
    painter.restore();
}
