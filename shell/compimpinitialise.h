// CompIMPInitialise: the component object that stands for one editor connection, and its COM-style aggregates.
#pragma once

#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <QtCore/QPointer>
#include <QtCore/QRecursiveMutex>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CompIMPEventFilter;
class CompIMPLinkState;
class CompIMPNotificationSink;
class CompIMPServices;
class CompIMPSessionDocument;
class CompIPersistStream;
class CompISpecifyPropertyPages;
class CUserInterfaceServer;
class EditorIPrefsQuery;
class TInputOutput;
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
    // Connection to the host's MIDI system, on the host's calling thread under the component
    // lock (but for the sink registration). Keeps only bit 0x40 of *flags; disconnects first when
    // connected; holds the host object and output; creates the memory API once; makes a port
    // object per proxy, associates it with the preferences and the user-interface server,
    // selects the ports stored in the user's settings and initialises the add-ons; loads a
    // document the host handed in before the memory API existed (IPersistStream::Load); registers
    // the notification sink whatever the result. 0; E_INVALIDARG for a null host or flags
    // (nothing changed); E_UNEXPECTED without a memory-API factory, or the factory's refusal
    // (no port objects then, the host objects stay held until MPDisconnect).
    HRes MPConnect(IUnknown *host, IMPAsyncOutput *output, _MPINITIALISE_MODE mode,
                   std::uint32_t reserved, std::uint32_t *flags) override;
    // Unregisters the sink, releases the host's objects, dissociates and deletes the port
    // objects. The memory API stays. 0.
    HRes MPDisconnect() override;

    // The port object of proxy `index`; null past the last or while disconnected. Read it under
    // componentLock().
    TInputOutput *inputOutput(int index) const;
    EditorIPrefsQuery *preferences() const { return m_prefs.get(); }
    // GUI thread: every port object re-reads its lists and selects its ports again. 0 when at
    // least one was refreshed, else 1.
    HRes doPortsChanged();

    // Registers `sink` at the host's connection point for `iid`; true on success. Without
    // `keepReference` one use of the sink is given back after a successful Advise.
    static bool ConnectionAdvise(IUnknown *host, const H_GUID &iid, IUnknown *sink, bool keepReference,
                                 std::uint32_t *cookie);
    static bool ConnectionUnadvise(IUnknown *host, const H_GUID &iid, IUnknown *sink, bool keepReference,
                                   std::uint32_t cookie);

    // IUnknown or IMPInitialise: the component itself with one added use; otherwise the
    // aggregates are asked. E_NOINTERFACE and null when none answers.
    HRes NonDelegatingQueryInterface(const H_GUID &iid, void **out);
    // Asks the aggregates in the order services, event filter, persist stream, notification
    // sink, page specifier, session document; the first to answer wins.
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

    // Under the component lock and the memory-API lock: the dirty flag of the memory API's
    // session document. Nothing (false) without a memory API.
    void setDocumentDirty(bool dirty);
    bool documentDirty() const;

    // The lock and teardown state; a holder may wait for `disposed` after the last Release.
    std::shared_ptr<const TComponentSync> teardownState() const { return m_sync; }

    // The page size: 996 by 716 until the page is moved (GUI thread).
    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    void setPageSize(int width, int height)
    {
        m_pageWidth = width;
        m_pageHeight = height;
    }
    // Set until the first reopening of editor windows (any thread).
    bool firstTime() const { return m_firstTime.load() != 0; }
    void clearFirstTime() { m_firstTime.store(0); }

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
    // Under the component lock: takes the port objects out of the event filter (under the
    // memory-API lock) and deletes them.
    void dropPorts();

    std::int32_t m_useCount = 1;
    std::shared_ptr<TComponentSync> m_sync;
    CompIMPNotificationSink *m_notificationSink = nullptr;
    CompISpecifyPropertyPages *m_pageSpecifier = nullptr;
    MirelMemAPIFactory *m_memAPIFactory = nullptr;
    IMemAPI *m_memAPI = nullptr;
    CompIMPEventFilter *m_eventFilter = nullptr;
    CompIPersistStream *m_persistStream = nullptr;
    CompIMPServices *m_services = nullptr;
    CompIMPSessionDocument *m_sessionDocument = nullptr;
    CompIMPLinkState *m_linkState = nullptr;
    IUnknown *m_hostObject = nullptr;
    IMPAsyncOutput *m_hostOutput = nullptr;
    std::uint32_t m_adviseCookie = 0;
    std::unique_ptr<TAddOnList> m_addOns;
    std::unique_ptr<EditorIPrefsQuery> m_prefs;
    std::vector<TInputOutput *> m_ports; // under the component lock
    QPointer<CUserInterfaceServer> m_uiServer;
    int m_pageWidth = -1;
    int m_pageHeight = -1;
    std::atomic<int> m_firstTime{0};
    int m_destroying = 0; // set once the destructive step has begun; GUI thread only
};

// Process-wide count of initialised components and pages; changed atomically. A disposed one is
// counted down when the Qt application is destroyed.
extern "C" KALO_GENERICEDITOR_EXPORT std::int32_t g_cComponents;
