// Raw library data in and out of the console memory API, and the library facts of MAPI_getLibInfo.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/cplugin.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/ttotalrecalltask.h"
#include "utilities/utilities.h"

#include <QtCore/QMutexLocker>

using namespace NS_LibAccess;

// The target of a write does not exist (no such collection, entry or current-data item).
static constexpr std::int32_t kNotAvailableResult = NS_Engine::kNotAvailable;

namespace {

// Entry number of the plug-in card store: card (0-3) and scene (0-500); false outside.
bool splitPluginEntry(int number, std::uint16_t &card, std::uint16_t &scene)
{
    if (number < 0)
        return false;
    card = std::uint16_t(number / kPluginEntriesPerCard);
    scene = std::uint16_t(number % kPluginEntriesPerCard);
    return card < CPlugin::kSlots && scene < CPlugin::kScenes;
}

// Current data of a library are addressed past its last entry, through the rows of the library
// mapping table: variant and channel = number - row base. False when no row holds the number.
bool currentDataAddress(int library, int number, std::uint16_t &variant, std::uint16_t &channel)
{
    const TCAT_ID_Plus_LibKind *row =
        TTotalRecallTask::findLibInfoForCurrentData(std::uint16_t(library), std::uint16_t(number));
    if (!row)
        return false;
    variant = std::uint16_t(row->variant);
    channel = std::uint16_t(number - row->currentBase);
    return true;
}

} // namespace

// The collection of id -1 ... -19, or null. Under the API lock.
static CCollectionBase *collectionOf(MirelCMixerMemory *mixer, int library)
{
    if (!mixer || !isCollectionId(library))
        return nullptr;
    const auto index = std::uint32_t(collectionIndex(library));
    CCollectionBase **all = mixer->GetCollections();
    return all && index < mixer->GetCollectionCount() ? all[index] : nullptr;
}

// A collection record: bank = number mod 512, within the collection's banks.
static bool collectionBank(CCollectionBase *collection, int number, std::uint16_t &bank)
{
    if (number < 0)
        return false;
    bank = std::uint16_t(number % kPluginEntriesPerCard);
    const std::uint32_t banks = collection->GetNumBanks();
    return bank < (banks ? banks : 1u);
}

HRes MirelIMemAPI::MAPI_getLibData(bool flag, int library, short number, short, unsigned char *data, int size,
                                   int *dataSize) const
{
    if (dataSize)
        *dataSize = 0;
    if (!isKnownId(library) || size < 0)
        return E_FAIL;
    QMutexLocker locker(&m_apiLock);
    if (!m_mixer)
        return E_FAIL;
    std::int32_t r = 0;

    if (library == kPluginStore) {
        CPlugin *plugin = m_mixer->plugin();
        std::uint16_t card = 0;
        std::uint16_t scene = 0;
        if (!plugin || !data || std::uint32_t(size) < CPlugin::kRecordSize || !splitPluginEntry(number, card, scene))
            return E_FAIL;
        r = plugin->GetData(scene, card, data, std::uint32_t(size));
        if (r == 0 && dataSize)
            *dataSize = int(CPlugin::kRecordSize);
    } else if (isCollectionId(library)) {
        CCollectionBase *collection = collectionOf(m_mixer, library);
        std::uint16_t bank = 0;
        if (!collection || !collectionBank(collection, number, bank))
            return E_FAIL;
        if (dataSize)
            *dataSize = int(collection->GetDataSize());
        if (data)
            r = collection->GetCurrentData(0, bank, data, std::uint32_t(size), flag);
    } else {
        CLibraryBase *lib = m_mixer->GetLibrary(std::uint32_t(library));
        if (!lib || number < 0)
            return E_FAIL;
        if (dataSize)
            *dataSize = int(lib->GetDataSize());
        if (!data)
            return E_FAIL;
        if (number <= lib->GetLibNumMax()) {
            r = lib->GetData(std::uint16_t(number), data, std::uint32_t(size));
        } else {
            std::uint16_t variant = 0;
            std::uint16_t channel = 0;
            if (!currentDataAddress(library, number, variant, channel))
                return E_FAIL;
            r = lib->GetCurrentData(variant, channel, data, std::uint32_t(size), flag);
        }
    }
    return r == 0 ? S_OK : E_FAIL;
}

HRes MirelIMemAPI::MAPI_setLibData(int library, short number, short, const unsigned char *data, int size, bool flag)
{
    const HRes result = setLibData(library, number, data, size, flag, false);
    // What is written here (an entry fetched from the console, a transfer's item) is the session's
    // data: the session is marked modified, so that Quit asks before it is lost. The session load
    // writes through setCheckedLibData and sets the marks itself.
    if (result == S_OK)
        markDocumentModified();
    return result;
}

HRes MirelIMemAPI::setCheckedLibData(int library, short number, const unsigned char *data, int size, bool flag)
{
    return setLibData(library, number, data, size, flag, true);
}

