// The sync group's add-on object base.
#include "addonbase.h"

#include <QtGui/QKeySequence>

namespace NSSyncCommon {

TGP_Information *makeRecord(const QUuid &classId, const EditorEntry &entry)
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

HRes releaseRecord(TGP_Information *info)
{
    if (!info)
        return E_FAIL;
    delete std::exchange(info->title, nullptr);
    delete std::exchange(info->accelerator, nullptr);
    delete std::exchange(info->menuPath, nullptr);
    delete info;
    return S_OK;
}

HRes AddOnBase::NonDelegatingQueryInterface(IUnknown *self, const H_GUID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGenericEditorPluginInterface) {
        self->AddRef();
        *out = static_cast<IGenericEditorPluginInterface *>(static_cast<AddOnBase *>(self));
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRes AddOnBase::QueryInterface(const H_GUID &iid, void **out)
{
    return NonDelegatingQueryInterface(this, iid, out);
}

std::uint32_t AddOnBase::AddRef()
{
    return std::uint32_t(m_useCount.fetch_add(1) + 1);
}

std::uint32_t AddOnBase::Release()
{
    const std::int32_t now = m_useCount.fetch_sub(1) - 1;
    if (now == 0)
        destroy();
    return std::uint32_t(now);
}

QWidget *AddOnBase::GP_create(int, HRes *status)
{
    if (status)
        *status = E_FAIL;
    return nullptr;
}

IEditorExtensions *AddOnBase::GP_extension(QWidget *, HRes *status)
{
    if (status)
        *status = S_OK;
    return nullptr;
}

int SingleEditorAddOn::GP_editorCount(HRes *status)
{
    if (status)
        *status = S_OK;
    return 1;
}

TGP_Information *SingleEditorAddOn::GP_inforamtion(int n, HRes *status)
{
    const EditorEntry entry{m_title, nullptr, nullptr, 2100, 2100, TGP_Information::singleWindow, nullptr, 0, 0};
    TGP_Information *info = n == 1 ? makeRecord(m_classId.toUuid(), entry) : nullptr;
    if (status)
        *status = info ? S_OK : E_FAIL;
    return info;
}

} // namespace NSSyncCommon
