// TShellLibrary: the host's handle on the editor shell, loaded with dlopen and reached through its factory functions.
#include "tshelllibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <dlfcn.h>

TShellLibrary::TShellLibrary(const QString &path) : m_path(path.isEmpty() ? defaultPath() : path)
{
    // RTLD_NOW makes an unresolved symbol fail here, with dlerror's text, rather than at a later
    // call.
    void *handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        m_error = QString::fromLocal8Bit(dlerror());
        return;
    }
    // A library that loads but lacks the factory still leaves isLoaded false, with an error that
    // names the path.
    m_factory = reinterpret_cast<TShellFactoryFunction>(dlsym(handle, "MacLoaderFactory"));
    if (!m_factory)
        m_error = QStringLiteral("%1 exports no MacLoaderFactory").arg(m_path);
}

QString TShellLibrary::defaultPath()
{
    // A non-empty KALO_SHELL_LIBRARY wins; otherwise cleanPath folds the ".." of the path beside
    // the program.
    const QByteArray named = qgetenv("KALO_SHELL_LIBRARY");
    if (!named.isEmpty())
        return QString::fromLocal8Bit(named);
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../lib/libkalo_genericeditor.so.1"));
}

IUnknown *TShellLibrary::create(const H_GUID &type) const
{
    // Without a factory, null instead of a call.
    return m_factory ? m_factory(nullptr, &type) : nullptr;
}
