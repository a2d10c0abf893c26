#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The "launch at login" switch, as an XDG autostart entry.
class LoginItem final : public QObject
{
    Q_OBJECT

public:
    // Ours is a few hundred bytes; a larger file is not an entry we could have written.
    static constexpr qint64 MaxEntryBytes = 64 * 1024;

    // The entry lives in autostartFolder; it starts executable.
    LoginItem(const QString &autostartFolder, const QString &executable, QObject *parent = nullptr);

    // $XDG_CONFIG_HOME/autostart
    static QString standardAutostartFolder();
    QString entryPath() const;

    bool isEnabled() const { return m_enabled; }
    const std::optional<QString> &problem() const { return m_problem; }

    void set(bool enabled);
    // Re-reads the entry: someone may have changed it behind our back.
    void refresh();
    // Launch at login keeps starting a copy that exists: an entry that names a
    // removed executable, or a build tree while an installed copy runs, is
    // pointed at this executable. An Exec= line a user edited is left alone.
    void followExecutable();

    static QByteArray desktopEntry(const QString &executable);
    // One argument of an Exec= line, quoted and escaped for a desktop file.
    static QString execArgument(const QString &argument);
    // Present, readable as a desktop entry, and not hidden.
    static bool isEnabledEntry(const QByteArray &contents);
    // The arguments of an Exec= value as written in the file, or none when the
    // quoting is broken.
    static std::optional<QStringList> execArguments(const QByteArray &value);

signals:
    void changed();

private:
    bool readEnabled() const;
    void setState(bool enabled, std::optional<QString> problem);

    QString m_folder;
    QString m_executable;
    bool m_enabled = false;
    std::optional<QString> m_problem;
};
