#pragma once

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The 5 × 7 dot font of the Dot Matrix look: the ten digits and the colon.
struct DotFont
{
    // One column of seven dots, top to bottom; true is lit.
    using Column = QList<bool>;

    // Rows top to bottom as strings of '0' and '1'.
    static const QHash<QChar, QStringList> &glyphs();
    // The board of a text: glyph columns one blank column apart; characters
    // without a glyph are left out.
    static QList<Column> columns(const QString &text);
};