HRes MirelIMemAPI::setLibData(int library, short number, const unsigned char *data, int size, bool flag, bool checked)
{
    if (!isKnownId(library) || size < 0)
        return E_FAIL;
    QMutexLocker locker(&m_apiLock);
    if (!m_mixer)
        return kNotAvailableResult;
    // Nothing received from outside is echoed back, nor what it causes: every consumer mark but the
    // send mark.
    const ConsoleInputScope input(*this);
    const unsigned int flags = MAPI_dirtyAllFlags() & ~MAPI_vqFlags();
    const auto bytes = std::uint32_t(size);
    std::int32_t r = 0;

    if (library == kPluginStore) {
        CPlugin *plugin = m_mixer->plugin();
        std::uint16_t card = 0;
        std::uint16_t scene = 0;
        if (!plugin || !splitPluginEntry(number, card, scene))
            return kNotAvailableResult;
        if (size == 0)
            r = plugin->Clear(scene, card);
        else if (bytes == CPlugin::kRecordSize && data)
            r = plugin->SetData(scene, card, data, bytes, true);
        else
            r = NS_Collection::kWrongSize;
    } else if (isCollectionId(library)) {
        CCollectionBase *collection = collectionOf(m_mixer, library);
        std::uint16_t bank = 0;
        if (!collection || !collectionBank(collection, number, bank))
            return kNotAvailableResult;
        if (!data)
            return NS_Engine::kNoData;
        if (size > 0 && !checked)
            r = collection->CheckSetDataValidity(data, bytes);
        if (r == 0)
            r = collection->SetCurrentData(0, bank, flags, data, bytes, !flag);
    } else {
        CLibraryBase *lib = m_mixer->GetLibrary(std::uint32_t(library));
        if (!lib || number < 0)
            return kNotAvailableResult;
        if (size > 0 && !data)
            return NS_Engine::kNoData;
        // Entries and current data are handed out in buffers of the library's largest record.
        const std::uint32_t record = ILibAccessor::recordSizeIn(lib, data, bytes);
        if (number <= lib->GetLibNumMax()) {
            const auto entry = std::uint16_t(number);
            if (size == 0) {
                // Clearing an empty entry is no fault. Libraries without entry editing have no edit
                // clear (it answers -3 without clearing): their entry is unprotected and cleared.
                if (!lib->HasValidData(entry, false))
                    r = 0;
                else if (lib->GetEditSupport())
                    r = lib->EditClear(entry, true, flags);
                else if ((r = lib->SetProtect(entry, false, flags)) == 0)
                    r = lib->Clear(entry, flags);
            } else {
                if (!checked)
                    r = lib->CheckSetDataValidity(data, record);
                if (r == 0)
                    r = lib->SetData(entry, data, record, flags, true);
            }
        } else {
            std::uint16_t variant = 0;
            std::uint16_t channel = 0;
            if (!currentDataAddress(library, number, variant, channel))
                return kNotAvailableResult;
            if (size > 0) {
                if (!checked)
                    r = lib->CheckSetDataValidity(data, record);
                if (r == 0)
                    r = lib->SetCurrentData(variant, channel, flags, data, record, !flag);
            }
        }
    }
    if (r != 0)
        return r;
    // An undo in a window would put back what was there before, over what arrived.
    if (isLibraryId(library) && number <= m_mixer->GetLibrary(std::uint32_t(library))->GetLibNumMax())
        dropEntryUndo(library, number);
    else if (library != kPluginStore)
        dropRecallUndo(nullptr); // current data
    notifyTaskObject(-1, NS_Utilities::mainThreadRunning());
    libraryAttributeChanged(library, number, 0);
    return S_OK;
}

HRes MirelIMemAPI::MAPI_getLibInfo(int library, short number, QObject **object, TLibData *data, bool fileSide,
                                   unsigned char fileId) const
{
    if (data)
        *data = {};
    if (object)
        *object = nullptr;
    if (!isKnownId(library))
        return E_FAIL;

    if (library == kPluginStore) {
        // The file id names the card of a plug-in card file; any other id means card 0.
        int card = 0;
        switch (fileId) {
        case 242: card = 1; break;
        case 243: card = 2; break;
        case 244: card = 3; break;
        default: break;
        }
        if (data) {
            data->first = std::uint16_t(kPluginEntriesPerCard * card);
            data->last = std::uint16_t(kPluginEntriesPerCard * card + CPlugin::kScenes - 1);
            data->readOnlyLast = 1;
            data->dataSize = CPlugin::kRecordSize;
        }
        return S_OK;
    }

    QMutexLocker locker(&m_apiLock);
    if (isCollectionId(library)) {
        CCollectionBase *collection = collectionOf(m_mixer, library);
        if (!collection)
            return E_FAIL;
        if (data) {
            data->first = 0;
            data->last = std::uint16_t(collection->GetNumBanks());
            data->readOnlyLast = 0;
            data->dataSize = collection->GetDataSize();
        }
        return S_OK;
    }

    CLibraryBase *lib = m_mixer ? m_mixer->GetLibrary(std::uint32_t(library)) : nullptr;
    if (!lib)
        return E_FAIL;
    HRes result = E_FAIL;
    if (data) {
        data->first = lib->GetLibNumMin();
        data->last = lib->GetLibNumMax();
        data->readOnlyLast = lib->GetReadOnlyMax();
        data->dataSize = lib->GetDataSize();
        result = S_OK;
    }
    if (!object)
        return result;
    return getLibInfoObject(library, number, object, fileSide);
}
