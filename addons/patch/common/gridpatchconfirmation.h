// NSPatch grid confirmations: the questions asked before a click in a patch grid changes a patch, and the destinations' present sources.
#pragma once

#include "selectedchannel/common/nspatchcommon.h"
#include "selectedchannel/common/patchconfirmation.h"

#include <span>

class CGrid;

namespace NSPatch {

using enum NSPatchCommon::PatchElement;
using NSPatchCommon::kEffectSourceList;
using NSPatchCommon::kGeqSourceList;
using NSPatchCommon::kOutputSourceList;

// The kinds of patch destination.
enum class Destination { SlotOutput, EffectInput, GeqInput, TwoTrackOutput };

// Columns firstColumn … firstColumn + columns − 1 of a grid are destinations 0 … of `kind`
// (slot outputs 16 a slot, effect inputs 2 a unit).
struct DestinationBlock
{
    int firstColumn;
    int columns;
    Destination kind;
};

// The present source of the destination in `column`, input side first, output side when that is
// 0; `*list` the list naming it. 0 and list 0 for a column outside every block.
int presentSource(IMemAPI &api, std::span<const DestinationBlock> blocks, int column, int *list);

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

// A grid whose columns are destinations and rows their possible sources. `gridCurrent` is the
// column's value less its offset (negative when this grid's sources hold none), `present` the
// destination's present source, input side first, named from list `presentList`. With only
// "Steal Patch Confirmation" it asks when a fed destination is to get another source, or when a
// destination fed from outside this grid is taken over.
class DestinationGridConfirmation : public NSPatchCommon::PatchConfirmation
{
    Q_OBJECT
public:
    int ask(int row, int column, int gridCurrent, int present, int presentList, int proposed);

protected:
    // `destinationList` names column c by its value c + 1.
    DestinationGridConfirmation(IMemAPI *api, int destinationList);
    // The name of row `row`'s source, the new source of a question.
    virtual QString sourceText(int row) const = 0;
    int servedChannel() const override { return m_column; }
    QString channelName(int column) const override;
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;
    QString presentText() const;
    QString proposedText(int proposed) const;

    int m_row = -1;

private:
    int m_destinationList;
    int m_column = -1;
    int m_gridCurrent = -1;
    int m_present = 0;
    int m_presentList = 0;
};

// Output patch: rows are the mixes, matrices and stereo outputs (their channel names), then the
// monitors, talkback and oscillator.
class OutputGridConfirmation final : public DestinationGridConfirmation
{
    Q_OBJECT
public:
    explicit OutputGridConfirmation(IMemAPI *api);

protected:
    QString sourceText(int row) const override;
};

// Direct-out patch: rows are the input channels' direct outputs ("DIR CH1" …).
class DirectOutGridConfirmation final : public DestinationGridConfirmation
{
    Q_OBJECT
public:
    explicit DirectOutGridConfirmation(IMemAPI *api);

protected:
    QString sourceText(int row) const override;
};

// Before a click changes destination `column` of `grid` (fed from row `row`, to the value
// `proposed`): a grid whose address table is not filled (`tableResolved` false) is refused, as it
// is still bound through its placeholder address; without a memory API the change goes ahead
// unasked; otherwise `confirmation` asks as the preferences say, with the grid's value for the
// column (`noAlternate` as CGrid::getValue takes it). The grid is told the answer only when it and
// `window` still exist after the question.
void confirmDestinationChange(CGrid *grid, bool tableResolved, IMemAPI *api, QObject *window,
                              DestinationGridConfirmation &confirmation, std::span<const DestinationBlock> blocks,
                              int row, int column, int proposed, bool noAlternate);

// Insert send patch (left grid of the insert windows): rows are insert points, numbered from
// `firstInsertPoint`. Patching a graphic equaliser's input from a channel whose insert return
// already has a source (`busy`, named from list 15) asks too, with the steal text.
class InsertSendConfirmation final : public DestinationGridConfirmation
{
    Q_OBJECT
public:
    InsertSendConfirmation(IMemAPI *api, int firstInsertPoint, int busy);

protected:
    QString sourceText(int row) const override;
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;

private:
    int m_firstInsertPoint;
    int m_busy;
};

// Insert return patch (right grid of the insert windows): row = insert point `row` +
// `firstInsertPoint`, sources from list 15. Choosing a graphic equaliser's output that feeds from
// another insert send asks too, naming that insert point.
class InsertReturnConfirmation final : public NSPatchCommon::PatchConfirmation
{
    Q_OBJECT
public:
    InsertReturnConfirmation(IMemAPI *api, int firstInsertPoint);
    int ask(int row, int current, int proposed);

protected:
    int servedChannel() const override { return m_insertPoint; }
    QString channelName(int insertPoint) const override;
    bool mustAsk(int ch, int current, int proposed, int owner) const override;
    QString questionText(const Names &names, int proposed) const override;

private:
    int m_firstInsertPoint;
    int m_insertPoint = -1;
};

} // namespace NSPatch
