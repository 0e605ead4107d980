// NSOutputPatch::OutputPatchIEditorExtensions: the output patch window (41 sources by 86 destinations) and its form O_Patch.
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

namespace NSOutputPatch {

// The form: "setupGroup" with the library button above "patchSite".
class O_Patch : public QWidget
{
    Q_OBJECT

public:
    explicit O_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags f = {});

    QFrame *setupGroup;
    COnOffButton *libraryButton;
    QFrame *patchSite;

protected:
    virtual void languageChange();
};

// Row r is a source (mixes, matrices, stereo, monitors, talkback, oscillator), column f a
// destination: entry f of the grid's address table (slot outputs, effect inputs, two-track
// outputs). The grid is bound first through a placeholder address; until EX_postInitialize has
// filled its table with resolved entries a click writes nothing. GUI thread only.
class OutputPatchIEditorExtensions : public O_Patch, public NSPatch::PatchPageExtensions
{
    Q_OBJECT

public:
    static constexpr int kColumns = 86;

    OutputPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                 const char *name = nullptr, Qt::WindowFlags f = {});

    // Binds the name editors and the grid, then fills the grid's address table; 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    IMemAPI *memapi() const { return m_api; }
    void resolveSymbols();

    // Slot outputs, effect inputs, two-track outputs; translated once per process; null-name end row.
    static IMemAPI::TSymbolQuery portSymbols[4];
    static NSPatchCommon::TSymbolInfo portBlocks[3];

public slots:
    void onRowHeaderCreate(QWidget *widget);
    void cursorMoved(int x, int y);
    void kbCursorMoved(int x, int y);
    void confirmPatch(CGrid *grid, int row, int col, int proposedVal);

private:
    IMemAPI *m_api = nullptr;
    NSPatch::CPatchEditor *m_patchEditor = nullptr;
    NSPatch::RowHighlight m_rows;
    bool m_tableResolved = false;
};

} // namespace NSOutputPatch
