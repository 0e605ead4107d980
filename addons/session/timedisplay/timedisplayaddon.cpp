// TimeDisplayAddOn: the add-on object that offers the time-code counter window under "&Windows".
#include "common/sessionaddon.h"
#include "timedisplay/timedisplay.h"

#include <cstring>

namespace NSTimeDisplay {

class TimeDisplayAddOn final : public NSSessionCommon::TSessionAddOn
{
public:
    static const QUuid guid;

    TimeDisplayAddOn()
        : TSessionAddOn("TimeDisplayAddOn::TimeDisplayAddOn() Constructor called - useCount: 1",
                        "TimeDisplayAddOn:: AddRef() yields:%ld", "TimeDisplayAddOn::Release() yields:%ld")
    {
    }

    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }
    TGP_Information *GP_inforamtion(int n, HRes *status) override
    {
        if (status)
            *status = n == 1 ? S_OK : E_FAIL;
        if (n != 1)
            return nullptr;
        TGP_Information *info = newRecord(guid, "Timecode Counter", "Ctrl+7", "&Windows[/]Timecode Counter", 300,
                                          701, TGP_Information::singleWindow | TGP_Information::toolWindow);
        std::memcpy(info->windowControlId, "TCCOUNT_", 9);
        return info;
    }
    QWidget *GP_create(int n, HRes *status) override
    {
        if (n != 1) {
            if (status)
                *status = E_FAIL;
            return nullptr;
        }
        if (status)
            *status = S_OK;
        return new TimeDisplayIEditorExtensions(this);
    }

private:
    ~TimeDisplayAddOn() override = default;
};

const QUuid TimeDisplayAddOn::guid = QUuid::fromString(QStringLiteral("{7CD35050-AFA6-4723-B3B2-135BA13485BA}"));

} // namespace NSTimeDisplay

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSTimeDisplay::TimeDisplayAddOn;
}
