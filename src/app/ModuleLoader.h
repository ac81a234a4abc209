#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

// Heavy engines (libcurl, libsecret, libmpv, QtWebEngine) live in modules
// beside the program and are loaded the first time they are needed, so the
// login window never waits for their libraries. A module exports one factory
// function; the object it makes must be deleted before the module unloads
// (QLibrary keeps modules loaded until the program ends).
template<typename Interface, typename... Args>
std::unique_ptr<Interface> createFromModule(const QString &path, const char *factory, QString *error, Args... args)
{
    QLibrary library(path);
    using Factory = Interface *(*)(Args...);
    auto create = reinterpret_cast<Factory>(library.resolve(factory));
    if (!create) {
        if (error)
            *error = library.errorString();
        return nullptr;
    }
    return std::unique_ptr<Interface>(create(args...));
}

// The folder of the running program, where the modules are.
QString moduleFolder();
