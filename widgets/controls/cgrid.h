// CGrid and CCellProp: a table of ball cells bound to many parameters, one axis channels, the other fields.
#pragma once

#include "memapi/imemapi.h"
#include "memapi/tmemproxy.h"
#include "memapi/tparaminfo.h"
#include "widgets/widgets_global.h"

#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>

class QPainter;
struct CGrid_PD;

// The size of one column (its width) or one row (its height) and the thickness of the grid lines
// drawn after it.
class KALO_WIDGETS_EXPORT CCellProp
{
public:
    static constexpr int s_defaultCellSize = 13;
    static constexpr int s_defaultGridThickness = 1;
    static constexpr int s_minGridThickness = 1;
    static constexpr int s_maxGridThickness = 10;
    static constexpr int s_minCellWidth = 2;
    static constexpr int s_minCellHeight = 2;
    // Widths go beyond the height limit: forms give columns of 60 pixels ("20,,60").
    static constexpr int s_maxCellWidth = 100;
    static constexpr int s_maxCellHeight = 50;

    int cellSize = s_defaultCellSize;
    int gridThickness = s_defaultGridThickness;
};

// A grid of square cells; a cell shows the ball image when the parameter state it stands for is
// on. ChannelsAcross: columns are channels and rows fields; ChannelsDown the reverse.
//
// Cells map to parameters in one of two ways:
// - single-address mode (no appendAddress made): the parsed named address serves every channel
//   (one entry: parameter channel = grid channel; several: the entry whose offset/count covers the
//   channel). A bit-mask grid (valueAsBitMask) lights a cell when its field's bit is set in the
//   channel's word; a value grid when the word equals field value + 1.
// - multi-address mode (patch grids): appendAddress gives one parameter per field value; a cell is
//   on when that parameter holds the channel plus the element's offset (the alternate offset for
//   channels at or above the threshold), after the channel swap map.
//
// A click (press and release on the same cell) or Return, Enter or Space on the cursor cell
// toggles one cell (connectionChange): receivers of aboutToChangeValue may veto with
// setChangeOperationCancelled(true); an enabled undo step is pushed only once the write succeeded.
// Cells inside a disabled rectangle never change by input or setAllChannelsForField.
//
// Threads: GUI thread only, except process, which the memory API's worker may call; it then only
// posts one refresh to the GUI thread. The grid takes no lock of its own. The memory API must
// outlive the grid; the grid unregisters every observer key first thing in its destructor.
class KALO_WIDGETS_EXPORT CGrid : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap ballImg READ ballImg WRITE setBallImg)
    Q_PROPERTY(int horCount READ horCount WRITE setHorCount)
    Q_PROPERTY(int verCount READ verCount WRITE setVerCount)
    Q_PROPERTY(int groupIndexStart READ groupIndexStart WRITE setGroupIndexStart)
    Q_PROPERTY(QString cellWidths READ cellWidths WRITE setCellWidths)
    Q_PROPERTY(QString cellHeights READ cellHeights WRITE setCellHeights)
    Q_PROPERTY(QString gridWidths READ gridWidths WRITE setGridWidths)
    Q_PROPERTY(QString gridHeights READ gridHeights WRITE setGridHeights)
    Q_PROPERTY(QString bitOrder READ bitOrder WRITE setBitOrder)
    Q_PROPERTY(QString disabledRects READ disabledRects WRITE setDisabledRects)
    Q_PROPERTY(int cursorThickness READ cursorThickness WRITE setCursorThickness)
    Q_PROPERTY(GridOrientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(bool valueAsBitMask READ valueAsBitMask WRITE setValueAsBitMask)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // Holds any int, so a property written from outside cannot make an invalid value; setOrientation
    // ignores other values.
    enum GridOrientation : int { ChannelsDown = 0, ChannelsAcross = 1 };
    Q_ENUM(GridOrientation)

    // Bits of one parameter word: a bit-mask grid has at most this many fields.
    static constexpr int s_nMemApiBits = 32;

    explicit CGrid(QWidget *parent = nullptr, const char *name = nullptr);
    // Unregisters every observer key and deletes the change notifiers first.
    ~CGrid() override;

    // --- binding -----------------------------------------------------------------------------
    // Registers the grid's own address and, with auto updates, one change notifier per channel
    // that has an address; then sizes the grid and repaints. Nothing unready or without an API.
    void connectMemAPI() override;
    // Unregisters the grid's own key; then not connected.
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // --- geometry ------------------------------------------------------------------------------
    int rows() const;
    int cols() const;
    int horCount() const { return rows(); }
    int verCount() const { return cols(); }
    // Out-of-range indexes read 0 and write nothing.
    int cellWidth(int i) const;
    int cellHeight(int i) const;
    int gridWidth(int i) const;
    int gridHeight(int i) const;
    void setCellWidth(int i, int v);
    void setCellHeight(int i, int v);
    void setGridWidth(int i, int v);
    void setGridHeight(int i, int v);
    // 0 for i ≤ 0, else the cells and lines of the columns (rows) before i.
    int cellLeft(int i) const;
    int cellRight(int i) const;
    int cellTop(int i) const;
    int cellBottom(int i) const;
    // Width and height of the cells with their lines, without the lines after the last ones.
    int gridWidth() const;
    int gridHeight() const;
    // The first column (row) whose right (bottom) edge lies beyond the pixel; the count when none.
    int pixelToIndexX(int x) const;
    int pixelToIndexY(int y) const;
    void index2PixelRect(const QPoint &cell, QRect &rect) const;
    void initGridArea();
    void clearBG() {}
    // Whether cell (column, row) lies in a disabled rectangle.
    bool isCellDisabled(int column, int row) const;
    QPoint cursorCell() const;
    // Notifier reports waiting for the coalesced repaint (0 once it ran).
    int pendingAutoUpdates() const;
    bool cursorShown() const;

    // --- properties ----------------------------------------------------------------------------
    QPixmap ballImg() const;
    int groupIndexStart() const;
    QString cellWidths() const;
    QString cellHeights() const;
    QString gridWidths() const;
    QString gridHeights() const;
    QString bitOrder() const;
    QString disabledRects() const;
    int cursorThickness() const;
    GridOrientation orientation() const;
    bool valueAsBitMask() const;
    bool autoUpdates() const;

    // --- axis mapping --------------------------------------------------------------------------
    int channels() const;
    int fields() const;
    int getChannelIndex(int row, int column) const;
    int getFieldIndex(int row, int column) const;
    int getGridRow(int channel, int field) const;
    int getGridCol(int channel, int field) const;

    // --- configuration -------------------------------------------------------------------------
    // Needs the memory API (call it after the assignment): appends the parameter of the next field
    // value, observes it, and keeps offset (and altOffset when > 0) for the element.
    void appendAddress(short element, short param, short channel, int offset, int altOffset);
    void setAltChannelThreshold(unsigned short threshold);
    // Removes field values first … last from the field numbering; nothing when last < first.
    void removeFieldRange(int first, int last);
    // Channel a is written as c and c as a; read value b shows as d and d as b.
    void swapChannels(unsigned a, unsigned b, unsigned c, unsigned d);
    void setAutoUpdates(bool on);
    void setChangeOperationCancelled(bool cancelled);
    bool changeOperationCancelled() const;

    // --- reading -------------------------------------------------------------------------------
    // Whether cell (row, column) is on; `info` receives the cell's parameter record when the cell
    // has an address (else it is left as it was).
    bool valueAt(int row, int column, TParamInfo *info = nullptr) const;
    // The value behind channel index `index` (multi-address mode: field value index), through the
    // value swap map, less the offset; -1 when there is none.
    int getValue(int index, bool noAlternate = false) const;
    // The mask of a field's bit in a channel's word: 1 << bit for bit 0 … 31, else 0. Unsigned, so
    // that bit 31 is 0x80000000 however the caller widens it.
    std::uint32_t getMemApiBitMask(int channel, int field) const;
    int fieldToValue(int field) const;
    // Single-address mode: the entry serving `channel` and the parameter channel; null when none.
    const IMemAPI::TSingleAddress *lookupAddress(int channel, int *parameterChannel) const;

    // --- changing ------------------------------------------------------------------------------
    // Toggles cell (row, column) as a click does; see the class comment.
    void connectionChange(int row, int column, bool withUndo);
    // Switches off every cell of `row` that is on; one undo step with the row's records first.
    void clearRow(int row);

    // Draws the grid as its paint event does.
    void repaintScreenPrimitive(QPainter &painter);

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Keeps the image with the mask of its heuristic background.
    void setBallImg(const QPixmap &image);
    void setHorCount(int rows);
    void setVerCount(int columns);
    void setGroupIndexStart(int first);
    // Comma lists; an empty item, a number outside the limits or a missing item gives the default.
    void setCellWidths(const QString &text);
    void setCellHeights(const QString &text);
    void setGridWidths(const QString &text);
    void setGridHeights(const QString &text);
    // Blocks "first,last:bit,bit,…" separated by ";"; blocks are appended, the first match wins.
    void setBitOrder(const QString &text);
    // Rectangles "(x,y,w,h)" in cells separated by ";"; appended, never cleared.
    void setDisabledRects(const QString &text);
    // Kept only when 2 … 9.
    void setCursorThickness(int thickness);
    void setOrientation(GridOrientation orientation);
    void setValueAsBitMask(bool on);
    void setAllFieldIndex(int field);
    // Sets or clears one field's bit in every channel whose cell is enabled: one undo step.
    void setAllChannelsForField(int field, bool on);
    // Writes all bits (-1) or none to one channel's word; no undo step.
    void setAllFieldsForChannel(int channel, int on);
    void clearAll();
    void onAutoUpdate();
    void onUpdate();

signals:
    void patchUpdated(int row, int column, bool on);
    void aboutToChangeValue(CGrid *grid, int channel, int fieldValue, int newValue);
    void cursorMoved(int column, int row);
    void kbCursorMoved(int column, int row);
    void cursorOff();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool cellState(int row, int column, TParamInfo *info, bool *found) const;
    bool cellInGrid(int row, int column) const;
    // The cell's record into `stream` when the cell has an address.
    void copyCell(QDataStream &stream, int row, int column);
    int multiAddressOffset(short element, int value, bool noAlternate) const;
    unsigned swappedChannel(unsigned channel) const;
    void applySizeList(const QString &text, bool columns, bool cellSize);
    void initDefaultStyle();
    void moveLineCursor(int dx, int dy);
    void drawLineCursor(QPainter &painter, const QColor &colour, int column, int row, bool horizontal,
                        bool vertical, bool fullCell);
    void setupAutoUpdate();

    std::unique_ptr<CGrid_PD> d;
};
