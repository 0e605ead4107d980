// NSDirectOutPatch::DirectOutPatchIEditorExtensions: the direct-out patch window (56 input channels by 70 destinations) and its form D_Patch.
#pragma once

#include "patchpageaddon.h"
#include "memapi/imemapi.h"
#include "patchrowheader.h"
#include "selectedchannel/common/nspatchcommon.h"

#include <QtWidgets/QWidget>

class CGrid;
class COnOffButton;
class QFrame;

namespace NSPatch {
class CPatchEditor;
}

namespace NSDirectOutPatch {

// The form: "setupGroup" with the library button above "patchSite".
class D_Patch : public QWidget
{
    Q_OBJECT

public:
    explicit D_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags f = {});

    QFrame *setupGroup;
    COnOffButton *libraryButton;
    QFrame *patchSite;

protected:
    virtual void languageChange();
};

// Row r is input channel r's direct output, column f a destination: entry f of the grid's address
// table (the input-side selectors of the slot outputs and two-track outputs); a cell writes r + 37.
// The grid is bound first through a placeholder address; until EX_postInitialize has filled its
// table with resolved entries a click writes nothing. GUI thread only.
class DirectOutPatchIEditorExtensions : public D_Patch, public NSPatch::PatchPageExtensions
{
    Q_OBJECT

public:
    static constexpr int kColumns = 70;

    DirectOutPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                    const char *name = nullptr, Qt::WindowFlags f = {});

    // Binds the name editors, the row labels and the grid, then fills the grid's address table; 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    IMemAPI *memapi() const { return m_api; }
    void resolveSymbols();

    // Slot outputs, two-track outputs (input side); translated once per process; null-name end row.
    static IMemAPI::TSymbolQuery portSymbols[3];
    static NSPatchCommon::TSymbolInfo portBlocks[2];

public slots:
    void onRowHeaderCreate(QWidget *widget);
    void cursorMoved(int x, int y);
    void kbCursorMoved(int x, int y);
    void onVerticalPairModeChange(int mode);
    void confirmPatch(CGrid *grid, int row, int col, int proposedVal);

private:
    IMemAPI *m_api = nullptr;
    NSPatch::CPatchEditor *m_patchEditor = nullptr;
    NSPatch::RowHighlight m_rows;
    bool m_tableResolved = false;
};

} // namespace NSDirectOutPatch
