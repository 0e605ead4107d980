// The input patch window: grid set-up, confirmation, preset, clear-all and the row highlight.
#include "inputpatch.h"

#include "cpatcheditor.h"
#include "gridpatchconfirmation.h"
#include "patchform.h"
#include "patchrowheader.h"

#include "memapi/csimplenotifier.h"
#include "selectedchannel/common/nspatchcommon.h"
#include "utilities/iuserdialogs.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/conoffbutton.h"

namespace NSInputPatch {

namespace {
// Rows of both the grid and the preset loop, with one notifier per channel.
constexpr int kChannels = 64;
constexpr int kColumns = 146;
constexpr int kFirstMissingField = 136; // the graphic-equaliser outputs: fields 136–147 have no column
constexpr int kLastMissingField = 147;
// Preset boundary: rows 0–55 get value row + 1 (1–56), and rows 56–63 get row + 65 (121–128).
constexpr int kFirstEffectReturn = 56;

// Positions 75, 131 and 209, each 52 wide, end at 261, inside the 271-wide setup group given
// below.
const NSPatch::FormButton kButtons[] = {
    {"presetButton", 75, "kalo_ptch_nsw_preset.png"},
    {"clearAllButton", 131, "kalo_ptch_nsw_clearall.png"},
    {"libraryButton", 209, "kalo_ptch_nsw_library.png"},
};

// One rest colour for every row.
QColor restColour(int)
{
    return {167, 207, 211};
}
} // namespace

// doPreset writes through entry 0; its element stays negative until translated, and while it does,
// doPreset does nothing.
IMemAPI::TSymbolQuery InputPatchIEditorExtensions::patchSymbols[2] = {{"kPatchInInput/kPatchIn", -1, -1},
                                                                     {nullptr, -1, -1}};

// A 271 × 31 setup group without a frame holds the three buttons, which are then found by the
// names in kButtons.
I_Patch::I_Patch(QWidget *parent, const char *name, Qt::WindowFlags f) : QWidget(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("I_Patch"));
    patchSite = NSPatch::buildPatchForm(this, "I_PatchLayout", QSize(271, 31), QFrame::NoFrame,
                                        "kalo_ptch_bak_autosetup.png", kButtons);
    setupGroup = findChild<QFrame *>(QStringLiteral("setupGroup"));
    presetButton = findChild<COnOffButton *>(QStringLiteral("presetButton"));
    clearAllButton = findChild<COnOffButton *>(QStringLiteral("clearAllButton"));
    libraryButton = findChild<COnOffButton *>(QStringLiteral("libraryButton"));
    languageChange();
}

// The buttons keep empty text and show only their images.
void I_Patch::languageChange()
{
    setWindowTitle(tr("Input Patch"));
    presetButton->setText(QString());
    clearAllButton->setText(QString());
    libraryButton->setText(QString());
}

InputPatchIEditorExtensions::InputPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent,
                                                         const char *name, Qt::WindowFlags f)
    : I_Patch(parent, nullptr, f), PatchPageExtensions(addOn)
{
    // m_api is still null at this point, so the row header keeps every name editor pending until
    // EX_postInitialize; its rows start at y 1.
    auto *rowHeader = new NSPatch::inputPatchRowHeader(patchSite, kChannels, 1, m_api);
    connect(rowHeader, &NSPatch::PatchRowHeader::widgetCreated, this, &InputPatchIEditorExtensions::onRowHeaderCreate);
    const NSPatch::CPatchEditor::Images images{
        QString::fromLatin1("kalo_ptch_bak_input_corner.png"), QString::fromLatin1("kalo_ptch_bak_inputpach_upperframe.png"),
        QString::fromLatin1("kalo_ptch_bak_input_row_headings.png"), QString::fromLatin1("kalo_ptch_bal_blue.png")};
    m_patchEditor = new NSPatch::CPatchEditor(patchSite, name, QString::fromLatin1("FEkPatchInInput/kPatchIn"), kChannels,
                                              kColumns, images, QStringLiteral("2224"), QString(), rowHeader, nullptr);
    if (CGrid *grid = m_patchEditor->grid) {
        // Fields 136–147 are removed before the grid is wired to the window.
        grid->removeFieldRange(kFirstMissingField, kLastMissingField);
        NSPatch::connectGridToWindow(this, grid);
    }
    connect(clearAllButton, &QAbstractButton::clicked, this, &InputPatchIEditorExtensions::doClearAll);
    connect(presetButton, &QAbstractButton::clicked, this, &InputPatchIEditorExtensions::doPreset);
}

