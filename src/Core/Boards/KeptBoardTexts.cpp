/*
 * Saves board texts that are about to be replaced, each in a file of its own in the given folder.
 * keep() first uses files() to count those already there and stops at the limit, then tries
 * numbered names until one is free. It returns the path only once the write has succeeded;
 * otherwise it logs the reason and returns none, which tells the caller to leave the stored text
 * alone.
 */
#include "Core/Boards/KeptBoardTexts.h"

#include "Core/FileWrite.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

#include <cerrno>

Q_LOGGING_CATEGORY(lcKeptBoards, "velmarch.boards")

static const QString s_prefix = QStringLiteral("widgetBoards.kept-");
static const QString s_suffix = QStringLiteral(".json");

QStringList KeptBoardTexts::files(const QString &folder)
{
    // The System filter makes the list include links whose target is gone, so they count towards
    // the limit too.
    return QDir(folder).entryList({s_prefix + u'*' + s_suffix},
                                  QDir::Files | QDir::System | QDir::Hidden,
                                  QDir::Name);
}

std::optional<QString> KeptBoardTexts::keep(const QString &folder, const QString &text)
{
    if (files(folder).size() >= MaxFiles) {
        qCWarning(lcKeptBoards).noquote()
            << "boards not replaced:" << MaxFiles << "earlier board texts are already kept in"
            << folder << "- remove some of the" << s_prefix + u'*' + s_suffix << "files";
        return std::nullopt;
    }
    if (!QDir().mkpath(folder)) {
        qCWarning(lcKeptBoards) << "boards not replaced: cannot create" << folder;
        return std::nullopt;
    }
    const QString stem = folder + u'/' + s_prefix
                         + QDateTime::currentDateTimeUtc().toString(
                             QStringLiteral("yyyyMMddTHHmmss"));
    const QByteArray bytes = text.toUtf8();
    // A name no earlier file has: an existing one, link or not, is never replaced.
    FileWrite written;
    // The time in the name is only exact to the second, so a number follows: the third attempt
    // ends in "-03.json". Fewer than MaxFiles names are taken at this point, so one of the
    // MaxFiles + 1 attempts is free unless other files appear meanwhile.
    for (int attempt = 1; attempt <= MaxFiles + 1; ++attempt) {
        const QString path = stem + QStringLiteral("-%1").arg(attempt, 2, 10, QChar(u'0'))
                             + s_suffix;
        written = FileWrite::write(path, bytes, FileWrite::Existing::Keep);
        if (written.ok()) {
            qCWarning(lcKeptBoards)
                << "board text this version could not fully read kept as" << path;
            return path;
        }
        // Only a name already in use is worth another attempt.
        if (written.error != EEXIST)
            break;
    }
    qCWarning(lcKeptBoards).noquote()
        << "boards not replaced: the earlier text could not be kept in" << folder << "-"
        << written.failed;
    return std::nullopt;
}
