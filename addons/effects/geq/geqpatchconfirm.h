// The confirmation asked before the graphic equaliser's insert patch changes.
#pragma once

#include "selectedchannel/common/patchconfirmation.h"

namespace NSGEQEditor {

// Proposed values: 0 none, 1 … 56 input-side insert points (element 122), 57 … 92 output-side ones
// (element 128), from 93 the monitor insert points (element 129, channel value − 93). A value past
// the last monitor insert point names no insert point and is refused. The question names the unit
// "GEQ<unit + 1>"; the long form names the insert point's present source.
class GEQPatchIConfirmUserAction : public NSPatchCommon::SearchablePatchConfirmation
{
    Q_OBJECT
public:
    GEQPatchIConfirmUserAction(QWidget *parent, NSPatchCommon::CSearchablePopup *popup, IMemAPI *api);
    int CUA_accept(QWidget *widget, int current, int proposed) override;

protected:
    QString channelName(int ch) const override;
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;
};

} // namespace NSGEQEditor
