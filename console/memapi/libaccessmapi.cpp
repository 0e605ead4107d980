// CLibAccessMapi: entries of the live library (store, recall, clear, data, fields) and the linked auto store.
#include "console/memapi/libaccessmapi.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/mirelimemapi.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutexLocker>

#include <vector>

namespace Lib = NS_LibMap;
using namespace NS_LibraryStore;

namespace {

// An entry as it stood before a store or clear that the console may refuse: whether it held data,
// its record, and what else the store or clear changes of the library (its numbers, edit flags and
// undo; `channel` is the selected channel of a store, 0 for a clear). Caller holds the API lock.
struct TEntryBefore
{
    bool valid = false;
    std::vector<std::uint8_t> record;
    CLibraryBase::StoreState library;
};

TEntryBefore entryBefore(MirelIMemAPI &api, CLibraryBase &library, std::uint16_t number, std::uint16_t channel)
{
    TEntryBefore before;
    before.valid = library.HasValidData(number, false);
    if (before.valid) {
        before.record.assign(library.GetDataSize(), 0);
        before.valid = library.GetData(number, before.record.data(), std::uint32_t(before.record.size())) == 0;
    }
    before.library = library.GetStoreState(channel, api.MAPI_vqFlags());
    return before;
}

// Puts an entry back as `before` holds it (validity, data, title, date), and the library's state,
// for every consumer but the console: the console refused the change or never answered, so it
// still holds the entry as it was and nothing is sent. Caller holds the API lock.
void putBack(MirelIMemAPI &api, CLibraryBase &library, std::uint16_t number, const TEntryBefore &before)
{
    const std::uint32_t flags = api.MAPI_dirtyAllFlags() & ~api.MAPI_vqFlags();
    if (before.valid) {
        const auto size = std::uint32_t(before.record.size());
        library.SetData(number, before.record.data(), ILibAccessor::recordSizeIn(&library, before.record.data(), size),
                        flags, true);
    } else {
        library.ClearSingle(number);
    }
    library.PutStoreState(before.library, flags, api.MAPI_vqFlags());
}

// Before a scene is stored, each library the scene links to (input patch, output patch, head amp)
// gets the entry the scene will link to: a new entry when the library was edited since its last
// store (or its last entry is empty), else the last one. Runs under the API lock.
class AutoStoreHelper
{
public:
    AutoStoreHelper(MirelIMemAPI *api, CLibraryBase *linked, CLibraryBase *scene, std::uint16_t linkElement)
        : m_api(api)
        , m_linked(linked)
        , m_scene(scene)
        , m_linkElement(linkElement)
        , m_libraryId(linked ? linked->GetLibraryIndex() : 0)
    {
    }

