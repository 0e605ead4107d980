// NSStereo::CStin1_4: one stereo input as a strip of left and right columns with shared controls.
#pragma once

#include "strips/layer/stripform.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>

class CPopup;
class CHotspotLabel;
class CCompositeAux;

namespace NSStereo {

// Bound to channel 2k; its controls reach the left input channel (bound + 48) with "FC" and the
// right one (bound + 49) with "FB". GUI thread only.
class CStin1_4 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 77;
    static constexpr int kHeight = 813;

    explicit CStin1_4(QWidget *parent = nullptr, const char *name = nullptr);
    ~CStin1_4() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    // Prunes the graphic-equaliser outputs from both source lists; after binding.
    virtual void postInitialize();
    void setLayerNumber(int number);
    virtual void languageChange();

    CPopup *leftSource() const { return m_left; }
    CPopup *rightSource() const { return m_right; }
    CCompositeAux *sends() const { return m_sends; }
    CHotspotLabel *numberLabel() const { return m_number; }

    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);
    virtual void changeEnabledStatus4gain(bool ignored);

private:
    void init();
    void setupNameEdit();

    QHash<QByteArray, QWidget *> m_widgets;
    CPopup *m_left = nullptr;
    CPopup *m_right = nullptr;
    CCompositeAux *m_sends = nullptr;
    CHotspotLabel *m_number = nullptr;
    std::array<QPixmap, 4> m_gainBackgrounds; // by usable dials: 0 none, 1 left, 2 right, 3 both
    CLayerData m_layers;
};

} // namespace NSStereo
