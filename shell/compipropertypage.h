// CompIPropertyPage: the editor's property page object, which the host activates in its window.
#pragma once

#include "shell/genericeditor_global.h"
#include "shell/hostinterfaces.h"

#include <cstdint>

// Made by the factory on the GUI thread with one use. At this stage it reports its size and
// title and keeps the place the host gives it; the main window comes later. Activate, Show,
// Move and Deactivate called on a host thread are posted to the GUI thread and answer 0 at
// once; on the GUI thread they run directly. The last Release disposes of it on the GUI thread
// (posted there when it comes from another thread).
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

    // GUI thread: takes the page out of the host's window. 0.
    HRes removeUI();

    // GUI thread: what the host asked for so far.
    bool isActive() const { return m_active; }
    tagRECT placement() const { return m_rect; }
    unsigned int showCommand() const { return m_showCommand; }

private:
    CompIPropertyPage() = default;
    ~CompIPropertyPage() override = default;
    Q_DISABLE_COPY(CompIPropertyPage)
    void dispose();

    std::int32_t m_useCount = 1;
    // GUI thread only.
    bool m_active = false;
    tagRECT m_rect;
    unsigned int m_showCommand = 0;
};
