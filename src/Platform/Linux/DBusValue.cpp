/*
 * Compares the type of what arrived on the bus with the one expected, before a caller demarshals
 * it. Both has() overloads reduce their input to a signature string and leave the comparison and
 * the logging to signatureMatches().
 */
#include "Platform/Linux/DBusValue.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcBus, "velmarch.bus")

namespace {

bool signatureMatches(const QString &got, const char *expected, const char *peer, const char *what)
{
    if (got == QLatin1String(expected))
        return true;
    // Once per peer and kind: a peer repeating itself must not flood the log.
    static QMutex mutex;
    static QSet<QByteArray> told;
    // The zero byte keeps "ab" + "c" apart from "a" + "bc". The signatures are not in the key, so
    // a second wrong type under the same pair stays quiet too.
    const QByteArray key = QByteArray(peer) + '\0' + what;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(key))
            return false;
        told.insert(key);
    }
    qCWarning(lcBus).noquote() << QStringLiteral("%1 sent %2 as %3 instead of %4; ignored")
                                      .arg(QLatin1String(peer),
                                           QLatin1String(what),
                                           got.isEmpty() ? QStringLiteral("nothing") : got,
                                           QLatin1String(expected));
    return false;
}

} // namespace

namespace DBusValue {

QString signature(const QVariant &value)
{
    // Qt hands over structs and other complex types still marshalled, and only the argument itself
    // knows their signature.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return QStringLiteral("v");
    if (!value.isValid())
        return {};
    // A type not registered with QtDBus gives a null pointer here, which becomes an empty string.
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

QVariant unwrapped(const QVariant &value)
{
    // Takes off one layer only: a variant inside a variant comes out as a QDBusVariant.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

bool has(const QVariant &value, const char *signature, const char *peer, const char *what)
{
    // Left out is not a wrong type: nothing to tell.
    if (!value.isValid())
        return false;
    return signatureMatches(DBusValue::signature(value), signature, peer, what);
}

bool has(const QDBusMessage &message, const char *signature, const char *peer, const char *what)
{
    return signatureMatches(message.signature(), signature, peer, what);
}

} // namespace DBusValue
