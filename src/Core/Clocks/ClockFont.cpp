/*
 * Builds the font for a piece of clock text from the chosen typeface, its role, size and weight,
 * and converts typefaces to and from stored names through one table. The typeface may first be
 * swapped for another, and the families and style hint then follow the face that results.
 */
#include "Core/Clocks/ClockFont.h"

#include "Core/EnumNames.h"

#include <array>

namespace {

constexpr EnumName<ClockFont> s_rows[] = {
    {ClockFont::Rounded, "rounded"},
    {ClockFont::Standard, "standard"},
    {ClockFont::Compressed, "compressed"},
    {ClockFont::Serif, "serif"},
    {ClockFont::Mono, "mono"},
    {ClockFont::Grotesk, "grotesk"},
    {ClockFont::Lcd, "lcd"},
};
constexpr EnumNames<ClockFont> s_names{s_rows};

// Listed in order of preference: Qt tries the second family when the first is missing.
QStringList families(ClockFont typeface)
{
    switch (typeface) {
    case ClockFont::Rounded:
        return {QStringLiteral("Nunito"), QStringLiteral("Quicksand")};
    case ClockFont::Standard:
        return {QStringLiteral("Inter")};
    case ClockFont::Compressed:
        return {QStringLiteral("DejaVu Sans Condensed")};
    case ClockFont::Serif:
        return {QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")};
    case ClockFont::Mono:
        return {QStringLiteral("DejaVu Sans Mono")};
    case ClockFont::Grotesk:
        return {QStringLiteral("League Spartan")};
    case ClockFont::Lcd:
        return {QStringLiteral("QuorlLCD-Regular")};
    }
    return {};
}

} // namespace

const QList<ClockFont> &allClockFonts()
{
    static const QList<ClockFont> fonts = s_names.values();
    return fonts;
}

QString storedName(ClockFont font)
{
    return s_names.stored(font);
}

std::optional<ClockFont> clockFontFromStoredName(const QString &name)
{
    return s_names.fromStored(name);
}

QFont clockFont(ClockFont typeface, ClockTextRole role, qreal pixelSize, QFont::Weight weight)
{
    const bool lcdDigits = typeface == ClockFont::Lcd && role == ClockTextRole::Time;
    // LCD details are easier to read in the mono face than in segments.
    const ClockFont face = typeface == ClockFont::Lcd && !lcdDigits ? ClockFont::Mono : typeface;

    QFont font;
    font.setFamilies(families(face));
    // Qt takes only whole pixel sizes above zero, so 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    // LCD digits ignore the caller's weight and keep the default one.
    if (!lcdDigits)
        font.setWeight(weight);
    // The hint guides Qt's substitute when no listed family is found. It tests the swapped face,
    // so LCD details get the monospace hint too.
    if (face == ClockFont::Mono)
        font.setStyleHint(QFont::Monospace);
    else if (face == ClockFont::Serif)
        font.setStyleHint(QFont::Serif);
    return font;
}