    void autoStore(std::uint32_t flags)
    {
        if (!m_api || !m_linked || !m_scene)
            return;
        m_linkBefore[0] = link(Lib::P_kSceneInPatchLink::kLinkNo);
        m_linkBefore[1] = link(Lib::P_kSceneInPatchLink::kLinkOn);
        const std::uint16_t n = defaultLibNoToBeStored();
        const bool edited = backupLibrary(Lib::P_kBackupLibrary::kLibEditFlag) != 0;
        int linkOn = 0;
        if (edited || !m_linked->HasValidData(n, false)) {
            const TEntryBefore before = entryBefore(*m_api, *m_linked, n, 0);
            // The stored entry is titled like the scene: the console stores the title it holds.
            int title[4] = {};
            for (short p = 0; p < 4; ++p) {
                title[p] = m_api->MAPI_getIndParam(Lib::kBackupLibraryTitle, p, short(m_libraryId), false);
                const int word = m_api->MAPI_getIndParam(Lib::kBackupLibraryTitle, p, 0, false);
                m_api->MAPI_setIndParam(Lib::kBackupLibraryTitle, p, short(m_libraryId), word, flags,
                                        IMemAPI::kPostSend);
            }
            // The linked store gets its own answer from the console: a refusal puts the linked
            // library back as it was (the console gets its own title back), keeps the scene's link
            // as it was, and is kept for the caller.
            m_api->takeConsoleResult();
            m_linked->Store(0, 0, n, flags);
            m_refusal = m_api->takeConsoleResult();
            if (m_refusal != S_OK) {
                for (short p = 0; p < 4; ++p)
                    m_api->MAPI_setIndParam(Lib::kBackupLibraryTitle, p, short(m_libraryId), title[p], flags,
                                            IMemAPI::kPostSend);
                putBack(*m_api, *m_linked, n, before); // after the title, whose change marks the library edited
                return;
            }
            m_stored = true;
            linkOn = 1;
        } else {
            linkOn = link(Lib::P_kSceneInPatchLink::kLinkOn) > 0;
        }
        setLink(n + 1, linkOn, flags);
    }
    // The console's refusal of the linked store (S_OK when it took it or nothing was stored).
    HRes refusal() const { return m_refusal; }
    // After the scene's own store did not happen: the scene's link goes back to what it was unless
    // the linked library stored the entry it now names (the console holds that entry). The console
    // got the link first, for its own store: it gets its old link back too.
    void putLinkBack(std::uint32_t flags)
    {
        if (m_api && m_linked && m_scene && !m_stored)
            setLink(m_linkBefore[0], m_linkBefore[1], flags);
    }

private:
    int link(std::uint16_t param) const { return m_api->MAPI_getIndParam(short(m_linkElement), short(param), 0, false); }
    void setLink(int number, int on, std::uint32_t flags)
    {
        m_api->MAPI_setIndParam(short(m_linkElement), Lib::P_kSceneInPatchLink::kLinkNo, 0, number, flags,
                                IMemAPI::kPostSend);
        m_api->MAPI_setIndParam(short(m_linkElement), Lib::P_kSceneInPatchLink::kLinkOn, 0, on, flags,
                                IMemAPI::kPostSend);
    }
    int backupLibrary(std::uint16_t param) const
    {
        return m_api->MAPI_getIndParam(Lib::kBackupLibrary, short(param), short(m_libraryId), false);
    }
    // The first free entry when the library was edited and one is free, else the last entry.
    std::uint16_t defaultLibNoToBeStored() const
    {
        const int last = backupLibrary(Lib::P_kBackupLibrary::kLibLast);
        const int max = m_api->MAPI_getIndParamMax(Lib::kBackupLibrary, Lib::P_kBackupLibrary::kLibLast,
                                                   short(m_libraryId));
        const int free = m_linked->GetLeastAvailableLibIndex();
        const bool edited = backupLibrary(Lib::P_kBackupLibrary::kLibEditFlag) != 0;
        return std::uint16_t(edited && free <= max ? free : last);
    }

    MirelIMemAPI *m_api;
    CLibraryBase *m_linked;
    CLibraryBase *m_scene;
    std::uint16_t m_linkElement; // kSceneInPatchLink, kSceneOutPatchLink or kSceneHALink
    std::uint16_t m_libraryId;
    HRes m_refusal = S_OK;
    bool m_stored = false;   // the console took a store of the linked library
    int m_linkBefore[2] = {}; // the scene's link number and switch before
};

} // namespace

CLibAccessMapi::CLibAccessMapi(IMemAPI *api, int libraryId, CLibraryBase *library)
    : ILibAccessor(api, libraryId, library)
{
}

CLibAccessMapi::~CLibAccessMapi() = default;

HRes CLibAccessMapi::result(std::int32_t code)
{
    return checkForError(short(code)) == 0 ? S_OK : E_FAIL;
}

HRes CLibAccessMapi::Store(std::uint16_t number, std::uint32_t flags)
{
    if (!ready())
        return E_FAIL;
    std::uint16_t variant = 0;
    std::uint16_t channel = 0;
    if (!getStoreRecallParams(variant, channel)) {
        setError(QString::fromLatin1(NS_LibAccess::kDifferentKindsOfData));
        return E_FAIL;
    }
    // A store the library refuses by itself changes nothing, not even the linked libraries that a
    // scene's store stores first.
    if (result(m_library->CheckStore(variant, number)) != S_OK)
        return E_FAIL;
    m_api->takeConsoleResult(); // what came before is not this store's
    // The library as it was before the whole action: the links' stores change the scene's state too.
    const TEntryBefore before = entryBefore(*m_api, *m_library, number, channel);
    HRes linkedRefusal = S_OK;
    std::vector<AutoStoreHelper> links;
    if (m_libraryId == kLibScene) {
        MirelCMixerMemory *mixer = m_api->mixer();
        static constexpr struct {
            std::uint16_t library;
            std::uint16_t linkElement;
        } kLinks[] = {{kLibInPatch, Lib::kSceneInPatchLink},
                      {kLibOutPatch, Lib::kSceneOutPatchLink},
                      {kLibHA, Lib::kSceneHALink}};
        for (const auto &link : kLinks) {
            AutoStoreHelper &helper = links.emplace_back(m_api, mixer ? mixer->GetLibrary(link.library) : nullptr,
                                                         m_library, link.linkElement);
            helper.autoStore(flags);
            if (linkedRefusal == S_OK)
                linkedRefusal = helper.refusal();
        }
    }
    // A store that fails after the links' stores (the library could not collect the data, the
    // console refused it or never answered) is put back like a refused one.
    HRes stored = result(m_library->Store(variant, channel, number, flags));
    if (stored == S_OK)
        stored = consoleResult();
    if (stored != S_OK) {
        for (AutoStoreHelper &helper : links)
            helper.putLinkBack(flags);
        putBack(*m_api, *m_library, number, before); // after the links, whose change marks the scene edited
    } else if (linkedRefusal != S_OK)
        setConsoleError(linkedRefusal); // the scene is stored; the text says which link is not
    refreshWindows();
    wakeWorker();
    return stored;
}

