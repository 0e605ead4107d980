// The output patch window: grid set-up with its address table, the confirmation and the row highlight.
#include "outputpatch.h"

#include "cpatcheditor.h"
#include "gridpatchconfirmation.h"
#include "patchform.h"
#include "patchrowheader.h"

#include "widgets/controls/cgrid.h"
#include "widgets/controls/conoffbutton.h"

namespace NSOutputPatch {

namespace {
constexpr int kRows = 41;

const NSPatch::FormButton kButtons[] = {{"libraryButton", 11, "kalo_ptch_nsw_library.png"}};

using NSPatch::Destination;
// Column blocks used by the confirmation: columns 0-63 are slot outputs, 64-79 effect inputs and
// 80-85 two-track outputs, 86 in all, matching kColumns; column 70, for example, is the seventh
// effect input.
constexpr NSPatch::DestinationBlock kDestinations[] = {
    {0, 64, Destination::SlotOutput}, {64, 16, Destination::EffectInput}, {80, 6, Destination::TwoTrackOutput}};

// Resting row colour for the highlight: rows 0-35 are orange and rows 36 and above white, the same
// split that setAltChannelThreshold(36) gives the grid.
QColor restColour(int row)
{
    return row < 36 ? QColor(255, 150, 0) : QColor(255, 255, 255);
}
} // namespace

IMemAPI::TSymbolQuery OutputPatchIEditorExtensions::portSymbols[4] = {{"kPatchOutSlotOutSrc/kSlotOut1", -1, -1},
                                                                     {"kPatchOutEffectSrc/kEffectIn1", -1, -1},
                                                                     {"kPatchOutD2trSrc/kD2trOut", -1, -1},
                                                                     {nullptr, -1, -1}};
// Three blocks, which is the count EX_postInitialize passes to fillAddressTable.
NSPatchCommon::TSymbolInfo OutputPatchIEditorExtensions::portBlocks[3] = {{4, 16, 1, 152}, {8, 2, 1, 77}, {6, 1, 1, 152}};

O_Patch::O_Patch(QWidget *parent, const char *name, Qt::WindowFlags f) : QWidget(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("O_Patch"));
    patchSite = NSPatch::buildPatchForm(this, "O_PatchLayout", QSize(73, 31), QFrame::StyledPanel,
                                        "kalo_ptch_bak_output_setup.png", kButtons);
    setupGroup = findChild<QFrame *>(QStringLiteral("setupGroup"));
    libraryButton = findChild<COnOffButton *>(QStringLiteral("libraryButton"));
    languageChange();
}

void O_Patch::languageChange()
{
    setWindowTitle(tr("Output Patch"));
    libraryButton->setText(QString());
}

OutputPatchIEditorExtensions::OutputPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                           const char *name, Qt::WindowFlags f)
    : O_Patch(parent, nullptr, f), PatchPageExtensions(addOn)
{
    // m_api is still null at this point, so the row header is built without a memory API; it is
    // made before the editor, which takes it as an argument.
    auto *rowHeader = new NSPatch::outputPatchRowHeader(patchSite, kRows, 1, m_api);
    connect(rowHeader, &NSPatch::PatchRowHeader::widgetCreated, this,
            &OutputPatchIEditorExtensions::onRowHeaderCreate);
    const NSPatch::CPatchEditor::Images images{
        QString::fromLatin1("kalo_ptch_bak_output_corner.png"), QString::fromLatin1("kalo_ptch_bak_output_l_upperframe.png"),
        QString::fromLatin1("kalo_ptch_bak_output_row_headings.png"), QString::fromLatin1("kalo_ptch_bal_blue.png")};
    m_patchEditor = new NSPatch::CPatchEditor(patchSite, name, QString::fromLatin1("FEkPatchInInput/kPatchIn"), kRows,
                                              kColumns, images, QStringLiteral("2224"), QString(), rowHeader, nullptr);
    // Without a grid the window still shows, but it gets no disabled area, no channel swap and no
    // window connections.
    if (CGrid *grid = m_patchEditor->grid) {
        grid->setDisabledRects(QString::fromLatin1("(64, 24, 16, 17)"));
        grid->swapChannels(39, 192, 40, 191);
        NSPatch::connectGridToWindow(this, grid);
    }
}

void OutputPatchIEditorExtensions::resolveSymbols()
{
    NSPatch::translateSymbolsOnce(m_api, portSymbols);
}

HRes OutputPatchIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    // Binding the same API again does nothing; a null API is stored and nothing else is done.
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (!m_patchEditor || !api)
        return S_OK;
    // Symbols are translated before the table is filled, since the table is built from them.
    resolveSymbols();
    m_patchEditor->postInitialise(api, false);
    api->MAPI_assignServer(this, 0);
    if (CGrid *grid = m_patchEditor->grid) {
        // The flag stays false while fillAddressTable fails, so the fill is tried again on the
        // next bind with a different API; once it is true, later binds skip the fill.
        if (!m_tableResolved)
            m_tableResolved = NSPatch::fillAddressTable(grid, portSymbols, portBlocks, 3, kColumns);
        grid->setAltChannelThreshold(36);
    }
    return S_OK;
}

// Rows are appended in the order the header creates them, so a row's list position is its grid
// row.
void OutputPatchIEditorExtensions::onRowHeaderCreate(QWidget *widget) { m_rows.append(widget); }

void OutputPatchIEditorExtensions::confirmPatch(CGrid *grid, int row, int col, int proposedVal)
{
    // A fresh confirmation for each click; m_tableResolved tells confirmDestinationChange whether
    // the address table may be written.
    NSPatch::OutputGridConfirmation confirmation(m_api);
    NSPatch::confirmDestinationChange(grid, m_tableResolved, m_api, this, confirmation, kDestinations, row, col,
                                      proposedVal, true);
}

// Only the row matters: the highlight moves to row y, and restColour gives the other rows their
// resting colour.
void OutputPatchIEditorExtensions::cursorMoved(int, int y)
{
    m_rows.moveTo(y, restColour);
}

// Keyboard moves also scroll the cell into view; mouse moves only move the highlight.
void OutputPatchIEditorExtensions::kbCursorMoved(int x, int y)
{
    if (m_patchEditor)
        m_patchEditor->ensureCellVisible(x, y);
}

} // namespace NSOutputPatch
