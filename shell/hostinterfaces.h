// The host application's COM-style interfaces: those the shell implements, those it calls, their identifiers and records.
#pragma once

#include "memapi/iunknown.h"
#include "utilities/hguid.h"
#include "utilities/hresult.h"

#include <cstdint>

// Slots 0 to 2 of every interface are IUnknown's; the operations below follow in slot order.
// Numbers the host passes as "unsigned long" are 32 bits wide on every build. 16-bit strings
// handed to the host are new blocks from CreateOLEString, which the host frees with free().

// Status word of the host interfaces beyond utilities/hresult.h.
inline constexpr HRes E_OUTOFMEMORY = HRes(0x80000002u);

// Interfaces the shell implements.
inline constexpr H_GUID IID_IMPInitialise{0x0958ECA1, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
inline constexpr H_GUID IID_IMPEventFilter{0x0958ECA3, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
inline constexpr H_GUID IID_IMPNotificationSink{0x0958ECAB, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
inline constexpr H_GUID IID_IMPServices{0xFF804522, 0x7B40, 0x44D4, 0x8C, 0x42, 0xBE, 0xB6, 0x56, 0xA2, 0x81, 0x01};
inline constexpr H_GUID IID_IPersistStream{0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
inline constexpr H_GUID IID_ISpecifyPropertyPages{0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07};
inline constexpr H_GUID IID_IPropertyPage{0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07};
// Our own host's way to the session document (IMPSessionDocument below).
inline constexpr H_GUID IID_IMPSessionDocument{0x6C1E2A90, 0x3D47, 0x4B58, 0x9A, 0x21, 0x7E, 0x55, 0x0C, 0x8B, 0x14, 0xD3};

// The editor's own interface for the host's link display (the component offers it beside the
// others; hosts that do not know it never ask).
inline constexpr H_GUID IID_IMPLinkState{0x6B1D3A52, 0x0E4F, 0x4C7A, 0x9B, 0x21, 0x5E, 0x83, 0x0C, 0x47, 0xD2, 0x19};

// Interfaces the shell calls.
inline constexpr H_GUID IID_IConnectionPointContainer{0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07};
inline constexpr H_GUID IID_IMPPortInformation{0x0958ECA9, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};
inline constexpr H_GUID IID_IMPPortAssignment{0xD2CB5842, 0xC52D, 0x421A, 0x85, 0x47, 0xF5, 0xCB, 0x3A, 0xEB, 0x2E, 0x6C};
inline constexpr H_GUID IID_IMPClientInfo{0x0958ECAA, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};

// Message identifier of the host's "MIDI ports have changed" notification.
inline constexpr H_GUID MPMSG_PortsChanged{0x9DD48DE6, 0x9F3F, 0x4E80, 0xBC, 0xB5, 0x44, 0x82, 0xA5, 0xB5, 0x24, 0x0A};

// Host records.

// A list of class identifiers; the shell allocates `elems` with malloc and the host frees it.
struct tagCAUUID
{
    std::uint32_t cElems = 0;
    H_GUID *pElems = nullptr;
};

struct tagRECT
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct tagSIZE
{
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// What the page reports of itself; the strings are new blocks from CreateOLEString.
struct tagPROPPAGEINFO
{
    std::uint32_t cb = sizeof(tagPROPPAGEINFO);
    char16_t *pszTitle = nullptr;
    tagSIZE size;
    char16_t *pszDocString = nullptr;
    char16_t *pszHelpFile = nullptr;
    std::uint32_t dwHelpContext = 0;
};

// A host notification: the message identifier followed by the host's own payload.
struct tagMPMSG
{
    H_GUID msgId;
    std::uint32_t param1 = 0;
    std::uint32_t param2 = 0;
};

// Queue status handed to the event filter; bit 0x40 of `flags` allows event processing.
struct tagMPQSTATUS
{
    std::uint32_t reserved[6] = {};
    std::uint32_t flags = 0;
};

inline constexpr std::uint32_t kMPQueueProcessEvents = 0x40;

// One MIDI event as the host exchanges it (the layout of the host's 44-byte record in native
// form; the data pointer is native).
struct tagMPEVENT
{
    std::uint32_t type = 0; // 0x10000: system-exclusive data
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::uint32_t port = 0; // host port number
    std::uint32_t reserved3 = 0;
    std::uint32_t reserved4 = 0;
    std::uint64_t sequence = 0;
    std::uint32_t count = 0;
    std::uint32_t length = 0;
    const void *data = nullptr; // SysEx: the bytes after 0xF0, through the closing 0xF7
};

inline constexpr std::uint32_t kMPEventSysEx = 0x10000;
// Event mask the event filter takes from the host's queue; event types with any of the bits
// kMPEventDataBits carry a malloc'd data block that the taker frees.
inline constexpr std::uint32_t kMPEventMask = 0x3F0FFF;
inline constexpr std::uint32_t kMPEventDataBits = 0x3F0000;

// One port of the host (filled by the host): its number now, its lasting identifier and its
// name, a NUL-terminated 16-bit string from malloc.
struct tagMPPORTENTRY
{
    std::uint32_t number = 0;
    H_GUID id;
    char16_t *name = nullptr;
};

// The host's ports of one direction: `entries` is a malloc'd array of `count` entries. Once the
// host has filled it, the shell owns the array and the names and frees them with free().
struct tagMPPORTLIST
{
    std::uint32_t count = 0;
    tagMPPORTENTRY *entries = nullptr;
};

// 64-bit size of IPersistStream::GetSizeMax.
struct ULARGE_INTEGER
{
    std::uint64_t QuadPart = 0;
};

enum _MPINITIALISE_MODE : std::int32_t { MPINIT_NORMAL = 0 };
enum _MPTIME_FORMAT : std::int32_t { MPTIME_NONE = 0 };

// Called by the shell.

class IMPAsyncOutput : public IUnknown
{
public:
    // Sends `count` event records; 0 when they were taken.
    virtual HRes MPSend(const tagMPEVENT *events, std::uint32_t count) = 0;
};

class IMPEventQueue : public IUnknown
{
public:
    // Takes the first (MPGetFirst) or the next (MPGetNext) event matching `mask`: *hasEvent
    // is non-zero when `event` was filled, *more when further events wait.
    virtual HRes MPGetFirst(std::uint32_t *hasEvent, tagMPEVENT *event, std::uint32_t *more,
                            std::uint32_t mask) = 0;
    virtual HRes MPGetNext(std::uint32_t *hasEvent, tagMPEVENT *event, std::uint32_t *more,
                           std::uint32_t mask) = 0;
};

class IConnectionPoint : public IUnknown
{
public:
    virtual HRes GetConnectionInterface(H_GUID *iid) = 0;
    virtual HRes GetConnectionPointContainer(IUnknown **container) = 0;
    virtual HRes Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRes Unadvise(std::uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IUnknown
{
public:
    virtual HRes EnumConnectionPoints(void **enumerator) = 0;
    virtual HRes FindConnectionPoint(const H_GUID &iid, IConnectionPoint **point) = 0;
};

class IStream : public IUnknown
{
public:
    // Reads up to `count` bytes; *read receives the number read. 0 on success.
    virtual HRes Read(void *buffer, std::uint32_t count, std::uint32_t *read) = 0;
    // Writes `count` bytes; *written receives the number written. 0 on success.
    virtual HRes Write(const void *buffer, std::uint32_t count, std::uint32_t *written) = 0;
};

class IMPClientProgressHandler : public IUnknown
{
};

class IMPClientInfo : public IUnknown
{
};

class IPropertyPageSite : public IUnknown
{
};

// Fills the host's port list of one direction; `portList` is an empty tagMPPORTLIST.
class IMPPortInformation : public IUnknown
{
public:
    virtual HRes MPFillPortList(bool output, void *portList) = 0;
};

// Operations of IMPPortAssignment::MPAssign.
enum : std::int32_t { kMPPortRelease = 0, kMPPortAssign = 1, kMPPortChange = 3 };

// Port assignment: operations 0 release, 1 assign, 3 change to another port.
class IMPPortAssignment : public IUnknown
{
public:
    virtual HRes MPReserved3() = 0;
    virtual HRes MPReserved4() = 0;
    virtual HRes MPReserved5() = 0;
    virtual HRes MPReserved6() = 0;
    virtual HRes MPAssign(std::int32_t operation, const H_GUID *port, const char16_t *clientPortName,
                          const H_GUID *clientClass, IUnknown *client, std::int32_t proxyIndex) = 0;
};

// Implemented by the shell.

class IMPInitialise : public IUnknown
{
public:
    // Connects the editor to the host's MIDI system; only bit 0x40 of *flags is kept.
    virtual HRes MPConnect(IUnknown *host, IMPAsyncOutput *output, _MPINITIALISE_MODE mode,
                           std::uint32_t reserved, std::uint32_t *flags) = 0;
    virtual HRes MPDisconnect() = 0;
};

class IMPEventFilter : public IUnknown
{
public:
    virtual HRes MPOnEvents(IMPEventQueue *queue, const tagMPQSTATUS &status) = 0;
    virtual HRes MPGetSupportedTimeFormats(_MPTIME_FORMAT *first, _MPTIME_FORMAT *second,
                                           std::uint32_t *count) = 0;
    virtual HRes MPSetTimeFormat(_MPTIME_FORMAT format) = 0;
};

class IMPNotificationSink : public IUnknown
{
public:
    virtual HRes MPNotify(const tagMPMSG &message) = 0;
};

class IMPServices : public IUnknown
{
public:
    virtual HRes MPRecall(bool send, IMPClientProgressHandler *handler, std::uint32_t flags) = 0;
    virtual HRes MPTranslateErrorCode(std::int32_t code, char16_t **text) = 0;
    virtual HRes MPTerminateRecall() = 0;
    virtual HRes MPImageURL(char16_t **online, char16_t **offline) = 0;
    virtual HRes MPRecallFeatureSet(std::uint32_t *features, char16_t **names, std::uint32_t *count,
                                    bool *flag, std::uint32_t *reserved) = 0;
};

// The link to the console as the editor sees it.
enum MPLinkState : std::int32_t {
    kMPLinkNoPort = 0,  // no input or no output port chosen
    kMPLinkOffline = 1, // ports chosen, no answer from the console on them yet (a chosen port may not be there)
    kMPLinkOnline = 2,  // both ports there and the console answering (the memory API's watchdog)
    kMPLinkLost = 3,    // the link was online on the chosen ports and the console has gone silent, or a port went away
    kMPLinkSwitchedOff = 4, // ports chosen, the link switched off in the editor
};

class IMPLinkState : public IUnknown
{
public:
    // *state := the current MPLinkState. Any thread; cheap enough to ask several times a second.
    virtual HRes MPLinkState(std::int32_t *state) = 0;
    // *text := the state as the user reads it ("Console: online", with the chosen ports' names
    // while waiting), allocated with malloc; the caller frees it. Any thread.
    virtual HRes MPLinkStateText(std::int32_t *state, char16_t **text) = 0;
};

class IPersistStream : public IUnknown
{
public:
    virtual HRes GetClassID(H_GUID *classId) = 0; // from IPersist
    virtual HRes IsDirty() = 0;
    virtual HRes Load(IStream *stream) = 0;
    virtual HRes Save(IStream *stream, bool clearDirty) = 0;
    virtual HRes GetSizeMax(ULARGE_INTEGER *size) = 0;
};

class ISpecifyPropertyPages : public IUnknown
{
public:
    // Count 1 and a malloc'd block holding the page's class identifier; the host frees it.
    virtual HRes GetPages(tagCAUUID *pages) = 0;
};

namespace NS_Utilities {
class TDocuSaveLoad;
}

// The session document for a host that offers New, Open, Save and Save As in its own menus: the
// memory API's document frame, which asks its questions and shows its file dialogs through the
// utilities' dialog seam. Answered by the component beside the interfaces above.
class IMPSessionDocument : public IUnknown
{
public:
    // The document, or null before the first MPConnect (no memory API yet). GUI thread only; the
    // pointer stays valid until the component's last Release.
    virtual NS_Utilities::TDocuSaveLoad *MPDocument() = 0;
    // After a load through the document, whatever its result: opens the editor windows of the
    // layout that came with the loaded document (the load closed every window). S_OK, or E_FAIL
    // without a memory API. GUI thread only.
    virtual HRes MPReopenDocumentWindows() = 0;
};

class IPropertyPage : public IUnknown
{
public:
    virtual HRes SetPageSite(IPropertyPageSite *site) = 0;
    virtual HRes Activate(void **nativeWindow, const tagRECT *rect, bool modal) = 0;
    virtual HRes Deactivate() = 0;
    virtual HRes GetPageInfo(tagPROPPAGEINFO *info) = 0;
    virtual HRes SetObjects(std::uint32_t count, IUnknown **objects) = 0;
    virtual HRes Show(unsigned int command) = 0;
    virtual HRes Move(const tagRECT *rect) = 0;
    virtual HRes IsPageDirty() = 0;
    virtual HRes Apply() = 0;
    virtual HRes Help(const char16_t *helpDir) = 0;
    virtual HRes TranslateAccelerator(void **message) = 0;
};
