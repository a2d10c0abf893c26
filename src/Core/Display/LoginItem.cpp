/*
 * Keeps a desktop entry in the autostart folder that starts the program at login; the file itself
 * decides whether the feature counts as on. Turning it on writes the entry and turning it off
 * deletes it, and both then read the disk again before setState announces a difference.
 * followExecutable redirects the entry when the program it names has gone stale. It relies on
 * execArguments to undo what execArgument writes, so the two must change together.
 */
#include "Core/Display/LoginItem.h"

#include "Core/FileWrite.h"
#include "Core/Files/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <utility>

Q_LOGGING_CATEGORY(lcLoginItem, "velmarch.loginitem", QtInfoMsg)

static const QString s_entryName = QStringLiteral("com.velmarch.Velmarch.desktop");
static const QString s_refused = QStringLiteral("Linux didn't change it: ");
// The entry sits in the user's folder: read without blocking, a regular file
// of a sane size only.
static std::optional<QByteArray> readLoginEntry(const QString &path)
{
    // Any result other than bytes becomes nullopt: readEnabled then answers off, and
    // followExecutable leaves the file alone.
    BoundedFile::Read read = BoundedFile::read(path, LoginItem::MaxEntryBytes);
    if (QByteArray *bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

// A CMake build folder keeps its cache at its top.
static bool isInBuildTree(const QString &path)
{
    // The program may sit below the top of the build, so each parent is tried: for /b/bin/app that
    // is /b/bin, /b and then the root, where cdUp fails and ends the walk.
    QDir dir = QFileInfo(path).absoluteDir();
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return true;
    } while (dir.cdUp());
    return false;
}

// Decides whether the entry should move to the running program. Of two different working copies,
// the named one gives way only when it lies in a build folder and the running one does not.
static bool namesStaleCopy(const QString &target, const QString &running)
{
    const QFileInfo named(target);
    // A target that is gone or cannot be run counts as stale, whatever is running now.
    if (!named.isFile() || !named.isExecutable())
        return true;
    // Resolved paths make a link equal to the file it leads to, so an entry that names the link is
    // kept.
    if (named.canonicalFilePath() == QFileInfo(running).canonicalFilePath())
        return false;
    // A developer's build running leaves an installed copy's entry alone.
    return isInBuildTree(target) && !isInBuildTree(running);
}

LoginItem::LoginItem(const QString &autostartFolder, const QString &executable, QObject *parent)
    : QObject(parent)
    , m_folder(autostartFolder)
    , m_executable(executable)
{
    refresh();
    m_problem.reset();
}

QString LoginItem::standardAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart");
}

QString LoginItem::entryPath() const
{
    return m_folder + QLatin1Char('/') + s_entryName;
}

bool LoginItem::readEnabled() const
{
    const std::optional<QByteArray> contents = readLoginEntry(entryPath());
    return contents && isEnabledEntry(*contents);
}

void LoginItem::refresh()
{
    // Passes the present problem on, so a refusal from set() stays visible until the next set().
    setState(readEnabled(), m_problem);
}

void LoginItem::followExecutable()
{
    const std::optional<QByteArray> contents = readLoginEntry(entryPath());
    // An entry that is off stays untouched, and the new path must exist, or a working entry could
    // be pointed at nothing.
    if (!contents || !isEnabledEntry(*contents) || !QFileInfo(m_executable).isFile())
        return;
    // Splitting and later joining on the same newline keeps all other lines byte for byte.
    QList<QByteArray> lines = contents->split('\n');
    qsizetype execLine = -1;
    // Other groups, such as desktop actions, may have an Exec key of their own. Within the main
    // group the last one found is used.
    bool inMainGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.left(line.indexOf('=')).trimmed() == "Exec")
            execLine = i;
    }
    if (execLine < 0)
        return;
    const QByteArray &line = lines[execLine];
    const std::optional<QStringList> arguments = execArguments(
        line.mid(line.indexOf('=') + 1).trimmed());
    // Arguments, a wrapper or a bare name mean a person wrote this line.
    if (!arguments || arguments->size() != 1 || !QFileInfo(arguments->front()).isAbsolute()
        || !namesStaleCopy(arguments->front(), m_executable))
        return;

    // Only the Exec= line changes: other keys may be the user's.
    lines[execLine] = "Exec=" + execArgument(m_executable).toUtf8();
    const QByteArray bytes = lines.join('\n');
    const FileWrite written = FileWrite::write(entryPath(), bytes, FileWrite::Existing::Replace);
    if (!written.ok()) {
        qCWarning(lcLoginItem).noquote()
            << "Could not point the login entry at" << m_executable << "-" << written.failed;
        return;
    }
    qCInfo(lcLoginItem).noquote() << "The login entry named" << arguments->front()
                                  << "and now starts" << m_executable;
}

