// CGrid: geometry, designer lists, painting, cursor and input, and the binding of cells to parameters.
#include "widgets/controls/cgrid.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"

#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QVector>
#include <QtGui/QBitmap>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

// Field indexes with ranges of field values taken out (the input patch grid skips 136 … 147).
class TRange
{
public:
    // One removed span of field values: its first value and how many follow, each in 16 bits.
    struct TRangeElement
    {
        quint16 first = 0;
        quint16 count = 0;
    };

    // Reversed, negative or over-16-bit bounds are ignored.
    void removeRange(int first, int last)
    {
        if (last < first || first < 0 || last > 0xFFFF)
            return;
        const int count = last - first + 1;
        // Only 0 … 0xFFFF reaches this: 65536 values do not fit a 16-bit count.
        if (count > 0xFFFF)
            return;
        // Ranges stay in the order added, unsorted and unmerged, which lookupValue depends on.
        m_ranges.append({quint16(first), quint16(count)});
    }
    // Walks the ranges in the order given, summing their counts, up to the first whose start lies
    // at or below the field; no such range leaves the field as it is.
    int lookupValue(int field) const
    {
        // With one range 136 … 147 (count 12), field 136 gives value 148 and field 100 stays 100.
        int sum = 0;
        for (const TRangeElement &range : m_ranges) {
            sum += range.count;
            if (range.first <= field)
                return field + sum;
        }
        return field;
    }

private:
    QVector<TRangeElement> m_ranges;
};

// For channels firstChannel … lastChannel, order[k] is the bit used for field k.
struct TBitOrderBlock
{
    std::array<int, CGrid::s_nMemApiBits> order{};
    int firstChannel = 0;
    int lastChannel = 0;
};

// The leading decimal number of `text` as C's atoi reads it (blanks, a sign, digits), saturated
// instead of overflowing; 0 when there are no digits.
int leadingInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (text.at(i).unicode() - u'0'), qint64(1) << 32);
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Largest cell coordinate a disabled rectangle may name; larger ones are skipped as malformed.
constexpr int kMaxRectCoordinate = 0xFFFF;

// Row in the high 16 bits, column in the low 16 bits: row 2, column 5 gives 0x00020005. process()
// decodes its flags the same way.
constexpr std::uint32_t wordKey(int row, int column)
{
    return (std::uint32_t(row) << 16) | (std::uint32_t(column) & 0xFFFFu);
}

} // namespace

// The grid's state: layout, cursor, disabled areas and all binding tables.
struct CGrid_PD
{
    static const QRegularExpression s_regexCommaDelim;
    static const QRegularExpression s_regexSemicolonDelim;
    static const QRegularExpression s_regexColonDelim;
    static const QRegularExpression s_regexRect;
    static const QRegularExpression s_regexNumberPair;
    static const QRegularExpression s_regexWhitespace;

    // layout
    QPixmap ballImage;
    // getMemApiBitMask adds this minus 1 to the bit number: with 1, field 0 is bit 0; with 0,
    // field 0 has no bit.
    int firstGroupIndex = 1;
    // The cell under a left press, or (−1, −1) when no press is pending.
    QPoint pressCell{-1, -1};
    QPoint cursorCell{0, 0};
    QVector<CCellProp> columns = QVector<CCellProp>(16);
    QVector<CCellProp> rows = QVector<CCellProp>(16);
    // Once any size list is given, later count changes keep the existing sizes instead of
    // resetting to the default style.
    bool sizesGiven = false;
    QString cellWidthText, cellHeightText, gridWidthText, gridHeightText;
    int cursorThickness = 3;
    // Whether the red line cursor is drawn.
    bool cursorShown = false;
    // Holds cursorShown while the window is inactive, so reactivation can restore it.
    bool cursorShownWhenActive = false;
    CGrid::GridOrientation orientation = CGrid::ChannelsAcross;
    QString disabledRectText;
    // Cell rectangles in column and row coordinates, the ones input and the ball painting test.
    QVector<QRect> disabledCells;
    // Pixel areas, computed from the sizes in effect when setDisabledRects runs.
    QVector<QRect> disabledPixels;

    // binding
    QString bitOrderText;
    QVector<TBitOrderBlock> bitOrder;
    // On: each field is one bit of the channel's parameter. Off: the parameter holds field + 1, so
    // 0 means no field.
    bool valueAsBitMask = true;
    // The field that stands for "all"; −1 means there is none.
    int allFieldIndex = -1;
    // A receiver of aboutToChangeValue sets this to cancel the change; it is reset after each
    // check.
    bool changeCancelled = false;
    // When non-empty, entry v is the address for field value v, and the parameter holds a channel
    // number; otherwise the parsed address gives one parameter per channel.
    QVector<IMemAPI::TSingleAddress> multiAddresses;
    // Per element, the amount added to the channel number stored in multi-address mode; missing
    // elements use 0.
    QMap<short, int> offsets;
    QMap<short, int> altOffsets;
    // Channel values at or above this use altOffsets; the default 65535 practically disables them.
    quint16 altChannelThreshold = 65535;
    TRange fieldRanges;
    // Both maps are kept symmetric by swapChannels, so each entry maps both ways.
    QMap<unsigned, unsigned> channelSwap;
    QMap<unsigned, unsigned> valueSwap;
    // Notifications counted since the last repaint; the first one schedules the repaint.
    int autoUpdateCount = 0;
    bool autoUpdates = false;
    bool ownKeyRegistered = false;
    // QPointer turns a notifier deleted elsewhere into null, and deleting null does nothing.
    QVector<QPointer<CSimpleNotifier>> notifiers;
};

