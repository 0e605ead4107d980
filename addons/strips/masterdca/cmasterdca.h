// NSMasterDCA::CMasterDCA: one DCA group master as a strip without layers.
#pragma once

#include "strips/layer/stripform.h"

#include <QtWidgets/QWidget>

class StateDisplayWidget;
class CHotspotLabel;

namespace NSMasterDCA {

// Bound to DCA k through "FE". Its recall-safe lamp shows whichever of the scene and the setup
// recall-safe parameters changed last. GUI thread only.
class CMasterDCA : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 38;
    static constexpr int kHeight = 263;

    explicit CMasterDCA(QWidget *parent = nullptr, const char *name = nullptr);
    ~CMasterDCA() override;

    virtual const CLayerData &getLayeringData() const { return m_layers; }
    virtual IMemAPI *memapi() const { return nullptr; }

    StateDisplayWidget *recallSafeLamp() const { return m_recallSafe; }
    CHotspotLabel *title() const { return m_title; }

    static const std::vector<NSStrips::StripRow> &rows();

public slots:
    virtual void setLayerNumber(const int number);
    void handle_safeRecallLogic(int value);
    virtual void languageChange();
    bool modifyOverride(int layerId, bool current, unsigned int visibilityMask);

private:
    void init();

    QHash<QByteArray, QWidget *> m_widgets;
    StateDisplayWidget *m_recallSafe = nullptr;
    CHotspotLabel *m_title = nullptr;
    CLayerData m_layers; // none: nothing of this strip folds
};

} // namespace NSMasterDCA
