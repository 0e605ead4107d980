// CompIMPInitialise: the component object that stands for one editor connection, and its COM-style aggregates.
#pragma once

#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

class CompIMPEventFilter;
class CompIMPNotificationSink;
class CompIMPServices;
class CompIPersistStream;
class CompISpecifyPropertyPages;
class CUserInterfaceServer;
class IMemAPI;
class MirelMemAPIFactory;
class ObjectWrapper;
class TAddOnList;

// The component lock and the teardown condition. Shared between the component and every thread
// that waits for its teardown: a waiter keeps its own reference, so the GUI thread may delete
// the component while the waiter is still leaving its wait.
// The wait uses the standard primitives, whose whole wait the thread sanitizer can follow.
struct TComponentSync
{
    QRecursiveMutex lock;              // the component lock
    mutable std::mutex waitMutex;      // guards `disposed`
    std::condition_variable torn;      // notified once `disposed` is set
    bool disposed = false;             // the component has been deleted
};

// Created by the shell's factory (MyFactoryFunction) on the GUI thread; reference counted,
// released by the host, never deleted by others. Host calls may come on any thread; the
// component lock (recursive) guards connection, the add-on calls and the port list. The last
// Release tears the component down on the GUI thread; from another thread it waits for that at
// most 4000 ms.
class KALO_GENERICEDITOR_EXPORT CompIMPInitialise : public IMPInitialise
{
public:
    // A new component with one use, initialised: add-ons discovered below the plug-in folder
    // and loaded (not yet initialised), memory-API factory obtained, aggregates created.
    static CompIMPInitialise *create();

    // IUnknown, IMPInitialise and the aggregates' interfaces; E_NOINTERFACE otherwise.
    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    // At 0 runs the teardown (see the class comment).
    std::uint32_t Release() override;
    // Connection to the host's MIDI system; not yet available (E_NOTIMPL).
    HRes MPConnect(IUnknown *host, IMPAsyncOutput *output, _MPINITIALISE_MODE mode,
                   std::uint32_t reserved, std::uint32_t *flags) override;
    // Releases the host's objects held since a connection; 0.
    HRes MPDisconnect() override;

    // IUnknown or IMPInitialise: the component itself with one added use; otherwise the
    // aggregates are asked. E_NOINTERFACE and null when none answers.
    HRes NonDelegatingQueryInterface(const H_GUID &iid, void **out);
    // Asks the aggregates in the order services, event filter, persist stream, notification
    // sink, page specifier; the first to answer wins.
    HRes AggrQueryInterface(const H_GUID &iid, void **out);
    std::int32_t useCount() const;

    // The add-on list; null once torn down. Read it under componentLock().
    TAddOnList *modules() const { return m_addOns.get(); }
    QRecursiveMutex *componentLock() const { return &m_sync->lock; }
    IMemAPI *memAPI() const { return m_memAPI; }
    // The host object held since MPConnect (no added use); null while disconnected.
    IUnknown *hostObject() const { return m_hostObject; }
    CUserInterfaceServer *userInterfaceServer() const;

    // Under the component lock: GP_initialize on every add-on, once per component, and only
    // once a memory API exists (a call without one leaves the add-ons uninitialised). 0.
    HRes initializeAddOnModules(CUserInterfaceServer *server);
    // Under the component lock: GP_uiEvent(code) on every add-on in list order.
    void doNotifyAboutUIEvent(unsigned int code);

    // The lock and teardown state; a holder may wait for `disposed` after the last Release.
    std::shared_ptr<const TComponentSync> teardownState() const { return m_sync; }

    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }

private:
    friend class ObjectWrapper;
    CompIMPInitialise();
    ~CompIMPInitialise() override;
    Q_DISABLE_COPY(CompIMPInitialise)

    HRes Init_CompIMPInitialise();
    void Destroy_CompIMPInitialise();
    // Posts a re-run of the teardown to the GUI thread; false when there is no dispatcher.
    bool postTeardown();
    // The destructive step's end, GUI thread only: deletes the component, then wakes waiters.
    void deleteSelf();

    std::int32_t m_useCount = 1;
    std::shared_ptr<TComponentSync> m_sync;
    CompIMPNotificationSink *m_notificationSink = nullptr;
    CompISpecifyPropertyPages *m_pageSpecifier = nullptr;
    MirelMemAPIFactory *m_memAPIFactory = nullptr;
    IMemAPI *m_memAPI = nullptr;
    CompIMPEventFilter *m_eventFilter = nullptr;
    CompIPersistStream *m_persistStream = nullptr;
    CompIMPServices *m_services = nullptr;
    IUnknown *m_hostObject = nullptr;
    IMPAsyncOutput *m_hostOutput = nullptr;
    std::uint32_t m_adviseCookie = 0;
    std::unique_ptr<TAddOnList> m_addOns;
    QPointer<CUserInterfaceServer> m_uiServer;
    int m_pageWidth = -1;
    int m_pageHeight = -1;
    int m_firstTime = 0;
    int m_destroying = 0; // set once the destructive step has begun; GUI thread only
};

// Process-wide count of initialised components and pages; changed atomically. A disposed one is
// counted down when the Qt application is destroyed.
extern "C" KALO_GENERICEDITOR_EXPORT std::int32_t g_cComponents;
