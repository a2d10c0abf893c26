/*
 * Holds the settings as JSON values in memory and mirrors them to one file. Reads go through
 * stored(), which checks the type, or read(), which adds the fallbacks; writes go through store()
 * or remove(), which change memory, save the whole document and announce the key. m_lastWritten
 * holds the bytes last loaded or saved, so reloadFromDisk() can tell this object's own write from
 * someone else's. m_unsaved marks a change whose save failed, and a later set or removal tries
 * again.
 */
#include "Core/Settings/Defaults.h"

#include "Core/FileWrite.h"
#include "Core/Files/BoundedFile.h"
#include "Core/Settings/SettingsTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <variant>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDefaults, "velmarch.defaults")

static const QString s_fileName = QStringLiteral("defaults.json");
// JSON has no type for raw bytes, so they are stored as an object whose single member, under this
// name, holds base64 text.
static const QString s_dataKey = QStringLiteral("$data");

// JSON has a single number type, so the value decides: 2.0 counts as Integer, 2.5 as Double. Null,
// an array with an item that is not a string, and an object other than the bytes wrapper have no
// type here. An empty array is a StringList.
static std::optional<Defaults::Type> typeOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return Defaults::Type::Bool;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // The bound lies just under 2^53 (about 9.007e15), above which a double can no longer hold
        // every whole number.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return Defaults::Type::Integer;
        return Defaults::Type::Double;
    }
    case QJsonValue::String:
        return Defaults::Type::String;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            if (!item.isString())
                return std::nullopt;
        }
        return Defaults::Type::StringList;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.value(s_dataKey).isString())
            return Defaults::Type::Data;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

static QJsonValue toJson(Defaults::Type type, const QVariant &value)
{
    switch (type) {
    case Defaults::Type::Bool:
        return value.toBool();
    case Defaults::Type::Integer:
        return value.toLongLong();
    case Defaults::Type::Double:
        return value.toDouble();
    case Defaults::Type::String:
        return value.toString();
    case Defaults::Type::StringList:
        return QJsonArray::fromStringList(value.toStringList());
    case Defaults::Type::Data:
        return QJsonObject{{s_dataKey, QString::fromLatin1(value.toByteArray().toBase64())}};
    }
    return {};
}

// A Double setting of 1.0 looks like an Integer once stored, so Double has to accept both. The
// reverse does not hold: 1.5 does not fit Integer.
static bool fits(const QJsonValue &value, Defaults::Type wanted)
{
    const std::optional<Defaults::Type> type = typeOf(value);
    if (!type)
        return false;
    if (wanted == Defaults::Type::Double)
        return *type == Defaults::Type::Double || *type == Defaults::Type::Integer;
    return *type == wanted;
}

Defaults::Defaults(const QString &folder, QObject *parent, Storage storage)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? standardFolder() : folder)
    , m_storage(storage)
    , m_watcher(new QFileSystemWatcher(this))
    , m_coalesce(new QTimer(this))
{
    m_coalesce->setSingleShot(true);
    // With a zero interval the timer fires when control returns to the event loop, so several
    // changes made in one go end in a single defaultsChanged().
    m_coalesce->setInterval(0);
    connect(m_coalesce, &QTimer::timeout, this, &Defaults::defaultsChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Defaults::reloadFromDisk);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Defaults::reloadFromDisk);
    registerAll(*this);
    // The existing file is still read, but cleanup and watching are skipped, so later edits by
    // others go unnoticed in this mode.
    if (m_storage == Storage::MemoryOnly) {
        load();
        return;
    }
    // Saves cut short (a kill, a crash) left these; a save still running
    // elsewhere holds its own.
    if (const int removed = FileWrite::removeLeftovers(filePath()))
        qCInfo(lcDefaults) << "removed" << removed << "temporary copies of" << filePath()
                           << "left by saves cut short";
    load();
    watch();
}

Defaults::~Defaults() = default;

QString Defaults::standardFolder()
{
    const QByteArray overridden = qgetenv("VELMARCH_CONFIG_DIR");
    // A variable that is set but empty counts as unset.
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/com.velmarch.Velmarch");
}

QString Defaults::filePath() const
{
    return m_folder + QLatin1Char('/') + s_fileName;
}

void Defaults::registerDefault(const QString &key, Type type, const QVariant &value)
{
    m_registered.insert(key, {type, value});
}

bool Defaults::isRegistered(const QString &key) const
{
    return m_registered.contains(key);
}

bool Defaults::contains(const QString &key) const
{
    return m_values.contains(key);
}

