// The sync group's add-on object base: atomic use count, identity answers and editor records from a table.
#pragma once

#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QUuid>

#include <atomic>
#include <cstdint>

namespace NSSyncCommon {

// One editor of an add-on as its record gives it; null texts leave the field unset.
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

// A new record of `entry` for the add-on `classId`; the caller hands it to releaseRecord.
TGP_Information *makeRecord(const QUuid &classId, const EditorEntry &entry);
// Frees a record and its texts; E_FAIL for null.
HRes releaseRecord(TGP_Information *info);

// The use count (1 after the factory, changed atomically from any thread) and the identity
// answers; the last Release runs destroy().
class AddOnBase : public IGenericEditorPluginInterface
{
public:
    // IUnknown and the add-on interface; any other identifier: null and E_NOINTERFACE, use count kept.
    static HRes NonDelegatingQueryInterface(IUnknown *self, const H_GUID &iid, void **out);

    HRes QueryInterface(const H_GUID &iid, void **out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    HRes GP_releaseInformation(TGP_Information *info) override { return releaseRecord(info); }
    // Until an add-on's windows exist: no window (E_FAIL), and no widget is of its classes.
    QWidget *GP_create(int, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *, HRes *status) override;

protected:
    ~AddOnBase() override = default;
    // Deletes the object; a class with owned members releases them first.
    virtual void destroy() { delete this; }

private:
    std::atomic<std::int32_t> m_useCount{1};
};

// An add-on of one editor without a menu entry, opened by class identifier and number 1 only
// (a page of another window); it keeps nothing from GP_initialize.
class SingleEditorAddOn : public AddOnBase
{
public:
    SingleEditorAddOn(const H_GUID &classId, const char *title) : m_classId(classId), m_title(title) {}

    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;

private:
    const H_GUID &m_classId;
    const char *m_title;
};

} // namespace NSSyncCommon
