// TPluginTree: a temporary resource folder whose Plugins folder holds copies of the tiny test add-ons.
#include "common/testpaths.h"
#include "plugintree.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <dlfcn.h>

namespace {

constexpr QFile::Permissions kOwnerOnlyWrite = QFile::ReadOwner | QFile::WriteOwner
                                               | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther
                                               | QFile::ExeOther;

} // namespace

TPluginTree::TPluginTree()
{
    if (!m_root.isValid())
        return;
    QDir root(m_root.path());
    if (!root.mkpath(QStringLiteral("Resources/Plugins/charlie")) || !root.mkpath(QStringLiteral("outside")))
        return;
    // The loader refuses folders that others may write, whatever the umask made them.
    for (const char *folder : {"Resources", "Resources/Plugins", "Resources/Plugins/charlie"})
        if (!QFile::setPermissions(root.filePath(QLatin1String(folder)), kOwnerOnlyWrite))
            return;
    bool ok = copyAddOn(QStringLiteral("alpha"), file(QStringLiteral("alpha.so")))
              && copyAddOn(QStringLiteral("bravo"), file(QStringLiteral("Bravo.so")))
              && copyAddOn(QStringLiteral("delta"), file(QStringLiteral("charlie/delta.SO")))
              && copyAddOn(QStringLiteral("echo"), file(QStringLiteral("echo.so")))
              && copyAddOn(QStringLiteral("foreign"), file(QStringLiteral("foreign.so")))
              && copyAddOn(QStringLiteral("golf"), root.filePath(QStringLiteral("outside/golf.so")))
              && QFile::link(root.filePath(QStringLiteral("outside/golf.so")), file(QStringLiteral("golf.so")))
              && copyAddOn(QStringLiteral("hotel"), file(QStringLiteral("hotel.so")), true)
              && copyAddOn(QStringLiteral("november"), file(QStringLiteral("november.so")));
    QFile text(file(QStringLiteral("readme.txt")));
    ok = ok && text.open(QIODevice::WriteOnly) && text.write("not a library\n") > 0;
    m_valid = ok;
}

QString TPluginTree::resourceDir() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("Resources"));
}

QString TPluginTree::pluginDir() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("Resources/Plugins"));
}

QString TPluginTree::file(const QString &relative) const
{
    return QDir(pluginDir()).filePath(relative);
}

QStringList TPluginTree::libraryFiles() const
{
    return {file(QStringLiteral("alpha.so")), file(QStringLiteral("Bravo.so")),
            file(QStringLiteral("charlie/delta.SO")), file(QStringLiteral("echo.so")),
            file(QStringLiteral("foreign.so")), file(QStringLiteral("golf.so")),
            file(QStringLiteral("hotel.so")), file(QStringLiteral("november.so"))};
}

bool TPluginTree::isMapped(const QString &path)
{
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

bool TPluginTree::copyAddOn(const QString &name, const QString &to, bool groupWritable)
{
    const QString from = kalotest::qpath("KALO_TEST_ADDON_DIR") + QStringLiteral("/") + name + QStringLiteral(".so");
    if (!QFile::copy(from, to))
        return false;
    // Explicit modes, whatever the umask: only the owner may write, or the group too.
    return QFile::setPermissions(to, groupWritable ? kOwnerOnlyWrite | QFile::WriteGroup
                                                   : kOwnerOnlyWrite);
}
