// TSessionAddOn: what the add-ons of the session group share over the common add-on object: traces, one editor, records.
#pragma once

#include "memapi/iclientservices.h"
#include "shell/taddonobject.h"

#include <QtWidgets/QWidget>

#include <cstdint>

namespace NSSessionCommon {

// The debug print of the add-ons: prints nothing.
inline void COMPRINTF(const char *, ...) {}

// Base of an add-on object made by kalo_factory with one use. Thread: any for the counting; the
// GP_ operations on the GUI thread.
class TSessionAddOn : public NSAddOnObject::TAddOnObject
{
public:
    std::uint32_t AddRef() override
    {
        const std::uint32_t now = TAddOnObject::AddRef();
        COMPRINTF(m_addRefTrace, long(now));
        return now;
    }
    std::uint32_t Release() override
    {
        const char *trace = m_releaseTrace; // the last release deletes the object
        const std::uint32_t now = TAddOnObject::Release();
        COMPRINTF(trace, long(now));
        return now;
    }
    // One editor unless the add-on says otherwise.
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 1;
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
        return NSAddOnObject::makeRecord(id, {title, keys, menuPath, sortKey1, sortKey2, flags, nullptr, 0, 0});
    }

private:
    const char *m_addRefTrace;
    const char *m_releaseTrace;
};

// A session add-on of one editor: number 1 answers the add-on's record and editor, any other number
// null with E_FAIL.
class TSessionEditorAddOn : public TSessionAddOn
{
public:
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        if (status)
            *status = n == 1 ? S_OK : E_FAIL;
        return n == 1 ? record() : nullptr;
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        if (status)
            *status = n == 1 ? S_OK : E_FAIL;
        return n == 1 ? createEditor() : nullptr;
    }

protected:
    using TSessionAddOn::TSessionAddOn;
    ~TSessionEditorAddOn() override = default;

    // A new record of the editor (newRecord).
    virtual TGP_Information *record() = 0;
    // A new editor widget.
    virtual QWidget *createEditor() = 0;
};

} // namespace NSSessionCommon
