// The Reeltone tape-deck editor ("REELTONE"): the processor framework over `Reeltone`, with the tape
// movie loaded from the add-on's own folder.
#include "effects/reeltone/reeltone.h"

#include "memapi/iclientservices.h"
#include "widgets/controls/cmoviewidget.h"

namespace NSAddOnReeltone {

class Reeltone_AddOn : public NSAddOnEffect::AddOnEffect_AddOn<Reeltone>
{
public:
    static const QUuid guid;
    Reeltone_AddOn() : AddOnEffect_AddOn(guid, "REELTONE", 53, &registerReeltoneImages) {}

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override
    {
        m_services = services;
        return AddOnEffect_AddOn::GP_initialize(api, services);
    }

    // Without client services, or when the folder is unknown, the movie keeps an empty prefix and
    // plays nothing.
    QWidget *GP_create(int n, HRes *status) override
    {
        QWidget *widget = AddOnEffect_AddOn::GP_create(n, status);
        QString folder;
        if (auto *window = static_cast<Window *>(widget); window && m_services
            && m_services->CS_modulePath(this, folder) == S_OK)
            window->tapeMovie->setPathPrefix(folder);
        return widget;
    }

    // Binding shows every bound control: the VU view is put right again at once.
    HRes GP_selectSubId(QWidget *widget, int subId) override
    {
        const HRes result = AddOnEffect_AddOn::GP_selectSubId(widget, subId);
        if (result == S_OK)
            static_cast<Window *>(widget)->updateVUControls();
        return result;
    }

private:
    IClientServices *m_services = nullptr;
};

const QUuid Reeltone_AddOn::guid{0xFDD285FC, 0xBE8E, 0x41D6, 0x8F, 0x59, 0xDE, 0x25, 0x95, 0x61, 0xEB, 0x2D};

} // namespace NSAddOnReeltone

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSAddOnReeltone::Reeltone_AddOn; }
