// The insert-in patch window: its form, its side of the insert grids and the editor extensions.
#include "inputinsertpatch.h"

#include "insertpatchsite.h"
#include "patchform.h"

#include "widgets/controls/conoffbutton.h"

namespace NSInputInsertPatch {

namespace {
// The form's only button, at x 11 of its 73-wide setup group.
const NSPatch::FormButton kButtons[] = {{"libraryButton", 11, "kalo_ptch_nsw_library.png"}};

// All rows rest in the same colour, whatever the row.
QColor restColour(int)
{
    return {167, 207, 211};
}
} // namespace

// The order follows portBlocks below, one block per symbol; the null name ends the list.
IMemAPI::TSymbolQuery InputInsertPatchIEditorExtensions::portSymbols[5] = {{"kPatchInSlotOutSrc/kSlotOut1", -1, -1},
                                                                          {"kPatchInEffectSrc/kEffectIn1", -1, -1},
                                                                          {"kPatchInGEQSrc/kGEQIn", -1, -1},
                                                                          {"kPatchInD2trSrc/kD2trOut", -1, -1},
                                                                          {nullptr, -1, -1}};
// Input channel r's insert send is source r + 93 of a slot or two-track output, r + 25 of an
// effect input, r + 1 of a GEQ input.
NSPatchCommon::TSymbolInfo InputInsertPatchIEditorExtensions::portBlocks[4] = {
    {4, 16, 93, 0}, {8, 2, 25, 0}, {12, 1, 1, 0}, {6, 1, 93, 0}};

// Built like the other patch forms, but with sideBySide set so that patchSite gets a horizontal
// box layout for the two grids.
II_Patch::II_Patch(QWidget *parent, const char *name, Qt::WindowFlags f) : QWidget(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("II_Patch"));
    patchSite = NSPatch::buildPatchForm(this, "II_PatchLayout", QSize(73, 31), QFrame::StyledPanel,
                                        "kalo_ptch_bak_output_setup.png", kButtons, true);
    setupGroup = findChild<QFrame *>(QStringLiteral("setupGroup"));
    libraryButton = findChild<COnOffButton *>(QStringLiteral("libraryButton"));
    languageChange();
}

void II_Patch::languageChange()
{
    setWindowTitle(tr("Input Insert Patch"));
    libraryButton->setText(QString());
}

// The site is built in the member initialiser, after both bases, so patchSite already exists. It
// receives the image names, both symbol tables and restColour.
InputInsertPatchIEditorExtensions::InputInsertPatchIEditorExtensions(IGenericEditorPluginInterface *addOn,
                                                                     QWidget *parent, const char *name,
                                                                     Qt::WindowFlags f)
    : II_Patch(parent, nullptr, f), PatchPageExtensions(addOn),
      m_site(new NSPatch::InsertPatchSite(this, patchSite, name,
                                          {true, 56, 0, 1, "kalo_ptch_bak_inputinsert_l_upperframe.png",
                                           "kalo_ptch_bak_inputinsert_r_upperframe.png",
                                           "kalo_ptch_bak_direct_row_headings.png", "FEkPatchInInsertInput/kPatchIn",
                                           portSymbols, portBlocks, restColour}))
{
}

// All memory-API work is left to the site; the answer is S_OK whatever happens there.
HRes InputInsertPatchIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    m_site->postInitialize(api);
    return S_OK;
}

// The window keeps no API pointer of its own; the site's is the one in use.
IMemAPI *InputInsertPatchIEditorExtensions::memapi() const { return m_site->memapi(); }

} // namespace NSInputInsertPatch
