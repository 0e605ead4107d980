// NSMatrix::MatrixChannelStrip: one matrix output as a strip of foldable layers.
#pragma once

#include "strips/layer/stripform.h"

#include <QtWidgets/QWidget>

class CHotspotLabel;

namespace NSMatrix {

// Bound to matrix k through "FE"; its sends come from the 24 mix buses and the four stereo
// master channels; its label opens the selected-channel editor at channel k + 88. GUI thread only.
class MatrixChannelStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 38;
    static constexpr int kHeight = 636;

    explicit MatrixChannelStrip(QWidget *parent = nullptr, const char *name = nullptr);
    ~MatrixChannelStrip() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    virtual IMemAPI *memapi() const { return nullptr; }
    void setLayerNumber(int number);

    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    virtual void setupNameEdit();
    virtual void handle_SelectedChannel() {}
    virtual void languageChange();
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);

signals:
    void sizeChanged(int);

private:
    void init();

    QHash<QByteArray, QWidget *> m_widgets;
    CHotspotLabel *m_number = nullptr;
    CLayerData m_layers;
};

} // namespace NSMatrix
