#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Stored board texts this version did not fully understand, each kept in a file of its own in
// the settings folder before something replaced it. Nothing here is ever overwritten or read
// back; the user may open or remove the files.
struct KeptBoardTexts
{
    // Beyond this many, nothing more is kept and nothing more may replace such a text.
    static constexpr qsizetype MaxFiles = 20;

    // The names of the kept files, oldest first.
    static QStringList files(const QString &folder);
    // The path of the new file, or none when it could not be written whole or MaxFiles are
    // already there.
    static std::optional<QString> keep(const QString &folder, const QString &text);
};
