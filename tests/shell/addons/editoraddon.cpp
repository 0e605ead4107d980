// A tiny add-on with editor kinds for the window and menu tests; EDITOR_ADDON_VARIANT picks its table of kinds.
#include "addonprobe.h"
#include "memapi/ieditorextensions.h"
#include "shell/igenericeditorplugininterface.h"
#include "utilities/clayerhandler.h"
#include "utilities/layerbase.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>

namespace EDITOR_ADDON_NAMESPACE {

// Every kind of one add-on shares its class identifier; the editor number tells them apart.
struct Kind
{
    // Parsed with QUuid::fromString when a record is built; each row of one table carries the same
    // identifier.
    const char *classId;
    const char *menuPath; // null: no menu entry
    // Copied unchanged into the record's sortKey1; sortKey2 goes the same way.
    std::uint16_t sortKey1;
    std::uint16_t sortKey2;
    // Only the upper 16 bits reach the record: record() stores flags >> 16 in the 16-bit flagBits,
    // so anything in the lower 16 bits is dropped.
    std::uint32_t flags;
    int fixedSize; // > 0: minimum and maximum size equal (square)
    // Defaults to false, so the rows that leave it out get a plain Editor from GP_create.
    bool layered = false; // the window is a layered one with two layers
};

using F = TGP_Information;
#if EDITOR_ADDON_VARIANT == 1
// The editor number n used by the host is 1-based: n picks kKinds[n - 1], so editor 1 is the
// "Scene B" row and editor 6 is the last row.
const Kind kKinds[] = {
    {"{e0000001-0000-4000-8000-000000000001}", "&Windows[/]Scene[/]Scene B", 300, 206,
     F::singleWindow | F::defaultWindow, 0},
    {"{e0000001-0000-4000-8000-000000000001}", "&Windows[/]Patch", 100, 0,
     F::singleWindow | F::hideOnClose, 0},
    {"{e0000001-0000-4000-8000-000000000001}", "&Windows[/]Meter", 500, 0, 0, 0},
    // 4: an action (its window runs and goes), 5: a window that closes its siblings, 6: an action whose
    // window deletes itself while it runs.
    {"{e0000001-0000-4000-8000-000000000001}", nullptr, 0, 0, F::noWindow, 0},
    {"{e0000001-0000-4000-8000-000000000001}", nullptr, 0, 0, F::singleWindow | F::closeSiblings, 0},
    {"{e0000001-0000-4000-8000-000000000001}", nullptr, 0, 0, F::noWindow, 0},
};
#else
// Editor 2 here is the fixed 240 by 240 one, and editor 3 is the only layered kind.
const Kind kKinds[] = {
    {"{e0000002-0000-4000-8000-000000000001}", "&Windows[/]Scene[/]Scene A", 300, 100,
     F::singleWindow | F::defaultWindow | F::separatorBefore, 0},
    {"{e0000002-0000-4000-8000-000000000001}", "&Tools[/]Fixed", 200, 0, F::singleWindow, 240},
    // 3: a layered window.
    {"{e0000002-0000-4000-8000-000000000001}", nullptr, 0, 0, F::singleWindow, 0, true},
};
#endif
// What GP_editorCount reports, and the upper bound that record() and GP_create check n against.
constexpr int kCount = int(sizeof kKinds / sizeof kKinds[0]);

// An editor window: its private data is its dynamic property "privateData"; it names its add-on.
class Editor : public QWidget, public IEditorExtensions
{
public:
    // The add-on pointer is kept without AddRef, so the editor holds no reference to its add-on.
    explicit Editor(IGenericEditorPluginInterface *addOn) : m_addOn(addOn) {}
    HRes EX_postInitialize(IMemAPI *) override
    {
        kaloProbeRecord(EDITOR_ADDON_NAME, "postInitialize");
        return S_OK;
    }
    // When "deleteOnExecute" is set, the object is gone after the delete; only the return follows,
    // and it touches no member.
    HRes EX_execute() override
    {
        kaloProbeRecord(EDITOR_ADDON_NAME, "execute");
        if (property("deleteOnExecute").toBool())
            delete this;
        return S_OK;
    }
    // Hands out the stored pointer as it is, with no AddRef.
    HRes EX_module(IGenericEditorPluginInterface **addOn) override
    {
        *addOn = m_addOn;
        return S_OK;
    }
    // Returns whatever ppd_load last stored, or an invalid QVariant if nothing was ever loaded or
    // set.
    HRes ppd_save(QVariant *data) override
    {
        *data = property("privateData");
        return S_OK;
    }
    HRes ppd_load(const QVariant *data) override
    {
        kaloProbeRecord(EDITOR_ADDON_NAME, "ppdLoad");
        setProperty("privateData", *data);
        return S_OK;
    }

private:
    IGenericEditorPluginInterface *m_addOn;
};

// A window of two layers, "Faders" and "Meters", both shown at first.
class LayeredEditor final : public Editor, public layerBase
{
public:
    // The layer handler is given this window when it is built, so both layers exist from
    // construction on.
    explicit LayeredEditor(IGenericEditorPluginInterface *addOn) : Editor(addOn), m_handler(new CLayerHandler(this)) {}
    const char *getLayerName(unsigned int &index) const override
    {
        static const char *const names[] = {"Faders", "Meters"};
        // Any index from 2 upward yields null, which marks the end of the layer list.
        return index < 2 ? names[index] : nullptr;
    }
    // A set bit means shown. With the starting mask 3 both layers are shown; modifyLayer(1, true)
    // turns 3 into 3 & ~2 = 1, so layer 1 is then hidden and layer 0 is not.
    bool isLayerHidden(int layer) const override { return (m_mask & (1u << layer)) == 0; }
    bool isLayerCollapsible(int) const override { return true; }
    void modifyLayer(int layer, bool hidden) override
    {
        m_mask = hidden ? m_mask & ~(1u << layer) : m_mask | (1u << layer);
    }
    int getNumLayers() const override { return 2; }
    void setVisibility(unsigned int mask) override { m_mask = mask; }
    unsigned int getVisibility() const override { return m_mask; }
    CLayerHandler *layerHandler() const override { return m_handler; }

private:
    CLayerHandler *m_handler;
    unsigned int m_mask = 3;
};

class EditorAddOn final : public IGenericEditorPluginInterface
{
public:
    // A null out pointer is refused before anything is written. Success adds a reference that the
    // caller must release.
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        if (!out)
            return E_NOINTERFACE;
        if (iid == IID_IUnknown || iid == IID_IGenericEditorPluginInterface) {
            AddRef();
            *out = static_cast<IGenericEditorPluginInterface *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_count; }
    // Deletes the object when the count reaches zero. The destructor is private, so Release is the
    // only way the add-on is freed.
    std::uint32_t Release() override
    {
        const std::uint32_t now = --m_count;
        if (now == 0)
            delete this;
        return now;
    }
    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    int GP_editorCount(HRes *) override { return kCount; }
    // This and GP_rawInformation build the same record. Only the probe event, "information" or
    // "raw", shows which entry point the host used.
    TGP_Information *GP_inforamtion(int n, HRes *) override
    {
        kaloProbeRecord(EDITOR_ADDON_NAME, "information");
        return record(n);
    }
    TGP_Information *GP_rawInformation(int n, HRes *) override
    {
        kaloProbeRecord(EDITOR_ADDON_NAME, "raw");
        return record(n);
    }
    // Undoes record(): the menu path and the record were both allocated with new, so a record from
    // either information call must come back here.
    HRes GP_releaseInformation(TGP_Information *info) override
    {
        if (info) {
            delete info->menuPath;
            delete info;
        }
        return S_OK;
    }
    QWidget *GP_create(int n, HRes *) override
    {
        kaloProbeRecord(EDITOR_ADDON_NAME, "create");
        // An n outside 1..kCount still yields a plain Editor, but with neither a fixed size nor
        // the 200 by 150 default.
        Editor *widget = n >= 1 && n <= kCount && kKinds[n - 1].layered ? new LayeredEditor(this) : new Editor(this);
        // The tests find editors by this name, for example "<name>:2" for editor 2.
        widget->setObjectName(QStringLiteral(EDITOR_ADDON_NAME ":%1").arg(n));
        // Closing the editor's window frees the widget.
        widget->setAttribute(Qt::WA_DeleteOnClose);
        // The pointer difference turns the row back into its 1-based number. For n = 2 in the
        // second table, the 240 row matches and the editor is fixed at 240 by 240.
        for (const Kind &kind : kKinds)
            if (kind.fixedSize > 0 && n == int(&kind - kKinds) + 1)
                widget->setFixedSize(kind.fixedSize, kind.fixedSize);
        // Only kinds without a fixed size get the default size, so a fixed kind is not resized
        // after setFixedSize.
        if (n >= 1 && n <= kCount && kKinds[n - 1].fixedSize == 0)
            widget->resize(200, 150);
#if EDITOR_ADDON_VARIANT == 1
        // Only editor 6, the action whose window deletes itself while it runs, gets the flag that
        // EX_execute checks.
        widget->setProperty("deleteOnExecute", n == 6);
#endif
        return widget;
    }
    // Yields null for any widget that is not one of this add-on's Editors.
    IEditorExtensions *GP_extension(QWidget *widget, HRes *) override
    {
        return dynamic_cast<IEditorExtensions *>(widget);
    }

private:
    ~EditorAddOn() override = default;
    // Returns null for n outside 1..kCount. Otherwise it returns a new record that the caller owns
    // until it is handed to GP_releaseInformation.
    static TGP_Information *record(int n)
    {
        if (n < 1 || n > kCount)
            return nullptr;
        const Kind &kind = kKinds[n - 1];
        auto *info = new TGP_Information;
        info->classId = QUuid::fromString(QLatin1String(kind.classId));
        info->menuPath = kind.menuPath ? new QString(QString::fromUtf8(kind.menuPath)) : nullptr;
        info->sortKey1 = kind.sortKey1;
        info->sortKey2 = kind.sortKey2;
        info->flagBits = std::uint16_t(kind.flags >> 16);
        return info;
    }
    // Starts at 1: the object leaves kalo_factory with one reference, which belongs to the caller.
    std::atomic<std::uint32_t> m_count{1};
};

} // namespace EDITOR_ADDON_NAMESPACE

// Each call builds a new add-on object with one reference already taken.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new EDITOR_ADDON_NAMESPACE::EditorAddOn;
}
