// NSStereo::StereoIEditorExtensions and StereoAddOn: the "ST IN" window of four stereo-input strips and its add-on.
#pragma once

#include "strips/layer/tpairwindow.h"
#include "strips/stereo/cstin1_4.h"

namespace NSStereo {

// Four strips bound to channels 0, 2, 4 and 6 (input channels 48–55 through "FC" and "FB").
class StereoIEditorExtensions : public NSStrips::TPairWindow<CStin1_4>
{
    Q_OBJECT

public:
    using TPairWindow::TPairWindow;
};

class StereoAddOn final : public NSStrips::CStripAddOn
{
public:
    StereoAddOn();
    static const QUuid guid;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSStereo
