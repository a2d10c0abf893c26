#pragma once

#include <QFunctionPointer>
#include <QString>

// Code of this application kept in lib/velmarch/ and loaded on first use:
// the libraries it links load with it, not with every launch.
class AppModule final
{
public:
    // Where an installed application keeps the module: lib/velmarch/ in the
    // prefix above bin/.
    static QString installedPath(const QString &applicationDir, const QString &fileName);

    // The module's symbol, or null with a warning. A module is never
    // unloaded: objects it made may outlive every caller.
    static QFunctionPointer resolve(const QString &path, const char *symbol);
};
