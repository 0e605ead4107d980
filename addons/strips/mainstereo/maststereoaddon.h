// NSMainStereo::LayerIEditorExtensions and MasterStereoAddOn: the "STEREO" window of the two stereo masters and its add-on.
#pragma once

#include "strips/layer/stripform.h"
#include "strips/mainstereo/cmaststereo.h"

namespace NSMainStereo {

// Strip 1 is STEREO A (channels 0 and 1), strip 2 STEREO B (channels 2 and 3).
class LayerIEditorExtensions : public NSStrips::TStripWindow<CMastStereo>
{
public:
    using TStripWindow::TStripWindow;

protected:
    void bindWindow(IMemAPI &api) override;
};

class MasterStereoAddOn final : public NSStrips::CStripAddOn
{
public:
    MasterStereoAddOn();
    static const QUuid guid;
    // Every index makes a STEREO window.
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSMainStereo
