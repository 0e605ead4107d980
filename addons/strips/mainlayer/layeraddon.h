// NSMainLayer::LayerIEditorExtensions and LayerAddOn: the two input-channel windows and their add-on.
#pragma once

#include "strips/layer/stripform.h"
#include "strips/mainlayer/clayerchannel.h"
#include "widgets/controls/tcacheserver.h"

class CSimpleNotifier;

namespace NSMainLayer {

// A window of 24 input-channel strips numbered from `first` (1 or 25). It follows the pairing
// mode (mode 1 binds every second channel) and fixes the surround-bus sends. GUI thread, except
// ppd_load.
class LayerIEditorExtensions : public NSStrips::TStripWindow<CLayerChannel>, public TCacheServer
{
    Q_OBJECT

public:
    LayerIEditorExtensions(IGenericEditorPluginInterface *owner, int count, const QString &caption, int first);
    ~LayerIEditorExtensions() override;

    int pairingMode() const { return m_pairingMode; }
    NSStrips::CSurroundWatch *surroundWatch() const { return m_surround; }

public slots:
    void handle_pairingModeChange(int mode);

protected:
    void bindWindow(IMemAPI &api) override;

private:
    CSimpleNotifier *m_pairing = nullptr;
    NSStrips::CSurroundWatch *m_surround = nullptr;
    int m_pairingMode = 0;
};

class LayerAddOn final : public NSStrips::CStripAddOn
{
public:
    LayerAddOn();
    static const QUuid guid;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSMainLayer
