// NSMainLayer::CLayerChannel: one input channel as a vertical strip of foldable layers.
#pragma once

#include "strips/layer/stripform.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class CPopup;
class CHotspotLabel;
class CCompositeAux;
class CFader;

namespace NSMainLayer {

// Every control carries an "FE" address: one MAPI_assignServer moves the whole strip to another
// channel. GUI thread only.
class CLayerChannel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 38;
    static constexpr int kHeight = 809;

    explicit CLayerChannel(QWidget *parent = nullptr, const char *name = nullptr);
    ~CLayerChannel() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    void setLayerNumber(int number);
    virtual void languageChange();

    CPopup *sourcePopup() const { return m_source; }
    CHotspotLabel *numberLabel() const { return m_number; }
    CCompositeAux *sends() const { return m_sends; }
    CFader *fader() const { return m_fader; }

    // The form's rows in creation order.
    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);
    virtual void changeEnabledStatus4gain(bool usable);
    virtual void handle_dynamicListCreated(CPopup *popup);

private:
    void init();
    void setupNameEdit();

    QHash<QByteArray, QWidget *> m_widgets;
    CPopup *m_source = nullptr;
    CHotspotLabel *m_number = nullptr;
    CCompositeAux *m_sends = nullptr;
    CFader *m_fader = nullptr;
    QPixmap m_gainUsable;
    QPixmap m_gainDisabled;
    CLayerData m_layers;
};

} // namespace NSMainLayer
