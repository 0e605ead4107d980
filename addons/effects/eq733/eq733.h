// The EQ733 equaliser's form `EQ733`: six bands (outer bands with a filter type, inner bands with a
// Q), input and output level, the drive/clean type, the response graph with its zoom buttons and a
// close bar that folds it away, two level meters, and the flat button: a click flattens the bands,
// holding it resets the processor to its defaults, either undone in one step. The form's image
// collection (which alone holds the graph's default pointer picture) is registered by
// registerEQ733Images().
#pragma once

#include "effects/processor/processorframework.h"

#include <array>

class CDial;
class CHotspotLabel;
class CLabelDisplay;
class COnOffButton;
class CPixmapMeter;
class CVEQGraph;
class QFrame;
class QTimer;

namespace NSAddOnEQ733 {

void registerEQ733Images();

// GUI thread only.
class EQ733 : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    // How far the close bar folds the graph section away, and the flat timer's period.
    static constexpr int kGraphSection = 192;
    static constexpr int kFlatRepeatMs = 1000;

    explicit EQ733(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    QFrame *backGround = nullptr;
    CLabelDisplay *F6_Label = nullptr, *F1_Label = nullptr, *F2Label = nullptr, *F3_Label = nullptr,
                  *F4_Label = nullptr, *F5_Label = nullptr, *Q2Label = nullptr, *Q3Label = nullptr,
                  *Q4Label = nullptr, *Q1Label = nullptr;
    std::array<CDial *, 4> volumeDialQ{};     // volumeDialQ1 … volumeDialQ4 (bands 2 to 5)
    std::array<CDial *, 6> volumeDialF{};     // volumeDialF1 … volumeDialF6
    std::array<CDial *, 6> volumeDialG{};     // volumeDialG1 … volumeDialG6
    CDial *volumeDialL = nullptr, *volumeDialR = nullptr, *volumeDialLC = nullptr, *volumeDialHC = nullptr;
    CVEQGraph *VEQGraphBG = nullptr;
    CPixmapMeter *LevelMeterR = nullptr, *LevelMeterL = nullptr;
    std::array<CLabelDisplay *, 6> GLabel{}; // G1Label … G6Label
    std::array<COnOffButton *, 6> swToggle{}; // sw1Toggle … sw6Toggle
    CLabelDisplay *volOutLabel = nullptr, *volInLabel = nullptr;
    COnOffButton *typeToggle = nullptr, *driveCleanToggle = nullptr;
    CHotspotLabel *closeBarLabel = nullptr;
    COnOffButton *flatToggle = nullptr, *zoomInButton = nullptr, *zoomOutButton = nullptr;

    virtual bool barStatus() const { return m_collapsed != 0; }
    // Hands `state` (COnOffButton::kOn or kOff) to the drive/clean LED, which writes the type.
    void updateTypeDisplay(int state);

public slots:
    virtual void init();
    virtual void updateSize();
    virtual void handleCloseBar();
    virtual void translateControls();
    virtual void setFlatTimer();
    virtual void resetFlatTimer();
    virtual void handleChageLowFilterType(int type);
    virtual void handleChangeHighFilterType(int type);
    virtual void startFlatSeq();
    virtual void setBarStatus(bool collapsed);
    virtual void languageChange();
    virtual void typeButtonPushed();

protected:
    // The flat timer also stops when the flat button is released anywhere (off the button no
    // clicked() comes) and when the window hides or closes, so the unit is never reset again and
    // again without the button held.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_flatTimer = nullptr; // "flatTimer", repeating while the flat button is held
    int m_collapsedHeight = 0;
    int m_currentHeight = 0;
    int m_expandedHeight = 0;
    int m_controlsPlaced = 1;
    int m_collapsed = 0;
};

} // namespace NSAddOnEQ733
