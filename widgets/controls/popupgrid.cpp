// The pure layout of the pop-up grid window and of the sorted pull-down.
#include "widgets/controls/popupgrid.h"

#include <algorithm>
#include <cmath>

namespace NS_Widgets {

// Walks from the first label not yet grouped; `size` keeps its value once the override list ends,
// so its last entry repeats. Example: labels A1, A2, B1 with grouping, matchCount 1 and no
// override give prefix "A" taking 2, then "B" taking 1, so {2, 1}.
QList<int> popupGroupSizes(const QStringList &labels, bool grouping, int matchCount,
                           const QList<quint16> &groupOverride)
{
    QList<int> sizes;
    const int count = int(labels.size());
    if (count == 0)
        return sizes;
    if (!grouping) {
        sizes.append(count);
        return sizes;
    }
    const int match = std::max(matchCount, 1);
    int from = 0;
    int size = 0;
    // Each pass takes at least one label (a nonzero size is used as it is, size 0 takes at least
    // 1), so `from` reaches `count` and the loop ends.
    for (int n = 0; from < count; ++n) {
        if (n < groupOverride.size())
            size = groupOverride.at(n);
        int take = size;
        if (take == 0) {
            const QString prefix = labels.at(from).left(match);
            take = 0;
            while (from + take < count && labels.at(from + take).startsWith(prefix))
                ++take;
            take = std::max(take, 1); // an empty first label still forms a group of one
        }
        take = std::min(take, count - from);
        sizes.append(take);
        from += take;
    }
    return sizes;
}

// Indices run on across groups; a size of 0 or less adds no row and uses no index. Example: sizes
// {5} in 3 columns give [0,1,2] and [3,4,-1].
QList<QList<int>> popupGridRows(const QList<int> &groupSizes, int columns)
{
    columns = std::max(columns, 1);
    QList<QList<int>> grid;
    int index = 0;
    for (int size : groupSizes) {
        if (size <= 0)
            continue;
        const int rows = (size + columns - 1) / columns;
        int left = size;
        for (int i = 0; i < rows; ++i) {
            // Spreading what is left over the rows still to fill keeps rows even: a group of 4 in
            // 3 columns gives [0,1,-1] and [2,3,-1], not 3 and 1.
            const int inRow = std::min(columns, int(std::ceil(float(left) / float(rows - i))));
            QList<int> row(columns, -1);
            for (int c = 0; c < inRow; ++c)
                row[c] = index++;
            left -= inRow;
            grid.append(row);
        }
    }
    return grid;
}

int popupNextLeft(int index, int count)
{
    if (count <= 0)
        return -1;
    // With count 4: index 2 gives 1; index 0, -1 or 4 gives 3.
    return index <= 0 || index >= count ? count - 1 : index - 1;
}

int popupNextRight(int index, int count)
{
    if (count <= 0)
        return -1;
    // With count 4: index 1 gives 2; index 3, -1 or 4 gives 0.
    return index < 0 || index >= count - 1 ? 0 : index + 1;
}

namespace {

// On success `row` and `column` hold the cell; on failure they are past the end and are not used.
bool findGridPos(const QList<QList<int>> &grid, int index, int &row, int &column)
{
    for (row = 0; row < grid.size(); ++row)
        for (column = 0; column < grid.at(row).size(); ++column)
            if (grid.at(row).at(column) == index)
                return true;
    return false;
}

int stepVertical(const QList<QList<int>> &grid, int index, int direction)
{
    int row = 0;
    int column = 0;
    // An index not in the grid returns here, as does any index on an empty grid, so grid.first()
    // is only read on a non-empty grid.
    if (index < 0 || !findGridPos(grid, index, row, column))
        return -1;
    const int rows = int(grid.size());
    const int columns = int(grid.first().size());
    for (int step = 0; step < rows; ++step) {
        row += direction;
        if (row < 0) {
            row = rows - 1;
            column = column == 0 ? columns - 1 : column - 1;
        } else if (row >= rows) {
            row = 0;
            column = column == columns - 1 ? 0 : column + 1;
        }
        // Example on [0,1,2],[3,4,-1]: down from 2 meets -1, then wraps to row 0 of column 0 and
        // gives 0; up from 0 wraps to the empty last cell, then gives 2.
        const int found = grid.at(row).at(column);
        if (found >= 0)
            return found;
    }
    return -1;
}

} // namespace

int popupNextUp(const QList<QList<int>> &grid, int index) { return stepVertical(grid, index, -1); }
int popupNextDown(const QList<QList<int>> &grid, int index) { return stepVertical(grid, index, +1); }

// Example, sorted: labels 10, 2, x read as 10, 2, 0; labels 2 and 10 take the sorted texts 2 and
// 10, slot 0 is dropped and x follows, so the menu lists positions 1, 0, 2 with texts 2, 10, x.
PullDownOrder pullDownOrder(const QStringList &labels, bool sorted)
{
    PullDownOrder order;
    const int count = int(labels.size());
    order.menuIndex.resize(count);
    if (!sorted) {
        for (int p = 0; p < count; ++p) {
            order.menuIndex[p] = p;
            order.menuToPosition.append(p);
        }
        return order;
    }
    QList<long long> numbers;
    for (const QString &label : labels) {
        bool ok = false;
        // A label such as 07 reads as 7, but its text differs from the sorted text 7, so it goes
        // to the end under its own text.
        const long long n = label.toLongLong(&ok, 10);
        numbers.append(ok ? n : 0);
    }
    std::sort(numbers.begin(), numbers.end());
    for (long long n : numbers)
        order.sortedLabels.append(QString::number(n));
    // Until the compaction this marks each sorted slot as free (-1) or as taken by a label
    // position.
    order.menuToPosition.fill(-1, count);
    QList<int> trailing;
    for (int p = 0; p < count; ++p) {
        // The first free sorted slot with this exact text: equal numbers keep their label order.
        int m = -1;
        for (int s = 0; s < count; ++s)
            if (order.sortedLabels.at(s) == labels.at(p) && order.menuToPosition.at(s) < 0) {
                m = s;
                break;
            }
        order.menuIndex[p] = m;
        if (m >= 0)
            order.menuToPosition[m] = p;
        else
            trailing.append(p);
    }
    // Sorted slots no label took (labels that are not plain numbers) are dropped; those labels follow at the end.
    QList<int> menu;
    for (int m = 0; m < count; ++m)
        if (order.menuToPosition.at(m) >= 0)
            menu.append(order.menuToPosition.at(m));
    QStringList texts;
    for (int m = 0; m < count; ++m)
        if (order.menuToPosition.at(m) >= 0)
            texts.append(order.sortedLabels.at(m));
    for (int p : trailing) {
        menu.append(p);
        texts.append(labels.at(p));
    }
    // Recomputed from the compacted menu, so the indices count in the menu as finally listed.
    for (int p = 0; p < count; ++p)
        order.menuIndex[p] = int(menu.indexOf(p));
    order.menuToPosition = menu;
    order.sortedLabels = texts;
    return order;
}

} // namespace NS_Widgets
