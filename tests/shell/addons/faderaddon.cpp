// A tiny add-on for the host's end-to-end test: once the console is online it moves input 3's fader to 700, once.
#include "console/engine/librarymapnames_p.h"
#include "memapi/imemapi.h"
#include "shell/igenericeditorplugininterface.h"

#include <QtCore/QTimer>

#include <atomic>
#include <memory>

namespace faderaddon {

class FaderAddOn final : public IGenericEditorPluginInterface
{
public:
    // A null out pointer is refused without being written. Success adds a reference for the
    // caller.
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
    // Deletes the object at zero. Deleting it also destroys m_timer, which stops the polling and
    // drops its connection.
    std::uint32_t Release() override
    {
        const std::uint32_t now = --m_count;
        if (now == 0)
            delete this;
        return now;
    }

    // Called on the GUI thread by the connection; the change waits for the link to be up.
    HRes GP_initialize(IMemAPI *api, IClientServices *) override
    {
        // Without an API there is nothing to poll or write, so initialization fails and no timer
        // is started.
        if (!api)
            return E_FAIL;
        // A second initialize would replace the timer, destroying the old one together with its
        // connection.
        m_timer = std::make_unique<QTimer>();
        // The lambda uses api on every tick, so it relies on api staying valid for as long as the
        // timer runs.
        QObject::connect(m_timer.get(), &QTimer::timeout, [this, api] {
            // Both low bits of the online state must be set. Until then the tick returns and the
            // timer keeps polling.
            if ((api->MAPI_online() & 3u) != 3u)
                return;
            // Stopping before the write means no later tick can send the change again.
            m_timer->stop();
            api->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 2, 700, api->MAPI_dirtyAllFlags(),
                                  IMemAPI::kPostSend);
        });
        // Polls every 50 ms on the thread that called initialize.
        m_timer->start(50);
        return S_OK;
    }
    HRes GP_terminate() override { return S_OK; }
    HRes GP_uiEvent(unsigned int) override { return S_OK; }
    // Reports success with zero editors, so the host has no editor kinds to ask about and the
    // calls below only report E_FAIL.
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
        // Deletes whatever it is given, null included; this add-on never hands out a record.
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

private:
    ~FaderAddOn() override = default;
    // Starts at 1: the factory's caller owns the first reference.
    std::atomic<std::uint32_t> m_count{1};
    std::unique_ptr<QTimer> m_timer;
};

} // namespace faderaddon

// Each call makes a new add-on object with one reference taken.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new faderaddon::FaderAddOn;
}
