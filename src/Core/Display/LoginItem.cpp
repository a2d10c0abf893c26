#include "Core/Display/LoginItem.h"

#include "Core/Files/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

static const QString s_entryName = QStringLiteral("com.velmarch.Velmarch.desktop");
static const QString s_refused = QStringLiteral("Linux didn't change it: ");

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
    const BoundedFile::Read read = BoundedFile::read(entryPath(), MaxEntryBytes);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    return bytes && isEnabledEntry(*bytes);
}

void LoginItem::refresh()
{
    setState(readEnabled(), m_problem);
}

void LoginItem::set(bool enabled)
{
    std::optional<QString> problem;
    if (enabled) {
        QSaveFile file(entryPath());
        const QByteArray bytes = desktopEntry(m_executable);
        if (!QDir().mkpath(m_folder))
            problem = s_refused
                      + QStringLiteral("the folder %1 could not be created.").arg(m_folder);
        else if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
                 || !file.commit())
            problem = s_refused + file.errorString();
    } else {
        QFile file(entryPath());
        if (file.exists() && !file.remove())
            problem = s_refused + file.errorString();
    }
    setState(readEnabled(), problem);
}

void LoginItem::setState(bool enabled, std::optional<QString> problem)
{
    if (m_enabled == enabled && m_problem == problem)
        return;
    m_enabled = enabled;
    m_problem = std::move(problem);
    emit changed();
}

QByteArray LoginItem::desktopEntry(const QString &executable)
{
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
        if (equals <= 0)
            return false;
        if (!inMainGroup)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden" && value == "true")
            return false;
    }
    return sawMainGroup;
}
