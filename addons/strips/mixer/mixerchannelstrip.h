// NSMixer::MixerChannelStrip: one mix bus as a strip of foldable layers.
#pragma once

#include "strips/layer/stripform.h"

#include <QtWidgets/QWidget>

class CHotspotLabel;
class CLabelDisplay;

namespace NSMixer {

// Bound to mix bus k through "FE"; its number label opens the selected-channel editor at channel
// k + 64. GUI thread only.
class MixerChannelStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 38;
    static constexpr int kHeight = 527;

    explicit MixerChannelStrip(QWidget *parent = nullptr, const char *name = nullptr);
    ~MixerChannelStrip() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    virtual IMemAPI *memapi() const { return nullptr; }
    void setLayerNumber(int number);

    CHotspotLabel *numberLabel() const { return m_number; }
    CLabelDisplay *variFix() const { return m_variFix; }

    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    virtual void setVariText(const QString &text, const QColor &colour);
    virtual void setupNameEdit();
    virtual void handle_SelectedChannel() {}
    virtual void languageChange();
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);

private:
    void init();

    QHash<QByteArray, QWidget *> m_widgets;
    CHotspotLabel *m_number = nullptr;
    CLabelDisplay *m_variFix = nullptr;
    CLayerData m_layers;
};

} // namespace NSMixer
