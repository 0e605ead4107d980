// TSessionAddOn: the reference counting and interface lookup that both add-ons of the session group share.
#pragma once

#include "memapi/iclientservices.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>

namespace NSSessionCommon {

// The debug print of the add-ons: prints nothing.
inline void COMPRINTF(const char *, ...) {}

// Base of an add-on object made by kalo_factory with one use. Thread: any for the counting; the
// GP_ operations on the GUI thread.
class TSessionAddOn : public IGenericEditorPluginInterface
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
    // One editor unless the add-on says otherwise.
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 1;
    }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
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
    // This group's editors are dialogs and actions; only a widget that implements the extensions has them.
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override
    {
        IEditorExtensions *extensions = dynamic_cast<IEditorExtensions *>(widget);
        if (status)
            *status = extensions ? S_OK : E_FAIL;
        return extensions;
    }

protected:
    TSessionAddOn(const char *constructorTrace, const char *addRefTrace, const char *releaseTrace)
        : m_addRefTrace(addRefTrace), m_releaseTrace(releaseTrace)
    {
        COMPRINTF(constructorTrace);
    }
    ~TSessionAddOn() override = default;

    // The main window, parent of the shell's workspace (null without services or workspace).
    static QWidget *mainWindow(IClientServices *services)
    {
        QWidget *workspace = nullptr;
        if (services)
            services->CS_mainWidget(&workspace);
        return workspace ? workspace->parentWidget() : nullptr;
    }
    // A record with the group's common fields: no window-control id, instance 0, menu ids -1.
    static TGP_Information *newRecord(const QUuid &id, const char *title, const char *keys, const char *menuPath,
                                      std::uint16_t sortKey1, std::uint16_t sortKey2, std::uint32_t flags)
    {
        auto *info = new TGP_Information;
        info->classId = id;
        info->title = new QString(QString::fromLatin1(title));
        info->accelerator = keys ? new QKeySequence(QString::fromLatin1(keys)) : nullptr;
        info->menuPath = menuPath ? new QString(QString::fromLatin1(menuPath)) : nullptr;
        info->sortKey1 = sortKey1;
        info->sortKey2 = sortKey2;
        info->flagBits = std::uint16_t(flags >> 16);
        return info;
    }

private:
    std::atomic<std::uint32_t> m_useCount{1};
    const char *m_addRefTrace;
    const char *m_releaseTrace;
};

} // namespace NSSessionCommon
