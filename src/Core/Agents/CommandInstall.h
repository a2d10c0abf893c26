#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Puts a link to the command-line tool on the command search path, finds it, removes it.
// Without write access it hands back the administrator command instead of asking.
class CommandInstall final
{
public:
    struct Outcome
    {
        QString message;
        std::optional<QString> command; // to run as an administrator

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    static inline const QString SystemFolder = QStringLiteral("/usr/local/bin");

    // Where the tool lies beside the application's own executable folder.
    static QString toolPath(const QString &applicationFolder);
    // The tool when the user may run it.
    static std::optional<QString> binary(const QString &toolPath);
    static std::optional<QString> binary();
    // ~/.local/bin, then the system folder.
    static QStringList folders(const QString &home);

    static bool isOurs(const QString &path);
    static std::optional<QString> installedPath(const QString &binary, const QStringList &folders);
    static Outcome install(const QString &binary,
                           const QStringList &folders,
                           const QString &adminFolder = SystemFolder);
    static Outcome uninstall(const QStringList &folders);

    // One shell word: single quotes, with ' written '\''.
    static QString quoted(const QString &path);
};
