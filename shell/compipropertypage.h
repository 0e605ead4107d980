// CompIPropertyPage: the editor's property page object, which the host activates in its window.
#pragma once

#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <cstdint>

// Made by the factory on the GUI thread with one use. At this stage it reports its size and
// title; activation of the main window answers E_NOTIMPL. The last Release disposes of it on
// the GUI thread (posted there when it comes from another thread).
class KALO_GENERICEDITOR_EXPORT CompIPropertyPage : public IPropertyPage
{
public:
    static CompIPropertyPage *create();

    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRes SetPageSite(IPropertyPageSite *site) override;
    HRes Activate(void **nativeWindow, const tagRECT *rect, bool modal) override;
    HRes Deactivate() override;
    // Title "KALO", 996 by 716; the strings are new blocks the host frees.
    HRes GetPageInfo(tagPROPPAGEINFO *info) override;
    HRes SetObjects(std::uint32_t count, IUnknown **objects) override;
    HRes Show(unsigned int command) override;
    HRes Move(const tagRECT *rect) override;
    HRes IsPageDirty() override;
    HRes Apply() override;
    HRes Help(const char16_t *helpDir) override;
    HRes TranslateAccelerator(void **message) override;

private:
    CompIPropertyPage() = default;
    ~CompIPropertyPage() override = default;
    Q_DISABLE_COPY(CompIPropertyPage)
    void dispose();

    std::int32_t m_useCount = 1;
};
