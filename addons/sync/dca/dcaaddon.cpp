// The DCA assign page's add-on object: one editor without a menu entry, opened as a page of the DCA/mute group window.
#include "addonbase.h"

namespace NSDCAAddOn {

using F = TGP_Information;

class DCAAddOn final : public NSSyncCommon::AddOnBase
{
public:
    static const H_GUID guid;

    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    int GP_editorCount(HRes *status) override
    {
        if (status)
            *status = S_OK;
        return 1;
    }
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        static const NSSyncCommon::EditorEntry entry{"DCA Assign", nullptr, nullptr, 2100, 2100, F::singleWindow,
                                                     nullptr, 0, 0};
        TGP_Information *info = n == 1 ? NSSyncCommon::makeRecord(guid.toUuid(), entry) : nullptr;
        if (status)
            *status = info ? S_OK : E_FAIL;
        return info;
    }
    // The page comes with the group assignment windows; until then no editor is made.
    QWidget *GP_create(int, HRes *status) override
    {
        if (status)
            *status = E_FAIL;
        return nullptr;
    }
    // No widget is of this add-on's page class yet.
    IEditorExtensions *GP_extension(QWidget *, HRes *status) override
    {
        if (status)
            *status = S_OK;
        return nullptr;
    }
};

const H_GUID DCAAddOn::guid{0xA0C5F605, 0x06AE, 0x42A5, 0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63};

} // namespace NSDCAAddOn

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDCAAddOn::DCAAddOn;
}
