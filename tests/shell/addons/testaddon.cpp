// A tiny editor add-on for the loader tests; its name comes from TEST_ADDON_NAME, and it records its life in the probe.
#include "addonprobe.h"
#include "shell/igenericeditorplugininterface.h"

#if defined(TEST_ADDON_FADER)
#include "console/engine/librarymapnames_p.h"
#include "memapi/imemapi.h"

#include <QtCore/QTimer>

#include <memory>
#endif

#include <atomic>

// Asked through GP_queryInterface; every test add-on answers it with its own object.
#include "testaddonids.h"

#if defined(TEST_ADDON_UNRESOLVED)
// Defined nowhere: a loader that resolves every symbol at load refuses the module.
extern "C" void kalo_test_symbol_nobody_defines();
#endif

namespace TEST_ADDON_NAMESPACE {

// Load and unload of the module itself.
struct ModuleLifetime
{
    // Runs when the module is loaded, because g_lifetime is a global of this module.
    ModuleLifetime()
    {
        kaloProbeRecord(TEST_ADDON_NAME, "load");
#if defined(TEST_ADDON_UNRESOLVED)
        // This call is never defined anywhere, so a loader that resolves every symbol at load
        // rejects the module.
        kalo_test_symbol_nobody_defines();
#endif
    }
    // Runs when the module's globals are torn down at unload, which is what the tests read as
    // "unload".
    ~ModuleLifetime() { kaloProbeRecord(TEST_ADDON_NAME, "unload"); }
};
ModuleLifetime g_lifetime;

#if !defined(TEST_ADDON_NO_FACTORY)

class TestAddOn final : public IGenericEditorPluginInterface
{
public:
    // Each object made by kalo_factory records one "factory" event.
    TestAddOn() { kaloProbeRecord(TEST_ADDON_NAME, "factory"); }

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
    // The "release" event is recorded just before the delete, when the last reference is dropped.
    std::uint32_t Release() override
    {
        const std::uint32_t now = --m_count;
        if (now == 0) {
            kaloProbeRecord(TEST_ADDON_NAME, "release");
            delete this;
        }
        return now;
    }

    HRes GP_initialize(IMemAPI *api, IClientServices *) override
    {
        // A null API is still accepted and returns S_OK; only the recorded event differs.
        kaloProbeRecord(TEST_ADDON_NAME, api ? "initialize" : "initialize-without-api");
#if defined(TEST_ADDON_FADER)
        // Once the console is online, input 3's fader goes to 700, once (GUI thread).
        if (api) {
            // Poll every 50 ms until both low online bits are set, then stop and write once. The
            // lambda relies on api staying valid while the timer runs.
            m_timer = std::make_unique<QTimer>();
            QObject::connect(m_timer.get(), &QTimer::timeout, [this, api] {
                if ((api->MAPI_online() & 3u) != 3u)
                    return;
                m_timer->stop();
                api->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 2, 700, api->MAPI_dirtyAllFlags(),
                                      IMemAPI::kPostSend);
            });
            m_timer->start(50);
        }
#endif
        return S_OK;
    }
    HRes GP_terminate() override
    {
        kaloProbeRecord(TEST_ADDON_NAME, "terminate");
        return S_OK;
    }
    HRes GP_uiEvent(unsigned int) override
    {
        kaloProbeRecord(TEST_ADDON_NAME, "uievent");
        return S_OK;
    }
    // Zero editors reported as success, so the add-on is loaded and initialized but offers no
    // windows.
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 0;
    }
    TGP_Information *GP_inforamtion(int, HRes *status) override
    {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    HRes GP_releaseInformation(TGP_Information *info) override
    {
        delete info;
        return S_OK;
    }
    QWidget *GP_create(int, HRes *status) override
    {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    IEditorExtensions *GP_extension(QWidget *, HRes *status) override
    {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    // Only the probe identifier is answered, with this object and no added reference; every other
    // identifier yields null.
    void *GP_queryInterface(const QUuid &iid) override
    {
        return iid == kTestAddOnProbeInterface ? static_cast<void *>(this) : nullptr;
    }

private:
    // The private destructor leaves Release as the only way to free the object.
    ~TestAddOn() override = default;
    std::atomic<std::uint32_t> m_count{1};
#if defined(TEST_ADDON_FADER)
    std::unique_ptr<QTimer> m_timer;
#endif
};

#endif

} // namespace TEST_ADDON_NAMESPACE

#if !defined(TEST_ADDON_NO_FACTORY)
// With TEST_ADDON_NO_FACTORY the module has no factory at all. With TEST_ADDON_NULL_FACTORY the
// factory exists but returns null.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
#if defined(TEST_ADDON_NULL_FACTORY)
    return nullptr;
#else
    return new TEST_ADDON_NAMESPACE::TestAddOn;
#endif
}
#endif
