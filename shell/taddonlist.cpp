// TAddOnList: discovery, one-time initialisation, event broadcast and unloading of the editor add-ons.
#include "shell/taddonlist.h"

#include "shell/igenericeditorplugininterface.h"
#include "utilities/modulelocation.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

TAddOnLibrary::TAddOnLibrary(const QString &path) : m_path(path)
{
    dlerror(); // an older error must not be taken for this one
    // RTLD_NOW resolves every symbol of the library at once, so a library with unresolved symbols
    // is refused here rather than failing later at a call; RTLD_LOCAL keeps its symbols from being
    // used to resolve later libraries.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *reason = dlerror();
        // dlerror can return null even after a failure, so a fixed text stands in and the error is
        // never empty for an unloaded library.
        m_error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("dlopen failed");
    }
}

TAddOnLibrary::~TAddOnLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

void *TAddOnLibrary::resolve(const char *symbol) const
{
    // Null both when the library did not load and when the symbol is absent, so callers test one
    // result.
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
    // Unmapping only after the Release above keeps the object's destructor code mapped while it
    // runs.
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

// Refusals at warning level; each add-on loaded at info level (QT_LOGGING_RULES="kalo.addons.info=true").
Q_LOGGING_CATEGORY(lcAddOns, "kalo.addons", QtWarningMsg)

// Any function of this library: its address names the file the shell was loaded from.
void shellAnchor() {}

} // namespace

// The environment variable wins; otherwise the folder comes from the shell library's own file,
// e.g. /opt/app/lib/libshell.so gives /opt/app/lib/Resources/Plugins. An empty result, which
// discover treats as no add-ons, means the file could not be found or its name was not absolute.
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

// lstat does not follow links, so a link to a library is refused. Example: a file of mode 0755
// owned by the user or root passes; mode 0775 fails on the group write bit.
bool TAddOnList::isLoadable(const QString &path)
{
    if (!path.endsWith(QStringLiteral(".so"), Qt::CaseInsensitive))
        return false;
    struct stat st{};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode))
        return false; // symbolic links, devices, pipes
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return false; // another user could change it under us
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Same write-bit rule as isLoadable but without the owner test; a link to a folder fails the
// S_ISDIR test because lstat does not follow it.
bool TAddOnList::isTrustedFolder(const QString &folder)
{
    struct stat st{};
    if (lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// The ELF identity of the code this library was built as.
#if defined(__x86_64__)
constexpr Elf64_Half kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kOwnMachine = EM_AARCH64;
#elif defined(__powerpc64__)
constexpr Elf64_Half kOwnMachine = EM_PPC64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr Elf64_Half kOwnMachine = EM_RISCV;
#else
#error "the add-on loader does not know the ELF machine of this build"
#endif
constexpr unsigned char kOwnByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// An empty result means accepted; any other result is the reason shown in the refusal.
QString elfRefusalOf(int fd)
{
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    const auto size = std::uint64_t(st.st_size);
    Elf64_Ehdr header{};
    if (pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return QStringLiteral("not an ELF file");
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != kOwnByteOrder
        || header.e_machine != kOwnMachine)
        return QStringLiteral("made for another kind of machine");
    if (header.e_type != ET_DYN)
        return QStringLiteral("not a shared library");
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
        return QStringLiteral("no usable program headers");
    // At most 65535 headers of 56 bytes each, so the 64-bit product cannot overflow.
    const std::uint64_t tableBytes = std::uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    // e_phoff is tested first so that size - e_phoff cannot wrap; the subtraction avoids
    // overflowing e_phoff + tableBytes. Example: size 1000, e_phoff 900 and three headers need 168
    // bytes, more than 100 left, so it is refused.
    if (header.e_phoff > size || tableBytes > size - header.e_phoff)
        return QStringLiteral("truncated: the program headers run past the end of the file");
    for (Elf64_Half i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (pread(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment))
            != ssize_t(sizeof segment))
            return QStringLiteral("cannot be read");
        // The same wrap-free test per loadable segment; only PT_LOAD segments are checked.
        if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return QStringLiteral("truncated: a loadable segment runs past the end of the file");
    }
    return QString();
}

} // namespace

QString TAddOnList::elfRefusal(const QString &path)
{
    // Neither a link nor a pipe is followed or waited for.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return QStringLiteral("cannot be opened");
    const QString refusal = elfRefusalOf(fd);
    // Closed before returning, whether or not the file was refused.
    close(fd);
    return refusal;
}

