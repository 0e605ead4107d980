// The confirmations of the effect window's patch pop-ups: asked before an effect input or output patch changes.
#pragma once

#include "selectedchannel/common/patchconfirmation.h"
#include "widgets/controls/cpopup.h"

#include <QtCore/QPointer>

namespace NSEffectEditor {

// Shared part: the pop-up's bound channel is the unit, its bound parameter the side (0 left,
// otherwise right). The question names "<prefix> <unit + 1><L|R>", or nothing for a channel
// outside 0 … 7; its value texts are looked up on the unit's channel. Owned by its pop-up (a Qt
// child); the pop-up's message boxes are parented to it.
class EffectPatchConfirm : public NSPatchCommon::PatchConfirmation
{
    Q_OBJECT

protected:
    EffectPatchConfirm(IMemAPI *api, CPopup *popup, const char *prefix, int choiceList,
                       std::span<const OwnerRange> owners);
    int servedChannel() const override;
    QString channelName(int ch) const override;
    short textChannel(int ch) const override;

    QPointer<CPopup> m_popup;

private:
    const char *m_prefix;
};

// Input sources (value table 16). With only the steal confirmation set it asks when an existing
// input patch would be replaced by another source.
class EffectInPatchConfirm : public EffectPatchConfirm
{
    Q_OBJECT
public:
    EffectInPatchConfirm(IMemAPI *api, CPopup *popup);
protected:
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;
};

// Output destinations (value table 37). A destination's own source (value table 15) is read from
// its patch element; with only the steal confirmation set it asks when a patch is proposed and
// either the output had one or the destination is already fed.
class EffectOutPatchConfirm : public EffectPatchConfirm
{
    Q_OBJECT
public:
    EffectOutPatchConfirm(IMemAPI *api, CPopup *popup);
protected:
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;
};

} // namespace NSEffectEditor
