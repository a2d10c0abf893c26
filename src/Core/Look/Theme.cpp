/*
 * Holds the built-in palettes and picks the one to draw with. The list is built once, on first
 * use, and the accessors return references into it that stay valid while the program runs.
 * effective() combines the stored choice, the custom accent and the night state into a theme of
 * its own, so adjusting the accent never alters the shared palettes.
 */
#include "Core/Look/Theme.h"

#include "Core/Settings/Defaults.h"

namespace {

RGB hex(const char *digits)
{
    // Digits that do not parse give black rather than an error, so a typing mistake in the table
    // shows only on screen.
    return RGB::fromHex(QString::fromLatin1(digits)).value_or(RGB{});
}

Theme palette(const char *id,
              const char *name,
              const char *background,
              const char *primary,
              const char *secondary,
              const char *accent)
{
    // The values fill Theme's fields in declaration order. Four of them are colours of the same
    // type, so reordering the fields would swap colours without a compile error.
    return {QString::fromLatin1(id),
            QString::fromUtf8(name),
            hex(background),
            hex(primary),
            hex(secondary),
            hex(accent),
            false};
}

} // namespace

const QList<Theme> &Theme::all()
{
    // The accessors below find their palettes by position, so a row inserted or moved here needs
    // their indices changed too. The first row is also the fallback for unknown ids.
    static const QList<Theme> palettes = {
        palette("dark", "OLED Ink", "000000", "FFFFFF", "A1A1A6", "FF9F0A"),
        palette("slate", "Dark Slate", "1E242C", "ECEFF3", "A7B0BC", "7CC4FA"),
        palette("graphite", "Graphite", "2A2A2C", "F5F5F7", "B0B0B5", "30D158"),
        palette("deepBlue", "Deep Blue", "0B1B36", "E8EEFC", "9DB0D6", "FFB454"),
        palette("cobalt", "Cobalt", "0A2D8C", "FFFFFF", "C4D3FF", "FFD166"),
        palette("nord", "Nord", "2E3440", "ECEFF4", "C0C8D6", "88C0D0"),
        palette("tokyoNight", "Tokyo Night", "1A1B26", "C0CAF5", "9AA5CE", "BB9AF7"),
        palette("forest", "Forest", "0E2A1F", "E9F4EC", "A2C6B0", "F2C14E"),
        palette("terracotta", "Terracotta", "4A2117", "FBEDE4", "E3B7A2", "FFB37A"),
        palette("plum", "Plum", "2B1A33", "F3E8F7", "C9AFD3", "FF79C6"),
        palette("amberTerminal", "Amber Terminal", "0D0A00", "FFB000", "C88A00", "FFD45C"),
        palette("light", "Light", "F2F2F4", "1C1C1E", "5C5C63", "D9480F"),
        palette("paper", "Warm Paper", "F2EADB", "2E241A", "6E5B45", "B4462A"),
        palette("matcha", "Matcha", "E4EBD6", "1F2B17", "4D5C3A", "4F7A1F"),
        palette("sky", "Sky", "DCEBF7", "0E2A44", "3E5C78", "0B63B6"),
        palette("rose", "Rose", "F7E3E8", "3B1522", "7D4657", "C2185B"),
    };
    return palettes;
}

const Theme &Theme::dark()
{
    return all().first();
}

// From here to rose() each index must match its row in all(), counted from 0.
const Theme &Theme::slate()
{
    return all().at(1);
}

const Theme &Theme::graphite()
{
    return all().at(2);
}

const Theme &Theme::deepBlue()
{
    return all().at(3);
}

const Theme &Theme::cobalt()
{
    return all().at(4);
}

const Theme &Theme::nord()
{
    return all().at(5);
}

const Theme &Theme::tokyoNight()
{
    return all().at(6);
}

const Theme &Theme::forest()
{
    return all().at(7);
}

const Theme &Theme::terracotta()
{
    return all().at(8);
}

const Theme &Theme::plum()
{
    return all().at(9);
}

const Theme &Theme::amberTerminal()
{
    return all().at(10);
}

const Theme &Theme::light()
{
    return all().at(11);
}

const Theme &Theme::paper()
{
    return all().at(12);
}

const Theme &Theme::matcha()
{
    return all().at(13);
}

const Theme &Theme::sky()
{
    return all().at(14);
}

const Theme &Theme::rose()
{
    return all().at(15);
}

// Kept out of all(), so it is not among the listed palettes and named("night") gives dark()
// instead.
const Theme &Theme::night()
{
    static const Theme theme{QStringLiteral("night"),
                             QStringLiteral("Night"),
                             {0.02, 0, 0},
                             {0.85, 0.09, 0.06},
                             {0.72, 0.07, 0.05},
                             {0.55, 0.05, 0.03},
                             true};
    return theme;
}

const Theme &Theme::named(const QString &id)
{
    for (const Theme &theme : all()) {
        if (theme.id == id)
            return theme;
    }
    return dark();
}

Theme Theme::effective(const QString &themeID, const QString &accentHex, bool night)
{
    if (night)
        return Theme::night();
    Theme theme = named(themeID);
    // An accent that is not six hex digits leaves the palette's own in place. A black accent on
    // the black dark() background starts at contrast 1 and is mixed toward white in steps of 0.05
    // until 0.35 grey, which reaches about 3.01.
    if (const std::optional<RGB> accent = RGB::fromHex(accentHex))
        theme.accent = accent->readable(theme.background, 3.0);
    return theme;
}

bool Theme::isLight() const
{
    // Luminance is linear light, so a middle grey of 0.5 measures only about 0.21 and counts as
    // dark.
    return background.luminance() > 0.5;
}