std::optional<Defaults::Type> Defaults::storedType(const QString &key) const
{
    // A missing key and a stored value of no known type both give nullopt; contains() tells them
    // apart.
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return typeOf(*it);
}

static bool jsonBool(const QJsonValue &v)
{
    return v.toBool();
}

static qint64 jsonInteger(const QJsonValue &v)
{
    // The cast loses nothing: stored() and read() call a converter only after fits(), which lets
    // through whole numbers below 9.0e15 in size.
    return qint64(v.toDouble());
}

static double jsonDouble(const QJsonValue &v)
{
    return v.toDouble();
}

static QString jsonString(const QJsonValue &v)
{
    return v.toString();
}

static QStringList jsonStringList(const QJsonValue &v)
{
    QStringList list;
    const QJsonArray array = v.toArray();
    for (const QJsonValue &item : array)
        list.append(item.toString());
    return list;
}

static QByteArray jsonData(const QJsonValue &v)
{
    return QByteArray::fromBase64(v.toObject().value(s_dataKey).toString().toLatin1());
}

// The type check comes before the conversion, so the converters need not handle a mismatched
// value. Nullopt means either that nothing is stored or that it has another type.
template<typename T>
std::optional<T> Defaults::stored(const QString &key,
                                  Type type,
                                  T (*convert)(const QJsonValue &)) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !fits(*it, type))
        return std::nullopt;
    return convert(*it);
}

// A wrong type is reported once per value: the user may have edited the file
// by hand, and a face reads its keys on every frame.
template<typename T>
T Defaults::read(const QString &key, Type type, T (*convert)(const QJsonValue &)) const
{
    if (std::optional<T> value = stored(key, type, convert))
        return *value;
    // A missing key is normal and not reported. noteChanged() takes the key out of m_warned, so a
    // new wrong value is reported again.
    if (m_values.contains(key) && !m_warned.contains(key)) {
        m_warned.insert(key);
        qCWarning(lcDefaults) << "wrong type under" << key << "- reading the default";
    }
    const auto registered = m_registered.constFind(key);
    if (registered != m_registered.cend()) {
        // The default passes through the same JSON form and type check as a stored value. One
        // registered as Integer 3 therefore also answers doubleValue() with 3.0, while a String
        // default asked for as Bool falls through to false.
        const QJsonValue fallback = toJson(registered->first, registered->second);
        if (fits(fallback, type))
            return convert(fallback);
    }
    return T{};
}

bool Defaults::boolValue(const QString &key) const
{
    return read(key, Type::Bool, jsonBool);
}

qint64 Defaults::integer(const QString &key) const
{
    return read(key, Type::Integer, jsonInteger);
}

double Defaults::doubleValue(const QString &key) const
{
    return read(key, Type::Double, jsonDouble);
}

QString Defaults::string(const QString &key) const
{
    return read(key, Type::String, jsonString);
}

QStringList Defaults::stringList(const QString &key) const
{
    return read(key, Type::StringList, jsonStringList);
}

QByteArray Defaults::data(const QString &key) const
{
    return read(key, Type::Data, jsonData);
}

std::optional<bool> Defaults::storedBool(const QString &key) const
{
    return stored(key, Type::Bool, jsonBool);
}

std::optional<qint64> Defaults::storedInteger(const QString &key) const
{
    return stored(key, Type::Integer, jsonInteger);
}

std::optional<double> Defaults::storedDouble(const QString &key) const
{
    return stored(key, Type::Double, jsonDouble);
}

std::optional<QString> Defaults::storedString(const QString &key) const
{
    return stored(key, Type::String, jsonString);
}

std::optional<QStringList> Defaults::storedStringList(const QString &key) const
{
    return stored(key, Type::StringList, jsonStringList);
}

std::optional<QByteArray> Defaults::storedData(const QString &key) const
{
    return stored(key, Type::Data, jsonData);
}

void Defaults::setBool(const QString &key, bool value)
{
    store(key, toJson(Type::Bool, value));
}

void Defaults::setInteger(const QString &key, qint64 value)
{
    store(key, toJson(Type::Integer, value));
}

// A whole number such as 2.0 is afterwards reported as Integer by storedType(), and integer() can
// read it too.
void Defaults::setDouble(const QString &key, double value)
{
    store(key, toJson(Type::Double, value));
}

void Defaults::setString(const QString &key, const QString &value)
{
    store(key, toJson(Type::String, value));
}

void Defaults::setStringList(const QString &key, const QStringList &value)
{
    store(key, toJson(Type::StringList, value));
}

void Defaults::setData(const QString &key, const QByteArray &value)
{
    store(key, toJson(Type::Data, value));
}

