// The pure layout of the pop-up grid window and of the sorted pull-down: group sizes, grid rows, key moves, menu order.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace NS_Widgets {

// The group sizes of `labels`. Without grouping: one group of all labels. With grouping the n-th
// group takes the n-th override entry (the last one taken when the override is shorter, 0 before
// any); size 0 is the run of consecutive labels that share the first max(matchCount, 1)
// characters of the group's first label. A size beyond the labels left is cut to what is left.
// The sizes sum to labels.size(); empty labels give no group.
KALO_WIDGETS_EXPORT QList<int> popupGroupSizes(const QStringList &labels, bool grouping, int matchCount,
                                               const QList<quint16> &groupOverride);

// The grid of choice indices: every group starts a new row and takes ceil(size / columns) rows;
// within a group, row i of r holds ceil(left / (r - i)) cells, longer rows first; the rest of a
// row is -1. `columns` below 1 counts as 1. Every row has max(columns, 1) entries.
KALO_WIDGETS_EXPORT QList<QList<int>> popupGridRows(const QList<int> &groupSizes, int columns);

// Key moves on a grid of `count` choices; -1 when no cell is found.
// Left and right wrap from the first to the last choice and back.
KALO_WIDGETS_EXPORT int popupNextLeft(int index, int count);
KALO_WIDGETS_EXPORT int popupNextRight(int index, int count);
// Up: the cell above; from the top row to the bottom row of the previous column (first column to
// last). Down: the cell below; from the bottom row to the top row of the next column. Empty
// cells are skipped, at most as many steps as there are rows.
KALO_WIDGETS_EXPORT int popupNextUp(const QList<QList<int>> &grid, int index);
KALO_WIDGETS_EXPORT int popupNextDown(const QList<QList<int>> &grid, int index);

// The order of a pull-down's items. `menuIndex[p]` is the menu index of label position p and
// `menuText[m]` the text shown at menu index m. Unsorted: the identity. Sorted: every label is
// read as a decimal integer (0 when it is not one) and the menu lists the numbers ascending
// (1, 2, 10, not as text); a label that is not the plain decimal form of its number has menu
// index -1 and appears at the end of the menu with its own text.
struct PullDownOrder
{
    QStringList sortedLabels;  // the sorted numbers as decimal texts (sorted only)
    QList<int> menuIndex;      // per label position
    QList<int> menuToPosition; // per menu entry, the label position it writes
};
KALO_WIDGETS_EXPORT PullDownOrder pullDownOrder(const QStringList &labels, bool sorted);

} // namespace NS_Widgets
