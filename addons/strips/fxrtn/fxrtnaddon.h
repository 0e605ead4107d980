// NSFxRtn::FxrtnIEditorExtensions and FxrtnAddOn: the "FX RTN" window of four effect-return strips and its add-on.
#pragma once

#include "strips/fxrtn/cfxrtn1_4.h"
#include "strips/layer/tpairwindow.h"

namespace NSFxRtn {

// Four strips bound to channels 0, 2, 4 and 6 (input channels 56–63 through "FA" and "F9").
class FxrtnIEditorExtensions : public NSStrips::TPairWindow<CFxRtn1_4>
{
    Q_OBJECT

public:
    using TPairWindow::TPairWindow;
};

class FxrtnAddOn final : public NSStrips::CStripAddOn
{
public:
    FxrtnAddOn();
    static const QUuid guid;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSFxRtn
