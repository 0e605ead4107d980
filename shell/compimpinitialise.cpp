// CompIMPInitialise: the component object that stands for one editor connection, and its COM-style aggregates.
#include "shell/compimpinitialise.h"

#include "appbridge/cappserver.h"
#include "appbridge/tmarshallevent.h"
#include "console/memapi/mirelimemapi.h"
#include "memapi/imemapi.h"
#include "shell/compaggregates_p.h"
#include "shell/compimpinitialise_p.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/editoriprefsquery.h"
#include "shell/tinputoutput.h"
#include "utilities/usersettings.h"
#include "shell/genericeditorfactory.h"
#include "shell/shellguids.h"
#include "shell/taddonlist.h"
#include "utilities/tdocusaveload.h"
#include "utilities/tmodaldialogobserver.h"
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QSettings>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <chrono>
#include <cstdlib>

// Count of components that finished Init_CompIMPInitialise, changed only by interlocked adds. The
// matching decrement is registered as a Qt post routine, so it happens when the application object
// is destroyed, not when the component is deleted.
std::int32_t g_cComponents = 0;

namespace {

// How long a host thread waits for the GUI thread to finish the teardown.
constexpr int kTeardownWaitMs = 4000;

// A plain function without arguments, because qAddPostRoutine takes only such a function pointer.
void countDownComponent()
{
    InterlockedExchangeAdd(&g_cComponents, -1);
}

} // namespace

// --- aggregates ---------------------------------------------------------------------------

HRes CompIPersistStream::GetClassID(H_GUID *classId)
{
    // A null pointer gets E_INVALIDARG, and nothing is written.
    if (!classId)
        return E_INVALIDARG;
    *classId = CLSID_CompIMPInitialise;
    return S_OK;
}

HRes CompISpecifyPropertyPages::GetPages(tagCAUUID *pages)
{
    if (!pages)
        return E_OUTOFMEMORY;
    // The block comes from malloc so that the host can free it. If allocation fails, the record is
    // left untouched.
    auto *block = static_cast<H_GUID *>(std::malloc(sizeof(H_GUID)));
    if (!block)
        return E_OUTOFMEMORY;
    *block = CLSID_CompIPropertyPage;
    pages->cElems = 1;
    pages->pElems = block;
    return S_OK;
}

// Walks component, then memory API, then the object it reports. The dynamic_cast yields null when
// that object is not a TDocuSaveLoad.
NS_Utilities::TDocuSaveLoad *CompIMPSessionDocument::MPDocument()
{
    CompIMPInitialise *comp = component();
    IMemAPI *api = comp ? comp->memAPI() : nullptr;
    return api ? dynamic_cast<NS_Utilities::TDocuSaveLoad *>(api->MAPI_qself()) : nullptr;
}

// Answers E_FAIL at the first missing link in the chain of component, memory API and client
// services. Otherwise it returns the client services' own answer.
HRes CompIMPSessionDocument::MPReopenDocumentWindows()
{
    CompIMPInitialise *comp = component();
    IMemAPI *api = comp ? comp->memAPI() : nullptr;
    IClientServices *services = api ? api->MAPI_cs() : nullptr;
    return services ? services->CS_reopenDefaultEditors(true) : E_FAIL;
}

// --- teardown helper ----------------------------------------------------------------------

