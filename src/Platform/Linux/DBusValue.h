#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QVariant>

#include <optional>

class QDBusMessage;

// What a peer sends on the bus is read only in the exact D-Bus type
// expected: demarshalling any other type reads past the data. A wrong type is
// logged once per peer and kind, then ignored.
namespace DBusValue {

// The D-Bus signature of a value as Qt delivers it; empty when it has none.
QString signature(const QVariant &value);
// What a variant ("v") holds; anything else as it is.
QVariant unwrapped(const QVariant &value);

// False, and quietly, for a value left out.
bool has(const QVariant &value, const char *signature, const char *peer, const char *what);
// Checks the signature of all the message's arguments together.
bool has(const QDBusMessage &message, const char *signature, const char *peer, const char *what);

template<typename T>
std::optional<T> read(const QVariant &value, const char *peer, const char *what)
{
    const QVariant inner = unwrapped(value);
    const char *expected = QDBusMetaType::typeToSignature(QMetaType::fromType<T>());
    if (!expected || !has(inner, expected, peer, what))
        return std::nullopt;
    return qdbus_cast<T>(inner);
}

} // namespace DBusValue
