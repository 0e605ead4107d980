// A stand-in for an editor the selected-channel window opens (pairing, library): records each window it makes and each run with the properties it was given.
#include "addonprobe.h"
#include "memapi/ieditorextensions.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <atomic>

namespace STUB_EDITOR_NAMESPACE {

// GP_editorCount reports this count, and GP_inforamtion accepts only numbers 1 to kKinds, giving
// each one a record with the same class id and no flag bits.
constexpr int kKinds = 11;

class Editor final : public QWidget, public IEditorExtensions
{
public:
    // The add-on pointer is kept without an AddRef and handed back unchanged by EX_module, so the
    // add-on must outlive every window it creates.
    explicit Editor(IGenericEditorPluginInterface *addOn) : m_addOn(addOn) {}
    HRes EX_postInitialize(IMemAPI *) override { return S_OK; }
    // Records "execute channel=…;pairAddress=…;chNameTableOffs=…" (a property not set reads "-").
    HRes EX_execute() override
    {
        QStringList parts;
        // The values are dynamic Qt properties that the opener sets on the window before calling
        // EX_execute; for example, only channel 3 set gives "execute
        // channel=3;pairAddress=-;chNameTableOffs=-".
        for (const char *name : {"channel", "pairAddress", "chNameTableOffs"}) {
            const QVariant v = property(name);
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name), v.isValid() ? v.toString() : QStringLiteral("-"));
        }
        kaloProbeRecord(STUB_EDITOR_NAME, ("execute " + parts.join(QLatin1Char(';'))).toUtf8().constData());
        return S_OK;
    }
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

class StubAddOn final : public IGenericEditorPluginInterface
{
public:
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        // A null out-pointer fails without writing anything; otherwise *out is cleared first, so
        // an unknown interface id leaves it null.
        if (!out)
            return E_NOINTERFACE;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IGenericEditorPluginInterface)
            return E_NOINTERFACE;
        // Each successful query takes a reference, so the caller must balance it with Release.
        AddRef();
        *out = static_cast<IGenericEditorPluginInterface *>(this);
        return S_OK;
    }
    // The count starts at 1 for the reference that kalo_factory hands out.
    std::uint32_t AddRef() override { return ++m_count; }
    std::uint32_t Release() override
    {
        // The decremented value is kept in a local, so nothing reads m_count after delete this.
        const std::uint32_t now = --m_count;
        if (now == 0)
            delete this;
        return now;
    }
    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    int GP_editorCount(HRes *) override { return kKinds; }
    TGP_Information *GP_inforamtion(int n, HRes *) override
    {
        // Numbers outside 1 to kKinds get nullptr, and the status argument is left untouched.
        if (n < 1 || n > kKinds)
            return nullptr;
        // The caller frees the record with GP_releaseInformation, which deletes it.
        auto *info = new TGP_Information;
        info->classId = QUuid::fromString(QLatin1String(STUB_EDITOR_ID));
        info->flagBits = 0;
        return info;
    }
    HRes GP_releaseInformation(TGP_Information *info) override
    {
        delete info;
        return S_OK;
    }
    QWidget *GP_create(int n, HRes *) override
    {
        // Each create is recorded before the window exists; for example, GP_create(2) records
        // "create 2".
        kaloProbeRecord(STUB_EDITOR_NAME, QByteArray("create " + QByteArray::number(n)).constData());
        auto *w = new Editor(this);
        // With WA_DeleteOnClose, closing the window deletes it, so no other owner frees the
        // widget.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(100, 80);
        return w;
    }
    // dynamic_cast gives null for any widget that GP_create did not make.
    IEditorExtensions *GP_extension(QWidget *widget, HRes *) override { return dynamic_cast<IEditorExtensions *>(widget); }

private:
    // The private destructor means the object can only be destroyed through Release when the count
    // reaches zero.
    ~StubAddOn() override = default;
    std::atomic<std::uint32_t> m_count{1};
};

} // namespace STUB_EDITOR_NAMESPACE

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new STUB_EDITOR_NAMESPACE::StubAddOn;
}