ObjectWrapper::ObjectWrapper(CompIMPInitialise *component) : m_component(component)
{
    // Made on a host thread it would belong to a thread without an event loop, and neither its
    // timer nor its deleteLater would ever run.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

// Runs on the GUI thread as the target of a marshalled event. A target that is not an
// ObjectWrapper is ignored. The wrapper carries only the component pointer and is deleted
// afterwards through the event loop.
void ObjectWrapper::rerunTeardown(QObject *target)
{
    auto *wrapper = qobject_cast<ObjectWrapper *>(target);
    if (!wrapper)
        return;
    // Runs events already queued, but no user input, so the repeated Destroy_CompIMPInitialise
    // sees the state those events leave. The rerun may cancel dialogs and post itself again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    wrapper->m_component->Destroy_CompIMPInitialise();
    wrapper->deleteLater();
}

// Called by the zero-delay timer after Destroy_CompIMPInitialise has released the component's
// resources. deleteSelf also wakes a host thread that is waiting for the teardown.
// TerminateFramework pairs with the InitializeFramework call in Init_CompIMPInitialise.
void ObjectWrapper::doDiposeSelfAndFramework()
{
    m_component->deleteSelf();
    m_component = nullptr;
    deleteLater();
    // The component count drops only when the application object is destroyed, not here.
    qAddPostRoutine(countDownComponent);
    TerminateFramework();
}

// --- component ----------------------------------------------------------------------------

CompIMPInitialise *CompIMPInitialise::create()
{
    // Every component is made initialised. Init_CompIMPInitialise sets up the lock state that most
    // other methods take.
    auto *component = new CompIMPInitialise;
    component->Init_CompIMPInitialise();
    return component;
}

CompIMPInitialise::CompIMPInitialise() = default;

CompIMPInitialise::~CompIMPInitialise()
{
    delete m_uiServer.data();
    // Tolerates null, so members never created or already cleared by MPDisconnect are skipped.
    const auto release = [](auto *object) {
        if (object)
            object->Release();
    };
    // These are normally null by now, because Destroy_CompIMPInitialise disconnects first. They
    // are released here only if still held.
    release(m_hostOutput);
    release(m_hostObject);
    // The use count is 0 now, so each aggregate counts down its own use and deletes itself.
    release(m_notificationSink);
    release(m_pageSpecifier);
    release(m_eventFilter);
    release(m_persistStream);
    release(m_services);
    release(m_sessionDocument);
    release(m_linkState);
}

// The framework comes first and the shared lock state second, since the later members and any
// method may use them. Add-ons are only discovered here; they are initialised in MPConnect once a
// memory API exists.
HRes CompIMPInitialise::Init_CompIMPInitialise()
{
    InitializeFramework();
    m_sync = std::make_shared<TComponentSync>();
    m_pageWidth = 996;
    m_pageHeight = 716;
    m_firstTime = 1;
    m_destroying = 0;
    m_addOns = std::make_unique<TAddOnList>();
    m_prefs = std::make_unique<EditorIPrefsQuery>(this);
    m_uiServer = new CUserInterfaceServer(this);
    m_addOns->discover(TAddOnList::pluginFolder());
    // Only the factory is kept here. MPConnect asks it for the memory API.
    m_memAPIFactory = MemAPI_Factory();

    // Each is created with one use of its own; the host's uses go to the component.
    m_notificationSink = new CompIMPNotificationSink(this);
    m_pageSpecifier = new CompISpecifyPropertyPages(this);
    m_eventFilter = new CompIMPEventFilter(this);
    m_persistStream = new CompIPersistStream(this);
    m_services = new CompIMPServices(this);
    m_sessionDocument = new CompIMPSessionDocument(this);
    m_linkState = new CompIMPLinkState(this);

    // Counted only after every member above exists.
    InterlockedExchangeAdd(&g_cComponents, 1);
    return S_OK;
}

// The component is the outer object, so its own QueryInterface is the non-delegating one.
HRes CompIMPInitialise::QueryInterface(const H_GUID &iid, void **out)
{
    return NonDelegatingQueryInterface(iid, out);
}

// InterlockedExchangeAdd returns the old value, so adding 1 gives the new count. Example: from 2
// it returns 3.
std::uint32_t CompIMPInitialise::AddRef()
{
    return std::uint32_t(InterlockedExchangeAdd(&m_useCount, 1) + 1);
}

// The new count is computed before any teardown, and the return uses only the local value.
// Example: at 1, the add returns 1, `now` is 0, and the teardown starts.
std::uint32_t CompIMPInitialise::Release()
{
    const std::int32_t now = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    if (now == 0)
        Destroy_CompIMPInitialise(); // `this` may be gone when it returns
    return std::uint32_t(now);
}

// Adding 0 interlocked is an atomic read. The const_cast is needed only because the call takes a
// non-const pointer.
std::int32_t CompIMPInitialise::useCount() const
{
    return InterlockedExchangeAdd(const_cast<std::int32_t *>(&m_useCount), 0);
}

// With a null `out`, nothing is written. IUnknown and IMPInitialise are answered by the component
// itself with one more use. Other identifiers go to the aggregates, and on failure `*out` is set
// to null.
HRes CompIMPInitialise::NonDelegatingQueryInterface(const H_GUID &iid, void **out)
{
    if (!out)
        return E_NOINTERFACE;
    if (iid == IID_IUnknown || iid == IID_IMPInitialise) {
        AddRef();
        *out = static_cast<IMPInitialise *>(this);
        return S_OK;
    }
    if (AggrQueryInterface(iid, out) == S_OK)
        return S_OK;
    *out = nullptr;
    return E_NOINTERFACE;
}

// The aggregates are asked in this fixed order, and the first to answer S_OK wins.
HRes CompIMPInitialise::AggrQueryInterface(const H_GUID &iid, void **out)
{
    if (m_services && m_services->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    if (m_eventFilter && m_eventFilter->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    if (m_persistStream && m_persistStream->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    if (m_notificationSink && m_notificationSink->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    if (m_pageSpecifier && m_pageSpecifier->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    if (m_sessionDocument && m_sessionDocument->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    if (m_linkState && m_linkState->NonDelegatingQueryInterface(iid, out) == S_OK)
        return S_OK;
    return E_NOINTERFACE;
}

// Under the component lock it checks the arguments and replaces any earlier connection. It gets
// the memory API once from the factory and builds one port object per proxy. It then selects the
// saved default ports, initialises add-ons and loads a document kept by an earlier Load. The
// notification advise happens outside the lock.
HRes CompIMPInitialise::MPConnect(IUnknown *host, IMPAsyncOutput *output, _MPINITIALISE_MODE,
                                  std::uint32_t, std::uint32_t *flags)
{
    HRes result = E_FAIL;
    {
        QMutexLocker lock(&m_sync->lock);
        if (!host || !flags)
            return E_INVALIDARG;
        *flags &= kMPQueueProcessEvents;
        if (m_hostObject)
            MPDisconnect();
        // The new object gains a reference before the old one loses its own, so passing the same
        // object again never drops it to zero.
        host->AddRef();
        if (m_hostObject)
            m_hostObject->Release();
        m_hostObject = host;
        if (output)
            output->AddRef();
        if (m_hostOutput)
            m_hostOutput->Release();
        m_hostOutput = output;

        // Without a factory the result is E_UNEXPECTED, else the factory's QueryInterface answer.
        // On a reconnect with a memory API already present, the result stays E_FAIL until the S_OK
        // below.
        if (!m_memAPI) {
            result = E_UNEXPECTED;
            if (m_memAPIFactory)
                result = m_memAPIFactory->QueryInterface(IID_IMemAPI, reinterpret_cast<void **>(&m_memAPI));
        }
        if (m_memAPI) {
            // Port object i is tied to proxy i. Example: 2 needed gives port objects 0 and 1, each
            // associated with the preferences and the user-interface server.
            const int needed = m_memAPI->MAPI_proxiesNeeded();
            std::vector<TInputOutput *> made;
            for (int i = 0; i < needed; ++i) {
                auto *port = new TInputOutput(this, m_hostOutput, i);
                made.push_back(port);
                m_memAPI->MAPI_associate(port, m_prefs.get(), i, m_uiServer.data());
                port->connect(*m_memAPI);
            }
            // The component's list and the event filter's copy hold the same pointers. The
            // filter's copy is changed under its portsLock.
            m_ports = made;
            m_eventFilter->setPorts(made);
            // Only the first port object gets the saved ports, and only when the memory API has
            // proxy 0.
            if (TInputOutput *first = inputOutput(0); first && m_memAPI->MAPI_ioProxy(0)) {
                QSettings settings = EditorIPrefsQuery::userSettings();
                m_prefs->getDefaultPreferences(settings);
                // Marks the preferences so that MPDisconnect writes them back to the user's
                // settings.
                m_prefs->keepInSettings(true);
                const QUuid ids[2] = {m_prefs->getGUID(false), m_prefs->getGUID(true)};
                first->selectPorts(ids, 0);
            }
            initializeAddOnModules(m_uiServer.data());
            // This runs after the ports and add-ons exist, and at most once per kept document.
            m_persistStream->loadPendingDocument();
            result = S_OK;
        }
    }
    // Reached after any accepted arguments, even on failure. The cookie is kept for MPDisconnect,
    // and keepReference true leaves the reference the host's connection point took in place.
    ConnectionAdvise(m_hostObject, IID_IMPNotificationSink, static_cast<IMPInitialise *>(this), true,
                     &m_adviseCookie);
    // On failure, the port objects made above are removed again under the lock.
    if (result != S_OK) {
        QMutexLocker lock(&m_sync->lock);
        dropPorts();
    }
    return result;
}

// The list is moved out first, so m_ports is already empty while port objects are deleted.
// Emptying the filter's list waits on portsLock for a running walk before anything is deleted.
void CompIMPInitialise::dropPorts()
{
    const std::vector<TInputOutput *> ports = std::move(m_ports);
    m_ports.clear();
    // Waits for an event walk that uses them.
    m_eventFilter->setPorts({});
    for (TInputOutput *port : ports)
        delete port;
}

// Every step checks its own state, so it returns S_OK also when nothing is connected. The order
// is: unadvise, detach the proxies, write back the preferences, delete the port objects, and last
// release the host's objects.
HRes CompIMPInitialise::MPDisconnect()
{
    QMutexLocker lock(&m_sync->lock);
    if (m_hostObject && m_adviseCookie != 0) {
        ConnectionUnadvise(m_hostObject, IID_IMPNotificationSink, static_cast<IMPInitialise *>(this), true,
                           m_adviseCookie);
        m_adviseCookie = 0;
    }
    // Each proxy is detached before dropPorts deletes the port objects it was associated with.
    if (m_memAPI)
        for (int i = 0; i < m_memAPI->MAPI_proxiesNeeded(); ++i)
            m_memAPI->MAPI_associate(nullptr, nullptr, i, nullptr);
    // The preferences read at the connection go back to the user's settings as they are now.
    if (m_prefs && m_prefs->keptInSettings()) {
        QSettings settings = EditorIPrefsQuery::userSettings();
        m_prefs->setDefaultPreferences(settings);
        m_prefs->keepInSettings(false);
    }
    // The port objects give their ports back to the host before the host objects go.
    dropPorts();
    if (m_hostOutput)
        m_hostOutput->Release();
    m_hostOutput = nullptr;
    if (m_hostObject)
        m_hostObject->Release();
    m_hostObject = nullptr;
    return S_OK;
}

// Out-of-range indexes, negative included, give null.
TInputOutput *CompIMPInitialise::inputOutput(int index) const
{
    if (index < 0 || std::size_t(index) >= m_ports.size())
        return nullptr;
    return m_ports[std::size_t(index)];
}

// Each port object's current input and output are noted before updatePortInformation re-reads the
// lists, then the same pair is selected again. With no port objects it returns 1. Example: two
// port objects are both refreshed, giving S_OK.
HRes CompIMPInitialise::doPortsChanged()
{
    QMutexLocker lock(&m_sync->lock);
    HRes result = 1;
    // The loop ends at the first null, which is at m_ports.size().
    for (int j = 0; TInputOutput *port = inputOutput(j); ++j) {
        const QUuid output = port->portIdentity(1);
        const QUuid input = port->portIdentity(0);
        port->updatePortInformation();
        const QUuid ids[2] = {input, output};
        port->selectPorts(ids, j);
        result = S_OK;
    }
    return result;
}

// Any non-negative Advise answer counts as success. Without `cookie` the cookie is discarded. With
// keepReference false, one reference on `sink` is given up after success so the connection does
// not keep it alive. The point and container are released on every path that obtained them.
bool CompIMPInitialise::ConnectionAdvise(IUnknown *host, const H_GUID &iid, IUnknown *sink, bool keepReference,
                                         std::uint32_t *cookie)
{
    if (!host || !sink)
        return false;
    IConnectionPointContainer *container = nullptr;
    if (host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&container)) != S_OK
        || !container)
        return false;
    bool success = false;
    IConnectionPoint *point = nullptr;
    if (container->FindConnectionPoint(iid, &point) == S_OK && point) {
        std::uint32_t ignored = 0;
        success = point->Advise(sink, cookie ? cookie : &ignored) >= 0;
        point->Release();
        if (success && !keepReference)
            sink->Release();
    }
    container->Release();
    return success;
}

// With keepReference false, a reference is added back first to balance the one Unadvise drops. It
// is removed again when Unadvise fails.
bool CompIMPInitialise::ConnectionUnadvise(IUnknown *host, const H_GUID &iid, IUnknown *sink, bool keepReference,
                                           std::uint32_t cookie)
{
    if (!host || !sink)
        return false;
    IConnectionPointContainer *container = nullptr;
    if (host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&container)) != S_OK
        || !container)
        return false;
    if (!keepReference)
        sink->AddRef();
    bool success = false;
    IConnectionPoint *point = nullptr;
    if (container->FindConnectionPoint(iid, &point) == S_OK && point) {
        success = point->Unadvise(cookie) >= 0;
        point->Release();
    }
    if (!keepReference && !success)
        sink->Release();
    container->Release();
    return success;
}

// The component lock is taken before the memory API lock, as in documentDirty. Without a memory
// API, or when its object is not a TDocuSaveLoad, nothing changes.
void CompIMPInitialise::setDocumentDirty(bool dirty)
{
    QMutexLocker lock(&m_sync->lock);
    if (!m_memAPI)
        return;
    m_memAPI->MAPI_lock(true);
    if (auto *document = dynamic_cast<NS_Utilities::TDocuSaveLoad *>(m_memAPI->MAPI_qself()))
        document->DSL_setDocumentDirty(dirty);
    m_memAPI->MAPI_lock(false);
}

// Answers false without a memory API or a TDocuSaveLoad object.
bool CompIMPInitialise::documentDirty() const
{
    QMutexLocker lock(&m_sync->lock);
    if (!m_memAPI)
        return false;
    m_memAPI->MAPI_lock(true);
    const auto *document = dynamic_cast<const NS_Utilities::TDocuSaveLoad *>(m_memAPI->MAPI_qself());
    const bool dirty = document && document->DSL_documentDirty();
    m_memAPI->MAPI_lock(false);
    return dirty;
}

CUserInterfaceServer *CompIMPInitialise::userInterfaceServer() const
{
    return m_uiServer.data();
}

HRes CompIMPInitialise::initializeAddOnModules(CUserInterfaceServer *server)
{
    QMutexLocker lock(&m_sync->lock);
    if (m_addOns)
        m_addOns->initialize(m_memAPI, server);
    return S_OK;
}

void CompIMPInitialise::doNotifyAboutUIEvent(unsigned int code)
{
    QMutexLocker lock(&m_sync->lock);
    if (m_addOns)
        m_addOns->notifyUIEvent(code);
}

// Returns true once the rerun is posted to the GUI thread. Without a dispatcher the wrapper is
// deleted here and false is returned.
bool CompIMPInitialise::postTeardown()
{
    auto *wrapper = new ObjectWrapper(this);
    if (TMarshallEvent::post(new TMarshallEvent(wrapper, &ObjectWrapper::rerunTeardown)))
        return true;
    delete wrapper; // no dispatcher: nothing will run it
    return false;
}

// It disconnects and tells the memory API it is closing. On the GUI thread the work is done,
// unless modal dialogs still need processing. In that case it cancels them and posts a rerun
// instead. On another thread it posts the work and waits.
void CompIMPInitialise::Destroy_CompIMPInitialise()
{
    if (m_hostObject)
        MPDisconnect();
    if (m_memAPI)
        m_memAPI->MAPI_closingDown(true);

    if (NS_Utilities::mainThreadRunning()) {
        // Set once the resources below are released, so a later call, such as a rerun, returns
        // here.
        if (m_destroying)
            return;
        TModalDialogObserver *modal = m_uiServer ? m_uiServer->modalDialogObserver() : nullptr;
        if (modal && modal->moreProcessingNeeded()) {
            modal->cancelAllDialogs();
            postTeardown();
            return;
        }
        m_destroying = 1;
        {
            QMutexLocker lock(&m_sync->lock);
            delete m_uiServer.data();
            m_addOns.reset(); // each add-on released, then its library unloaded
            if (m_memAPI)
                m_memAPI->Release();
            m_memAPI = nullptr;
            if (m_memAPIFactory)
                m_memAPIFactory->Release();
            m_memAPIFactory = nullptr;
        }
        // The wrapper's constructor moves it to the GUI thread. The zero-delay timer runs
        // deleteSelf only after this call and its callers have returned to the event loop.
        auto *wrapper = new ObjectWrapper(this);
        QTimer::singleShot(0, wrapper, &ObjectWrapper::doDiposeSelfAndFramework);
        return;
    }

    // A host thread: the GUI thread does the work. The shared state outlives the component,
    // which the GUI thread may delete before this thread has left its wait.
    const std::shared_ptr<TComponentSync> sync = m_sync;
    // If nothing could be posted, it returns at once and the component is not deleted.
    if (!postTeardown())
        return; // without a Qt application nobody could finish the teardown
    // After the deadline the GUI thread completes the teardown on its own.
    std::unique_lock lock(sync->waitMutex);
    // The wait ends when deleteSelf sets disposed or after 4000 ms. The predicate also covers a
    // notification that came before the wait began.
    sync->torn.wait_for(lock, std::chrono::milliseconds(kTeardownWaitMs),
                        [&] { return sync->disposed; });
}

// The shared_ptr copy keeps the lock state alive past `delete this`.
void CompIMPInitialise::deleteSelf()
{
    const std::shared_ptr<TComponentSync> sync = m_sync;
    {
        // No other thread may still be inside the component lock.
        QMutexLocker lock(&sync->lock);
    }
    delete this;
    {
        // disposed is set under waitMutex, so a waiting thread cannot miss it between checking the
        // predicate and sleeping.
        std::lock_guard lock(sync->waitMutex);
        sync->disposed = true;
    }
    sync->torn.notify_all();
}
