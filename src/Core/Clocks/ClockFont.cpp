#include "Core/Clocks/ClockFont.h"

#include <array>

namespace {

constexpr std::array<const char *, 7> s_names
    = {"rounded", "standard", "compressed", "serif", "mono", "grotesk", "lcd"};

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
    static const QList<ClockFont> fonts = {ClockFont::Rounded,
                                           ClockFont::Standard,
                                           ClockFont::Compressed,
                                           ClockFont::Serif,
                                           ClockFont::Mono,
                                           ClockFont::Grotesk,
                                           ClockFont::Lcd};
    return fonts;
}

QString storedName(ClockFont font)
{
    return QString::fromLatin1(s_names[std::size_t(font)]);
}

std::optional<ClockFont> clockFontFromStoredName(const QString &name)
{
    for (ClockFont font : allClockFonts()) {
        if (name == QLatin1String(s_names[std::size_t(font)]))
            return font;
    }
    return std::nullopt;
}

QFont clockFont(ClockFont typeface, ClockTextRole role, qreal pixelSize, QFont::Weight weight)
{
    const bool lcdDigits = typeface == ClockFont::Lcd && role == ClockTextRole::Time;
    // LCD details are easier to read in the mono face than in segments.
    const ClockFont face = typeface == ClockFont::Lcd && !lcdDigits ? ClockFont::Mono : typeface;

    QFont font;
    font.setFamilies(families(face));
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    if (!lcdDigits)
        font.setWeight(weight);
    if (face == ClockFont::Mono)
        font.setStyleHint(QFont::Monospace);
    else if (face == ClockFont::Serif)
        font.setStyleHint(QFont::Serif);
    return font;
}