void Defaults::remove(const QString &key)
{
    // Removing an absent key notifies no one, but it still serves as a chance to write an earlier
    // change.
    if (!m_values.remove(key)) {
        if (m_unsaved)
            save();
        return;
    }
    // If writing fails, the key stays removed in memory and m_unsaved remains set, so the removal
    // is announced either way.
    save();
    noteChanged(key);
}

void Defaults::store(const QString &key, const QJsonValue &value)
{
    const auto it = m_values.constFind(key);
    if (it != m_values.cend() && *it == value) {
        // Nothing changed, but an earlier change may still wait to be written.
        if (m_unsaved)
            save();
        return;
    }
    // Copied now, because the insertion below overwrites the value the iterator points to.
    const std::optional<QJsonValue> before = it != m_values.cend() ? std::optional(*it)
                                                                   : std::nullopt;
    m_values.insert(key, value);
    // Only an oversized document undoes the change. After any other failure the new value stays in
    // memory and is announced as usual.
    if (save() == Saved::TooLarge) {
        // The file would not be read back: the change is refused, not just left unsaved.
        if (before)
            m_values.insert(key, *before);
        else
            m_values.remove(key);
        return;
    }
    noteChanged(key);
}

void Defaults::noteChanged(const QString &key)
{
    // Done before the signal, so a listener that reads the key at once gets a fresh warning if the
    // new value is wrong as well.
    m_warned.remove(key);
    emit changed(key);
    m_coalesce->start();
}

