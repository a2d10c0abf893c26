#pragma once

#include <QString>
#include <QStringList>

// The typefaces bundled with the application, one set for everything.
// Families are the names to put into a QFont.
class Fonts final
{
public:
    static inline const QString Standard = QStringLiteral("Inter");
    static inline const QString Rounded = QStringLiteral("Nunito");
    static inline const QString Compressed = QStringLiteral("DejaVu Sans Condensed");
    static inline const QString Serif = QStringLiteral("DejaVu Serif");
    static inline const QString Mono = QStringLiteral("DejaVu Sans Mono");
    static inline const QString Grotesk = QStringLiteral("League Spartan");
    // Indic lyrics fall back to these; the Latin faces have no such glyphs.
    static inline const QStringList Indic = {QStringLiteral("Noto Sans Devanagari"),
                                             QStringLiteral("Noto Sans Gurmukhi"),
                                             QStringLiteral("Noto Sans Gujarati")};
    // Clocks ask for the LCD face by this name; the seven-segment font we
    // ship answers it.
    static inline const QString Lcd = QStringLiteral("QuorlLCD-Regular");
    static inline const QString LcdFamily = QStringLiteral("DSEG7 Classic");

    // Registers every bundled file once; later calls do nothing. Returns
    // the number of files that failed to load (0 when all is well). Waits
    // for a registration started earlier.
    static int registerAll();
    // Where the bundled files are kept on disk for the font configuration,
    // which remembers what it read of them from one launch to the next.
    static QString cacheFolder();
    // Puts the bundled files into the folder (only those missing or of
    // another size) and hands it to the font configuration. Call it before
    // the application object exists; registerAll() then reads nothing. False
    // when that failed: registerAll() reads the files as before.
    static bool useFolder(const QString &folder);
    // Starts registering on a thread of its own, so the launch goes on
    // meanwhile; registerAll() must be called before any text is drawn
    // with a bundled family (and before the application object goes).
    static void startRegistering();
};
