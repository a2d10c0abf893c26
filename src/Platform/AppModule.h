#pragma once

#include <QCoreApplication>
#include <QFunctionPointer>
#include <QString>

#include <mutex>

// Code of this application kept in lib/velmarch/modules/ and loaded on first use:
// the libraries it links load with it, not with every launch.
class AppModule final
{
public:
    // Where an installed application keeps the module: lib/velmarch/modules/ in the
    // prefix above bin/.
    static QString installedPath(const QString &applicationDir, const QString &fileName);

    // The module's symbol, or null with a warning. A module is never
    // unloaded: objects it made may outlive every caller.
    static QFunctionPointer resolve(const QString &path, const char *symbol);

    // What the module's entry `Ports *symbol()` answers; null with a warning
    // when the module is missing or broken.
    template<typename Ports>
    static Ports *entry(const QString &path, const char *symbol)
    {
        using Entry = Ports *(*) ();
        const auto function = reinterpret_cast<Entry>(resolve(path, symbol));
        return function ? function() : nullptr;
    }
};

// The entry object of a module beside the application, loaded by the first
// call on any thread and kept; the module's name and entry symbol are
// Ports::FileName and Ports::EntrySymbol.
template<typename Ports>
class InstalledModule final
{
public:
    Ports *get()
    {
        std::call_once(m_once, [this] {
            m_ports = AppModule::entry<Ports>(
                AppModule::installedPath(QCoreApplication::applicationDirPath(), Ports::FileName),
                Ports::EntrySymbol);
        });
        return m_ports;
    }

private:
    std::once_flag m_once;
    Ports *m_ports = nullptr;
};
