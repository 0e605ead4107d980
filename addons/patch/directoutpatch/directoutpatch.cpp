// The direct-out patch window: grid set-up with its address table, the confirmation, the row labels and the row highlight.
#include "directoutpatch.h"

#include "cpatcheditor.h"
#include "gridpatchconfirmation.h"
#include "patchform.h"
#include "patchrowheader.h"

#include "memapi/csimplenotifier.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/conoffbutton.h"

namespace NSDirectOutPatch {

namespace {
constexpr int kRows = 56;

const NSPatch::FormButton kButtons[] = {{"libraryButton", 11, "kalo_ptch_nsw_library.png"}};

using NSPatch::Destination;
// The blocks {0, 64} and {64, 6} add up to the 70 columns of kColumns: slot outputs first, then
// two-track outputs.
constexpr NSPatch::DestinationBlock kDestinations[] = {{0, 64, Destination::SlotOutput},
                                                       {64, 6, Destination::TwoTrackOutput}};

// Every row returns to the same colour, so the row number is ignored.
QColor restColour(int)
{
    return {167, 207, 211};
}
} // namespace

// The -1 fields are the unresolved state, and the null-name row ends the list.
IMemAPI::TSymbolQuery DirectOutPatchIEditorExtensions::portSymbols[3] = {
    {"kPatchInSlotOutSrc/kSlotOut1", -1, -1}, {"kPatchInD2trSrc/kD2trOut", -1, -1}, {nullptr, -1, -1}};
// A channel's direct output is source row + 37 ("DIR CH1" …).
NSPatchCommon::TSymbolInfo DirectOutPatchIEditorExtensions::portBlocks[2] = {{4, 16, 37, 0}, {6, 1, 37, 0}};

// libraryButton is found by the name given in kButtons, and languageChange relies on it being
// there.
D_Patch::D_Patch(QWidget *parent, const char *name, Qt::WindowFlags f) : QWidget(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("D_Patch"));
    patchSite = NSPatch::buildPatchForm(this, "D_PatchLayout", QSize(73, 31), QFrame::StyledPanel,
                                        "kalo_ptch_bak_output_setup.png", kButtons);
    setupGroup = findChild<QFrame *>(QStringLiteral("setupGroup"));
    libraryButton = findChild<COnOffButton *>(QStringLiteral("libraryButton"));
    languageChange();
}

void D_Patch::languageChange()
{
    setWindowTitle(tr("Direct Out Patch"));
    libraryButton->setText(QString());
}

// m_api is still null here because members are initialised after both bases, so every name editor
// of the row header waits in its pending list until EX_postInitialize. The name goes to the patch
// editor, not the form.
DirectOutPatchIEditorExtensions::DirectOutPatchIEditorExtensions(IGenericEditorPluginInterface *addOn,
                                                                 QWidget *parent, const char *name, Qt::WindowFlags f)
    : D_Patch(parent, nullptr, f), PatchPageExtensions(addOn)
{
    auto *rowHeader = new NSPatch::inputPatchRowHeader(patchSite, kRows, 0, m_api);
    // Connected before the patch editor is built, so that rows created from then on reach m_rows.
    connect(rowHeader, &NSPatch::PatchRowHeader::widgetCreated, this,
            &DirectOutPatchIEditorExtensions::onRowHeaderCreate);
    const NSPatch::CPatchEditor::Images images{
        QStringLiteral("kalo_ptch_bak_direct_corner.png"), QStringLiteral("kalo_ptch_bak_directout_upperframe.png"),
        QStringLiteral("kalo_ptch_bak_direct_row_headings.png"), QStringLiteral("kalo_ptch_bal_blue.png")};
    m_patchEditor = new NSPatch::CPatchEditor(patchSite, name, QStringLiteral("FEkPatchInInput/kPatchIn"), kRows,
                                              kColumns, images, QStringLiteral("2224"), QString(), rowHeader, nullptr);
    if (CGrid *grid = m_patchEditor->grid)
        NSPatch::connectGridToWindow(this, grid);
}

void DirectOutPatchIEditorExtensions::resolveSymbols()
{
    NSPatch::translateSymbolsOnce(m_api, portSymbols);
}

// Symbols are resolved before the grid and the table use them. The table is filled once; only
// while the result is false is it tried again on a later call with a different API.
HRes DirectOutPatchIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (!m_patchEditor || !api)
        return S_OK;
    resolveSymbols();
    m_patchEditor->postInitialise(api, true);
    // A change of pair mode relabels the rows through onVerticalPairModeChange.
    CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                            SLOT(onVerticalPairModeChange(int)));
    api->MAPI_assignServer(this, 0);
    if (CGrid *grid = m_patchEditor->grid; grid && !m_tableResolved)
        m_tableResolved = NSPatch::fillAddressTable(grid, portSymbols, portBlocks, 2, kColumns);
    return S_OK;
}

void DirectOutPatchIEditorExtensions::onRowHeaderCreate(QWidget *widget)
{
    if (widget)
        m_rows.append(widget);
}

// Mode 1 gives the paired order; any other value gives the plain order.
void DirectOutPatchIEditorExtensions::onVerticalPairModeChange(int mode)
{
    m_rows.updateChannelLabels(m_api, mode == 1);
}

// A fresh confirmation is built for each request and handed, with kDestinations and the table
// state, to confirmDestinationChange.
void DirectOutPatchIEditorExtensions::confirmPatch(CGrid *grid, int row, int col, int proposedVal)
{
    NSPatch::DirectOutGridConfirmation confirmation(m_api);
    NSPatch::confirmDestinationChange(grid, m_tableResolved, m_api, this, confirmation, kDestinations, row, col,
                                      proposedVal, false);
}

// Only the row matters: the highlight follows the cursor's y.
void DirectOutPatchIEditorExtensions::cursorMoved(int, int y)
{
    m_rows.moveTo(y, restColour);
}

void DirectOutPatchIEditorExtensions::kbCursorMoved(int x, int y)
{
    if (m_patchEditor)
        m_patchEditor->ensureCellVisible(x, y);
}

} // namespace NSDirectOutPatch
