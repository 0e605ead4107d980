// NSMatrix::MatrixIEditorExtensions and MatrixAddOn: the "MATRIX" window of eight matrix strips and its add-on.
#pragma once

#include "strips/layer/stripform.h"
#include "strips/matrix/matrixchannelstrip.h"
#include "widgets/controls/tcacheserver.h"

namespace NSMatrix {

// Strip k is matrix k.
class MatrixIEditorExtensions : public NSStrips::TStripWindow<MatrixChannelStrip>, public TCacheServer
{
public:
    using TStripWindow::TStripWindow;

protected:
    void bindWindow(IMemAPI &api) override { NSStrips::EX_postInitializeHelper<MatrixChannelStrip>(this, &api, 0, 1); }
};

class MatrixAddOn final : public NSStrips::CStripAddOn
{
public:
    MatrixAddOn();
    static const QUuid guid;
    // Every index answers the one record and makes a MATRIX window.
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSMatrix
