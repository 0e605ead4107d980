// NSOutputInsertPatch::OutputInsertPatchIEditorExtensions: the insert-out patch window (the 39 output channels' insert sends and returns) and its form OI_Patch.
#pragma once

#include "patchpageaddon.h"
#include "memapi/imemapi.h"
#include "selectedchannel/common/nspatchcommon.h"

#include <QtWidgets/QWidget>

class COnOffButton;
class QFrame;

namespace NSPatch {
class InsertPatchSite;
}

namespace NSOutputInsertPatch {

// The form: "setupGroup" with the library button above "patchSite".
class OI_Patch : public QWidget
{
    Q_OBJECT

public:
    explicit OI_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags f = {});

    QFrame *setupGroup;
    COnOffButton *libraryButton;
    QFrame *patchSite;

protected:
    virtual void languageChange();
};

// Row r is output channel r in both grids (mixes, matrices, stereo outputs, then the monitor
// outputs from row 36): the left grid says where its insert send goes (slot outputs, effect
// inputs, GEQ inputs, two-track outputs), the right grid which source feeds its insert return.
// GUI thread only.
class OutputInsertPatchIEditorExtensions : public OI_Patch, public NSPatch::PatchPageExtensions
{
    Q_OBJECT

public:
    OutputInsertPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                      const char *name = nullptr, Qt::WindowFlags f = {});

    // Binds the name editors, the row labels, both grids and the right grid's repaint; 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    IMemAPI *memapi() const;

    // The insert sends' destinations, output side; translated once per process; null-name end row.
    static IMemAPI::TSymbolQuery portSymbols[5];
    static NSPatchCommon::TSymbolInfo portBlocks[4];

private:
    NSPatch::InsertPatchSite *m_site;
};

} // namespace NSOutputInsertPatch
