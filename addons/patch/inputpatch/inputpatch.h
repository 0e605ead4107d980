// NSInputPatch::InputPatchIEditorExtensions: the input patch window (64 input channels by 146 sources) and its form I_Patch.
#pragma once

#include "patchpageaddon.h"
#include "memapi/imemapi.h"
#include "patchrowheader.h"

#include <QtWidgets/QWidget>

class CGrid;
class COnOffButton;
class QFrame;

namespace NSPatch {
class CPatchEditor;
}

namespace NSInputPatch {

// The form: "setupGroup" with the preset, clear-all and library buttons above "patchSite".
class I_Patch : public QWidget
{
    Q_OBJECT

public:
    explicit I_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags f = {});

    QFrame *setupGroup;
    COnOffButton *presetButton;
    COnOffButton *clearAllButton;
    COnOffButton *libraryButton;
    QFrame *patchSite;

protected:
    virtual void languageChange();
};

// Grid row r is input channel r, column c the source value c + 1 (c + 13 from column 136 on: the
// graphic-equaliser outputs have no column). A click patches or unpatches, after the confirmation
// that the two patch preferences ask for. GUI thread only.
class InputPatchIEditorExtensions : public I_Patch, public NSPatch::PatchPageExtensions
{
    Q_OBJECT

public:
    InputPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                const char *name = nullptr, Qt::WindowFlags f = {});

    // Binds the grid, the name editors, the row labels and the repaint notifiers; 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    IMemAPI *memapi() const { return m_api; }
    void resolveSymbols();

    // "kPatchInInput/kPatchIn", translated once per process; ends with a null name.
    static IMemAPI::TSymbolQuery patchSymbols[2];

public slots:
    void doClearAll();
    void doPreset();
    void onRowHeaderCreate(QWidget *widget);
    void cursorMoved(int x, int y);
    void kbCursorMoved(int x, int y);
    void onVerticalPairModeChange(int mode);
    void confirmPatch(CGrid *grid, int row, int col, int proposedVal);
    void updateGrid(int);

private:
    IMemAPI *m_api = nullptr;
    NSPatch::CPatchEditor *m_patchEditor = nullptr;
    NSPatch::RowHighlight m_rows;
};

} // namespace NSInputPatch
