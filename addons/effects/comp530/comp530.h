// The Comp530 compressor's two forms: `ZUZ` (two channels that can be linked) and `VOZO` (one stereo
// compressor), each with a knee selector stepping through three knee settings. The forms' image
// collection is registered by registerComp530Images().
#pragma once

#include "effects/processor/processorframework.h"

#include <array>

class CDial;
class CLabelDisplay;
class COnOffButton;
class CPixmapMeter;
class QLabel;
class StateDisplayWidget;

namespace NSAddOnComp530 {

void registerComp530Images();

// The controls of one strip (a channel of `ZUZ`, or the whole of `VOZO`).
struct Comp530Strip
{
    QLabel *background = nullptr;
    CDial *thresholdDial = nullptr, *attackDial = nullptr, *releaseDial = nullptr, *ratioDial = nullptr,
          *outputDial = nullptr;
    CLabelDisplay *thresholdLabel = nullptr, *attackLabel = nullptr, *releaseLabel = nullptr,
                  *ratioLabel = nullptr, *outputLabel = nullptr;
    StateDisplayWidget *kneeDisplay = nullptr;
    COnOffButton *kneeButton = nullptr;
    CPixmapMeter *grMeter = nullptr;

    // The knee the display shows, one step on: 0 → 1 → 2 → 0.
    int nextKnee() const;
};

class ZUZ : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    explicit ZUZ(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    std::array<Comp530Strip, 2> strips;
    std::array<StateDisplayWidget *, 2> linkLEDs{};
    std::array<COnOffButton *, 2> linkButtons{};
    std::array<CPixmapMeter *, 2> levelMeters{};

    // Write the knee of channel 1, or the link, through the displays bound to them (nothing while
    // the window is unbound); the displays change when the memory reports the new value.
    void updateKneeDisplay(int knee);
    void updateLinkDisplay(bool linked);

public slots:
    virtual void init();
    virtual void kneeButton2Pushed();
    virtual void updateKneeDisplay2(int knee);
    virtual void languageChange();
    virtual void kneeButtonPushed();
    virtual void linkButtonPushed();
};

class VOZO : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    explicit VOZO(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    Comp530Strip strip;
    std::array<CPixmapMeter *, 2> levelMeters{}; // left, right

    void init();

public slots:
    virtual void kneeButtonPushed();
    virtual void updateKneeDisplay(int knee);
    virtual void languageChange();
};

} // namespace NSAddOnComp530
