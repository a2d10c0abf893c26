/*
 * Finds and loads optional modules at run time: a path is built next to the application's
 * directory, the file is checked, and one symbol is looked up. Failures are logged and come back
 * as null, so callers must test the result.
 */
#include "Platform/AppModule.h"

#include "Platform/ModuleFile.h"

#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModules, "velmarch.modules", QtInfoMsg)

QString AppModule::installedPath(const QString &applicationDir, const QString &fileName)
{
    return QDir::cleanPath(applicationDir + QStringLiteral("/../lib/velmarch/modules/") + fileName);
}

QFunctionPointer AppModule::resolve(const QString &path, const char *symbol)
{
    // Comes before the load, because loading a library can already run its code.
    if (const QString damage = ModuleFile::check(path); !damage.isEmpty()) {
        qCWarning(lcModules) << "module unusable:" << path << damage;
        return nullptr;
    }
    QLibrary module(path);
    // A missing symbol fails the load here, not a call later.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const QFunctionPointer function = module.resolve(symbol);
    if (!function)
        qCWarning(lcModules) << "module unusable:" << path << symbol << module.errorString();
    return function;
}