// Values are taken over without a type check, so an entry of an unexpected type survives later
// saves until its key is set or removed. Empty input is not valid JSON and gives nullopt, while an
// empty object gives an empty table.
static std::optional<QHash<QString, QJsonValue>> parseValues(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, QJsonValue> values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// Keeps an unreadable file beside the new one instead of overwriting it, under a name
// no earlier kept file has: two in one second must not collide.
static bool keepAside(const QString &path)
{
    const QString stem = path + QStringLiteral(".bad-")
                         + QDateTime::currentDateTimeUtc().toString(
                             QStringLiteral("yyyyMMddTHHmmss"));
    const QByteArray from = QFile::encodeName(path);
    // The first try uses the plain time stamp, the second ends in -2, the third in -3, and so on
    // up to -1000.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString aside = attempt == 1 ? stem : stem + u'-' + QString::number(attempt);
        const QByteArray to = QFile::encodeName(aside);
        // RENAME_NOREPLACE makes the check for an existing name and the rename one step, so
        // another process cannot take the name in between. Only EEXIST is worth another name;
        // other errors would come back.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0) {
            qCWarning(lcDefaults) << "unreadable settings kept aside as" << aside;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    qCWarning(lcDefaults) << "unreadable settings could not be kept aside:" << path
                          << std::strerror(errno);
    return false;
}

// Only NotASettingsFile leads to the file being moved aside; the other two leave it in place.
enum class ReadFailure { Missing, Unreadable, NotASettingsFile };

static std::variant<QByteArray, ReadFailure> readSettings(const QString &path)
{
    BoundedFile::Read read = BoundedFile::read(path, Defaults::MaxFileSize);
    if (QByteArray *bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    switch (std::get<BoundedFile::Failure>(read).problem) {
    case BoundedFile::Problem::Missing:
        return ReadFailure::Missing;
    case BoundedFile::Problem::Unreadable:
        return ReadFailure::Unreadable;
    case BoundedFile::Problem::NotARegularFile:
    // Something other than a regular file, or one over MaxFileSize, is never handed to the JSON
    // parser.
    case BoundedFile::Problem::TooLarge:
        break;
    }
    return ReadFailure::NotASettingsFile;
}

// For the reload, which treats every failure alike and keeps the values it has.
static std::optional<QByteArray> readAll(const QString &path)
{
    std::variant<QByteArray, ReadFailure> read = readSettings(path);
    if (QByteArray *bytes = std::get_if<QByteArray>(&read))
        return std::move(*bytes);
    return std::nullopt;
}

void Defaults::load()
{
    // Every early return below leaves the table empty, so reads give the registered defaults.
    m_values.clear();
    std::variant<QByteArray, ReadFailure> read = readSettings(filePath());
    if (const ReadFailure *failure = std::get_if<ReadFailure>(&read)) {
        if (*failure == ReadFailure::NotASettingsFile && m_storage == Storage::File)
            keepAside(filePath());
        else if (*failure == ReadFailure::Unreadable)
            qCWarning(lcDefaults) << "cannot read" << filePath();
        return;
    }
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    std::optional<QHash<QString, QJsonValue>> values = parseValues(*bytes);
    if (!values) {
        if (m_storage == Storage::File)
            keepAside(filePath());
        return;
    }
    m_values = std::move(*values);
    // Remembering the loaded bytes lets a later notification without a real change end early in
    // reloadFromDisk().
    m_lastWritten = *bytes;
}

Defaults::Saved Defaults::save()
{
    // In key order each insertion lands at the end of the object; in hash order every one
    // would move half of it.
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    QJsonObject object;
    for (const QString &key : std::as_const(keys))
        object.insert(key, m_values.value(key));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Tested before the storage mode, so MemoryOnly refuses the same oversized changes. It also
    // comes before m_unsaved is set, since store() takes the refused change back and nothing is
    // left waiting.
    if (bytes.size() > MaxFileSize) {
        qCWarning(lcDefaults).noquote()
            << "change not saved: the settings would take" << bytes.size() << "bytes, over the"
            << MaxFileSize << "that are read back;" << filePath() << "keeps the last saved ones";
        return Saved::TooLarge;
    }
    if (m_storage == Storage::MemoryOnly)
        return Saved::Written;

    // Set before the first step that can fail and cleared only after the write, so each failing
    // return below leaves the change marked as waiting.
    m_unsaved = true;
    if (!QDir().mkpath(m_folder)) {
        qCWarning(lcDefaults) << "settings not saved: cannot create" << m_folder
                              << "- trying again at the next change";
        return Saved::Failed;
    }
    // Someone else may have left an unreadable file since we last wrote.
    const std::variant<QByteArray, ReadFailure> onDisk = readSettings(filePath());
    const QByteArray *onDiskBytes = std::get_if<QByteArray>(&onDisk);
    // Bytes equal to m_lastWritten are known to be good and skip the parse. A missing file is no
    // obstacle and is simply created.
    const bool unreadable = onDiskBytes
                                ? *onDiskBytes != m_lastWritten && !parseValues(*onDiskBytes)
                                : std::get<ReadFailure>(onDisk) == ReadFailure::NotASettingsFile;
    // If the foreign file cannot be moved away, it is not overwritten: the save fails and the
    // change waits.
    if (unreadable && !keepAside(filePath()))
        return Saved::Failed;

    const FileWrite written = FileWrite::write(filePath(), bytes, FileWrite::Existing::Replace);
    if (!written.ok()) {
        qCWarning(lcDefaults).noquote() << "settings not saved to" << filePath() << "-"
                                        << written.failed << "- trying again at the next change";
        return Saved::Failed;
    }
    m_unsaved = false;
    // The watcher reports this write later, through the event loop. By then the bytes match and
    // reloadFromDisk() returns without announcing anything.
    m_lastWritten = bytes;
    watch();
    return Saved::Written;
}

void Defaults::reloadFromDisk()
{
    // Renewed before the file is read, so a write that follows the read is still reported, and so
    // the early returns below cannot skip it.
    watch();
    const std::optional<QByteArray> bytes = readAll(filePath());
    if (!bytes || *bytes == m_lastWritten)
        return;
    // A writer may be half-way; an unreadable file is dealt with at the next save.
    std::optional<QHash<QString, QJsonValue>> values = parseValues(*bytes);
    if (!values)
        return;
    m_lastWritten = *bytes;

    // The whole table is swapped before the first signal, so a listener reading other keys sees
    // the new file's values and not a mixture.
    const QHash<QString, QJsonValue> before = std::exchange(m_values, std::move(*values));
    QStringList keys = m_values.keys();
    // Keys that vanished from the file are added to the list, as their listeners must hear of the
    // change too.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!m_values.contains(it.key()))
            keys.append(it.key());
    }
    for (const QString &key : std::as_const(keys)) {
        const auto old = before.constFind(key);
        const auto now = m_values.constFind(key);
        // A key found in only one table fails the first half. When both have it, the second half
        // compares the values; when neither does, it avoids reading through an end iterator.
        const bool same = (old == before.cend()) == (now == m_values.cend())
                          && (old == before.cend() || *old == *now);
        if (!same)
            noteChanged(key);
    }
}

void Defaults::watch()
{
    // Atomic renames replace the inode, so the watch is renewed after each one.
    if (!QFileInfo::exists(m_folder))
        return;
    // The folder is watched as well as the file, because a file watch ends when its file is
    // removed or replaced and cannot exist before the file does. The folder's signal then leads
    // back here through reloadFromDisk().
    if (!m_watcher->directories().contains(m_folder))
        m_watcher->addPath(m_folder);
    // A path already on the list is not added again, so this can be called after every save and
    // reload.
    if (QFileInfo::exists(filePath()) && !m_watcher->files().contains(filePath()))
        m_watcher->addPath(filePath());
}
