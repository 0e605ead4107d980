// TimeDisplayAddOn: the add-on object that offers the time-code counter window under "&Windows".
#include "common/sessionaddon.h"
#include "timedisplay/timedisplay.h"

#include <cstring>

namespace NSTimeDisplay {

class TimeDisplayAddOn final : public NSSessionCommon::TSessionEditorAddOn
{
public:
    static const QUuid guid;

    TimeDisplayAddOn()
        : TSessionEditorAddOn("TimeDisplayAddOn::TimeDisplayAddOn() Constructor called - useCount: 1",
                              "TimeDisplayAddOn:: AddRef() yields:%ld", "TimeDisplayAddOn::Release() yields:%ld")
    {
    }

    // Nothing is stored, because createEditor needs no services.
    HRes GP_initialize(IMemAPI *, IClientServices *) override { return S_OK; }

private:
    TGP_Information *record() override
    {
        // "Ctrl+7" is the accelerator, and the menu path places the item under "&Windows".
        TGP_Information *info = newRecord(guid, "Timecode Counter", "Ctrl+7", "&Windows[/]Timecode Counter", 300,
                                          701, TGP_Information::singleWindow | TGP_Information::toolWindow);
        // Copies 9 bytes: the 8 characters of "TCCOUNT_" plus the terminating null.
        // windowControlId must therefore hold at least 9 bytes.
        std::memcpy(info->windowControlId, "TCCOUNT_", 9);
        return info;
    }
    // Passing this lets the window's EX_module hand back this add-on.
    QWidget *createEditor() override { return new TimeDisplayIEditorExtensions(this); }

    ~TimeDisplayAddOn() override = default;
};

const QUuid TimeDisplayAddOn::guid = QUuid::fromString(QStringLiteral("{7CD35050-AFA6-4723-B3B2-135BA13485BA}"));

} // namespace NSTimeDisplay

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSTimeDisplay::TimeDisplayAddOn;
}
