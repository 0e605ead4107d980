// TMeterPageAddOn: the add-on object of a meter page, an editor kind without menu entry that the meter tab window opens.
#pragma once

#include "shell/igenericeditorplugininterface.h"

#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>

namespace NSMeterPage {

// The debug print of the add-ons: prints nothing.
inline void COMPRINTF(const char *, ...) {}

// One editor kind (number 1): `Editor` is made with (add-on, parent, object name) and implements
// IEditorExtensions; `registerImages` registers the add-on's image collection. Other editor numbers
// are refused with a null result and E_FAIL. Counting from any thread; the GP_ operations on the GUI
// thread.
template <class Editor, void (*registerImages)()>
class TMeterPageAddOn : public IGenericEditorPluginInterface
{
public:
    TMeterPageAddOn(const QUuid &id, const char *title, const char *objectName, const char *constructorTrace,
                    const char *addRefTrace, const char *releaseTrace)
        : m_id(id), m_title(title), m_objectName(objectName), m_addRefTrace(addRefTrace), m_releaseTrace(releaseTrace)
    {
        COMPRINTF(constructorTrace);
    }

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
    std::uint32_t AddRef() override
    {
        const std::uint32_t now = ++m_useCount;
        COMPRINTF(m_addRefTrace, long(now));
        return now;
    }
    std::uint32_t Release() override
    {
        const std::uint32_t now = --m_useCount;
        COMPRINTF(m_releaseTrace, long(now));
        if (now == 0)
            delete this;
        return now;
    }

    HRes GP_initialize(IMemAPI *, IClientServices *) override
    {
        registerImages();
        return S_OK;
    }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 1;
    }
    // No key, no menu path, sort keys 2100 and 2100, one window per key, instance 0.
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        if (status)
            *status = n == 1 ? S_OK : E_FAIL;
        if (n != 1)
            return nullptr;
        auto *info = new TGP_Information;
        info->classId = m_id;
        info->title = new QString(QString::fromLatin1(m_title));
        info->sortKey1 = 2100;
        info->sortKey2 = 2100;
        info->flagBits = std::uint16_t(TGP_Information::singleWindow >> 16);
        return info;
    }
    HRes GP_releaseInformation(TGP_Information *info) override
    {
        if (!info)
            return E_FAIL;
        delete info->title;
        delete info->accelerator;
        delete info->menuPath;
        delete info;
        return S_OK;
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        if (status)
            *status = n == 1 ? S_OK : E_FAIL;
        return n == 1 ? new Editor(this, nullptr, m_objectName) : nullptr;
    }
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override
    {
        if (status)
            *status = S_OK;
        auto *editor = dynamic_cast<Editor *>(widget);
        return editor ? static_cast<IEditorExtensions *>(editor) : nullptr;
    }

protected:
    ~TMeterPageAddOn() override = default;

private:
    std::atomic<std::uint32_t> m_useCount{1};
    const QUuid m_id;
    const char *m_title;
    const char *m_objectName;
    const char *m_addRefTrace;
    const char *m_releaseTrace;
};

} // namespace NSMeterPage