void InputPatchIEditorExtensions::resolveSymbols()
{
    NSPatch::translateSymbolsOnce(m_api, patchSymbols);
}

// Unlike the direct-out window, a missing patch editor does not stop the notifiers or the server
// assignment; a null API is only stored.
HRes InputPatchIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    if (api == m_api)
        return S_OK;
    m_api = api;
    if (!api)
        return S_OK;
    resolveSymbols();
    if (m_patchEditor)
        m_patchEditor->postInitialise(api, true);
    CSimpleNotifier::Create(*api, this, QString::fromLatin1("00kSetupPairMode/kPairMode"), 0,
                            SLOT(onVerticalPairModeChange(int)));
    // One notifier per channel, its name prefixed by the channel in two hex digits: channel 10
    // gives "0AkPatchInInput/kPatchIn". Each calls updateGrid with its channel number.
    for (int i = 0; i < kChannels; ++i)
        CSimpleNotifier::Create(*api, this, QString::asprintf("%02XkPatchInInput/kPatchIn", i), i,
                                SLOT(updateGrid(int)));
    api->MAPI_assignServer(this, 0);
    return S_OK;
}

// Null widgets are kept too; RowHighlight skips them.
void InputPatchIEditorExtensions::onRowHeaderCreate(QWidget *widget) { m_rows.append(widget); }

void InputPatchIEditorExtensions::onVerticalPairModeChange(int mode)
{
    m_rows.updateChannelLabels(m_api, mode == 1);
}

// The channel id is ignored; any change repaints the whole grid.
void InputPatchIEditorExtensions::updateGrid(int)
{
    if (m_patchEditor && m_patchEditor->grid)
        m_patchEditor->grid->update();
}

// The question can run a dialog, during which the window or the grid may be deleted. The QPointers
// taken before asking tell whether either still exists, and any non-zero answer cancels the
// change.
void InputPatchIEditorExtensions::confirmPatch(CGrid *grid, int row, int, int proposedVal)
{
    if (!grid || !m_api)
        return;
    NSPatch::InputGridConfirmation confirmation(m_api);
    const QPointer<QWidget> window(this);
    const QPointer<CGrid> guardedGrid(grid);
    const int answer = confirmation.ask(row, grid->getValue(row, false), proposedVal);
    if (window && guardedGrid)
        guardedGrid->setChangeOperationCancelled(answer != 0);
}

// No is the default, so only an explicit Yes clears the grid.
void InputPatchIEditorExtensions::doClearAll()
{
    const auto answer = NS_Utilities::userDialogs()->question(
        this, QStringLiteral("Confirmation"), QStringLiteral("Clear All Input Patches?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes && m_patchEditor && m_patchEditor->grid)
        m_patchEditor->grid->clearAll();
}

// Needs an explicit Yes, a memory API and a resolved patch symbol. Channel i then gets value i + 1
// below the effect returns and i + 65 from them on, each write posted and marked dirty with every
// flag.
void InputPatchIEditorExtensions::doPreset()
{
    const auto answer = NS_Utilities::userDialogs()->question(
        this, QStringLiteral("Confirmation"), QStringLiteral("Load Factory Presets to All Input Patches?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !m_api || patchSymbols[0].element < 0)
        return;
    for (int i = 0; i < kChannels; ++i) {
        const int value = i < kFirstEffectReturn ? i + 1 : i + 65;
        m_api->MAPI_setIndParam(patchSymbols[0].element, patchSymbols[0].param, short(i), value,
                                m_api->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    }
    // Repaints the grid once, after all 64 writes.
    updateGrid(0);
}

// The highlight follows the cursor row only.
void InputPatchIEditorExtensions::cursorMoved(int, int y)
{
    m_rows.moveTo(y, restColour);
}

// Keyboard moves scroll the cell into view.
void InputPatchIEditorExtensions::kbCursorMoved(int x, int y)
{
    if (m_patchEditor)
        m_patchEditor->ensureCellVisible(x, y);
}

} // namespace NSInputPatch
