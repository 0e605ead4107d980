// NSInputInsertPatch::InputInsertPatchIEditorExtensions: the insert-in patch window (the 56 input channels' insert sends and returns) and its form II_Patch.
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

namespace NSInputInsertPatch {

// The form: "setupGroup" with the library button above "patchSite".
class II_Patch : public QWidget
{
    Q_OBJECT

public:
    explicit II_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags f = {});

    QFrame *setupGroup;
    COnOffButton *libraryButton;
    QFrame *patchSite;

protected:
    virtual void languageChange();
};

// Row r is input channel r + 1 in both grids: the left grid says where its insert send goes (slot
// outputs, effect inputs, GEQ inputs, two-track outputs), the right grid which source feeds its
// insert return. GUI thread only.
class InputInsertPatchIEditorExtensions : public II_Patch, public NSPatch::PatchPageExtensions
{
    Q_OBJECT

public:
    InputInsertPatchIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                      const char *name = nullptr, Qt::WindowFlags f = {});

    // Binds the name editors, the row labels, both grids and the right grid's repaint; 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    IMemAPI *memapi() const;

    // The insert sends' destinations, input side; translated once per process; null-name end row.
    static IMemAPI::TSymbolQuery portSymbols[5];
    static NSPatchCommon::TSymbolInfo portBlocks[4];

private:
    NSPatch::InsertPatchSite *m_site;
};

} // namespace NSInputInsertPatch
