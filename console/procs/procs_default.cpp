// The default and get procedures of the parameter procedure tables.
#include "console/procs/procs_default.h"

#include "console/engine/celement.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"

namespace NS_Procs {

using namespace NS_LibMap;

namespace {

// In preview the backup reports the live control; otherwise its own stored value.
std::int32_t LiveInPreview(CElement **e, ElemParamRec *r, std::uint32_t live)
{
    // Outside preview, r->value keeps what was read from the backup. Either way the procedure
    // answers 0.
    if (e[0]->IsPreviewState())
        r->value = e[live]->GetIndParamCore(r->channel, r->param, kPreviewAutomatic);
    return 0;
}

} // namespace

// Scans library entries from GetLibNumMin through GetReadOnlyMax and takes the first entry that
// stores the unit's type and from which the parameter can be extracted. A missing library, or no
// such entry, falls back to the element's own default.
std::int32_t EffParamDefaultProc(CElement **e, CLibraryBase **libs, std::uint32_t element, std::uint32_t param,
                                 std::uint32_t channel)
{
    CElement *fx = e[element];
    const std::int32_t type = fx->GetIndParamCore(channel, P_kEffect::kEffectType, kPreviewAutomatic);
    if (CLibraryBase *lib = libs ? libs[NS_LibraryStore::kLibEffect] : nullptr) {
        for (std::uint32_t n = lib->GetLibNumMin(); n <= lib->GetReadOnlyMax(); ++n) {
            std::int32_t t = -1;
            // A non-zero result from ExtractIndParam counts as failure, and the entry is skipped.
            if (lib->ExtractIndParam(std::uint16_t(n), kEffect, P_kEffect::kEffectType, 0, &t) != 0 || t != type)
                continue;
            std::int32_t v = 0;
            if (lib->ExtractIndParam(std::uint16_t(n), kEffect, param, 0, &v) == 0)
                return v;
        }
    }
    return fx->GetIndParamDefault(param);
}

std::int32_t InputAttGangDefaultProc(CElement **, CLibraryBase **, std::uint32_t, std::uint32_t, std::uint32_t channel)
{
    // Channels 49 and up default to 1; channels 0-48 default to 0.
    return channel > 48 ? 1 : 0;
}

std::int32_t MIDIMessageDefaultProc(CElement **, CLibraryBase **, std::uint32_t, std::uint32_t, std::uint32_t channel)
{
    // Channel 0 gets a different default from every other channel.
    return channel == 0 ? 259 : 258;
}

std::int32_t ActiveOnGetProc(CElement **e, ElemParamRec *r)
{
    // In preview, reports the element's current value at the same address instead of the stored
    // one.
    if (e[0]->IsPreviewState())
        r->value = e[r->element]->GetIndCurrentParam(r->channel, r->param, false);
    return 0;
}

std::int32_t BackupDCAFaderGetProc(CElement **e, ElemParamRec *r) { return LiveInPreview(e, r, kDCAFader); }
std::int32_t BackupInputFaderGetProc(CElement **e, ElemParamRec *r) { return LiveInPreview(e, r, kInputFader); }
std::int32_t BackupMatrixFaderGetProc(CElement **e, ElemParamRec *r) { return LiveInPreview(e, r, kMatrixFader); }
std::int32_t BackupMixFaderGetProc(CElement **e, ElemParamRec *r) { return LiveInPreview(e, r, kMixFader); }
std::int32_t BackupStereoFaderGetProc(CElement **e, ElemParamRec *r) { return LiveInPreview(e, r, kStereoFader); }

std::int32_t BackupInputPanGetProc(CElement **e, ElemParamRec *r)
{
    // The pan mode always comes from the live input pan, in preview or not; every other parameter
    // follows the preview rule.
    if (r->param == P_kBackupInputPan::kPanMode) {
        r->value = e[kInputPan]->GetIndParamCore(r->channel, P_kInputPan::kPanMode, kPreviewAutomatic);
        return 0;
    }
    return LiveInPreview(e, r, kInputPan);
}

// Both leave r->value as read.
std::int32_t BackupLibraryGetProc(CElement **, ElemParamRec *) { return 0; }
std::int32_t InputToMixPanGetProc(CElement **, ElemParamRec *) { return 0; }

std::int32_t GEQFaderAssignGetProc(CElement **e, ElemParamRec *r)
{
    constexpr std::int32_t kGEQPage = 0x47455150; // "GEQP"
    CElement *keys = e[kBackupKeySelect];
    // Reports 0 only when auto-restore is 1 and the LCD page is not the GEQ page. Otherwise the
    // read value stands.
    if (keys->GetIndParamCore(0, P_kBackupKeySelect::kKeySelectGEQAutoRestore, kPreviewAutomatic) == 1 &&
        e[kBackupLCD]->GetIndParamCore(0, 0, kPreviewAutomatic) != kGEQPage)
        r->value = 0;
    return 0;
}

std::int32_t UndoStatusGetProc(CElement **e, ElemParamRec *r)
{
    // Only channel 0, while the preview key is 1: bit 1 is cleared, so 3 reads as 1.
    if (r->channel == 0 &&
        e[kBackupKeySelect]->GetIndParamCore(0, P_kBackupKeySelect::kKeySelectPreview, kPreviewAutomatic) == 1)
        r->value &= ~2;
    return 0;
}

} // namespace NS_Procs