// Returns the number of add-ons added by this call; files are tried in name order, ignoring case.
int TAddOnList::discover(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return 0;
    const QString top = QDir::cleanPath(folderInfo.absoluteFilePath());
    // The resource folder above the plug-in folder and the plug-in folder itself: whoever may
    // write them may put a library there.
    for (const QString &guard : {QFileInfo(top).absolutePath(), top}) {
        if (!isTrustedFolder(guard)) {
            qWarning("Add-ons not loaded: the folder %s is not ours alone (a link, or writable by others)",
                     qPrintable(guard));
            return 0;
        }
    }
    QDir dir(top, QString(), QDir::Name | QDir::IgnoreCase);
    QStringList files;
    NS_Utilities::enumDirectory(dir, files, true);

    int added = 0;
    for (const QString &path : std::as_const(files)) {
        if (!isLoadable(path))
            continue;
        // Every folder between the file and the plug-in folder.
        bool trusted = true;
        // Climbs from the file's folder up to, but not including, the plug-in folder, which is
        // already checked. Example: /a/Plugins/x/y/lib.so checks /a/Plugins/x/y, then
        // /a/Plugins/x.
        for (QString at = QFileInfo(path).absolutePath(); trusted && at.size() > top.size();
             at = QFileInfo(at).absolutePath())
            trusted = isTrustedFolder(at);
        if (!trusted) {
            refuse(path, QStringLiteral("its folder is writable by others"));
            continue;
        }
        // dlopen maps segments without checking that the file holds them: a cut file faults.
        const QString refusal = elfRefusal(path);
        if (!refusal.isEmpty()) {
            refuse(path, refusal);
            continue;
        }
        // On every later refusal the unique_ptr goes out of scope at continue, and the library is
        // closed.
        auto library = std::make_unique<TAddOnLibrary>(path);
        if (!library->isLoaded()) {
            refuse(path, library->error());
            continue;
        }
        const auto factory = reinterpret_cast<TKaloFactory>(library->resolve(kKaloFactorySymbol));
        if (!factory) {
            refuse(path, QStringLiteral("it exports no %1").arg(QLatin1String(kKaloFactorySymbol)));
            continue; // not ours: the library is unloaded with `library`
        }
        // The descriptor keeps this one use of the object until it is destroyed.
        IGenericEditorPluginInterface *addOn = factory();
        if (!addOn) {
            refuse(path, QStringLiteral("its factory made no add-on"));
            continue;
        }
        qCInfo(lcAddOns, "Add-on %s loaded", qPrintable(path));
        m_items.push_back(std::make_unique<TAddOnDescriptor>(std::move(library), addOn,
                                                             QFileInfo(path).absoluteDir()));
        ++added;
    }
    return added;
}

void TAddOnList::refuse(const QString &path, const QString &reason)
{
    qCWarning(lcAddOns, "Add-on %s not loaded: %s", qPrintable(path), qPrintable(reason));
    // Kept as "file name: reason" for takeUntoldRefusals.
    m_refusals << QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
}

QStringList TAddOnList::takeUntoldRefusals()
{
    // m_told marks how many refusals were already returned. Example: after three refusals the
    // first call returns three; after two more the next call returns only those two.
    const QStringList untold = m_refusals.mid(m_told);
    m_told = m_refusals.size();
    return untold;
}

bool TAddOnList::initialize(IMemAPI *api, IClientServices *services)
{
    // A null api leaves m_initialized unset, so a later call with a memory API still initialises;
    // a second successful call does nothing and returns false.
    if (m_initialized || !api)
        return false;
    m_initialized = true;
    // The add-ons' results are ignored; each is called once, in load order.
    for (const auto &item : m_items)
        item->addOn->GP_initialize(api, services);
    return true;
}

void TAddOnList::notifyUIEvent(unsigned int code)
{
    // Every add-on gets the event in load order; results are ignored.
    for (const auto &item : m_items)
        item->addOn->GP_uiEvent(code);
}

TAddOnDescriptor *TAddOnList::findById(const QUuid &id) const
{
    // The first match in load order wins; null when no descriptor matches.
    for (const auto &item : m_items)
        if (item->identifier == id)
            return item.get();
    return nullptr;
}

TAddOnDescriptor *TAddOnList::findByObject(const IUnknown *object) const
{
    if (!object)
        return nullptr;
    // Compared by pointer identity only, not through QueryInterface.
    for (const auto &item : m_items)
        if (static_cast<const IUnknown *>(item->addOn) == object)
            return item.get();
    return nullptr;
}

void *TAddOnList::queryInterface(const QUuid &iid) const
{
    // The first add-on in load order that answers non-null wins; later add-ons are not asked.
    for (const auto &item : m_items)
        if (void *answer = item->addOn->GP_queryInterface(iid))
            return answer;
    return nullptr;
}
