// TShellLibrary: the host's handle on the editor shell, loaded with dlopen and reached through its factory functions.
#pragma once

#include "shell/genericeditorfactory.h"

#include <QtCore/QString>

// Loads the shell library and resolves its factory. The library is never unloaded: the shell
// registers routines that run when the Qt application is destroyed, so it stays mapped until
// the process ends.
class TShellLibrary
{
public:
    // `path` names the library file; empty: the one KALO_SHELL_LIBRARY names, else
    // "../lib/libkalo_genericeditor.so.1" beside the host program.
    explicit TShellLibrary(const QString &path = QString());

    bool isLoaded() const { return m_factory != nullptr; }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

    // A new object of `type` with one use, or null.
    IUnknown *create(const H_GUID &type) const;

    static QString defaultPath();

private:
    QString m_path;
    QString m_error;
    TShellFactoryFunction m_factory = nullptr;
};
