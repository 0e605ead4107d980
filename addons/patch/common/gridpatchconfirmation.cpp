// The patch grids' confirmations: which changes ask and the texts of the questions.
#include "gridpatchconfirmation.h"

#include "widgets/controls/cgrid.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <iterator>

namespace NSPatch {

namespace {
constexpr int kInputSourceList = 15;
constexpr int kInsertPointList = 18;
constexpr int kChannelNameList = 23;
constexpr int kInsertDestinationList = 14;
constexpr int kDirectOutDestinationList = 24;
constexpr int kOutputDestinationList = 25;
constexpr int kFirstExtraRow = 36;
constexpr int kFirstOutputStrip = 64;
constexpr int kFirstDirectOut = 37;
// The sources of rows 36 to 40, as the output patch rows name them.
const char *const kExtraRows[] = {"MONITOR L", "MONITOR R", "MONITOR C", "TALKBACK", "OSC"};
// In both texts %1 names the channel or destination, %2 the present source and %3 the proposed
// one. In the steal form, %4 names what is already patched and %5 where it is patched.
const char *const kQuestion = QT_TRANSLATE_NOOP("NSPatch", "Change Patch?\n[%1] : %2 -> %3");
const char *const kStealQuestion = QT_TRANSLATE_NOOP("NSPatch", "Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5");
// The graphic equalisers' outputs (sources 137–148): their owner is the insert point feeding the unit.
constexpr std::array<NSPatchCommon::PatchConfirmation::OwnerRange, 1> kGeqOutputOwners{{
    {137, 148, 1, kPatchInGEQSrc, kPatchOutGEQSrc, kInsertPointList},
}};

// Uses the "NSPatch" context, the same one QT_TRANSLATE_NOOP marked the texts with; without it
// their translations would not be found.
QString translated(const char *text)
{
    return QCoreApplication::translate("NSPatch", text);
}
} // namespace

// Finds the block whose column range holds `column`. The index inside that block picks the
// element's parameter and channel. Example: column 37 in the slot-output block (first column 0)
// gives param 37 % 16 = 5 and channel 37 / 16 = 2. Column 69 in the effect block (first column 64)
// gives index 5, param 1 and channel 2.
int presentSource(IMemAPI &api, std::span<const DestinationBlock> blocks, int column, int *list)
{
    *list = 0;
    const auto block = std::find_if(blocks.begin(), blocks.end(), [column](const DestinationBlock &b) {
        return column >= b.firstColumn && column < b.firstColumn + b.columns;
    });
    if (block == blocks.end())
        return 0;
    const int index = column - block->firstColumn;
    // The GEQ and two-track cases keep these defaults: param 0, with the block index as the
    // channel.
    short in = 0, out = 0, param = 0, channel = short(index);
    switch (block->kind) {
    case Destination::SlotOutput:
        in = kPatchInSlotOutSrc, out = kPatchOutSlotOutSrc, param = short(index % 16), channel = short(index / 16);
        *list = kOutputSourceList;
        break;
    case Destination::EffectInput:
        in = kPatchInEffectSrc, out = kPatchOutEffectSrc, param = short(index % 2), channel = short(index / 2);
        *list = kEffectSourceList;
        break;
    case Destination::GeqInput:
        in = kPatchInGEQSrc, out = kPatchOutGEQSrc;
        *list = kGeqSourceList;
        break;
    case Destination::TwoTrackOutput:
        in = kPatchInD2trSrc, out = kPatchOutD2trSrc;
        *list = kOutputSourceList;
        break;
    }
    const int source = api.MAPI_getIndParam(in, param, channel, false);
    // A 0 from the input-side element means no source there, so the output-side element is read
    // instead.
    return source != 0 ? source : api.MAPI_getIndParam(out, param, channel, false);
}

// --- input patch -------------------------------------------------------------------------------

InputGridConfirmation::InputGridConfirmation(IMemAPI *api) : PatchConfirmation(api, nullptr, kInputSourceList, {}) {}

// Stores the channel before CUA_accept, so servedChannel() reports this click's row during the
// question.
int InputGridConfirmation::ask(int channel, int current, int proposed)
{
    m_channel = channel;
    return CUA_accept(nullptr, current, proposed);
}

// Asks only when the channel already has a source and the new value is not 0. Clearing a patch
// never asks, and the owner is ignored.
bool InputGridConfirmation::mustAsk(int, int current, int proposed, int) const { return current > 0 && proposed != 0; }

QString InputGridConfirmation::questionText(const Names &names, int) const
{
    return translated(kQuestion).arg(names.channel, names.current, names.proposed);
}

// --- destination grids ---------------------------------------------------------------------------

DestinationGridConfirmation::DestinationGridConfirmation(IMemAPI *api, int destinationList)
    : PatchConfirmation(api, nullptr, 0, {}), m_destinationList(destinationList)
{
}

// Stores the click's context, then hands CUA_accept the destination's present source rather than
// the grid value. The checks therefore judge the actual source, which may come from outside this
// grid.
int DestinationGridConfirmation::ask(int row, int column, int gridCurrent, int present, int presentList, int proposed)
{
    m_row = row;
    m_column = column;
    m_gridCurrent = gridCurrent;
    m_present = present;
    m_presentList = presentList;
    return CUA_accept(nullptr, present, proposed);
}

// Column c is entry c + 1 of the destination list, so column 0 is named by entry 1.
QString DestinationGridConfirmation::channelName(int column) const { return listText(m_destinationList, column + 1); }

bool DestinationGridConfirmation::mustAsk(int, int, int proposed, int) const
{
    // Asks in two cases. The first is when this grid shows a source and a non-zero value is
    // chosen. The second is when the grid shows none but the destination is fed from elsewhere;
    // this asks whatever the proposed value. Example: gridCurrent −1 and present 5 asks even for
    // proposed 0.
    return (m_gridCurrent >= 0 && proposed != 0) || (m_gridCurrent < 0 && m_present != 0);
}

QString DestinationGridConfirmation::presentText() const
{
    // List 0 means presentSource found no block for the column, so the present source gets no
    // text.
    return m_presentList ? listText(m_presentList, m_present) : QString();
}

QString DestinationGridConfirmation::proposedText(int proposed) const
{
    // A proposed 0 clears the patch and reads "NONE". Any other value means the clicked row's
    // source.
    return proposed != 0 ? sourceText(m_row) : QStringLiteral("NONE");
}

QString DestinationGridConfirmation::questionText(const Names &names, int proposed) const
{
    // Only the channel name comes from `names`. The present source is named from the list recorded
    // in ask, and the new source from the clicked row.
    return translated(kQuestion).arg(names.channel, presentText(), proposedText(proposed));
}

OutputGridConfirmation::OutputGridConfirmation(IMemAPI *api) : DestinationGridConfirmation(api, kOutputDestinationList) {}

QString OutputGridConfirmation::sourceText(int row) const
{
    // Example: row 10 gives extra −4 and channel-name entry 74. Row 38 gives "MONITOR C". Row 41
    // or later gives empty text.
    const int extra = row - kFirstExtraRow;
    if (extra < 0)
        return listText(kChannelNameList, row + kFirstOutputStrip);
    return extra < int(std::size(kExtraRows)) ? QString::fromLatin1(kExtraRows[extra]) : QString();
}

DirectOutGridConfirmation::DirectOutGridConfirmation(IMemAPI *api)
    : DestinationGridConfirmation(api, kDirectOutDestinationList)
{
}

// Example: row 0 is entry 37 of the output source list.
QString DirectOutGridConfirmation::sourceText(int row) const { return listText(kOutputSourceList, row + kFirstDirectOut); }

void confirmDestinationChange(CGrid *grid, bool tableResolved, IMemAPI *api, QObject *window,
                              DestinationGridConfirmation &confirmation, std::span<const DestinationBlock> blocks,
                              int row, int column, int proposed, bool noAlternate)
{
    if (!grid)
        return;
    if (!tableResolved) {
        grid->setChangeOperationCancelled(true);
        return;
    }
    if (!api)
        return;
    int list = 0;
    const int present = presentSource(*api, blocks, column, &list);
    // The grid or window may be destroyed while the question is open. These QPointers become null
    // then, so only a grid that still exists is told the answer.
    const QPointer<QObject> guardedWindow(window);
    const QPointer<CGrid> guardedGrid(grid);
    // The grid's value for the column becomes gridCurrent. A non-zero answer cancels the change,
    // while 0 lets the write go ahead.
    const int answer = confirmation.ask(row, column, grid->getValue(column, noAlternate), present, list, proposed);
    if (guardedWindow && guardedGrid)
        guardedGrid->setChangeOperationCancelled(answer != 0);
}

// --- insert grids --------------------------------------------------------------------------------

InsertSendConfirmation::InsertSendConfirmation(IMemAPI *api, int firstInsertPoint, int busy)
    : DestinationGridConfirmation(api, kInsertDestinationList), m_firstInsertPoint(firstInsertPoint), m_busy(busy)
{
}

QString InsertSendConfirmation::sourceText(int row) const { return listText(kInsertPointList, row + m_firstInsertPoint); }

bool InsertSendConfirmation::mustAsk(int ch, int current, int proposed, int owner) const
{
    // A busy insert return asks even where the base rules would let the change through silently.
    return DestinationGridConfirmation::mustAsk(ch, current, proposed, owner) || m_busy > 0;
}

QString InsertSendConfirmation::questionText(const Names &names, int proposed) const
{
    // The steal text names the busy source from the input source list as %4 and repeats the new
    // source as %5.
    if (m_busy < 1)
        return DestinationGridConfirmation::questionText(names, proposed);
    const QString to = proposedText(proposed);
    return translated(kStealQuestion).arg(names.channel, presentText(), to, listText(kInputSourceList, m_busy), to);
}

InsertReturnConfirmation::InsertReturnConfirmation(IMemAPI *api, int firstInsertPoint)
    : PatchConfirmation(api, nullptr, kInputSourceList, kGeqOutputOwners), m_firstInsertPoint(firstInsertPoint)
{
}

int InsertReturnConfirmation::ask(int row, int current, int proposed)
{
    // Example: firstInsertPoint 5 and row 3 give insert point 8.
    m_insertPoint = row + m_firstInsertPoint;
    return CUA_accept(nullptr, current, proposed);
}

QString InsertReturnConfirmation::channelName(int insertPoint) const { return listText(kInsertPointList, insertPoint); }

bool InsertReturnConfirmation::mustAsk(int, int current, int proposed, int owner) const
{
    // An owner above 0 asks even when the insert point has no source yet.
    return (current > 0 && proposed != 0) || owner > 0;
}

QString InsertReturnConfirmation::questionText(const Names &names, int) const
{
    // Here the steal text repeats the proposed source as %4 and names its owning insert point as
    // %5.
    if (names.owner_value < 1)
        return translated(kQuestion).arg(names.channel, names.current, names.proposed);
    return translated(kStealQuestion).arg(names.channel, names.current, names.proposed, names.proposed, names.owner);
}

} // namespace NSPatch