void CLibAccessMapi::setConsoleError(HRes code)
{
    QString text;
    m_api->MAPI_translateErrorCode(code, &text);
    setError(text);
}

HRes CLibAccessMapi::consoleResult()
{
    const HRes console = m_api->takeConsoleResult();
    if (console != S_OK)
        setConsoleError(console);
    return console;
}

HRes CLibAccessMapi::Recall(std::uint16_t number, std::uint32_t flags)
{
    if (!ready())
        return E_FAIL;
    std::uint16_t variant = 0;
    std::uint16_t channel = 0;
    if (!getStoreRecallParams(variant, channel)) {
        setError(QString::fromLatin1(NS_LibAccess::kDifferentKindsOfData));
        return E_FAIL;
    }
    std::int32_t r = 0;
    {
        QMutexLocker locker(&m_api->apiLock());
        r = m_library->Recall(variant, channel, number, flags, false);
    }
    if (result(r) != S_OK)
        return E_FAIL;
    wakeWorker();
    return S_OK;
}

HRes CLibAccessMapi::Clear(std::uint16_t number)
{
    if (!ready())
        return E_FAIL;
    // Libraries with entry editing clear through it (their plain clear is not available).
    const bool edit = m_libraryId == kLibScene || m_library->GetEditSupport() != 0;
    m_api->takeConsoleResult();
    const TEntryBefore before = entryBefore(*m_api, *m_library, number, 0);
    if (result(edit ? m_library->EditClear(number, true, kAllConsumers) : m_library->Clear(number, kAllConsumers))
        != S_OK)
        return E_FAIL;
    const HRes console = consoleResult();
    if (console != S_OK) {
        putBack(*m_api, *m_library, number, before);
        refreshWindows();
    }
    return console;
}

HRes CLibAccessMapi::StoreUndo(std::uint32_t flags)
{
    return ready() ? result(m_library->StoreUndo(flags)) : E_FAIL;
}

HRes CLibAccessMapi::RecallUndo(std::uint32_t flags, bool forceCurrent)
{
    if (!ready() || result(m_library->RecallUndo(flags, forceCurrent)) != S_OK)
        return E_FAIL;
    refreshWindows();
    wakeWorker();
    return S_OK;
}

HRes CLibAccessMapi::ClearUndo(std::uint32_t flags)
{
    return ready() ? result(m_library->ClearUndo(flags)) : E_FAIL;
}

HRes CLibAccessMapi::PrepareForundo()
{
    return ready() ? S_OK : E_FAIL;
}

HRes CLibAccessMapi::GetSize(std::uint16_t, std::uint32_t *size)
{
    if (!ready() || !size)
        return E_FAIL;
    *size = m_library->GetDataSize();
    return S_OK;
}

HRes CLibAccessMapi::GetData(std::uint16_t number, unsigned char **data, int &size)
{
    size = 0;
    if (!data)
        return E_FAIL;
    *data = nullptr;
    std::uint32_t n = 0;
    if (GetSize(number, &n) != S_OK || n == 0)
        return E_FAIL;
    auto *buffer = new unsigned char[n]();
    if (result(m_library->GetData(number, buffer, n)) != S_OK) {
        delete[] buffer;
        return E_FAIL;
    }
    *data = buffer;
    size = int(n);
    return S_OK;
}

