// A stand-in for the selected-channel add-on under its class identifier: editors 1 and 2, plain windows named "selch:<n>".
#include "memapi/ieditorextensions.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtWidgets/QWidget>

#include <atomic>

namespace selchstandin {

// Widget that is also its own editor extension. EX_module writes back the add-on passed at
// construction, and it writes through `addOn` unchecked, so callers must pass a valid pointer.
// Post-initialize, save and load succeed without doing anything. EX_execute returns a fixed code
// other than S_OK.
class Editor final : public QWidget, public IEditorExtensions
{
public:
    explicit Editor(IGenericEditorPluginInterface *addOn) : m_addOn(addOn) {}
    HRes EX_postInitialize(IMemAPI *) override { return S_OK; }
    HRes EX_execute() override { return HRes(0x80000001); }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override
    {
        *addOn = m_addOn;
        return S_OK;
    }
    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }

private:
    IGenericEditorPluginInterface *m_addOn;
};

// Reference-counted add-on whose count starts at 1 for the factory's reference. QueryInterface
// answers only the IUnknown and plug-in interface identifiers; it adds a reference on success and
// writes null otherwise.
class AddOn final : public IGenericEditorPluginInterface
{
public:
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
    // Deletes itself when the count reaches zero. The destructor is private, so Release is the
    // only way the object is destroyed.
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
    int GP_editorCount(HRes *) override { return 2; }
    // Numbers outside 1..2 give null. Each valid call allocates a fresh block with only the class
    // identifier set, the same for both numbers, and the caller hands it back to
    // GP_releaseInformation.
    TGP_Information *GP_inforamtion(int n, HRes *) override
    {
        if (n < 1 || n > 2)
            return nullptr;
        auto *info = new TGP_Information;
        info->classId = QUuid::fromString(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
        return info;
    }
    HRes GP_releaseInformation(TGP_Information *info) override
    {
        delete info;
        return S_OK;
    }
    // Does not check `n`, so any number gets a widget: n = 2 gives the object name "selch:2". The
    // widget keeps a raw pointer to this add-on and takes no reference on it.
    QWidget *GP_create(int n, HRes *) override
    {
        auto *widget = new Editor(this);
        widget->setObjectName(QStringLiteral("selch:%1").arg(n));
        widget->resize(200, 150);
        return widget;
    }
    // Yields null for any widget that is not an Editor.
    IEditorExtensions *GP_extension(QWidget *widget, HRes *) override { return dynamic_cast<IEditorExtensions *>(widget); }

private:
    ~AddOn() override = default;
    std::atomic<std::uint32_t> m_count{1};
};

} // namespace selchstandin

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new selchstandin::AddOn; }
