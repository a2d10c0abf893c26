#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QFont>
#include <QSizeF>
#include <QString>

// The note on a board: the user's message under a small header, shrinking
// to fit a few lines, or a hint where to write one while it is empty.
class NoteWidget final : public PainterItem
{
public:
    static constexpr qreal MinimumScale = 0.3;

    explicit NoteWidget(QString text = {});

    bool setText(const QString &text); // false when nothing changed
    const QString &text() const { return m_text; }

    // 8 lines on a widget taller than 1.5 units, else 3.
    static int maximumLines(const QSizeF &size, qreal unit);
    // min(0.3 u, 0.42 × (h − 0.21 u)): the size before any shrinking.
    static qreal fullSize(const QSizeF &size, qreal unit);
    // The size the note is drawn at in an area: the full size, shrunk until
    // the note fits its lines, never below MinimumScale of it.
    static qreal fittedSize(const QString &text, const QSizeF &area, qreal full, int lines);
    static QFont font(qreal pixelSize);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    QString m_text;
};
