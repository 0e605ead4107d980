// The host-interface objects aggregated into the component: services, event filter, persist stream and notification sink.
#include "shell/compaggregates_p.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/imemapi.h"
#include "shell/cuserinterfaceserver.h"
#include "shell/editoriprefsquery.h"
#include "shell/linkstate.h"
#include "shell/tinputoutput.h"
#include "utilities/modulelocation.h"
#include "utilities/utilities.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QUrl>

#include <cstdlib>
#include <cstring>
#include <utility>

// --- services -----------------------------------------------------------------------------

HRes CompIMPServices::MPRecall(bool send, IMPClientProgressHandler *handler, std::uint32_t flags)
{
    // Without a component or a memory API there is nothing to recall from, so the call fails with
    // E_UNEXPECTED instead of reaching MAPI_totalRecall.
    CompIMPInitialise *comp = component();
    if (!comp || !comp->memAPI())
        return E_UNEXPECTED;
    return comp->memAPI()->MAPI_totalRecall(nullptr, send, flags, handler, nullptr);
}

HRes CompIMPServices::MPTranslateErrorCode(std::int32_t code, char16_t **text)
{
    // The text is only the decimal form of the code: -5 gives "-5", with no lookup of its meaning.
    if (!component() || !text)
        return E_UNEXPECTED;
    *text = CreateOLEString(QString::number(code));
    return S_OK;
}

HRes CompIMPServices::MPTerminateRecall()
{
    // With a component the answer is E_ABORT whether or not a memory API was there to cancel;
    // without one it is E_UNEXPECTED.
    CompIMPInitialise *comp = component();
    if (!comp)
        return E_UNEXPECTED;
    if (comp->memAPI())
        comp->memAPI()->MAPI_cancelRecall();
    return E_ABORT;
}

HRes CompIMPServices::MPImageURL(char16_t **offline, char16_t **online)
{
    if (!component())
        return E_UNEXPECTED;
    // The icons lie in the resource folder itself.
    const QUrl base = QUrl::fromLocalFile(NS_Utilities::moduleLocation() + QLatin1Char('/'));
    const auto text = [&](const char *name) {
        return base.resolved(QUrl(QString::fromLatin1(name))).toString(QUrl::FullyDecoded);
    };
    // Each output is filled only when its pointer is given, so a caller may ask for one icon
    // alone.
    if (online)
        *online = CreateOLEString(text("icon_host_on.png"));
    if (offline)
        *offline = CreateOLEString(text("icon_host_off.png"));
    return S_OK;
}

HRes CompIMPServices::MPRecallFeatureSet(std::uint32_t *features, char16_t **names, std::uint32_t *count,
                                         bool *offline, std::uint32_t *reserved)
{
    CompIMPInitialise *comp = component();
    if (!comp)
        return E_UNEXPECTED;
    IMemAPI *api = comp->memAPI();
    if (api) {
        unsigned long a = 0, c = 0, e = 0;
        unsigned short *b = nullptr;
        bool d = false;
        // When the API answers with a non-negative code, its values are passed on as they are and
        // that code is returned; a failing or missing API falls through to the fixed answer below.
        const HRes asked = api->MAPI_recallFeatureSet(&a, &b, &c, &d, &e);
        if (asked >= 0) {
            if (features)
                *features = std::uint32_t(a);
            // The names buffer passes to the caller unchanged; when the caller does not ask for
            // names it is released here with std::free so it is not leaked.
            if (names)
                *names = reinterpret_cast<char16_t *>(b);
            else
                std::free(b);
            if (count)
                *count = std::uint32_t(c);
            if (offline)
                *offline = d;
            if (reserved)
                *reserved = std::uint32_t(e);
            return asked;
        }
    }
    if (features)
        *features = 1;
    if (names)
        *names = CreateOLEString(QStringLiteral("All;Current"));
    if (count)
        *count = 0;
    // Offline only when an API exists and bit 0 of its online word is clear; without an API it
    // reports false.
    if (offline)
        *offline = api && (api->MAPI_online() & 1u) == 0;
    if (reserved)
        *reserved = 0;
    return S_OK;
}

// --- link state ---------------------------------------------------------------------------

