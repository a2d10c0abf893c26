#pragma once

#include <QString>
#include <QStringList>

// dbus-send's arguments for a command to the running application on the
// session bus, as the command line tool sends it. Waiting for the answer
// keeps the caller on the bus while the application asks who it is.
inline QStringList commandSend(const QString &dictionary)
{
    return {QStringLiteral("--session"),
            QStringLiteral("--print-reply"),
            QStringLiteral("--type=method_call"),
            QStringLiteral("--dest=com.velmarch.Velmarch"),
            QStringLiteral("/com/velmarch/Velmarch"),
            QStringLiteral("com.velmarch.command"),
            dictionary};
}

// The same command posted as a script posts it and forgets it: no answer
// wanted, and dbus-send exits as soon as it is written.
inline QStringList oneWaySend(const QString &dictionary)
{
    QStringList arguments = commandSend(dictionary);
    arguments.removeOne(QStringLiteral("--print-reply"));
    return arguments;
}
