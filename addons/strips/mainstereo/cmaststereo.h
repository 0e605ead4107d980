// NSMainStereo::CMastStereo: one stereo master as a strip of left and right halves with shared controls.
#pragma once

#include "strips/layer/stripform.h"

#include <QtWidgets/QWidget>

class CHotspotLabel;

namespace NSMainStereo {

// Bound to channel c (0: STEREO A, 2: STEREO B): "FE" reaches the left channel c, "FD" the right
// one c + 1. The window sets the label. GUI thread only.
class CMastStereo : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 78;
    static constexpr int kHeight = 494;

    explicit CMastStereo(QWidget *parent = nullptr, const char *name = nullptr);
    ~CMastStereo() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    CHotspotLabel *numberLabel() const { return m_number; }

    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    // Nothing visible: the window names the strips.
    virtual void setLayerNumber(const int) {}
    virtual void setupNameEdit();
    virtual void languageChange();
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);

private:
    void init();

    QHash<QByteArray, QWidget *> m_widgets;
    CHotspotLabel *m_number = nullptr;
    CLayerData m_layers;
};

} // namespace NSMainStereo
