#pragma once

#include "Core/Boards/WidgetBoard.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class Defaults;
class QIODevice;

// The look of the display as a small JSON file that can be shared: palette,
// night hours, faces and their looks, clock options, backdrop, owl and the
// three widget boards. Every field but the schema may be absent, meaning the
// pack says nothing about that setting. A pack comes from someone else, so
// import checks every value again and writes only the keys listed here.
struct DeskPack
{
    static constexpr qint64 currentSchema = 1;
    static constexpr qsizetype MaxBytes = 65536;
    // The file name extension, and the filter the file dialogs offer.
    static const QString &extension();
    static const QString &fileFilter();

    // Why bytes are not a pack.
    struct Problem
    {
        enum class Kind { Newer, TooLarge, Unreadable, File };
        Kind kind = Kind::Unreadable;
        // The schema a newer pack declares.
        qint64 schema = 0;
        // The file system's own sentence, for File.
        QString fileError;

        QString description() const;
        friend bool operator==(const Problem &, const Problem &) = default;
    };
    using ReadResult = std::variant<DeskPack, Problem>;

    qint64 schema = currentSchema;
    std::optional<QString> theme;
    std::optional<QString> nightMode;
    std::optional<qint64> nightStart;
    std::optional<qint64> nightEnd;
    std::optional<bool> burnInShift;
    std::optional<qint64> displayOffHours;
    std::optional<QStringList> faceOrder;
    std::optional<QStringList> facesOn;
    std::optional<QMap<QString, QString>> faceStyles;
    std::optional<QString> clockHours;
    std::optional<bool> clockSeconds;
    std::optional<QString> clockFont;
    std::optional<bool> flipGloss;
    std::optional<double> flipRadius;
    std::optional<bool> analogSweep;
    std::optional<QString> braunDial;
    std::optional<QList<WidgetBoard>> boards;
    // Older packs: board stored name to its left and right face. Read only.
    std::optional<QMap<QString, QStringList>> decks;
    std::optional<QString> customAccent;
    std::optional<double> typeScale;
    std::optional<QString> backdrop;
    std::optional<QString> mascot;

    friend bool operator==(const DeskPack &, const DeskPack &) = default;

    // The current look, for export. Nothing is clamped: import checks again.
    static DeskPack gathered(const Defaults &defaults);
    // Pretty-printed UTF-8 JSON with sorted keys; absent fields are left out.
    QByteArray data() const;

    // Reads at most MaxBytes + 1 bytes, so a huge file is refused unread.
    static ReadResult read(QIODevice &device);
    static ReadResult read(const QByteArray &bytes);

    // Writes each valid value and skips the rest; returns the summary line,
    // such as "OLED Ink theme, 6 faces.".
    QString apply(Defaults &defaults) const;
};