namespace {

// The port's name as listed ("<host number>;<name>" without the number); while the chosen port
// is not there, the name kept with the choice (preference 11 input, 12 output) marked "(not
// there)", or "N/A" without one. Under the component lock.
QString shownPortName(CompIMPInitialise *comp, const TInputOutput &port, int direction)
{
    std::uint32_t number = 0;
    const QUuid id = port.portIdentity(direction);
    // While referPort cannot find the chosen port, the name is not read from the port list but
    // from the preferences.
    if (!port.referPort(id, direction, &number)) {
        const EditorIPrefsQuery *prefs = comp->preferences();
        const QString kept = prefs ? prefs->getProperty(direction == 0 ? 11 : 12).toString() : QString();
        return kept.isEmpty() ? QStringLiteral("N/A") : QStringLiteral("%1 (not there)").arg(kept);
    }
    const QString name = port.portName(id);
    // Only the text after the first ';' is shown: "3;Desk A" gives "Desk A"; a name without ';' is
    // shown whole.
    const qsizetype separator = name.indexOf(u';');
    return separator >= 0 ? name.mid(separator + 1) : name;
}

} // namespace

QString linkStateText(std::int32_t state, const QString &input, const QString &output)
{
    // Every state other than the four named ones, kMPLinkOffline among them, gives the waiting
    // text, which names both ports; those names are empty when describeLink found no usable port.
    switch (state) {
    case kMPLinkNoPort: return QStringLiteral("Console: no port chosen");
    case kMPLinkOnline: return QStringLiteral("Console: online");
    case kMPLinkLost: return QStringLiteral("Console: connection lost");
    case kMPLinkSwitchedOff: return QStringLiteral("Console: switched off");
    default: return QStringLiteral("Console: waiting for the console on %1 / %2 (no answer yet)").arg(input, output);
    }
}

TLinkDescription describeLink(CompIMPInitialise *comp)
{
    TLinkDescription link;
    // The state stays kMPLinkNoPort without a component, port or API, or while either direction
    // has no port identity.
    link.state = kMPLinkNoPort;
    QString input;
    QString output;
    if (comp) {
        // The port, the API and the port names are read under the component lock, which
        // shownPortName requires.
        QMutexLocker lock(comp->componentLock());
        TInputOutput *port = comp->inputOutput(0);
        IMemAPI *api = comp->memAPI();
        if (port && api && !port->portIdentity(0).isNull() && !port->portIdentity(1).isNull()) {
            const unsigned int word = api->MAPI_online();
            // The watchdog counts a console as answering until its first silence: only a real
            // answer on the chosen ports, and both ports there, make the link online. A link is
            // lost only once it was online: the count of answers may run ahead of the online word
            // (updated on the GUI thread), and a port may be re-read just then.
            const bool there = port->selectedPortNumber(0) != 0 && port->selectedPortNumber(1) != 0;
            // A clear bit 0 takes precedence: the link is switched off whatever the answers or
            // ports say.
            if ((word & 1u) == 0) {
                link.state = kMPLinkSwitchedOff;
            } else if (port->consoleAnswered() && there && (word & 3u) == 3u) {
                link.state = kMPLinkOnline;
                // Recording the online state is what lets a later failure be reported as lost
                // rather than offline.
                port->recordOnline();
            } else {
                link.state = port->wasOnline() ? kMPLinkLost : kMPLinkOffline;
            }
            input = shownPortName(comp, *port, 0);
            output = shownPortName(comp, *port, 1);
        }
    }
    link.text = linkStateText(link.state, input, output);
    return link;
}

HRes CompIMPLinkState::MPLinkState(std::int32_t *state)
{
    CompIMPInitialise *comp = component();
    if (!comp || !state)
        return E_UNEXPECTED;
    *state = describeLink(comp).state;
    return S_OK;
}

HRes CompIMPLinkState::MPLinkStateText(std::int32_t *state, char16_t **text)
{
    CompIMPInitialise *comp = component();
    if (!comp || !state || !text)
        return E_UNEXPECTED;
    const TLinkDescription link = describeLink(comp);
    *state = link.state;
    *text = CreateOLEString(link.text);
    // The state is written even when the text could not be made; only then is E_OUTOFMEMORY
    // returned.
    return *text ? S_OK : E_OUTOFMEMORY;
}

// --- event filter -------------------------------------------------------------------------

