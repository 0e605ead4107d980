// NSPatchCommon: labels, header colours, short-name binding and multi-address grids shared by the patch rows of several windows.
#pragma once

#include "memapi/imemapi.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>

class CGrid;
class CNameEditor;
class QWidget;

namespace NSPatchCommon {

// The sources that the patch windows number 100 to 104, in that order.
const QStringList &extraChannels();

// One block of a patch grid: channels × parameters, and the two values the grid takes with
// every address of the block.
// The patch elements that the patch confirmations read by number: the insert returns, then the
// destinations' source selectors, input side first, output side second.
enum PatchElement : short {
    kPatchInInsertInput = 122,
    kPatchInSlotOutSrc = 123,
    kPatchInEffectSrc = 124,
    kPatchInGEQSrc = 125,
    kPatchInD2trSrc = 126,
    kPatchOutInsertInput = 128,
    kPatchMonitorInsertInput = 129,
    kPatchOutSlotOutSrc = 130,
    kPatchOutEffectSrc = 131,
    kPatchOutGEQSrc = 132,
    kPatchOutD2trSrc = 133,
};
// The value lists that name the destinations' sources: slot and two-track outputs, effect inputs,
// graphic-equaliser inputs.
inline constexpr int kOutputSourceList = 17;
inline constexpr int kEffectSourceList = 16;
inline constexpr int kGeqSourceList = 18;

struct TSymbolInfo
{
    std::uint16_t channelCount = 0;
    std::uint16_t paramCount = 0;
    std::int16_t offset = 0;
    std::int16_t altOffset = 0;
};

// Label of patch row n (from 1). Input rows: the channel name of n − 1 (string list 23, with the
// pairing flag), empty without a memory API. Output rows: "MIX %1" below 10, "MIX%1" up to 24,
// then the matrices, stereo masters, monitors, talkback and oscillator up to 41; any larger
// number has no label and gives an empty text.
QString setChannelLabel(IMemAPI *api, bool input, signed char n, bool paired);

// Every CLabelDisplay below `w` shows the input label of channel index + 1, repainted.
void updateChLabels(IMemAPI *api, QWidget &w, int index, bool paired);

// Text and background colour of `w` (a CLabelDisplay) or, with `all`, of every CLabelDisplay below it.
void setRowHeaderColour(QWidget *w, const QColor &text, const QColor &background, bool all);

// Binds the short-name editor to channel ch of the patch windows: 0–63 the input names, 64–99
// the mix, matrix and stereo master names (each through a TNameObserver child of the editor);
// 100–104 make it read-only; any other channel leaves it alone.
void name_edit_helper(CNameEditor *e, int ch, IMemAPI *api);

// Appends the addresses of n blocks to the grid: block k covers query k's element, parameters
// query k + p (p below the block's parameter count) and the block's channels, channel-major.
// Answers the number of addresses appended; 0 for a null argument or n ≤ 0.
int connectMultiAddressGrid(CGrid *grid, IMemAPI::TSymbolQuery *q, TSymbolInfo *info, int n);

} // namespace NSPatchCommon
