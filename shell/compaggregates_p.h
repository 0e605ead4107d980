// The host-interface objects aggregated into the component: services, event filter, persist stream, notification sink, page specifier.
#pragma once

#include "shell/documentstream.h"
#include "shell/hostinterfaces.h"
#include "shell/taggregated_p.h"

#include <QtCore/QByteArray>

#include <QtCore/QMutex>

#include <vector>

class TInputOutput;
class IMemAPI;

// Recall services for the host (run on the host's calling thread).
class CompIMPServices final : public TAggregated<IMPServices>
{
public:
    explicit CompIMPServices(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPServices) {}
    // The memory API's total recall and its result; E_UNEXPECTED without component or memory API.
    HRes MPRecall(bool send, IMPClientProgressHandler *handler, std::uint32_t flags) override;
    // The code in decimal as a new 16-bit string; E_UNEXPECTED for a null text pointer.
    HRes MPTranslateErrorCode(std::int32_t code, char16_t **text) override;
    // Cancels a running recall; always E_ABORT (cancelled).
    HRes MPTerminateRecall() override;
    // The status icons beside the shell library, as file URL texts.
    HRes MPImageURL(char16_t **offline, char16_t **online) override;
    // The memory API's answer when it has one, else 1, "All;Current", 0, not online, 0.
    HRes MPRecallFeatureSet(std::uint32_t *features, char16_t **names, std::uint32_t *count,
                            bool *offline, std::uint32_t *reserved) override;
};

// The link state for the host's display (describeLink).
class CompIMPLinkState final : public TAggregated<IMPLinkState>
{
public:
    explicit CompIMPLinkState(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPLinkState) {}
    // Takes the component lock. E_UNEXPECTED for a null pointer or without the component.
    HRes MPLinkState(std::int32_t *state) override;
    HRes MPLinkStateText(std::int32_t *state, char16_t **text) override;
};

// Takes incoming MIDI from the host's queue and hands well-formed SysEx from a port object's
// selected input port to that port object. Runs on the host's thread without the memory-API lock:
// a thread that holds it may be waiting for a reply in this batch (the memory API takes the lock
// itself as it needs it, and never waits for it on this thread).
class CompIMPEventFilter final : public TAggregated<IMPEventFilter>
{
public:
    explicit CompIMPEventFilter(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPEventFilter) {}
    HRes MPOnEvents(IMPEventQueue *queue, const tagMPQSTATUS &status) override;
    HRes MPGetSupportedTimeFormats(_MPTIME_FORMAT *first, _MPTIME_FORMAT *second,
                                   std::uint32_t *count) override;
    HRes MPSetTimeFormat(_MPTIME_FORMAT format) override;

    // Whether `event` is a complete SysEx message (bytes after F0 through F7, every byte before
    // the F7 below 0x80) that arrived on `inputPort` (0: no port selected, nothing accepted).
    KALO_GENERICEDITOR_EXPORT static bool acceptsEvent(const tagMPEVENT &event, std::uint32_t inputPort);

    // The component's port objects: set and cleared by the component, under portsLock, which the
    // walk holds too (so a port object outlives the walk that uses it).
    void setPorts(std::vector<TInputOutput *> objects);
    QMutex portsLock;
    std::vector<TInputOutput *> ports;
    IMemAPI *memAPI = nullptr; // cached memory API
};

// The document in the host's stream: a 4-byte big-endian length, then the memory API's session
// (NS_DocumentStream). Runs on the host's calling thread; nothing here touches a widget.
// Exported for the tests, which reach the kept document through it.
class KALO_GENERICEDITOR_EXPORT CompIPersistStream final : public TAggregated<IPersistStream>
{
public:
    explicit CompIPersistStream(CompIMPInitialise *outer) : TAggregated(outer, IID_IPersistStream) {}
    // The component's class identifier; E_INVALIDARG for a null pointer.
    HRes GetClassID(H_GUID *classId) override;
    // 0 while the session document has unsaved changes; E_FAIL when it is clean, without a memory
    // API or without the component.
    HRes IsDirty() override;
    // Reads the whole document from `stream` first (bounded, see readDocument); a read that fails
    // is returned and changes nothing. With a memory API: its own MAPI_loadIStream answer unless
    // that is E_NOTIMPL, else MAPI_loadViaStream's result (a refused session changes nothing).
    // Before MPConnect: the document is kept (a later Load replaces it) and loaded by MPConnect;
    // the answer is kDocumentPending. E_FAIL without the component, its user-interface server or
    // a stream.
    HRes Load(IStream *stream) override;
    // Writes the session: the memory API's MAPI_saveIStream answer unless that is E_NOTIMPL, else
    // the session through MAPI_saveViaStream, then its length and bytes (writeDocument). The
    // document is marked clean (when `clearDirty`) only once both writes were taken whole. E_FAIL
    // without the component, its user-interface server, a memory API or a stream; a failed
    // session or write is returned and leaves the dirty flag as it was.
    HRes Save(IStream *stream, bool clearDirty) override;
    // 16777216 (kMaxDocumentBytes); E_FAIL for a null pointer.
    HRes GetSizeMax(ULARGE_INTEGER *size) override;

    // Called by MPConnect under the component lock once the memory API exists: loads the document
    // kept by an earlier Load, once. Its result is pendingLoadResult().
    void loadPendingDocument();
    // Under the component lock: whether a document waits for the memory API, and the result of
    // the last one MPConnect loaded (kDocumentPending before any).
    bool hasPendingDocument() const { return m_hasPending; }
    HRes pendingLoadResult() const { return m_pendingResult; }

private:
    // MAPI_loadViaStream over `session` on the calling thread.
    static HRes loadSession(IMemAPI *api, const QByteArray &session);

    QByteArray m_pending; // under the component lock
    bool m_hasPending = false;
    HRes m_pendingResult = NS_DocumentStream::kDocumentPending;
};

// The host's notifications. Ports changed: the port objects re-read their lists and select the
// same ports again, on the GUI thread (posted there from another thread, answering 1). Other
// messages go to the memory API.
class CompIMPNotificationSink final : public TAggregated<IMPNotificationSink>
{
public:
    explicit CompIMPNotificationSink(CompIMPInitialise *outer)
        : TAggregated(outer, IID_IMPNotificationSink)
    {
    }
    HRes MPNotify(const tagMPMSG &message) override;
    // GUI thread: 0 when at least one port object was refreshed, else 1.
    HRes doPortsChanged();
};

// Names the editor's property page.
class CompISpecifyPropertyPages final : public TAggregated<ISpecifyPropertyPages>
{
public:
    explicit CompISpecifyPropertyPages(CompIMPInitialise *outer)
        : TAggregated(outer, IID_ISpecifyPropertyPages)
    {
    }
    // Count 1 and a malloc'd block with the page's class identifier, which the host frees;
    // 0x80000002 (out of memory) for a null record or when the block cannot be allocated.
    HRes GetPages(tagCAUUID *pages) override;
};

// The session document for our own host's document menu (IMPSessionDocument).
class CompIMPSessionDocument final : public TAggregated<IMPSessionDocument>
{
public:
    explicit CompIMPSessionDocument(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPSessionDocument) {}
    // The memory API's document frame; null without the component or a memory API.
    NS_Utilities::TDocuSaveLoad *MPDocument() override;
    HRes MPReopenDocumentWindows() override;
};
