// NSPatch::InputGridConfirmation and OutputGridConfirmation: the questions asked before a click in a patch grid changes a patch.
#pragma once

#include "selectedchannel/common/patchconfirmation.h"

namespace NSPatch {

// Made for one click and dropped after it, so a window closed during the question leaves no hook
// behind. The question has no parent window. ask() answers 0 (write) or kCancelled.

// Input patch: row = channel; with only "Steal Patch Confirmation", asks when a patched channel is
// to get another source.
class InputGridConfirmation final : public NSPatchCommon::PatchConfirmation
{
    Q_OBJECT
public:
    explicit InputGridConfirmation(IMemAPI *api);
    int ask(int channel, int current, int proposed);

protected:
    int servedChannel() const override { return m_channel; }
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;

private:
    int m_channel = -1;
};

// Output patch: column = destination, row = source. `gridCurrent` is the column's output-side
// source less its offset (negative when it holds none), `present` the destination's present
// source, input side first, named from list `presentList`.
class OutputGridConfirmation final : public NSPatchCommon::PatchConfirmation
{
    Q_OBJECT
public:
    explicit OutputGridConfirmation(IMemAPI *api);
    int ask(int row, int column, int gridCurrent, int present, int presentList, int proposed);

protected:
    int servedChannel() const override { return m_column; }
    QString channelName(int column) const override;
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;

private:
    int m_row = -1;
    int m_column = -1;
    int m_gridCurrent = -1;
    int m_present = 0;
    int m_presentList = 0;
};

} // namespace NSPatch
