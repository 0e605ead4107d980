// The effect patch confirmations: labels, when to ask, and the question texts.
#include "effects/window/effectpatchconfirm.h"

#include <array>

namespace NSEffectEditor {

namespace {

// Value-table numbers for the pop-up choices: input sources come from table 16, output
// destinations from table 37, and a destination's own source is named from table 15.
constexpr int kInputList = 16;
constexpr int kOutputList = 37;
constexpr int kSourceList = 15;

// Destination value ranges and the patch element holding each destination's own source
// (parameter 0, channel = value − first).
constexpr short kPatchInInput = 121;
constexpr short kPatchInInsertInput = 122;
constexpr short kPatchOutInsertInput = 128;
constexpr short kPatchMonitorInsertInput = 129;
using Range = NSPatchCommon::PatchConfirmation::OwnerRange;
// Each entry covers an inclusive destination value range and points at the patch element that
// holds that destination's source. For example, destination 70 falls in 65–120, so it is channel
// 70 − 65 = 5 of element 122.
constexpr std::array<Range, 4> kDestinations{{
    {1, 64, 1, kPatchInInput, kPatchInInput, kSourceList},
    {65, 120, 1, kPatchInInsertInput, kPatchInInsertInput, kSourceList},
    {121, 156, 1, kPatchOutInsertInput, kPatchOutInsertInput, kSourceList},
    {157, 159, 1, kPatchMonitorInsertInput, kPatchMonitorInsertInput, kSourceList},
}};

} // namespace

EffectPatchConfirm::EffectPatchConfirm(IMemAPI *api, CPopup *popup, const char *prefix, int choiceList,
                                       std::span<const OwnerRange> owners)
    : PatchConfirmation(api, popup, choiceList, owners), m_popup(popup), m_prefix(prefix)
{
}

// The pop-up is held in a QPointer, so once it is gone this answers -1 instead of reading freed
// memory.
int EffectPatchConfirm::servedChannel() const { return m_popup ? m_popup->channel : -1; }

short EffectPatchConfirm::textChannel(int ch) const { return short(ch); }

QString EffectPatchConfirm::channelName(int ch) const
{
    // The cast to uint16 turns a negative channel into a large value, so this one comparison
    // rejects both ch < 0 and ch > 7.
    if (!m_popup || std::uint16_t(ch) > 7)
        return QString();
    // For example, the output prefix with channel 2 and parameter 1 gives "FXOUT 3R".
    return QStringLiteral("%1 %2%3")
        .arg(QLatin1String(m_prefix), QString::number(ch + 1),
             m_popup->param == 0 ? QStringLiteral("L") : QStringLiteral("R"));
}

EffectInPatchConfirm::EffectInPatchConfirm(IMemAPI *api, CPopup *popup)
    : EffectPatchConfirm(api, popup, "FXIN", kInputList, {})
{
}

bool EffectInPatchConfirm::mustAsk(int ch, int, int proposed, int) const
{
    // Clearing a patch (proposed 0) never asks. Otherwise it asks only when the input already
    // reads a nonzero patch on the pop-up's element and parameter for that channel; the current
    // and owner arguments are not used.
    if (proposed == 0 || !m_popup)
        return false;
    return m_api->MAPI_getIndParam(m_popup->element, m_popup->param, short(ch), false) != 0;
}

QString EffectInPatchConfirm::questionText(const Names &names, int) const
{
    return tr("Change Patch?\n[%1] : %2 -> %3").arg(names.channel, names.current, names.proposed);
}

EffectOutPatchConfirm::EffectOutPatchConfirm(IMemAPI *api, CPopup *popup)
    : EffectPatchConfirm(api, popup, "FXOUT", kOutputList, kDestinations)
{
}

bool EffectOutPatchConfirm::mustAsk(int, int current, int proposed, int owner) const
{
    // It asks when a source is proposed and either the output already has a patch or the
    // destination's own source is set. For example, current 0, owner 3, proposed 5 asks; current
    // 0, owner 0 does not.
    return proposed != 0 && (current > 0 || (current == 0 && owner > 0));
}

QString EffectOutPatchConfirm::questionText(const Names &n, int proposed) const
{
    // With no proposed patch or no destination owner, the "already patched" line is left out.
    // Otherwise the text names the owner feeding the proposed destination.
    if (proposed < 1 || n.owner_value < 1)
        return tr("Change Patch?\n[%1] : %2 -> %3\n\nCancel the Existing %4 Patch.")
            .arg(n.channel, n.current, n.proposed, n.channel);
    return tr("Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing %6 Patch.")
        .arg(n.channel, n.current, n.proposed, n.owner, n.proposed, n.channel);
}

} // namespace NSEffectEditor
