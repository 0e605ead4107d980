// TAddOnList: discovery, one-time initialisation, event broadcast and unloading of the editor add-ons.
#include "shell/taddonlist.h"

#include "shell/igenericeditorplugininterface.h"
#include "utilities/modulelocation.h"

#include <QtCore/QFileInfo>

#include <dlfcn.h>
#include <sys/stat.h>

TAddOnLibrary::TAddOnLibrary(const QString &path) : m_path(path)
{
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

TAddOnLibrary::~TAddOnLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

void *TAddOnLibrary::resolve(const char *symbol) const
{
    return m_handle ? dlsym(m_handle, symbol) : nullptr;
}

TAddOnDescriptor::TAddOnDescriptor(std::unique_ptr<TAddOnLibrary> lib,
                                   IGenericEditorPluginInterface *object, const QDir &dir)
    : library(std::move(lib)), addOn(object), folder(dir)
{
}

TAddOnDescriptor::~TAddOnDescriptor()
{
    // The add-on's code must stay mapped until its object is gone.
    if (addOn)
        addOn->Release();
    addOn = nullptr;
    library.reset();
}

TAddOnList::~TAddOnList()
{
    // First to last, as they were loaded.
    for (auto &item : m_items)
        item.reset();
    m_items.clear();
}

namespace {

// Any function of this library: its address names the file the shell was loaded from.
void shellAnchor() {}

} // namespace

QString TAddOnList::pluginFolder()
{
    QString resources;
    const QByteArray overridden = qgetenv(NS_Utilities::kResourceDirVariable);
    if (!overridden.isEmpty()) {
        resources = QString::fromLocal8Bit(overridden);
    } else {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void *>(&shellAnchor), &info) || !info.dli_fname
            || !*info.dli_fname)
            return QString();
        const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
        if (!library.isAbsolute())
            return QString(); // a bare name would be resolved against the working directory
        resources = library.absolutePath() + QStringLiteral("/Resources");
    }
    return QDir::cleanPath(resources + QStringLiteral("/Plugins"));
}

bool TAddOnList::isLoadable(const QString &path)
{
    if (!path.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive))
        return false;
    struct stat st{};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false; // symbolic links, devices, pipes
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int TAddOnList::discover(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return 0;
    QDir dir(folderInfo.absoluteFilePath(), QString(), QDir::Name | QDir::IgnoreCase);
    QStringList files;
    NS_Utilities::enumDirectory(dir, files, true);

    int added = 0;
    for (const QString &path : std::as_const(files)) {
        if (!isLoadable(path))
            continue;
        auto library = std::make_unique<TAddOnLibrary>(path);
        if (!library->isLoaded())
            continue;
        const auto factory = reinterpret_cast<TKaloFactory>(library->resolve(kKaloFactorySymbol));
        IGenericEditorPluginInterface *addOn = factory ? factory() : nullptr;
        if (!addOn)
            continue; // not ours: the library is unloaded with `library`
        m_items.push_back(std::make_unique<TAddOnDescriptor>(std::move(library), addOn,
                                                             QFileInfo(path).absoluteDir()));
        ++added;
    }
    return added;
}

bool TAddOnList::initialize(IMemAPI *api, IClientServices *services)
{
    if (m_initialized || !api)
        return false;
    m_initialized = true;
    for (const auto &item : m_items)
        item->addOn->GP_initialize(api, services);
    return true;
}

void TAddOnList::notifyUIEvent(unsigned int code)
{
    for (const auto &item : m_items)
        item->addOn->GP_uiEvent(code);
}

TAddOnDescriptor *TAddOnList::findById(const QUuid &id) const
{
    for (const auto &item : m_items)
        if (item->identifier == id)
            return item.get();
    return nullptr;
}

TAddOnDescriptor *TAddOnList::findByObject(const IUnknown *object) const
{
    if (!object)
        return nullptr;
    for (const auto &item : m_items)
        if (static_cast<const IUnknown *>(item->addOn) == object)
            return item.get();
    return nullptr;
}

void *TAddOnList::queryInterface(const QUuid &iid) const
{
    for (const auto &item : m_items)
        if (void *answer = item->addOn->GP_queryInterface(iid))
            return answer;
    return nullptr;
}