void LoginItem::set(bool enabled)
{
    std::optional<QString> problem;
    if (enabled) {
        // Switching on writes the whole entry afresh, so earlier edits to the file are replaced.
        const QByteArray bytes = desktopEntry(m_executable);
        if (!QDir().mkpath(m_folder)) {
            problem = s_refused
                      + QStringLiteral("the folder %1 could not be created.").arg(m_folder);
        } else if (const FileWrite written = FileWrite::write(entryPath(),
                                                              bytes,
                                                              FileWrite::Existing::Replace);
                   !written.ok()) {
            problem = s_refused + written.failed;
        }
    } else {
        QFile file(entryPath());
        // A file that is already absent is what off means, so it is no problem.
        if (file.exists() && !file.remove())
            problem = s_refused + file.errorString();
    }
    // The state is read from disk instead of taken from the request: after a failed removal it
    // still says on, next to the problem.
    setState(readEnabled(), problem);
}

void LoginItem::setState(bool enabled, std::optional<QString> problem)
{
    // The same state with the same problem stays silent, so calling refresh() repeatedly sends no
    // needless signals. Both fields are set before the signal, so a listener reads the new values.
    if (m_enabled == enabled && m_problem == problem)
        return;
    m_enabled = enabled;
    m_problem = std::move(problem);
    emit changed();
}

QByteArray LoginItem::desktopEntry(const QString &executable)
{
    // The path goes in through a single arg() call, which does not look at inserted text again, so
    // percent signs in it are not taken for placeholders.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Velmarch\n"
                                        "Comment=Desk display\n"
                                        "Exec=%1\n"
                                        "Icon=com.velmarch.Velmarch\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(executable));
    return text.toUtf8();
}

QString LoginItem::execArgument(const QString &argument)
{
    // Quoting rule first, then the string escapes of the file, then field codes.
    QString quoted;
    // With /opt/50%$x this pass gives /opt/50%\$x, and the next one /opt/50%%\\$x. A backslash in
    // the path ends up as four.
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString escaped;
    for (QChar c : std::as_const(quoted)) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            escaped += QStringLiteral("%%");
        else
            escaped += c;
    }
    // The outer quotes are added last, as they must not be escaped, and are there even when the
    // path has no spaces.
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool LoginItem::isEnabledEntry(const QByteArray &contents)
{
    bool inMainGroup = false;
    bool sawMainGroup = false;
    const QList<QByteArray> lines = contents.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // One line without a key spoils the whole entry, in whichever group it stands.
        if (equals <= 0)
            return false;
        // Hidden counts in the main group only, so other groups are checked for form and otherwise
        // skipped.
        if (!inMainGroup)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden" && value == "true")
            return false;
    }
    // An empty file or one without the main group is not an enabled entry.
    return sawMainGroup;
}

std::optional<QStringList> LoginItem::execArguments(const QByteArray &value)
{
    // Undo in reverse order of execArgument: string escapes, quoting, field codes.
    const QString raw = QString::fromUtf8(value);
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as text.
        if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
            text += raw[i];
            continue;
        }
        // Both characters are consumed here, so the second half of a double backslash cannot start
        // another escape. An unknown pair keeps its backslash for the quoting pass below.
        const QChar next = raw[++i];
        if (next == QLatin1Char('s'))
            text += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        else
            text += QLatin1Char('\\') + next;
    }

    QStringList arguments;
    QString current;
    // Tracked apart from the text, so that a pair of quotes with nothing between them still yields
    // an empty argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A closing quote ends the quoting but not the argument: "a b"c is read as one
            // argument, a bc.
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < text.size()
                     && QStringLiteral("\"`$\\").contains(text[i + 1]))
                current += text[++i];
            else
                current += c;
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments << std::exchange(current, QString());
            inArgument = false;
        } else {
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                current += c;
            inArgument = true;
        }
    }
    // An unclosed quote leaves the argument's end unknown, so nothing is returned and
    // followExecutable keeps the line.
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    // Comes last, per argument. Other field codes stay as text, so a line ending in a separate %U
    // has two arguments and followExecutable leaves it alone.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}
