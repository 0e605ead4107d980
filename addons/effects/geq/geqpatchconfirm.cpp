// The graphic equaliser's insert-patch confirmation: owners, when to ask, and the question texts.
#include "effects/geq/geqpatchconfirm.h"

#include <array>

namespace NSGEQEditor {

namespace {

// Same list number as the GEQ window's insert popup table id.
constexpr int kGEQSourceList = 18;
constexpr int kInsertSourceList = 15;
constexpr short kPatchInInsertInput = 122;
constexpr short kPatchOutInsertInput = 128;
constexpr short kPatchMonitorInsertInput = 129;
constexpr int kFirstMonitorInsert = 93;

using Range = NSPatchCommon::PatchConfirmation::OwnerRange;
constexpr int kMonitorInserts = 3;
// Three insert ranges: 1 to 56 and 57 to 92, matching GEQ::kLastInputInsert and kLastOutputInsert,
// then 93 to 95 for the monitor inserts. Each range has its own patch-input code and uses list
// kInsertSourceList.
constexpr std::array<Range, 3> kInsertPoints{{
    {1, 56, 1, kPatchInInsertInput, kPatchInInsertInput, kInsertSourceList},
    {57, 92, 1, kPatchOutInsertInput, kPatchOutInsertInput, kInsertSourceList},
    {kFirstMonitorInsert, kFirstMonitorInsert + kMonitorInserts - 1, 1, kPatchMonitorInsertInput,
     kPatchMonitorInsertInput, kInsertSourceList},
}};

} // namespace

GEQPatchIConfirmUserAction::GEQPatchIConfirmUserAction(QWidget *parent, NSPatchCommon::CSearchablePopup *popup,
                                                       IMemAPI *api)
    : SearchablePatchConfirmation(api, parent, popup, kGEQSourceList, kInsertPoints, {})
{
}

int GEQPatchIConfirmUserAction::CUA_accept(QWidget *widget, int current, int proposed)
{
    // A monitor-insert proposal is cancelled without asking when there is no API, or when its
    // offset is 3 or more or beyond the monitor channel count. For example, 95 gives offset 2 and
    // passes only if the count is at least 3.
    if (proposed >= kFirstMonitorInsert) {
        const int channel = proposed - kFirstMonitorInsert;
        if (channel >= kMonitorInserts || !m_api || channel >= m_api->MAPI_getNumChannels(kPatchMonitorInsertInput))
            return kCancelled;
    }
    return SearchablePatchConfirmation::CUA_accept(widget, current, proposed);
}

// Channel 0 is shown as "GEQ1".
QString GEQPatchIConfirmUserAction::channelName(int ch) const { return QStringLiteral("GEQ%1").arg(ch + 1); }

bool GEQPatchIConfirmUserAction::mustAsk(int, int current, int proposed, int owner) const
{
    // Asks when an existing patch is replaced by a non-zero one, or when an empty patch takes an
    // owned target. current = 0 with no owner needs no question.
    return (current > 0 && proposed != 0) || (current == 0 && owner > 0);
}

QString GEQPatchIConfirmUserAction::questionText(const Names &n, int proposed) const
{
    // Without an owner only the change is asked. Otherwise "IN " is inserted after the proposed
    // name's first four characters, or at its end if shorter: "abcdef" becomes "abcdIN ef". An
    // empty owner reads "NONE".
    if (n.owner_value <= 0)
        return tr("Change Patch?\n[%1] : %2 -> %3").arg(n.channel, n.current, n.proposed);
    QString target = n.proposed;
    target.insert(qMin(4, int(target.size())), QLatin1String("IN "));
    return tr("Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5")
        .arg(n.channel, n.current, n.proposed, n.owner.isEmpty() ? QStringLiteral("NONE") : n.owner, target);
}

} // namespace NSGEQEditor
