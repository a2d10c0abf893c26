#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <optional>

// The typeface of every clock, stored by name under "clockFont". Add new
// typefaces at the end.
enum class ClockFont { Rounded, Standard, Compressed, Serif, Mono, Grotesk, Lcd };

// What a piece of clock text is; only the LCD typeface treats them apart.
enum class ClockTextRole { Time, Detail };

const QList<ClockFont> &allClockFonts();
QString storedName(ClockFont font);
std::optional<ClockFont> clockFontFromStoredName(const QString &name);

// The font of one piece of clock text. The families are bundled and
// registered by the drawing kit; this only names them.
QFont clockFont(ClockFont typeface, ClockTextRole role, qreal pixelSize, QFont::Weight weight);
