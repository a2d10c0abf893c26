#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <optional>

class QFileSystemWatcher;
class QTimer;

// The user's settings: one flat key per setting, typed values, a registration
// domain of defaults, stored as one JSON document that other processes may
// also write.
class Defaults final : public QObject
{
    Q_OBJECT

public:
    enum class Type { Bool, Integer, Double, String, StringList, Data };

    // Settings are a few kilobytes; anything this large is not a settings file and is
    // kept aside unread.
    static constexpr qsizetype MaxFileSize = 16 * 1024 * 1024;

    // Kept only in memory, changes are never written, nor anything else in the folder
    // touched: for a test host, which leaves the store as it found it.
    enum class Storage { File, MemoryOnly };

    // folder holds defaults.json; empty means standardFolder(). Every row of
    // the settings table is registered from the start.
    explicit Defaults(const QString &folder = {},
                      QObject *parent = nullptr,
                      Storage storage = Storage::File);
    ~Defaults() override;

    // $VELMARCH_CONFIG_DIR, else $XDG_CONFIG_HOME/com.velmarch.Velmarch.
    static QString standardFolder();
    QString filePath() const;

    // What a key reads as while nothing of its type is stored. A later
    // registration of the same key replaces the earlier one.
    void registerDefault(const QString &key, Type type, const QVariant &value);
    bool isRegistered(const QString &key) const;

    // Whether anything (of any type) is stored under the key.
    bool contains(const QString &key) const;
    std::optional<Type> storedType(const QString &key) const;

    // The stored value when it has the type asked for; otherwise the
    // registered default when it has that type; otherwise the type's zero.
    // Integer accepts a stored whole number, Double any number.
    bool boolValue(const QString &key) const;
    qint64 integer(const QString &key) const;
    double doubleValue(const QString &key) const;
    QString string(const QString &key) const;
    QStringList stringList(const QString &key) const;
    QByteArray data(const QString &key) const;

    // Only what is stored, when it has the type asked for: for keys whose
    // absence means something of its own.
    std::optional<bool> storedBool(const QString &key) const;
    std::optional<qint64> storedInteger(const QString &key) const;
    std::optional<double> storedDouble(const QString &key) const;
    std::optional<QString> storedString(const QString &key) const;
    std::optional<QStringList> storedStringList(const QString &key) const;
    std::optional<QByteArray> storedData(const QString &key) const;

    // Setting a value equal to the stored one changes nothing and notifies
    // no one.
    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setData(const QString &key, const QByteArray &value);
    void remove(const QString &key);

    // A change is in memory and not on disk: its save failed (a full disk, say) and no later
    // one has succeeded.
    bool hasUnsavedChanges() const { return m_unsaved; }

signals:
    // A stored value changed, here or in another process.
    void changed(const QString &key);
    // At most once per event-loop turn, after one or more changes.
    void defaultsChanged();

private:
    enum class Saved { Written, Failed, TooLarge };

    void store(const QString &key, const QJsonValue &value);
    void load();
    Saved save();
    void reloadFromDisk();
    void noteChanged(const QString &key);
    void watch();
    template<typename T>
    std::optional<T> stored(const QString &key, Type type, T (*convert)(const QJsonValue &)) const;
    template<typename T>
    T read(const QString &key, Type type, T (*convert)(const QJsonValue &)) const;

    QString m_folder;
    Storage m_storage;
    QHash<QString, QJsonValue> m_values;
    QHash<QString, QPair<Type, QVariant>> m_registered;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_coalesce = nullptr;
    QByteArray m_lastWritten;
    // A change is in memory but not on disk: the next save opportunity writes it.
    bool m_unsaved = false;
    // Keys whose wrongly typed value was already reported.
    mutable QSet<QString> m_warned;
};
