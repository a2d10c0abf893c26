#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Informal Latin spelling, without diacritics, of Devanagari, Gurmukhi and
// Gujarati text: dil, pyaar, main, deewana.
namespace Romanize {

// None when the text holds no letter of the three scripts; otherwise every
// other character stays where it stood.
std::optional<QString> latin(QStringView text);

// The pieces of one word spelled together, so that a word cut into syllable
// pieces reads as it does whole. Each syllable lands in the piece it began in.
// None when no piece holds a letter of the three scripts.
std::optional<QList<QString>> latinPieces(const QList<QString> &pieces);

// Lyrics holding one of the letters only Urdu uses among Arabic-script languages.
bool isUrdu(QStringView text);

} // namespace Romanize