HRes CLibAccessMapi::SetData(std::uint16_t number, const void *data, std::uint32_t size, std::uint32_t flags,
                             bool force)
{
    if (!ready() || !data || size == 0)
        return E_FAIL;
    // Data from a file are checked whole (layout, checksum, every value's range) before the entry
    // is touched; the entry is then marked as stored from a file, which sends it to the console.
    const std::uint32_t record = recordSizeIn(m_library, data, size);
    std::int32_t r = m_library->CheckSetDataValidity(data, record);
    if (r == 0)
        r = m_library->SetData(number, data, record, flags | NS_LibAccess::kFromInternalFile, force);
    if (result(r) != S_OK)
        return E_FAIL;
    refreshWindows();
    wakeWorker();
    return S_OK;
}

HRes CLibAccessMapi::HasValidData(std::uint16_t number, bool &valid)
{
    valid = false;
    if (!ready())
        return E_FAIL;
    valid = m_library->HasValidData(number, false);
    return S_OK;
}

HRes CLibAccessMapi::SetTitle(std::uint16_t number, const char *title, std::uint32_t)
{
    if (!ready() || !title || result(m_library->SetTitle(number, title, kAllConsumers)) != S_OK)
        return E_FAIL;
    refreshWindows();
    wakeWorker();
    return S_OK;
}

HRes CLibAccessMapi::GetTitle(std::uint16_t number, char *out)
{
    return ready() && out ? result(m_library->GetTitle(number, out)) : E_FAIL;
}

HRes CLibAccessMapi::SetProtect(std::uint16_t number, bool on, std::uint32_t)
{
    if (!ready() || result(m_library->SetProtect(number, on, kAllConsumers)) != S_OK)
        return E_FAIL;
    refreshWindows();
    return S_OK;
}

bool CLibAccessMapi::parentIsProtected(std::uint16_t number) const
{
    if (!ready() || !m_library->HasValidData(number, false))
        return false;
    if (m_api->MAPI_getIndParam(Lib::kSetupPreference, Lib::P_kSetupPreference::kPreference, 14, false) == 0)
        return false;
    MirelCMixerMemory *mixer = m_api->mixer();
    CLibraryBase *scenes = mixer ? mixer->GetLibrary(kLibScene) : nullptr;
    if (!scenes)
        return false;
    for (std::uint32_t scene = scenes->GetLibNumMin(); scene <= scenes->GetLibNumMax(); ++scene) {
        const auto s = std::uint16_t(scene);
        if (!scenes->HasValidData(s, false) || !scenes->GetProtect(s))
            continue;
        std::uint16_t link = 0;
        bool on = false;
        std::int32_t r = -1;
        switch (m_libraryId) {
        case kLibInPatch:
            r = scenes->GetInPatch(s, &link, &on);
            break;
        case kLibOutPatch:
            r = scenes->GetOutPatch(s, &link, &on);
            break;
        case kLibHA:
            r = scenes->GetHALink(s, &link, &on);
            break;
        default:
            return false;
        }
        // The stored link is the entry number + 1 (0: no link).
        if (r == 0 && link != 0 && link - 1 == number)
            return true;
    }
    return false;
}

HRes CLibAccessMapi::GetProtect(std::uint16_t number, std::uint16_t *protect)
{
    if (!ready() || !protect)
        return E_FAIL;
    bool on = m_library->GetProtect(number);
    if (m_libraryId == kLibInPatch || m_libraryId == kLibOutPatch || m_libraryId == kLibHA)
        on = on || parentIsProtected(number);
    *protect = on ? 1 : 0;
    return S_OK;
}

HRes CLibAccessMapi::IsReadOnly(std::uint16_t number, bool *readOnly)
{
    if (!ready() || !readOnly)
        return E_FAIL;
    *readOnly = m_library->IsReadOnly(number);
    return S_OK;
}

HRes CLibAccessMapi::SetInPatch(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t)
{
    return ready() ? result(m_library->SetInPatch(number, link, on, kAllConsumers)) : E_FAIL;
}

HRes CLibAccessMapi::GetInPatch(std::uint16_t number, std::uint16_t *link, bool *on)
{
    return ready() ? result(m_library->GetInPatch(number, link, on)) : E_FAIL;
}

HRes CLibAccessMapi::SetOutPatch(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t)
{
    return ready() ? result(m_library->SetOutPatch(number, link, on, kAllConsumers)) : E_FAIL;
}

HRes CLibAccessMapi::GetOutPatch(std::uint16_t number, std::uint16_t *link, bool *on)
{
    return ready() ? result(m_library->GetOutPatch(number, link, on)) : E_FAIL;
}

