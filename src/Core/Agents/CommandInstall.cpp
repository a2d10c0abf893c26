/*
 * Works on symbolic links named velmarch in a list of folders, and reports each result as a
 * sentence plus, where rights are lacking, a shell command to run. toolPath and binary settle what
 * a link should point to, and install, uninstall and installedPath then inspect each folder
 * through linkIn and linkTarget. Nothing is remembered between calls: a link's stored target alone
 * decides whether it may be replaced or removed.
 */
#include "Core/Agents/CommandInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Serves twice, to build the tool's path and to recognise links made earlier, so changing it makes
// existing links look foreign.
static const QString s_ownEnding = QStringLiteral("/libexec/velmarch/velmarch");
static const QString s_needsAdministrator = QStringLiteral(
    "That needs an administrator. Run this in Terminal:");

static QString linkIn(const QString &folder)
{
    return folder + QStringLiteral("/velmarch");
}

static std::optional<QString> linkTarget(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    // lstat examines the link itself, so a link whose target has gone is still read.
    if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return std::nullopt;
    // readlink cuts long targets silently and adds no terminator. The spare byte means a
    // completely filled buffer can be refused as possibly cut.
    QByteArray target(qsizetype(PATH_MAX) + 1, '\0');
    const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
    if (length < 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return QFile::decodeName(target);
}

static bool exists(const QString &path)
{
    struct stat status;
    // True for a dangling link as well, which would still block symlink.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString CommandInstall::toolPath(const QString &applicationFolder)
{
    // For /opt/app/bin this gives /opt/app/libexec/velmarch/velmarch. The ".." is resolved in the
    // text alone, without following links.
    return QDir::cleanPath(applicationFolder + QStringLiteral("/..") + s_ownEnding);
}

std::optional<QString> CommandInstall::binary(const QString &toolPath)
{
    const QFileInfo info(toolPath);
    // X_OK also succeeds on a searchable directory, so the file check has to come with it.
    if (!info.isFile() || ::access(QFile::encodeName(toolPath).constData(), X_OK) != 0)
        return std::nullopt;
    return toolPath;
}

std::optional<QString> CommandInstall::binary()
{
    return binary(toolPath(QCoreApplication::applicationDirPath()));
}

QStringList CommandInstall::folders(const QString &home)
{
    return {home + QStringLiteral("/.local/bin"), SystemFolder};
}

bool CommandInstall::isOurs(const QString &path)
{
    const std::optional<QString> target = linkTarget(path);
    // Only the ending is compared, so links to a copy in another place, or to one since deleted,
    // count too.
    return target && target->endsWith(s_ownEnding);
}

std::optional<QString> CommandInstall::installedPath(const QString &binary,
                                                     const QStringList &folders)
{
    for (const QString &folder : folders) {
        // Stricter than isOurs: the stored target must equal binary exactly, so a link to another
        // copy is not reported.
        if (linkTarget(linkIn(folder)) == binary)
            return linkIn(folder);
    }
    return std::nullopt;
}

CommandInstall::Outcome CommandInstall::install(const QString &binary,
                                                const QStringList &folders,
                                                const QString &adminFolder)
{
    for (const QString &folder : folders) {
        const QByteArray folderName = QFile::encodeName(folder);
        struct stat status;
        // Adding a name to a directory takes both write and search permission. Folders that fail
        // are passed over, not created.
        if (::stat(folderName.constData(), &status) != 0 || !S_ISDIR(status.st_mode)
            || ::access(folderName.constData(), W_OK | X_OK) != 0)
            continue;

        const QString link = linkIn(folder);
        const QByteArray linkName = QFile::encodeName(link);
        // errno is read when this runs, so call it directly after the failing system call.
        const auto failed = [&link] {
            return Outcome{QStringLiteral("Couldn't install at ") + link + QStringLiteral(": ")
                               + QString::fromLocal8Bit(std::strerror(errno)),
                           std::nullopt};
        };
        if (exists(link)) {
            // A foreign entry ends the whole install; later folders are not tried.
            if (!isOurs(link))
                return {link + QStringLiteral(" is something else, so Velmarch left it alone."),
                        std::nullopt};
            // symlink never overwrites an existing name, so the old link has to go first.
            if (::unlink(linkName.constData()) != 0)
                return failed();
        }
        if (::symlink(QFile::encodeName(binary).constData(), linkName.constData()) != 0)
            return failed();
        return {QStringLiteral("Installed at ") + link
                    + QStringLiteral(". Open a new terminal window to use it."),
                std::nullopt};
    }

    // Look first: plain "ln -s" fails over our own stale link, the usual reinstall case.
    const QString link = linkIn(adminFolder);
    if (exists(link) && !isOurs(link))
        return {link + QStringLiteral(" is something else, so Velmarch left it alone."),
                std::nullopt};
    // The folder must exist if the link does, so mkdir is not needed. With -f the link is
    // replaced, and -n keeps ln from following it into a directory.
    if (exists(link))
        return {s_needsAdministrator,
                QStringLiteral("sudo ln -sfn ") + quoted(binary) + u' ' + quoted(link)};
    return {s_needsAdministrator,
            QStringLiteral("sudo mkdir -p ") + quoted(adminFolder)
                + QStringLiteral(" && sudo ln -s ") + quoted(binary) + u' ' + quoted(link)};
}

CommandInstall::Outcome CommandInstall::uninstall(const QStringList &folders)
{
    QStringList removed;
    QStringList failed;
    for (const QString &folder : folders) {
        const QString link = linkIn(folder);
        if (!isOurs(link))
            continue;
        if (::unlink(QFile::encodeName(link).constData()) == 0)
            removed << link;
        else
            failed << quoted(link);
    }
    // One failure decides the outcome, and the command names only the links that are still there.
    if (!failed.isEmpty())
        return {s_needsAdministrator, QStringLiteral("sudo rm ") + failed.join(u' ')};
    if (!removed.isEmpty())
        return {QStringLiteral("Removed ") + removed.join(QStringLiteral(" and ")) + u'.',
                std::nullopt};
    return {QStringLiteral("It wasn't installed."), std::nullopt};
}

QString CommandInstall::quoted(const QString &path)
{
    QString text = path;
    // A quote can't be escaped inside single quotes, so the word is closed, given an escaped quote
    // and reopened: it's becomes 'it'\''s'.
    text.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + text + u'\'';
}
