// TAddOnObject: what every add-on object shares (use count, identity answers), the editor records made from a table row and EX_module's answer.
#pragma once

#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QKeySequence>

#include <atomic>
#include <cstdint>
#include <utility>

namespace NSAddOnObject {

// One editor kind of an add-on as its record gives it; null texts leave the field unset.
struct EditorEntry
{
    const char *title;
    const char *accelerator;
    const char *menuPath;
    std::uint16_t sortKey1;
    std::uint16_t sortKey2;
    std::uint32_t flags; // masks of TGP_Information::Flag
    const char *windowControlId;
    int windowControlIndex;
    int instance;
};

// A new record of `entry` for the editor kind `classId`; the caller hands it to releaseRecord.
inline TGP_Information *makeRecord(const QUuid &classId, const EditorEntry &entry)
{
    auto *info = new TGP_Information;
    info->classId = classId;
    if (entry.title)
        info->title = new QString(QString::fromUtf8(entry.title));
    if (entry.accelerator)
        info->accelerator = new QKeySequence(QString::fromLatin1(entry.accelerator));
    if (entry.menuPath)
        info->menuPath = new QString(QString::fromUtf8(entry.menuPath));
    info->sortKey1 = entry.sortKey1;
    info->sortKey2 = entry.sortKey2;
    info->flagBits = std::uint16_t(entry.flags >> 16);
    info->setWindowControlId(entry.windowControlId);
    info->windowControlNumber = entry.windowControlIndex;
    info->instance = entry.instance;
    return info;
}

// Frees a record and its texts; E_FAIL for null.
inline HRes releaseRecord(TGP_Information *info)
{
    if (!info)
        return E_FAIL;
    delete std::exchange(info->title, nullptr);
    delete std::exchange(info->accelerator, nullptr);
    delete std::exchange(info->menuPath, nullptr);
    delete info;
    return S_OK;
}

// EX_module's answer for a window that `addOn` made: `addOn` in `*out`, and S_OK, or E_FAIL for a
// null add-on; E_FAIL for a null `out`.
inline HRes handOutAddOn(IGenericEditorPluginInterface *addOn, IGenericEditorPluginInterface **out)
{
    if (!out)
        return E_FAIL;
    *out = addOn;
    return addOn ? S_OK : E_FAIL;
}

// The base of an add-on object that kalo_factory makes with one use. The use count changes
// atomically from any thread; the last Release runs destroy(). QueryInterface answers IUnknown and
// the add-on interface (one use added); any other identifier: null and E_NOINTERFACE; a null `out`:
// E_POINTER. GP_terminate and GP_uiEvent answer S_OK; records are freed with releaseRecord.
class TAddOnObject : public IGenericEditorPluginInterface
{
public:
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IGenericEditorPluginInterface) {
            AddRef();
            *out = static_cast<IGenericEditorPluginInterface *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return std::uint32_t(m_uses.fetch_add(1) + 1); }
    std::uint32_t Release() override
    {
        const std::int32_t uses = m_uses.fetch_sub(1) - 1;
        if (uses == 0)
            destroy();
        return std::uint32_t(uses);
    }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    HRes GP_releaseInformation(TGP_Information *info) override { return releaseRecord(info); }

protected:
    ~TAddOnObject() override = default;
    // Deletes the object; a class with owned members may release them first.
    virtual void destroy() { delete this; }

private:
    std::atomic<std::int32_t> m_uses{1};
};

} // namespace NSAddOnObject
