// NSPatch::InsertPatchSite: the two grids of an insert patch window (insert sends to destinations, sources to insert returns) sharing one row per channel.
#pragma once

#include "patchrowheader.h"

#include "memapi/imemapi.h"
#include "selectedchannel/common/nspatchcommon.h"

#include <QtCore/QObject>

class CGrid;
class QFrame;
class QScrollArea;

namespace NSPatch {

class CPatchEditor;

// What tells the input-side window from the output-side one.
struct InsertPatchSide
{
    bool input;              // input channels (labels follow the pair mode) or output channels
    int rows;
    int firstRowY;           // of the row header's first row
    int firstInsertPoint;    // row 0's number in the insert point list (18)
    const char *leftColumnHeader;
    const char *rightColumnHeader;
    const char *rowHeader;
    const char *rightAddress; // named address of the right grid
    IMemAPI::TSymbolQuery *symbols;     // the destinations' selectors of this side, null-name end row
    NSPatchCommon::TSymbolInfo *blocks; // one block per selector: slot outputs, effect, GEQ, two-track
    RowHighlight::RestColour rest;
};

// Built in `patchSite` (a horizontal box layout) of `window`, its QObject parent: the row header,
// the left editor (98 destinations; cell (r, c) set when destination c's selector holds r plus its
// block's offset) and the right editor (158 sources; cell (r, c) set when row r's insert return
// source is c + 1). The left grid is bound first through a placeholder address and writes nothing
// until postInitialize has filled its table with resolved entries. The two scroll areas keep one
// vertical position. GUI thread only.
class InsertPatchSite : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLeftColumns = 98;
    static constexpr int kRightColumns = 158;

    InsertPatchSite(QWidget *window, QFrame *patchSite, const char *name, const InsertPatchSide &side);

    // Binds the name editors, the row labels (input side), the grids and the right grid's repaint
    // notifiers; nothing for the memory API already held.
    void postInitialize(IMemAPI *api);
    IMemAPI *memapi() const { return m_api; }
    void resolveSymbols();

    CPatchEditor *leftEditor = nullptr;
    CPatchEditor *rightEditor = nullptr;

public slots:
    void onRowHeaderCreate(QWidget *widget);
    void cursorMoved(int column, int row);
    void onVerticalPairModeChange(int mode);
    // The left grid: a destination is to be fed from row's insert send.
    void confirmPatchInsertOutput(CGrid *grid, int row, int column, int newValue);
    // The right grid: row's insert return is to get the source column + 1.
    void confirmPatchInsertInput(CGrid *grid, int row, int column, int newValue);
    void clearSelectedHeader();

private:
    void gangScrollViews(QScrollArea *first, QScrollArea *second);
    int insertReturnSource(int row) const;

    QWidget *m_window;
    InsertPatchSide m_side;
    IMemAPI *m_api = nullptr;
    RowHighlight m_rows;
    bool m_tableResolved = false;
};

} // namespace NSPatch
