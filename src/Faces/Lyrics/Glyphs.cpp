/*
 * Turns text into filled outlines measured in ems. setLine lays the text out in the face from
 * lyricFace; word collects the glyph paths, centres and scales them, and keeps the result in one
 * cache, which width also looks into before measuring. The cache has no lock, so calls must stay
 * on one thread.
 */
#include "Faces/Lyrics/Glyphs.h"

#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

namespace Glyphs {

namespace {

// Pixels at the reference size of 100, so -4 tightens each letter by 0.04 em.
constexpr double UprightKern = -4.0;
constexpr double ItalicKern = -2.5;

QHash<QString, Word> &cache()
{
    static QHash<QString, Word> words;
    return words;
}

QString key(const QString &text, ClockFont font, bool italic)
{
    // The separator keeps the style part apart from the text, so a text starting with ":i" can't
    // be mistaken for an italic.
    return storedName(font) + (italic ? QStringLiteral(":i") : QString()) + QChar(0x1F) + text;
}

// The word set at the reference size with the lyric kerning, in one line.
struct Line
{
    QTextLayout layout;
    QFont face;
};

void setLine(Line &line, const QString &text, ClockFont font, bool italic)
{
    line.face = lyricFace(font, ReferenceSize, italic);
    line.face.setLetterSpacing(QFont::AbsoluteSpacing, italic ? ItalicKern : UprightKern);
    line.layout.setText(text);
    line.layout.setFont(line.face);
    line.layout.beginLayout();
    line.layout.createLine();
    line.layout.endLayout();
}

} // namespace

QFont lyricFace(ClockFont font, double pixelSize, bool italic)
{
    QFont face;
    // setPixelSize takes whole pixels above 0, so small sizes are raised to 1.
    face.setPixelSize(qMax(1, qRound(pixelSize)));
    face.setWeight(QFont::Bold);
    if (italic) {
        // Every setting sings its italics in the serif.
        face.setFamily(Fonts::Serif);
        face.setWeight(QFont::DemiBold);
        face.setItalic(true);
        face.setFamilies(QStringList{face.family()} + Fonts::Indic);
        return face;
    }
    switch (font) {
    case ClockFont::Rounded:
    case ClockFont::Standard:
        face.setFamily(Fonts::Standard);
        break;
    case ClockFont::Compressed:
        face.setFamily(Fonts::Compressed);
        face.setWeight(QFont::Black);
        break;
    case ClockFont::Serif:
        face.setFamily(Fonts::Serif);
        break;
    case ClockFont::Mono:
    case ClockFont::Lcd:
        face.setFamily(Fonts::Mono);
        break;
    case ClockFont::Grotesk:
        face.setFamily(Fonts::Grotesk);
        break;
    }
    // Replaces the single family by a list: the chosen face first, then the Indic fonts for
    // characters it lacks.
    face.setFamilies(QStringList{face.family()} + Fonts::Indic);
    return face;
}

double width(const QString &text, ClockFont font, bool italic)
{
    const auto cached = cache().constFind(key(text, font, italic));
    if (cached != cache().cend())
        return cached->width;
    // Measured with the same layout and divisor as in word, so cached and fresh widths agree.
    Line line;
    setLine(line, text, font, italic);
    return line.layout.lineAt(0).horizontalAdvance() / ReferenceSize;
}

Word word(const QString &text, ClockFont font, bool italic)
{
    const QString wordKey = key(text, font, italic);
    if (const auto cached = cache().constFind(wordKey); cached != cache().cend())
        return *cached;
    // Emptied before the insert, so the size never passes CacheLimit. Words already returned are
    // copies and stay usable.
    if (cache().size() >= CacheLimit)
        cache().clear();

    Line line;
    setLine(line, text, font, italic);
    const double advance = line.layout.lineAt(0).horizontalAdvance();
    QPainterPath outline;
    // Each run carries its own font: characters the face lacks come from a
    // fallback font.
    for (const QGlyphRun &run : line.layout.glyphRuns()) {
        const QRawFont runFont = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPainterPath glyph = runFont.pathForGlyph(glyphs.at(i));
            // Blanks such as spaces have no path; their width still counts through the advance.
            if (!glyph.isEmpty())
                outline.addPath(glyph.translated(positions.at(i)));
        }
    }
    // The layout puts the baseline at the line's ascent; glyph paths are
    // already y-down with the baseline at 0.
    const double baseline = line.layout.lineAt(0).ascent();
    const double capHeight = QFontMetricsF(line.face).capHeight();
    // QTransform applies the last call first: points are moved in pixels, then scaled. With
    // advance 240, baseline 95 and capitals 70 high, x runs from -1.2 to 1.2 and the capitals from
    // y -0.35 to 0.35.
    QTransform place;
    place.scale(1 / ReferenceSize, 1 / ReferenceSize);
    place.translate(-advance / 2, -baseline + capHeight / 2);
    const QPainterPath placed = place.map(outline);
    const Word result{placed, advance / ReferenceSize, placed.boundingRect(), wordKey};
    cache().insert(wordKey, result);
    return result;
}

int cacheSize()
{
    return int(cache().size());
}

} // namespace Glyphs
