// NSFxRtn::CFxRtn1_4: one effect return as a strip of left and right columns with shared controls.
#pragma once

#include "strips/layer/stripform.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>

class CPopup;
class CHotspotLabel;
class CCompositeAux;

namespace NSFxRtn {

// Bound to channel 2k; its controls reach the return's left input channel (bound + 56) with "FA"
// and the right one (bound + 57) with "F9". GUI thread only.
class CFxRtn1_4 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 77;
    static constexpr int kHeight = 815;

    explicit CFxRtn1_4(QWidget *parent = nullptr, const char *name = nullptr);
    ~CFxRtn1_4() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    virtual IMemAPI *memapi() const { return nullptr; }
    void setLayerNumber(int number);

    CPopup *leftSource() const { return m_left; }
    CPopup *rightSource() const { return m_right; }
    CCompositeAux *sends() const { return m_sends; }

    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    // Prunes the graphic-equaliser outputs from both source lists; after binding.
    virtual void postInitialize();
    virtual void changeEnabledStatus4gain(bool ignored);
    virtual void languageChange();
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);

private:
    void init();

    QHash<QByteArray, QWidget *> m_widgets;
    CPopup *m_left = nullptr;
    CPopup *m_right = nullptr;
    CCompositeAux *m_sends = nullptr;
    CHotspotLabel *m_number = nullptr;
    std::array<QPixmap, 4> m_gainBackgrounds; // by usable dials: 0 none, 1 left, 2 right, 3 both
    CLayerData m_layers;
};

} // namespace NSFxRtn
