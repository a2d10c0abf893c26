#pragma once

#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Widgets/Media/NoteWidget.h"

#include <QSizeF>
#include <QString>

class QFont;

// The note face: the user's short message in large type filling the
// screen, or a hint where to write one while it is empty. Compact, on a
// board, it shows the note widget.
class NoteFace final : public PainterItem
{
public:
    static inline const QString Key = QString::fromLatin1(SettingKey::note);
    static constexpr int MaximumLines = 4;
    static constexpr qreal MinimumScale = 0.15;

    explicit NoteFace(bool compact = false);

    bool compact() const { return m_compact; }

    bool setNote(const QString &note); // false when nothing changed
    const QString &note() const { return m_note; }

    // The note without white space and line breaks at its ends.
    static QString trimmed(const QString &note);
    // The pixel size the text is drawn at: 0.3 × H × typeScale, shrunk
    // until it fits MaximumLines in the padded area, but never below
    // MinimumScale of that.
    static qreal fittedSize(const QString &text, const QSizeF &size, qreal typeScale);
    static QFont font(qreal pixelSize);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    bool m_compact;
    QString m_note;
    NoteWidget m_widget;
};
