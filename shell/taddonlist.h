// TAddOnList: discovery, one-time initialisation, event broadcast and unloading of the editor add-ons.
#pragma once

#include "shell/genericeditor_global.h"
#include "utilities/hresult.h"

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>
#include <vector>

class IClientServices;
class IGenericEditorPluginInterface;
class IMemAPI;
class IUnknown;

// One opened add-on library (dlopen handle); destroying it unloads the library.
class KALO_GENERICEDITOR_EXPORT TAddOnLibrary
{
public:
    // Loads `path` (RTLD_NOW | RTLD_LOCAL); isLoaded() tells whether that worked.
    explicit TAddOnLibrary(const QString &path);
    ~TAddOnLibrary();
    Q_DISABLE_COPY(TAddOnLibrary)

    bool isLoaded() const { return m_handle != nullptr; }
    // Why dlopen refused the file (dlerror's text); empty when it is loaded.
    QString error() const { return m_error; }
    void *resolve(const char *symbol) const;
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_error;
    void *m_handle = nullptr;
};

// One loaded add-on. Destroying it releases the add-on object (its last call) and then unloads
// the library.
struct KALO_GENERICEDITOR_EXPORT TAddOnDescriptor
{
    TAddOnDescriptor(std::unique_ptr<TAddOnLibrary> library, IGenericEditorPluginInterface *addOn,
                     const QDir &folder);
    ~TAddOnDescriptor();
    Q_DISABLE_COPY(TAddOnDescriptor)

    QUuid identifier; // null when loaded; set from the add-on's records when the menus are built
    std::unique_ptr<TAddOnLibrary> library;
    IGenericEditorPluginInterface *addOn = nullptr; // the one reference the shell holds
    QDir folder;                                    // directory that holds the library file
};

// The component's add-on list. Not locked itself: the component calls it under its lock.
// The order of the list is the order of every walk over the add-ons; it does not change
// between discovery and destruction.
class KALO_GENERICEDITOR_EXPORT TAddOnList
{
public:
    TAddOnList() = default;
    // Releases and unloads every add-on, first to last. GP_terminate is not called.
    ~TAddOnList();
    Q_DISABLE_COPY(TAddOnList)

    // The plug-in folder of the shell: "<resources>/Plugins", where <resources> is the folder
    // that KALO_RESOURCE_DIR names, else "Resources" beside the shell library itself (found
    // from this library's own address). Empty when neither can be found: there is no
    // fallback to the host program's folder or the working directory.
    static QString pluginFolder();

    // Whether `path` (a file listed below the plug-in folder) may be loaded: its name ends in
    // ".so" in any letter case, it is a regular file and not a symbolic link, it belongs to the
    // effective user or to root, and neither its group nor others may write it.
    static bool isLoadable(const QString &path);
    // Whether `folder` is a directory (not a symbolic link) that neither its group nor others
    // may write.
    static bool isTrustedFolder(const QString &folder);
    // Why the file at `path` must not be handed to dlopen; empty when it may. Refused: a file
    // that is not a 64-bit ELF shared object of this machine (class, byte order, machine), whose
    // program headers are unusable, or whose program headers or loadable segments run past the
    // end of the file. Reads the file only; never maps it.
    static QString elfRefusal(const QString &path);

    // Loads every loadable file below `folder` (name order ignoring case, each subfolder at its
    // place, symbolic links neither listed nor followed) that exports kalo_factory and whose
    // factory answers an object. Nothing is loaded when `folder` or the resource folder above it
    // is not a trusted folder; a file is skipped when a folder between it and `folder` is not
    // trusted or elfRefusal names a reason. Every other library is unloaded again. Each file
    // skipped or unloaded (its folder, elfRefusal, dlopen's error, no kalo_factory, a factory
    // that answers null) gets one log line with the file and the reason, and one line in
    // refusals(). Appends to the list; a missing or empty folder adds nothing. Returns the
    // number of add-ons appended.
    int discover(const QString &folder);

    // "<file name>: <reason>" for every file below the plug-in folder that discover could not
    // load, in discovery order.
    QStringList refusals() const { return m_refusals; }
    // The refusals the user has not been told of yet; marks them told, so the next call answers
    // an empty list until discover refuses another file.
    QStringList takeUntoldRefusals();

    // GP_initialize(api, services) on every add-on in list order, once for the life of the
    // list. Without a memory API nothing is called and the list stays uninitialised, so a
    // later call with one still initialises the add-ons. True when the add-ons were
    // initialised by this call. Results of GP_initialize are ignored.
    bool initialize(IMemAPI *api, IClientServices *services);
    bool initialized() const { return m_initialized; }

    // GP_uiEvent(code) on every add-on in list order; results ignored.
    void notifyUIEvent(unsigned int code);

    // The first add-on whose descriptor has `id`, or null.
    TAddOnDescriptor *findById(const QUuid &id) const;
    // The add-on whose object is `addOn`, or null (also for null).
    TAddOnDescriptor *findByObject(const IUnknown *addOn) const;
    // The first non-null GP_queryInterface answer in list order, or null.
    void *queryInterface(const QUuid &iid) const;

    int count() const { return int(m_items.size()); }
    TAddOnDescriptor *at(int i) const { return m_items.at(std::size_t(i)).get(); }

private:
    void refuse(const QString &path, const QString &reason);

    std::vector<std::unique_ptr<TAddOnDescriptor>> m_items;
    QStringList m_refusals;
    qsizetype m_told = 0; // refusals the user was told of
    bool m_initialized = false;
};
