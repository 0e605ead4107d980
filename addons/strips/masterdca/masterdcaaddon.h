// NSMasterDCA::MasterDCAIEditorExtensions and MasterDCAAddOn: the "DCA" window of eight DCA master strips and its add-on.
#pragma once

#include "strips/layer/stripform.h"
#include "strips/masterdca/cmasterdca.h"

namespace NSMasterDCA {

// Eight strips bound to DCAs 0–7.
class MasterDCAIEditorExtensions : public NSStrips::TStripWindow<CMasterDCA>
{
public:
    MasterDCAIEditorExtensions(IGenericEditorPluginInterface *owner, int count, const QString &caption, int first)
        : TStripWindow<CMasterDCA>(owner, count, caption, first)
    {
    }

protected:
    void bindWindow(IMemAPI &api) override { NSStrips::EX_postInitializeHelper<CMasterDCA>(this, &api, 0, 1); }
};

class MasterDCAAddOn final : public NSStrips::CStripAddOn
{
public:
    MasterDCAAddOn();
    static const QUuid guid;
    // Every index makes a DCA window.
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSMasterDCA
