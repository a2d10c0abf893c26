#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One song's synced lyrics: lines in time order, each cut into timed words or
// syllables. Built from the line-timed LRC text or the word-timed lyricsfile.
struct Lyrics
{
    // A piece that ends in a space closes a word; one without is joined to the
    // next piece.
    struct Piece
    {
        QString text;
        double start = 0;
        std::optional<double> end;

        bool operator==(const Piece &) const = default;
    };

    struct Line
    {
        double start = 0;
        double end = 0;
        QList<Piece> pieces;
        bool hasExplicitEnd = false;

        // The pieces joined, trimmed of spaces and tabs.
        QString text() const;

        bool operator==(const Line &) const = default;
    };

    QList<Line> lines;
    bool hasWordTiming = false;
    bool wasRomanized = false;

    bool operator==(const Lyrics &) const = default;

    // About what the document takes in memory, for caches to bound.
    qsizetype approximateBytes() const;

    // No document when no line with words and a time survives.
    static std::optional<Lyrics> fromLyricsfile(QStringView text);
    static std::optional<Lyrics> fromLrc(QStringView text);

    // Devanagari, Gurmukhi and Gujarati pieces in Latin letters; changed
    // lines start with a capital. Times and piece counts stay.
    Lyrics romanized() const;

    static bool hasWords(QStringView text);
    static QStringList words(const QString &text);
    static QList<Piece> spread(const QString &text, double from, double to);
    static QString scalar(QStringView value);

    // Tab and space separators only: line breaks stay.
    static QString trimmedOfSpaces(QStringView text);
    static QList<QStringView> textLines(QStringView text);
};
