// The cache of library entry information objects behind MAPI_getLibInfo, and its emptying on a reset.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/clibrarybase.h"
#include "console/memapi/cmirellibinfo.h"
#include "console/memapi/ilibaccessor.h"
#include "console/memapi/libaccessfile.h"
#include "console/memapi/libaccessmapi.h"

#include <QtCore/QMutexLocker>

namespace {

// Library ids that have information objects: the scene store and the eleven libraries.
constexpr int kFirstInfoLibrary = 0;
constexpr int kLastInfoLibrary = 11;
constexpr int kSceneLibrary = 0;
// Entry numbers of the cache key: number x 4 must stay inside the key's low 16 bits.
constexpr int kMaxKeyNumber = 0x3FFF;

unsigned int cacheKey(int library, int number, bool fileSide)
{
    return (unsigned(library) << 16) + unsigned(number) * 4u + (fileSide ? 1u : 0u);
}

// The back end of a new object: the library file's entry held in memory on the file side, the live
// library on the console side. Owned by the object.
ILibAccessor *makeLibAccessor(MirelIMemAPI *api, int library, CLibraryBase *libraryObject, bool fileSide)
{
    if (fileSide)
        return new CLibAccessFile(api, library, libraryObject);
    return new CLibAccessMapi(api, library, libraryObject);
}

} // namespace

HRes MirelIMemAPI::getLibInfoObject(int library, short number, QObject **object, bool fileSide) const
{
    if (object)
        *object = nullptr;
    if (!object || library < kFirstInfoLibrary || library > kLastInfoLibrary)
        return E_FAIL;

    QMutexLocker locker(&m_apiLock);
    CLibraryBase *libraryObject = m_mixer ? m_mixer->GetLibrary(std::uint32_t(library)) : nullptr;
    // An entry the library does not have gets no object (and no cache entry): windows ask for
    // linked entries by numbers read from records.
    if (!libraryObject || number < 0 || number > libraryObject->GetLibNumMax() || number > kMaxKeyNumber)
        return E_FAIL;

    const unsigned int key = cacheKey(library, number, fileSide);
    // The cache belongs to the API's current memory; a const slot still fills it.
    auto *self = const_cast<MirelIMemAPI *>(this);
    if (QObject *cached = self->m_libInfoObjects.value(key)) {
        *object = cached;
        return S_OK;
    }

    ILibAccessor *accessor = makeLibAccessor(self, library, libraryObject, fileSide);
    CMirelLibInfoBase *info = library == kSceneLibrary
                                  ? new CMirelLibInfo(this, accessor, static_cast<unsigned short>(number), &m_apiLock)
                                  : new CMirelLibInfoBase(this, accessor, static_cast<unsigned short>(number), &m_apiLock);
    self->m_libInfoObjects.insert(key, info);
    *object = info;
    return S_OK;
}

void MirelIMemAPI::deleteLibInfoObjects()
{
    QMutexLocker locker(&m_apiLock);
    // Taken out of the cache first, so that nothing the objects' teardown does finds them there.
    qDeleteAll(std::exchange(m_libInfoObjects, {}));
}

void MirelIMemAPI::dropEntryUndo(int library, int number) const
{
    if (library < kFirstInfoLibrary || library > kLastInfoLibrary || number < 0 || number > kMaxKeyNumber)
        return;
    QMutexLocker locker(&m_apiLock);
    // Every console-side object of the library: a record keeps the entry it was taken of, even
    // when its object has been moved to another entry since.
    for (auto it = m_libInfoObjects.cbegin(); it != m_libInfoObjects.cend(); ++it) {
        if (int(it.key() >> 16) != library || (it.key() & 3u) != 0)
            continue;
        if (auto *info = qobject_cast<CMirelLibInfoBase *>(it.value()))
            info->dropEntryUndo(static_cast<unsigned short>(number));
    }
}

void MirelIMemAPI::dropRecallUndo(const CMirelLibInfoBase *except) const
{
    QMutexLocker locker(&m_apiLock);
    for (auto it = m_libInfoObjects.cbegin(); it != m_libInfoObjects.cend(); ++it) {
        if (int(it.key() >> 16) != kSceneLibrary || (it.key() & 3u) != 0 || it.value() == except)
            continue;
        if (auto *info = qobject_cast<CMirelLibInfoBase *>(it.value()))
            info->dropRecallUndo();
    }
}
