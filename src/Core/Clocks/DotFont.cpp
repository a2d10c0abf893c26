/*
 * Draws text as a list of dot columns. The glyph table holds each character as row strings; the
 * column builder looks characters up there and reads the rows downwards, one position at a time,
 * because a board grows from left to right.
 */
#include "Core/Clocks/DotFont.h"

const QHash<QChar, QStringList> &DotFont::glyphs()
{
    // Each glyph needs seven rows of equal length: columns() takes the width from the first row
    // and indexes the others with it. Widths may differ between glyphs, and the colon is one dot
    // wide.
    static const QHash<QChar, QStringList> table = {
        {u'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
        {u'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
        {u'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
        {u'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
        {u'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
        {u'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
        {u'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
        {u'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
        {u'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
        {u'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
        {u':', {"0", "1", "1", "0", "1", "1", "0"}},
    };
    return table;
}

QList<DotFont::Column> DotFont::columns(const QString &text)
{
    QList<Column> board;
    // "1:2" gives 5 + 1 + 1 + 1 + 5 = 13 columns, the gaps included.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto glyph = glyphs().constFind(text.at(i));
        if (glyph == glyphs().constEnd())
            continue;
        // Every character counts for the gap, known or not, so only a
        // known first character leads without one.
        if (i > 0)
            board.append(Column(7, false));
        const QStringList &rows = *glyph;
        for (qsizetype c = 0; c < rows.first().size(); ++c) {
            Column column;
            for (const QString &row : rows)
                column.append(row.at(c) == u'1');
            board.append(column);
        }
    }
    return board;
}