const QRegularExpression CGrid_PD::s_regexCommaDelim(QStringLiteral("\\s*,\\s*"));
const QRegularExpression CGrid_PD::s_regexSemicolonDelim(QStringLiteral("\\s*;\\s*"));
const QRegularExpression CGrid_PD::s_regexColonDelim(QStringLiteral("\\s*:\\s*"));
// Accepts only "(x,y,w,h)" with digits and no blanks, so blanks are removed before matching.
const QRegularExpression CGrid_PD::s_regexRect(QStringLiteral("\\(\\d+,\\d+,\\d+,\\d+\\)"));
const QRegularExpression CGrid_PD::s_regexNumberPair(QStringLiteral("\\d+,\\d+"));
// Also matches empty text; used only with remove(), which strips every blank.
const QRegularExpression CGrid_PD::s_regexWhitespace(QStringLiteral("\\s*"));

namespace {

// Anchored at the start but not at the end: "(1,2,3,4)junk" matches.
bool matchesAtStart(const QRegularExpression &re, const QString &text)
{
    return re.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

const QColor kGridLineColour(58, 58, 71);
const QColor kDisabledColour(200, 200, 200);

} // namespace

// --- construction ------------------------------------------------------------------------------

CGrid::CGrid(QWidget *parent, const char *name) : QWidget(parent), d(std::make_unique<CGrid_PD>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The paint fills the whole widget with white, so Qt needs neither to clear the background nor
    // to repaint old areas when the widget grows.
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking moves the cursor cell without a button held.
    setMouseTracking(true);
    if (parent) {
        QPalette p = palette();
        p.setColor(QPalette::Window, parent->palette().color(QPalette::Window));
        setPalette(p);
    }
    // Style first, so the first resize uses default sizes.
    initDefaultStyle();
    initGridArea();
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CGrid::~CGrid()
{
    // Observer keys go before the notifiers are deleted.
    unregisterObserverKeys();
    for (const QPointer<CSimpleNotifier> &n : std::as_const(d->notifiers))
        delete n.data();
}

// --- geometry ----------------------------------------------------------------------------------

int CGrid::rows() const { return int(d->rows.size()); }
int CGrid::cols() const { return int(d->columns.size()); }

// Indexes outside the list read as 0 instead of failing.
int CGrid::cellWidth(int i) const { return i >= 0 && i < cols() ? d->columns[i].cellSize : 0; }
int CGrid::cellHeight(int i) const { return i >= 0 && i < rows() ? d->rows[i].cellSize : 0; }
int CGrid::gridWidth(int i) const { return i >= 0 && i < cols() ? d->columns[i].gridThickness : 0; }
int CGrid::gridHeight(int i) const { return i >= 0 && i < rows() ? d->rows[i].gridThickness : 0; }

// Indexes outside the list are ignored; the setters neither relayout nor repaint.
void CGrid::setCellWidth(int i, int v)
{
    if (i >= 0 && i < cols())
        d->columns[i].cellSize = v;
}
void CGrid::setCellHeight(int i, int v)
{
    if (i >= 0 && i < rows())
        d->rows[i].cellSize = v;
}
void CGrid::setGridWidth(int i, int v)
{
    if (i >= 0 && i < cols())
        d->columns[i].gridThickness = v;
}
void CGrid::setGridHeight(int i, int v)
{
    if (i >= 0 && i < rows())
        d->rows[i].gridThickness = v;
}

namespace {

int leadingSum(const QVector<CCellProp> &list, int i)
{
    int sum = 0;
    const int end = std::min<int>(i, int(list.size()));
    for (int k = 0; k < end; ++k)
        sum += list[k].cellSize + list[k].gridThickness;
    return sum;
}

// A pixel inside cell i gives i; a pixel on the line after cell i gives i + 1; past the end gives
// the count, and a negative pixel gives 0.
int firstIndexBeyond(const QVector<CCellProp> &list, int pixel)
{
    int right = 0;
    for (int i = 0; i < list.size(); ++i) {
        right += list[i].cellSize;
        if (pixel < right)
            return i;
        right += list[i].gridThickness;
    }
    return int(list.size());
}

} // namespace

// Index 0 and below start at pixel 0.
int CGrid::cellLeft(int i) const { return i <= 0 ? 0 : leadingSum(d->columns, i); }
int CGrid::cellRight(int i) const { return cellLeft(i) + cellWidth(i); }
int CGrid::cellTop(int i) const { return i <= 0 ? 0 : leadingSum(d->rows, i); }
int CGrid::cellBottom(int i) const { return cellTop(i) + cellHeight(i); }
// The extent ends at the last cell's right edge, so the last line's thickness is not part of it.
int CGrid::gridWidth() const { return cellRight(cols() - 1); }
int CGrid::gridHeight() const { return cellBottom(rows() - 1); }
int CGrid::pixelToIndexX(int x) const { return firstIndexBeyond(d->columns, x); }
int CGrid::pixelToIndexY(int y) const { return firstIndexBeyond(d->rows, y); }

void CGrid::index2PixelRect(const QPoint &cell, QRect &rect) const
{
    rect.setLeft(cellLeft(cell.x()));
    rect.setRight(cellRight(cell.x()));
    rect.setTop(cellTop(cell.y()));
    rect.setBottom(cellBottom(cell.y()));
}

// The widget is sized to the grid's extent.
void CGrid::initGridArea() { resize(gridWidth(), gridHeight()); }

void CGrid::initDefaultStyle()
{
    // Column lines alternate 1 and 2 pixels, starting with 1 at index 0; every row line is 2
    // pixels.
    for (int i = 0; i < cols(); ++i)
        d->columns[i] = {CCellProp::s_defaultCellSize, (i % 2 == 0) ? 1 : 2};
    for (CCellProp &row : d->rows)
        row = {CCellProp::s_defaultCellSize, 2};
}

// setHorCount sets the number of rows (setVerCount the columns); a negative count gives 0, and
// resize keeps the existing entries.
void CGrid::setHorCount(int count)
{
    d->rows.resize(std::max(0, count));
    // Without given sizes, every row and column returns to the default style, not only the new
    // ones.
    if (!d->sizesGiven)
        initDefaultStyle();
    initGridArea();
    update();
}

void CGrid::setVerCount(int count)
{
    d->columns.resize(std::max(0, count));
    if (!d->sizesGiven)
        initDefaultStyle();
    initGridArea();
    update();
}

// Entry k of the list takes item k. An empty, out-of-limits or missing item takes the default,
// items beyond the list are ignored, and "12abc" reads as 12.
void CGrid::applySizeList(const QString &text, bool columns, bool cellSize)
{
    // Set even for an empty list, which then resets every size to its default.
    d->sizesGiven = true;
    QVector<CCellProp> &list = columns ? d->columns : d->rows;
    const int minimum = !cellSize ? CCellProp::s_minGridThickness
                        : columns ? CCellProp::s_minCellWidth
                                  : CCellProp::s_minCellHeight;
    const int maximum = !cellSize ? CCellProp::s_maxGridThickness
                        : columns ? CCellProp::s_maxCellWidth
                                  : CCellProp::s_maxCellHeight;
    const int fallback = cellSize ? CCellProp::s_defaultCellSize : CCellProp::s_defaultGridThickness;
    // Empty parts are kept so positions count: "24,,30" sets entry 2 to 30 and entry 1 to the
    // default.
    const QStringList items = text.split(CGrid_PD::s_regexCommaDelim, Qt::KeepEmptyParts);
    for (int k = 0; k < list.size(); ++k) {
        int value = fallback;
        // leadingInt gives 0 for text without digits, which then falls back unless 0 is within the
        // limits.
        if (k < items.size() && !items[k].isEmpty()) {
            value = leadingInt(items[k]);
            if (value < minimum || value > maximum)
                value = fallback;
        }
        (cellSize ? list[k].cellSize : list[k].gridThickness) = value;
    }
    initGridArea();
    update();
}

void CGrid::setCellWidths(const QString &text)
{
    d->cellWidthText = text;
    applySizeList(text, true, true);
}
void CGrid::setCellHeights(const QString &text)
{
    d->cellHeightText = text;
    applySizeList(text, false, true);
}
void CGrid::setGridWidths(const QString &text)
{
    d->gridWidthText = text;
    applySizeList(text, true, false);
}
void CGrid::setGridHeights(const QString &text)
{
    d->gridHeightText = text;
    applySizeList(text, false, false);
}

// Rectangles are appended; rectangles from earlier calls stay.
void CGrid::setDisabledRects(const QString &text)
{
    d->disabledRectText = text;
    const QStringList items = text.split(CGrid_PD::s_regexSemicolonDelim);
    // "(1,2,3,1); (0,0,1,1)" disables columns 1 … 3 of row 2 and cell (0, 0).
    for (QString item : items) {
        // Blanks removed, so "( 1, 2,3,1)" is accepted.
        item.remove(CGrid_PD::s_regexWhitespace);
        if (!matchesAtStart(CGrid_PD::s_regexRect, item))
            continue;
        item.remove(u'(');
        item.remove(u')');
        const QStringList numbers = item.split(CGrid_PD::s_regexCommaDelim);
        // Trailing text can add parts: "(1,2,3,4),5" becomes five numbers and is skipped.
        if (numbers.size() != 4)
            continue;
        int v[4];
        bool good = true;
        for (int k = 0; k < 4 && good; ++k) {
            v[k] = numbers[k].toInt(&good);
            good = good && v[k] >= 0 && v[k] <= kMaxRectCoordinate;
        }
        if (!good)
            continue;
        const int x = v[0], y = v[1], w = v[2], h = v[3];
        // A width or height of 0 gives an empty rectangle that disables nothing.
        d->disabledCells.append(QRect(QPoint(x, y), QPoint(x + w - 1, y + h - 1)));
        // From the first cell's left edge to just before the next cell's, so the lines inside the
        // rectangle turn grey too.
        d->disabledPixels.append(QRect(QPoint(cellLeft(x), cellTop(y)), QPoint(cellLeft(x + w) - 1, cellTop(y + h) - 1)));
    }
    update();
}

// Column first, then row, the reverse of connectionChange and valueAt.
bool CGrid::isCellDisabled(int column, int row) const
{
    return std::any_of(d->disabledCells.cbegin(), d->disabledCells.cend(),
                       [&](const QRect &r) { return r.contains(column, row); });
}

QPoint CGrid::cursorCell() const { return d->cursorCell; }
bool CGrid::cursorShown() const { return d->cursorShown; }
int CGrid::pendingAutoUpdates() const { return d->autoUpdateCount; }

// --- properties --------------------------------------------------------------------------------

QPixmap CGrid::ballImg() const { return d->ballImage; }

void CGrid::setBallImg(const QPixmap &image)
{
    d->ballImage = image;
    // The heuristic mask takes a colour from a corner and makes the matching border pixels
    // transparent.
    if (!d->ballImage.isNull())
        d->ballImage.setMask(d->ballImage.createHeuristicMask(true));
    update();
}

int CGrid::groupIndexStart() const { return d->firstGroupIndex; }
void CGrid::setGroupIndexStart(int first) { d->firstGroupIndex = first; }
QString CGrid::cellWidths() const { return d->cellWidthText; }
QString CGrid::cellHeights() const { return d->cellHeightText; }
QString CGrid::gridWidths() const { return d->gridWidthText; }
QString CGrid::gridHeights() const { return d->gridHeightText; }
QString CGrid::bitOrder() const { return d->bitOrderText; }
QString CGrid::disabledRects() const { return d->disabledRectText; }
int CGrid::cursorThickness() const { return d->cursorThickness; }

// Values outside 2 … 9 are ignored.
void CGrid::setCursorThickness(int thickness)
{
    if (thickness >= 2 && thickness <= 9)
        d->cursorThickness = thickness;
}

CGrid::GridOrientation CGrid::orientation() const { return d->orientation; }
void CGrid::setOrientation(GridOrientation orientation)
{
    if (orientation == ChannelsDown || orientation == ChannelsAcross)
        d->orientation = orientation;
}
bool CGrid::valueAsBitMask() const { return d->valueAsBitMask; }
void CGrid::setValueAsBitMask(bool on) { d->valueAsBitMask = on; }
bool CGrid::autoUpdates() const { return d->autoUpdates; }
void CGrid::setAutoUpdates(bool on) { d->autoUpdates = on; }
void CGrid::setAllFieldIndex(int field) { d->allFieldIndex = field; }
void CGrid::setChangeOperationCancelled(bool cancelled) { d->changeCancelled = cancelled; }
bool CGrid::changeOperationCancelled() const { return d->changeCancelled; }
void CGrid::setAltChannelThreshold(unsigned short threshold) { d->altChannelThreshold = threshold; }
void CGrid::removeFieldRange(int first, int last) { d->fieldRanges.removeRange(first, last); }

// swapChannels(1, 5, 2, 6) maps channel 1 to 2 and 2 to 1, and value 5 to 6 and 6 to 5; a later
// insert with the same key replaces an earlier one.
void CGrid::swapChannels(unsigned a, unsigned b, unsigned c, unsigned dd)
{
    d->channelSwap.insert(a, c);
    d->channelSwap.insert(c, a);
    d->valueSwap.insert(b, dd);
    d->valueSwap.insert(dd, b);
}

// Items look like "first,last:b0,b1,…" separated by ';'; blocks are appended and earlier ones
// kept.
void CGrid::setBitOrder(const QString &text)
{
    d->bitOrderText = text;
    QString compact = text;
    compact.remove(CGrid_PD::s_regexWhitespace);
    const QStringList items = compact.split(CGrid_PD::s_regexSemicolonDelim);
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        const QStringList parts = item.split(CGrid_PD::s_regexColonDelim);
        // Needs exactly one colon and two leading numbers.
        if (parts.size() != 2 || !matchesAtStart(CGrid_PD::s_regexNumberPair, item))
            continue;
        const QStringList channels = parts[0].split(CGrid_PD::s_regexCommaDelim);
        if (channels.size() != 2)
            continue;
        bool okFirst = false;
        bool okLast = false;
        TBitOrderBlock block;
        block.firstChannel = channels[0].toInt(&okFirst);
        block.lastChannel = channels[1].toInt(&okLast);
        if (!okFirst || !okLast)
            continue;
        // Fields without a given bit keep their own index.
        for (int k = 0; k < s_nMemApiBits; ++k)
            block.order[k] = k;
        const QStringList bits = parts[1].split(CGrid_PD::s_regexCommaDelim);
        for (int k = 0; k < bits.size() && k < s_nMemApiBits; ++k) {
            bool ok = false;
            const int bit = bits[k].toInt(&ok);
            // "0,7:3,x,1" sends field 0 to bit 3, keeps field 1 on bit 1 and sends field 2 to bit
            // 1.
            block.order[k] = ok && bit >= 0 && bit < s_nMemApiBits ? bit : k;
        }
        // The first block covering a channel wins in getMemApiBitMask.
        d->bitOrder.append(block);
    }
}

// --- axis mapping ------------------------------------------------------------------------------

int CGrid::channels() const { return d->orientation == ChannelsAcross ? cols() : rows(); }
int CGrid::fields() const { return d->orientation == ChannelsAcross ? rows() : cols(); }
int CGrid::getChannelIndex(int row, int column) const { return d->orientation == ChannelsAcross ? column : row; }
int CGrid::getFieldIndex(int row, int column) const { return d->orientation == ChannelsAcross ? row : column; }
int CGrid::getGridRow(int channel, int field) const { return d->orientation == ChannelsAcross ? field : channel; }
int CGrid::getGridCol(int channel, int field) const { return d->orientation == ChannelsAcross ? channel : field; }

bool CGrid::cellInGrid(int row, int column) const { return row >= 0 && row < rows() && column >= 0 && column < cols(); }

// --- reading -----------------------------------------------------------------------------------

int CGrid::fieldToValue(int field) const { return d->fieldRanges.lookupValue(field); }

// The first block covering the channel picks the bit; otherwise the bit equals the field. Example:
// order[2] = 5 with a first index of 1 gives 0x20.
std::uint32_t CGrid::getMemApiBitMask(int channel, int field) const
{
    int bit = field;
    for (const TBitOrderBlock &block : std::as_const(d->bitOrder)) {
        if (block.firstChannel <= channel && channel <= block.lastChannel) {
            // Within a block, a field outside 0 … s_nMemApiBits − 1 has no bit.
            if (field < 0 || field >= s_nMemApiBits)
                return 0;
            bit = block.order[field];
            break;
        }
    }
    // In 64 bits, a large first index cannot overflow; a bit outside the word gives mask 0.
    const qint64 numbered = qint64(bit) + d->firstGroupIndex - 1;
    return numbered >= 0 && numbered < s_nMemApiBits ? std::uint32_t(1) << numbered : 0;
}

// One address serves every channel directly. With several, the entry whose offset … offset + count
// − 1 holds the channel is used, scaled by count / (channels − offset).
const IMemAPI::TSingleAddress *CGrid::lookupAddress(int channel, int *parameterChannel) const
{
    const IMemAPI::TCompleteAddress &parsed = parsedAddress();
    if (parsed.count <= 0 || !parsed.entries || !parameterChannel)
        return nullptr;
    // A single entry passes the channel through unchanged.
    if (parsed.count == 1) {
        *parameterChannel = channel;
        return &parsed.entries[0];
    }
    for (int i = 0; i < parsed.count; ++i) {
        const IMemAPI::TSingleAddress &entry = parsed.entries[i];
        if (entry.offset <= channel && channel < entry.offset + entry.count) {
            int result = channel - entry.offset;
            const int span = channels() - entry.offset;
            // 16 channels with an entry at offset 8, count 16: stride 2, so channel 10 uses
            // parameter channel 4. A count below the span gives stride 0, and the channel stays
            // unscaled.
            const int stride = span > 0 ? entry.count / span : 0;
            if (stride != 0)
                result *= stride;
            *parameterChannel = result;
            return &entry;
        }
    }
    *parameterChannel = -1;
    // No entry covers the channel: the result is null and the parameter channel −1.
    return nullptr;
}

// The alternative offset applies only when not suppressed, when the value is at or above the
// threshold and when the element has one.
int CGrid::multiAddressOffset(short element, int value, bool noAlternate) const
{
    if (!noAlternate && value >= d->altChannelThreshold && d->altOffsets.contains(element))
        return d->altOffsets.value(element);
    return d->offsets.value(element, 0);
}

unsigned CGrid::swappedChannel(unsigned channel) const { return d->channelSwap.value(channel, channel); }

// Reports whether the cell is on; *found tells whether the cell had an address at all.
bool CGrid::cellState(int row, int column, TParamInfo *info, bool *found) const
{
    *found = false;
    if (!m_memAPI)
        return false;
    const int ch = getChannelIndex(row, column);
    const int v = fieldToValue(getFieldIndex(row, column));
    bool on = false;
    TParamInfo record;
    if (d->multiAddresses.isEmpty()) {
        int parameterChannel = -1;
        const IMemAPI::TSingleAddress *a = lookupAddress(ch, &parameterChannel);
        if (!a)
            return false;
        const int current = m_memAPI->MAPI_getIndParam(a->element, a->param, short(parameterChannel), false);
        // Bit mode: on when the field's bit is set. Value mode: on when the parameter holds field
        // + 1.
        if (d->valueAsBitMask)
            on = (std::uint32_t(current) & getMemApiBitMask(ch, v)) != 0;
        else
            on = qint64(current) == qint64(v) + 1;
        record = {a->element, std::int16_t(parameterChannel), a->param, current};
    } else {
        // Multi-address mode: the field value picks the address, and values beyond the list have
        // none.
        if (v < 0 || v >= d->multiAddresses.size())
            return false;
        const IMemAPI::TSingleAddress &a = d->multiAddresses[v];
        const int current = m_memAPI->MAPI_getIndParam(a.element, a.param, a.channel, false);
        const unsigned c = swappedChannel(unsigned(ch));
        // On when the parameter holds the swapped channel plus its offset: offset 1 and channel 3
        // need 4.
        on = qint64(current) == qint64(c) + multiAddressOffset(a.element, int(c), false);
        record = {a.element, a.channel, a.param, current};
    }
    *found = true;
    if (info)
        *info = record;
    return on;
}

// Cells without an address read as off.
bool CGrid::valueAt(int row, int column, TParamInfo *info) const
{
    bool found = false;
    return cellState(row, column, info, &found);
}

// −1 without a memory API or an address; otherwise the parameter mapped through valueSwap, minus
// the offset.
int CGrid::getValue(int index, bool noAlternate) const
{
    if (!m_memAPI)
        return -1;
    int value = 0;
    int offset = 0;
    if (!d->multiAddresses.isEmpty()) {
        if (index < 0 || index >= d->multiAddresses.size())
            return -1;
        const IMemAPI::TSingleAddress &a = d->multiAddresses[index];
        offset = multiAddressOffset(a.element, index, noAlternate);
        value = m_memAPI->MAPI_getIndParam(a.element, a.param, a.channel, false);
    } else {
        int parameterChannel = -1;
        const IMemAPI::TSingleAddress *a = lookupAddress(index, &parameterChannel);
        if (!a)
            return -1;
        value = m_memAPI->MAPI_getIndParam(a->element, a->param, short(parameterChannel), false);
    }
    // valueSwap applies before the offset is subtracted.
    return int(d->valueSwap.value(unsigned(value), unsigned(value))) - offset;
}

// --- configuration needing the memory API ------------------------------------------------------

void CGrid::appendAddress(short element, short param, short channel, int offset, int altOffset)
{
    // Without a memory API nothing is recorded.
    if (!m_memAPI)
        return;
    IMemAPI::TSingleAddress a;
    a.element = element;
    a.channel = channel;
    a.param = param;
    d->multiAddresses.append(a);
    // Registers this address's observer key, so memory changes to it reach the grid.
    registerObserverKey(IMemAPI::observerKey(element, param, channel));
    d->offsets.insert(element, offset);
    // An altOffset of 0 or less leaves the element on its normal offset for every value.
    if (altOffset > 0)
        d->altOffsets.insert(element, altOffset);
}

// --- changing ----------------------------------------------------------------------------------

void CGrid::copyCell(QDataStream &stream, int row, int column) { copyParameters(stream, wordKey(row, column)); }

// Toggles one cell. Cells outside the grid or disabled, a missing memory API, or a stopped main
// thread are ignored.
void CGrid::connectionChange(int row, int column, bool withUndo)
{
    if (!cellInGrid(row, column) || isCellDisabled(column, row) || !m_memAPI || !NS_Utilities::mainThreadRunning())
        return;
    const int ch = getChannelIndex(row, column);
    const int v = fieldToValue(getFieldIndex(row, column));
    // Clicking the "all" field itself.
    const bool allCase = d->allFieldIndex >= 0 && v == d->allFieldIndex;
    short element = -1, param = -1, parameterChannel = -1;
    bool wasOn = false;
    std::uint32_t newValue = 0;

    if (d->multiAddresses.isEmpty()) {
        int pc = -1;
        const IMemAPI::TSingleAddress *a = lookupAddress(ch, &pc);
        if (!a)
            return;
        element = a->element;
        param = a->param;
        parameterChannel = short(pc);
        std::uint32_t current = std::uint32_t(m_memAPI->MAPI_getIndParam(element, param, parameterChannel, false));
        if (d->valueAsBitMask) {
            const std::uint32_t mask = getMemApiBitMask(ch, v);
            // With allFieldIndex 0, first index 1 and no bit order: clicking field 2 when only bit
            // 0 is set clears it, giving 0b100; clicking field 0 when 0b110 is set gives 0b1.
            // "All" and single fields exclude each other.
            if (allCase)
                current &= d->allFieldIndex < s_nMemApiBits ? std::uint32_t(1) << d->allFieldIndex : 0u;
            else if (d->allFieldIndex >= 0)
                current &= ~getMemApiBitMask(ch, d->allFieldIndex);
            wasOn = (current & mask) != 0;
            newValue = current ^ mask;
        } else {
            // Value mode: wasOn means any field is set, not necessarily this one.
            wasOn = current > 0;
            // Field 3: a parameter holding 4 is cleared to 0; any other value becomes 4.
            newValue = qint64(current) == qint64(v) + 1 ? 0u : std::uint32_t(v + 1);
        }
    } else {
        if (v < 0 || v >= d->multiAddresses.size())
            return;
        const IMemAPI::TSingleAddress &a = d->multiAddresses[v];
        element = a.element;
        param = a.param;
        parameterChannel = a.channel;
        const int current = m_memAPI->MAPI_getIndParam(element, param, parameterChannel, false);
        wasOn = current != 0;
        const unsigned c = swappedChannel(unsigned(ch));
        const int offset = multiAddressOffset(element, int(c), false);
        // Offset 1, channel 3: a value of 4 clears to 0; anything else becomes 4. wasOn only
        // checks for nonzero.
        newValue = current != 0 && qint64(current) - offset == qint64(c) ? 0u : std::uint32_t(c + unsigned(offset));
    }

    // Only a receiver running inside the emit, such as one connected directly, can cancel in time.
    emit aboutToChangeValue(this, ch, v, int(newValue));
    if (d->changeCancelled) {
        // Reset, so one cancellation stops only this change.
        d->changeCancelled = false;
        return;
    }

    // The record holds the value before the change; it becomes an undo step only once the write
    // succeeded, so a refused write leaves the undo list as it was.
    std::unique_ptr<QBuffer> undo;
    // copyCell captures the cell's record before the write changes it.
    if (withUndo) {
        undo = std::make_unique<QBuffer>();
        undo->open(QIODevice::WriteOnly);
        QDataStream out(undo.get());
        copyCell(out, row, column);
        undo->close();
    }
    const HRes written = m_memAPI->MAPI_setIndParam(element, param, parameterChannel, int(newValue),
                                                    m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    if (written < 0)
        return;
    if (undo)
        m_memAPI->MAPI_pushUndoObject(undo.release());
    // Reports the opposite of wasOn as the cell's new state.
    emit patchUpdated(row, column, !wasOn);
    update();
}

// Bad input still repaints. One undo record covers the whole field, so the write to every channel
// undoes as one step.
void CGrid::setAllChannelsForField(int field, bool on)
{
    if (!m_memAPI || !NS_Utilities::mainThreadRunning() || field < 0 || field >= fields()) {
        update();
        return;
    }
    // Disabled cells are neither recorded nor written.
    auto undo = std::make_unique<QBuffer>();
    undo->open(QIODevice::WriteOnly);
    {
        QDataStream out(undo.get());
        for (int ch = 0; ch < channels(); ++ch) {
            const int row = getGridRow(ch, field);
            const int column = getGridCol(ch, field);
            if (!isCellDisabled(column, row))
                copyCell(out, row, column);
        }
    }
    // The dirty flags are read once and shared by every write.
    const unsigned int flags = m_memAPI->MAPI_dirtyAllFlags();
    for (int ch = 0; ch < channels(); ++ch) {
        const int row = getGridRow(ch, field);
        const int column = getGridCol(ch, field);
        if (isCellDisabled(column, row))
            continue;
        int parameterChannel = -1;
        const IMemAPI::TSingleAddress *a = lookupAddress(ch, &parameterChannel);
        if (!a)
            continue;
        const std::uint32_t current =
            std::uint32_t(m_memAPI->MAPI_getIndParam(a->element, a->param, short(parameterChannel), false));
        const std::uint32_t mask = getMemApiBitMask(ch, field);
        const std::uint32_t value = on ? current | mask : current & ~mask;
        m_memAPI->MAPI_setIndParam(a->element, a->param, short(parameterChannel), int(value), flags,
                                   IMemAPI::kPostSend);
        emit patchUpdated(row, column, on);
    }
    undo->close();
    m_memAPI->MAPI_pushUndoObject(undo.release());
    update();
}

// Writes −1 (all bits) or 0 to the channel's parameter, without undo. patchUpdated is sent for
// every field even when no write took place.
void CGrid::setAllFieldsForChannel(int channel, int on)
{
    if (m_memAPI && NS_Utilities::mainThreadRunning()) {
        int parameterChannel = -1;
        if (const IMemAPI::TSingleAddress *a = lookupAddress(channel, &parameterChannel))
            m_memAPI->MAPI_setIndParam(a->element, a->param, short(parameterChannel), on ? -1 : 0,
                                       m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    }
    // Any nonzero `on` counts as on.
    for (int f = 0; f < fields(); ++f)
        emit patchUpdated(getGridRow(channel, f), getGridCol(channel, f), on != 0);
    update();
}

// Each channel is zeroed on its own, without undo.
void CGrid::clearAll()
{
    for (int ch = 0; ch < channels(); ++ch)
        setAllFieldsForChannel(ch, 0);
}

// The whole row is recorded as one undo step first. Each cell that is on is then toggled off
// without an undo record of its own.
void CGrid::clearRow(int row)
{
    if (!m_memAPI || row < 0 || row >= rows())
        return;
    auto undo = std::make_unique<QBuffer>();
    undo->open(QIODevice::WriteOnly);
    {
        QDataStream out(undo.get());
        for (int column = 0; column < cols(); ++column)
            copyCell(out, row, column);
    }
    undo->close();
    m_memAPI->MAPI_pushUndoObject(undo.release());
    // Disabled cells were recorded but are skipped by connectionChange.
    for (int column = 0; column < cols(); ++column)
        if (valueAt(row, column))
            connectionChange(row, column, false);
}

// --- binding -----------------------------------------------------------------------------------

void CGrid::connectMemAPI()
{
    // Nothing is done until the memory API is ready and present.
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silent, 0);
    // Registered only once, however often the grid connects.
    if (!d->ownKeyRegistered) {
        registerObserverKey(IMemAPI::observerKey(element, param, channel));
        d->ownKeyRegistered = true;
    }
    // Notifiers are rebuilt on every connect.
    if (d->autoUpdates)
        setupAutoUpdate();
    initGridArea();
    update();
}

void CGrid::disconnectMemAPI()
{
    // Unregisters only what was registered; the flags are cleared in every case, so the next
    // connect registers again.
    if (m_connected && memAPIReady() && m_memAPI && d->ownKeyRegistered)
        m_memAPI->MAPI_unregisterObserver(this, IMemAPI::observerKey(element, param, channel));
    d->ownKeyRegistered = false;
    m_connected = false;
}

// Old notifiers go first. Each channel with an address gets one notifier on its parameter channel,
// calling onAutoUpdate; channels without an address get none.
void CGrid::setupAutoUpdate()
{
    for (const QPointer<CSimpleNotifier> &n : std::as_const(d->notifiers))
        delete n.data();
    d->notifiers.clear();
    for (int ch = 0; ch < channels(); ++ch) {
        int parameterChannel = -1;
        const IMemAPI::TSingleAddress *a = lookupAddress(ch, &parameterChannel);
        if (!a)
            continue;
        IMemAPI::TSingleAddress address = *a;
        address.channel = std::int16_t(parameterChannel);
        CSimpleNotifier *n = CSimpleNotifier::Create(*m_memAPI, this, &address, 0, SLOT(onAutoUpdate()));
        // An assignment without a named address may leave the notifier unconnected although its
        // address is complete: it must still watch its channel.
        if (n && !n->isConnected() && n->memAPIReady()) {
            n->setMemAPI(m_memAPI);
            n->setConnected(true);
            n->connectMemAPI();
        }
        d->notifiers.append(n);
    }
}

void CGrid::process(const quint8 *data, int kind, quint32 flags)
{
    if (!m_connected || !memAPIReady() || !m_memAPI)
        return;
    // Off the main thread the event goes to MAPI_postObserverEvent instead of being handled here.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // The cell comes packed as wordKey packs it: row high, column low.
    const int row = int(flags >> 16);
    const int column = int(flags & 0xFFFFu);
    TParamInfo record;
    bool found = false;
    cellState(row, column, &record, &found);
    // For copy and paste, `data` points to a QDataStream.
    auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data));
    switch (kind) {
    case kRefresh:
        update();
        break;
    case kPaste:
        if (stream) {
            // The pasted record names its own address, which need not be this cell's.
            const TParamInfoReader pasted(stream);
            // A cut-short record is dropped; the memory API checks the address itself.
            if (stream->status() == QDataStream::Ok)
                m_memAPI->MAPI_setIndParam(pasted.element, pasted.param, pasted.channel, pasted.value,
                                           m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
            update();
        }
        break;
    case kCopy:
        // A cell without an address has no record: writing a blank one would let an undo step
        // overwrite parameter 0 of element 0.
        if (stream && found)
            TParamInfoWriter(record, stream);
        break;
    default:
        break;
    }
}

void CGrid::onAutoUpdate()
{
    // The first notification schedules one repaint in 10 ms; those arriving before it only count,
    // so 32 changing channels still cause one repaint.
    if (++d->autoUpdateCount == 1)
        QTimer::singleShot(10, this, &CGrid::onUpdate);
}

void CGrid::onUpdate()
{
    // Reset before painting, so a notification during the repaint schedules a new one.
    d->autoUpdateCount = 0;
    // repaint() paints at once instead of queueing an update.
    repaint();
}

// --- painting ----------------------------------------------------------------------------------

void CGrid::drawLineCursor(QPainter &painter, const QColor &colour, int column, int row, bool horizontal,
                           bool vertical, bool fullCell)
{
    // Each line is centred in its cell: a height of 20 with thickness 3 starts 8 pixels below the
    // cell's top.
    if (horizontal) {
        const int t = fullCell ? cellHeight(row) : d->cursorThickness;
        painter.fillRect(QRect(0, cellTop(row) + (cellHeight(row) - t) / 2, width(), t), colour);
    }
    if (vertical) {
        const int t = fullCell ? cellWidth(column) : d->cursorThickness;
        painter.fillRect(QRect(cellLeft(column) + (cellWidth(column) - t) / 2, 0, t, height()), colour);
    }
}

void CGrid::repaintScreenPrimitive(QPainter &painter)
{
    // White everywhere first, which the opaque-paint attribute requires.
    painter.fillRect(rect(), Qt::white);
    // Grey areas come before the cursor and the lines, so both are drawn over them.
    for (const QRect &r : std::as_const(d->disabledPixels))
        painter.fillRect(r, kDisabledColour);
    // The cursor comes before the grid lines, so the lines stay on top.
    if (d->cursorShown)
        drawLineCursor(painter, Qt::red, d->cursorCell.x(), d->cursorCell.y(), true, true, false);
    // Grid lines as filled rows and columns of whole logical pixels: a line drawn with a pen would
    // straddle two device pixels on a high-density screen.
    for (int i = 0; i < cols(); ++i)
        painter.fillRect(QRect(cellRight(i), 0, gridWidth(i), height()), kGridLineColour);
    for (int j = 0; j < rows(); ++j)
        painter.fillRect(QRect(0, cellBottom(j), width(), gridHeight(j)), kGridLineColour);
    // Without a ball image or a memory API, no state is shown.
    if (d->ballImage.isNull() || !m_memAPI)
        return;
    const QSize ball = NS_Utilities::cellSize(d->ballImage, QSize(1, 1)); // centred in logical pixels
    const int w = ball.width();
    const int h = ball.height();
    // Balls are centred: a cell spanning 0 … 20 with a 10-pixel ball draws it at 5. Each painted
    // cell queries the memory API.
    for (int i = 0; i < cols(); ++i)
        for (int j = 0; j < rows(); ++j)
            if (!isCellDisabled(i, j) && valueAt(j, i))
                painter.drawPixmap((cellLeft(i) + cellRight(i)) / 2 - w / 2, (cellTop(j) + cellBottom(j)) / 2 - h / 2,
                                   d->ballImage);
}

void CGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    repaintScreenPrimitive(painter);
}