HRes CLibAccessMapi::SetHALink(std::uint16_t number, std::uint16_t link, bool on, std::uint32_t)
{
    return ready() ? result(m_library->SetHALink(number, link, on, kAllConsumers)) : E_FAIL;
}

HRes CLibAccessMapi::GetHALink(std::uint16_t number, std::uint16_t *link, bool *on)
{
    return ready() ? result(m_library->GetHALink(number, link, on)) : E_FAIL;
}

HRes CLibAccessMapi::SetComment(std::uint16_t number, const char *text, std::uint8_t length, std::uint32_t)
{
    if (!ready() || !text)
        return E_FAIL;
    return result(m_library->SetComment(number, text, length, kAllConsumers));
}

HRes CLibAccessMapi::GetComment(std::uint16_t number, char *out)
{
    return ready() && out ? result(m_library->GetComment(number, out)) : E_FAIL;
}

HRes CLibAccessMapi::SetMIDIMessage(std::uint16_t number, const std::uint16_t *words, bool transmit,
                                    std::uint32_t flags)
{
    if (!ready() || !words)
        return E_FAIL;
    return result(m_library->SetMIDIMessage(number, words, transmit, flags));
}

HRes CLibAccessMapi::GetMIDIMessage(std::uint16_t number, std::uint16_t *words, bool *transmit)
{
    return ready() && words ? result(m_library->GetMIDIMessage(number, words, transmit)) : E_FAIL;
}

HRes CLibAccessMapi::SetDateTime(std::uint16_t number, const QDateTime *dateTime, std::uint32_t)
{
    DateTimeRecord record{};
    if (!ready() || m_libraryId != kLibScene || number == 0 || !dateTime || !toDateTimeRecord(*dateTime, record))
        return E_FAIL;
    return result(m_library->SetDateTime(number, record, kAllConsumers));
}

HRes CLibAccessMapi::GetDateTime(std::uint16_t number, QDateTime *dateTime)
{
    if (!ready() || m_libraryId != kLibScene || number == 0 || !dateTime)
        return E_FAIL;
    DateTimeRecord record{};
    if (result(m_library->GetDateTime(number, &record)) != S_OK)
        return E_FAIL;
    *dateTime = fromDateTimeRecord(record);
    return S_OK;
}

HRes CLibAccessMapi::SetGPIOutControl(std::uint16_t number, std::uint8_t port, std::uint8_t value, std::uint32_t)
{
    return ready() ? result(m_library->SetGPIOutControl(number, port, value, kAllConsumers)) : E_FAIL;
}

HRes CLibAccessMapi::GetGPIOutControl(std::uint16_t number, std::uint8_t port, std::uint8_t *value)
{
    if (!ready() || !value)
        return E_FAIL;
    std::uint16_t v = 0;
    if (result(m_library->GetGPIOutControl(number, port, &v)) != S_OK)
        return E_FAIL;
    *value = std::uint8_t(v);
    return S_OK;
}

HRes CLibAccessMapi::SetRemoteTransport(std::uint16_t number, std::uint8_t remote, std::uint8_t transport,
                                        std::uint32_t)
{
    return ready() ? result(m_library->SetRemoteTransport(number, remote, transport, kAllConsumers)) : E_FAIL;
}

HRes CLibAccessMapi::GetRemoteTransport(std::uint16_t number, std::uint8_t *remote, std::uint8_t *transport)
{
    if (!ready() || !remote || !transport)
        return E_FAIL;
    std::uint16_t r = 0;
    std::uint16_t t = 0;
    if (result(m_library->GetRemoteTransport(number, &r, &t)) != S_OK)
        return E_FAIL;
    *remote = std::uint8_t(r);
    *transport = std::uint8_t(t);
    return S_OK;
}

HRes CLibAccessMapi::SetRecallSafeMaster(std::uint16_t number, bool on, std::uint32_t)
{
    return ready() ? result(m_library->SetRecallSafeMaster(number, on, kAllConsumers)) : E_FAIL;
}

HRes CLibAccessMapi::GetRecallSafeMaster(std::uint16_t number, bool *on, bool *mode)
{
    if (!ready() || !on || !mode)
        return E_FAIL;
    return result(m_library->GetRecallSafeMaster(number, on, mode));
}

HRes CLibAccessMapi::RecallDCAParams(std::uint16_t, std::uint16_t, std::uint32_t)
{
    return E_FAIL;
}

HRes CLibAccessMapi::RecallMuteMasterParam(std::uint16_t, std::uint16_t, std::uint32_t)
{
    return E_FAIL;
}
