// The insert-out patch window: its form, its side of the insert grids and the editor extensions.
#include "outputinsertpatch.h"

#include "insertpatchsite.h"
#include "patchform.h"

#include "widgets/controls/conoffbutton.h"

namespace NSOutputInsertPatch {

namespace {
// The constructor finds this button again by its object name "libraryButton", so the name here and
// the one in that lookup must stay the same.
const NSPatch::FormButton kButtons[] = {{"libraryButton", 11, "kalo_ptch_nsw_library.png"}};

// Resting colour of the row headers, handed to the insert site: rows 0 to 35 are orange and rows
// from 36 white, so row 35 is orange and row 36, the first monitor output, is white.
QColor restColour(int row)
{
    return row < 36 ? QColor(255, 150, 0) : QColor(255, 255, 255);
}
} // namespace

// Four named queries end with a null-name row; both numbers start at -1 and keep that value until
// the symbols are translated.
IMemAPI::TSymbolQuery OutputInsertPatchIEditorExtensions::portSymbols[5] = {{"kPatchOutSlotOutSrc/kSlotOut1", -1, -1},
                                                                          {"kPatchOutEffectSrc/kEffectIn1", -1, -1},
                                                                          {"kPatchOutGEQSrc/kGEQIn", -1, -1},
                                                                          {"kPatchOutD2trSrc/kD2trOut", -1, -1},
                                                                          {nullptr, -1, -1}};
// Output channel r's insert send is source r + 149 of a slot or two-track output, r + 81 of an
// effect input, r + 57 of a GEQ input: after the 56 input channels' insert sends.
NSPatchCommon::TSymbolInfo OutputInsertPatchIEditorExtensions::portBlocks[4] = {
    {4, 16, 149, 0}, {8, 2, 81, 0}, {12, 1, 57, 0}, {6, 1, 149, 0}};

OI_Patch::OI_Patch(QWidget *parent, const char *name, Qt::WindowFlags f) : QWidget(parent, f)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("OI_Patch"));
    // The final true is the one argument this form passes that the plain output patch form does
    // not.
    patchSite = NSPatch::buildPatchForm(this, "OI_PatchLayout", QSize(73, 31), QFrame::StyledPanel,
                                        "kalo_ptch_bak_output_setup.png", kButtons, true);
    setupGroup = findChild<QFrame *>(QStringLiteral("setupGroup"));
    libraryButton = findChild<COnOffButton *>(QStringLiteral("libraryButton"));
    // languageChange reads libraryButton, so it has to run after the lookups above.
    languageChange();
}

void OI_Patch::languageChange()
{
    setWindowTitle(tr("Output Insert Patch"));
    libraryButton->setText(QString());
}

// The form is built with a null name and so keeps its default object name "OI_Patch"; the caller's
// name goes to the insert site instead.
OutputInsertPatchIEditorExtensions::OutputInsertPatchIEditorExtensions(IGenericEditorPluginInterface *addOn,
                                                                     QWidget *parent, const char *name,
                                                                     Qt::WindowFlags f)
    : OI_Patch(parent, nullptr, f), PatchPageExtensions(addOn),
      m_site(new NSPatch::InsertPatchSite(this, patchSite, name,
                                          {false, 39, 1, 57, "kalo_ptch_bak_outputinsert_l_upperframe.png",
                                           "kalo_ptch_bak_outputinsert_r_upperframe.png",
                                           "kalo_ptch_bak_row_headers.png",
                                           "FEkPatchOutInsertInput/kPatchIn;03FEkPatchMonitorInsertInput/kPatchIn",
                                           portSymbols, portBlocks, restColour}))
{
}

// All binding is done by the site; the result is S_OK whatever happens there.
HRes OutputInsertPatchIEditorExtensions::EX_postInitialize(IMemAPI *api)
{
    m_site->postInitialize(api);
    return S_OK;
}

// The memory API is held by the site, not by this window.
IMemAPI *OutputInsertPatchIEditorExtensions::memapi() const { return m_site->memapi(); }

} // namespace NSOutputInsertPatch
