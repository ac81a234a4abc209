#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

// Heavy engines (libcurl, libsecret, libmpv, QtWebEngine) live in modules
// beside the program and are loaded the first time they are needed, so the
// login window never waits for their libraries. A module exports one factory
// function; the object it makes must be deleted before the module unloads
// (QLibrary keeps modules loaded until the program ends).
template<typename Function>
Function resolveFromModule(const QString &path, const char *symbol, QString *error)
{
    QLibrary library(path);
    auto function = reinterpret_cast<Function>(library.resolve(symbol));
    if (!function && error)
        *error = library.errorString();
    return function;
}

template<typename Interface, typename... Args>
std::unique_ptr<Interface> createFromModule(const QString &path, const char *factory, QString *error, Args... args)
{
    using Factory = Interface *(*)(Args...);
    const auto create = resolveFromModule<Factory>(path, factory, error);
    return create ? std::unique_ptr<Interface>(create(args...)) : nullptr;
}

// Where the modules are, with a trailing "/": beside the program when it runs
// from a build tree (or any folder that carries them), otherwise the private
// library folder of an installed client, found relative to the program so that
// an unpacked package runs from wherever it was unpacked.
QString moduleFolder();