// --- cursor and input --------------------------------------------------------------------------

void CGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Outside the grid, the index is one past the last cell.
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const int column = pixelToIndexX(at.x());
    const int row = pixelToIndexY(at.y());
    // cursorMoved is sent only when the cell changes, not on every move.
    if (column != d->cursorCell.x() || row != d->cursorCell.y()) {
        d->cursorCell = QPoint(column, row);
        emit cursorMoved(column, row);
        update();
    }
}

void CGrid::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave any pending press untouched.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    d->pressCell = QPoint(pixelToIndexX(at.x()), pixelToIndexY(at.y()));
}

void CGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QPoint cell(pixelToIndexX(at.x()), pixelToIndexY(at.y()));
    // The press is consumed. Only a release in the same cell as the press toggles it, so dragging
    // out cancels.
    const QPoint pressed = std::exchange(d->pressCell, QPoint(-1, -1));
    if (cell == pressed)
        connectionChange(cell.y(), cell.x(), true);
}

void CGrid::moveLineCursor(int dx, int dy)
{
    // Kept inside the grid; with no columns or rows it stays at 0.
    const int column = std::clamp(d->cursorCell.x() + dx, 0, std::max(0, cols() - 1));
    const int row = std::clamp(d->cursorCell.y() + dy, 0, std::max(0, rows() - 1));
    d->cursorCell = QPoint(column, row);
    emit cursorMoved(column, row);
    // Keyboard moves send both signals; mouse moves send only cursorMoved.
    emit kbCursorMoved(column, row);
    update();
}

void CGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveLineCursor(-1, 0);
        break;
    case Qt::Key_Right:
        moveLineCursor(1, 0);
        break;
    case Qt::Key_Up:
        moveLineCursor(0, -1);
        break;
    case Qt::Key_Down:
        moveLineCursor(0, 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The keyboard toggles the cursor cell (x is the column, y the row) with undo.
        connectionChange(d->cursorCell.y(), d->cursorCell.x(), true);
        break;
    default:
        break;
    }
    // Every key is accepted, handled or not, so none reaches the parent.
    event->accept();
}

void CGrid::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Entering shows the cursor both now and after reactivation.
    d->cursorShown = d->cursorShownWhenActive = true;
    update();
}

void CGrid::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Leaving hides it and clears the remembered state too.
    d->cursorShown = d->cursorShownWhenActive = false;
    emit cursorOff();
    update();
}

void CGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Deactivation remembers the cursor's visibility and hides it.
    if (!isActiveWindow()) {
        d->cursorShownWhenActive = d->cursorShown;
        d->cursorShown = false;
    } else {
        // Reactivation restores it, but if the mouse left meanwhile it stays hidden and cursorOff
        // is sent.
        d->cursorShown = d->cursorShownWhenActive;
        if (d->cursorShown && !underMouse()) {
            d->cursorShown = false;
            emit cursorOff();
        }
        d->cursorShownWhenActive = d->cursorShown;
    }
    update();
}