bool CompIMPEventFilter::acceptsEvent(const tagMPEVENT &event, std::uint32_t inputPort)
{
    // Port 0 never matches, and only SysEx events from the selected input port with at least one
    // byte qualify.
    if (inputPort == 0 || event.port != inputPort || event.type != kMPEventSysEx || !event.data
        || event.length < 1)
        return false;
    const auto *bytes = static_cast<const std::uint8_t *>(event.data);
    if (bytes[event.length - 1] != 0xF7)
        return false;
    // The last byte must be 0xF7 and every byte before it, the first included, below 0x80: {0x41,
    // 0x10, 0xF7} is accepted.
    for (std::uint32_t i = 0; i + 1 < event.length; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

HRes CompIMPEventFilter::MPOnEvents(IMPEventQueue *queue, const tagMPQSTATUS &status)
{
    // The memory API is fetched from the component on first use and kept for later calls.
    if (!memAPI && component())
        memAPI = component()->memAPI();
    IMemAPI *api = memAPI;
    if (!api)
        return E_FAIL;
    // MAPI_closingDown(false) answers S_OK once closing down has begun.
    if (IMemAPI::MAPI_isTrue(api->MAPI_closingDown(false)) || !queue || (status.flags & kMPQueueProcessEvents) == 0)
        return S_OK;
    // The port list is locked for the whole walk, so setPorts waits until the last event has been
    // handed out.
    QMutexLocker walk(&portsLock);
    if (!ports.empty()) {
        std::uint32_t hasEvent = 0;
        std::uint32_t more = 0;
        tagMPEVENT event;
        HRes taken = queue->MPGetFirst(&hasEvent, &event, &more, kMPEventMask);
        while (taken == S_OK && hasEvent != 0) {
            const bool closing = IMemAPI::MAPI_isTrue(api->MAPI_closingDown(false));
            if (!closing) {
                // An event is read by every listed port whose selected input it passes, so two
                // ports on the same input both receive it.
                for (TInputOutput *port : ports)
                    if (port && acceptsEvent(event, port->selectedPortNumber(0)))
                        port->read(int(event.length), event.data, true, false);
            }
            // Events carrying data own a buffer that is freed here after the ports have read it,
            // also when closing skipped the reading.
            if ((event.type & kMPEventDataBits) != 0 && event.data) {
                std::free(const_cast<void *>(event.data));
                event.data = nullptr;
            }
            // Closing is checked again for each event: once it begins, the current event's buffer
            // is still freed and the walk stops.
            if (closing || more == 0)
                break;
            hasEvent = 0;
            // The event is cleared before the next fetch so a freed data pointer cannot be seen
            // again if MPGetNext does not fill it.
            event = tagMPEVENT();
            taken = queue->MPGetNext(&hasEvent, &event, &more, kMPEventMask);
        }
    }
    return S_OK;
}

void CompIMPEventFilter::setPorts(std::vector<TInputOutput *> objects)
{
    QMutexLocker walk(&portsLock);
    ports = std::move(objects);
}

HRes CompIMPEventFilter::MPGetSupportedTimeFormats(_MPTIME_FORMAT *first, _MPTIME_FORMAT *second,
                                                   std::uint32_t *count)
{
    if (first)
        *first = _MPTIME_FORMAT(2);
    if (second)
        *second = _MPTIME_FORMAT(2);
    if (count)
        *count = 7;
    return S_OK;
}

HRes CompIMPEventFilter::MPSetTimeFormat(_MPTIME_FORMAT format)
{
    // Any format with one of its low three bits set is accepted: 2 gives S_OK, 8 gives E_FAIL.
    return (std::int32_t(format) & 0x7) != 0 ? S_OK : E_FAIL;
}

// --- persist stream ------------------------------------------------------------------------

HRes CompIPersistStream::IsDirty()
{
    CompIMPInitialise *comp = component();
    // S_OK means dirty; a clean document and a missing component both answer E_FAIL.
    return comp && comp->documentDirty() ? S_OK : E_FAIL;
}

HRes CompIPersistStream::GetSizeMax(ULARGE_INTEGER *size)
{
    if (!size)
        return E_FAIL;
    size->QuadPart = NS_DocumentStream::kMaxDocumentBytes;
    return S_OK;
}

HRes CompIPersistStream::loadSession(IMemAPI *api, const QByteArray &session)
{
    QBuffer buffer;
    buffer.setData(session);
    if (!buffer.open(QIODevice::ReadOnly))
        return E_FAIL;
    QDataStream stream(&buffer);
    return api->MAPI_loadViaStream(stream);
}

HRes CompIPersistStream::Load(IStream *stream)
{
    CompIMPInitialise *comp = component();
    if (!comp || !comp->userInterfaceServer() || !stream)
        return E_FAIL;
    IMemAPI *api = nullptr;
    {
        QMutexLocker lock(comp->componentLock());
        api = comp->memAPI();
    }
    if (api) {
        // The API's own stream loader is tried first; any answer other than E_NOTIMPL is final.
        const HRes own = api->MAPI_loadIStream(stream);
        if (own != E_NOTIMPL)
            return own;
    }
    // The host's stream is read now, on its own thread: the host may reuse it once Load returns.
    QByteArray session;
    const HRes read = NS_DocumentStream::readDocument(stream, session);
    if (read != S_OK)
        return read;
    {
        // MPConnect creates the memory API and loads a kept document under this lock: the document
        // is either kept before that or loaded here after it.
        QMutexLocker lock(comp->componentLock());
        api = comp->memAPI();
        // With no API yet the document is kept for loadPendingDocument; a second Load before the
        // connection replaces the kept one.
        if (!api) {
            m_pending = session;
            m_hasPending = true;
            return NS_DocumentStream::kDocumentPending;
        }
    }
    // Loading runs outside the component lock; the windows are reopened only after a successful
    // load.
    const HRes result = loadSession(api, session);
    if (result == S_OK)
        if (CUserInterfaceServer *server = comp->userInterfaceServer())
            server->reopenAfterDocumentLoad();
    return result;
}

void CompIPersistStream::loadPendingDocument()
{
    CompIMPInitialise *comp = component();
    IMemAPI *api = comp ? comp->memAPI() : nullptr;
    if (!m_hasPending || !api)
        return;
    // The kept document is cleared before it is loaded, so a refused one is not tried again; its
    // result stays in m_pendingResult.
    const QByteArray session = std::exchange(m_pending, QByteArray());
    m_hasPending = false;
    m_pendingResult = loadSession(api, session);
    if (m_pendingResult != S_OK)
        qWarning("The document handed in before the connection was refused (%d); nothing was loaded",
                 int(m_pendingResult));
}

HRes CompIPersistStream::Save(IStream *stream, bool clearDirty)
{
    CompIMPInitialise *comp = component();
    if (!comp || !stream || !comp->userInterfaceServer())
        return E_FAIL;
    IMemAPI *api = nullptr;
    {
        QMutexLocker lock(comp->componentLock());
        api = comp->memAPI();
    }
    if (!api)
        return E_FAIL;
    // The windows belong to the GUI thread: a save made elsewhere has them collected there first,
    // before any lock is taken here.
    if (!NS_Utilities::mainThreadRunning())
        comp->userInterfaceServer()->prepareLayoutForSave();
    // As with Load, the API's own saver answers first; only E_NOTIMPL falls back to the stream
    // form, and an answer from the API's own saver leaves the dirty flag as it is.
    HRes result = api->MAPI_saveIStream(stream);
    if (result != E_NOTIMPL)
        return result;
    QByteArray session;
    {
        // The buffer is closed at the end of this block, before the collected bytes are handed to
        // writeDocument.
        QBuffer buffer(&session);
        if (!buffer.open(QIODevice::WriteOnly))
            return E_FAIL;
        QDataStream out(&buffer);
        result = api->MAPI_saveViaStream(out);
        if (result != S_OK)
            return result;
    }
    result = NS_DocumentStream::writeDocument(stream, session);
    // Clean only once the host holds the whole document.
    if (result == S_OK && clearDirty)
        comp->setDocumentDirty(false);
    return result;
}

// --- notification sink --------------------------------------------------------------------

namespace {

// Carries the component to the GUI thread for a ports-changed refresh; holds a use of it.
class TPortsChangedWrapper : public QObject
{
public:
    explicit TPortsChangedWrapper(CompIMPInitialise *component) : m_component(component)
    {
        // The added reference keeps the component alive until run deletes the wrapper, or until a
        // failed post does.
        m_component->AddRef();
        // Moved to the application's thread so that an event posted to it is delivered there,
        // where doPortsChanged must run.
        if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
            moveToThread(app->thread());
    }
    ~TPortsChangedWrapper() override { m_component->Release(); }
    static void run(QObject *target)
    {
        auto *wrapper = dynamic_cast<TPortsChangedWrapper *>(target);
        if (!wrapper)
            return;
        // The wrapper deletes itself after the refresh, which drops the reference taken in its
        // constructor.
        wrapper->m_component->doPortsChanged();
        delete wrapper;
    }

private:
    CompIMPInitialise *m_component;
};

} // namespace

HRes CompIMPNotificationSink::MPNotify(const tagMPMSG &message)
{
    CompIMPInitialise *comp = component();
    if (!comp)
        return 1;
    if (message.msgId == MPMSG_PortsChanged) {
        // On the main thread the refresh runs at once and its result is returned; elsewhere it is
        // posted and 1 is answered without waiting.
        if (NS_Utilities::mainThreadRunning())
            return doPortsChanged();
        auto *wrapper = new TPortsChangedWrapper(comp);
        // When posting fails the wrapper is deleted, releasing the component, and this change is
        // not refreshed.
        if (!TMarshallEvent::post(new TMarshallEvent(wrapper, &TPortsChangedWrapper::run)))
            delete wrapper;
        return 1;
    }
    // Every other message goes to the memory API; 1 is answered when there is none.
    if (IMemAPI *api = comp->memAPI())
        return api->MAPI_MPNotify(message);
    return 1;
}

HRes CompIMPNotificationSink::doPortsChanged()
{
    CompIMPInitialise *comp = component();
    // Without a component there is nothing to refresh, and 1 is answered as in MPNotify.
    return comp ? comp->doPortsChanged() : 1;
}
