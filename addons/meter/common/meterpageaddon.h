// NSMeterCommon::MeterPageAddOn: the add-on object of one meter page (one editor kind, no menu entry).
#pragma once

#include "addonbase.h"

#include <QtWidgets/QWidget>

namespace NSMeterCommon {

// A page of the meter tab window, opened by class identifier: any editor number (or, with
// `onlyEditor` above 0, that number alone; others answer null and E_FAIL) gives the same record
// (sort keys 2100, one window per key, no menu path) and the same window, a `Window` made with this
// add-on as its creator, no parent and delete-on-close. GP_initialize registers the add-on's image
// collection and keeps neither pointer.
template <class Window>
class MeterPageAddOn : public NSSyncCommon::AddOnBase
{
public:
    MeterPageAddOn(const H_GUID &classId, const char *title, void (*registerImages)(), int onlyEditor = 0)
        : m_classId(classId), m_title(title), m_registerImages(registerImages), m_onlyEditor(onlyEditor)
    {
    }

    HRes GP_initialize(IMemAPI *, IClientServices *) override
    {
        m_registerImages();
        return S_OK;
    }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 1;
    }
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        if (refused(n, status))
            return nullptr;
        const NSSyncCommon::EditorEntry entry{m_title, nullptr, nullptr, 2100, 2100, TGP_Information::singleWindow,
                                              nullptr, 0, 0};
        if (status)
            *status = S_OK;
        return NSSyncCommon::makeRecord(m_classId.toUuid(), entry);
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        if (refused(n, status))
            return nullptr;
        auto *window = new Window(this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (status)
            *status = S_OK;
        return window;
    }
    // Null for a widget of another class, with status 0.
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override
    {
        if (status)
            *status = S_OK;
        return dynamic_cast<Window *>(widget);
    }

private:
    bool refused(int n, HRes *status) const
    {
        const bool refuse = m_onlyEditor > 0 && n != m_onlyEditor;
        if (refuse && status)
            *status = E_FAIL;
        return refuse;
    }

    const H_GUID &m_classId;
    const char *m_title;
    void (*m_registerImages)();
    int m_onlyEditor;
};

} // namespace NSMeterCommon
