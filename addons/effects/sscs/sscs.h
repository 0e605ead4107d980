// The Comp418 compressor's two forms: `SSComp` (two independent channels) and `SSCompSingle` (one
// stereo compressor), with the meter selection of each channel (gain reduction, two VU scales, off),
// which lives only as long as the window. The forms' image collection is registered by
// registerSSCompImages().
#pragma once

#include "effects/processor/processorframework.h"

#include <array>

class CDial;
class CLabelDisplay;
class COnOffButton;
class CPixmapMeter;
class CRadioButton;
class QButtonGroup;
class QLabel;

namespace NSAddOnSSComp {

void registerSSCompImages();

// The controls of one channel (or of the stereo panel) and its meter selection.
struct SSCompPanel
{
    QLabel *background = nullptr;
    CDial *inputDial = nullptr, *ratioDial = nullptr, *attackDial = nullptr, *releaseDial = nullptr,
          *outputDial = nullptr;
    COnOffButton *autoToggle = nullptr, *sideToggle = nullptr;
    CLabelDisplay *inputLabel = nullptr, *outputLabel = nullptr, *attackLabel = nullptr,
                  *releaseLabel = nullptr;
    QWidget *buttonGroupBox = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    CRadioButton *grRadio = nullptr, *push10Radio = nullptr, *push20Radio = nullptr, *offRadio = nullptr;
};

// One meter column: the gain-reduction meter, the VU meter and the dark "off" picture on one rectangle.
struct SSCompMeters
{
    CPixmapMeter *gr = nullptr, *vu = nullptr, *off = nullptr;
    // Shows one of the three, hides the others.
    void show(CPixmapMeter *visible);
};

class SSComp : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    explicit SSComp(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    std::array<SSCompPanel, 2> panels;
    std::array<SSCompMeters, 2> meters;

public slots:
    virtual void init();
    virtual void VU10Meter1Changed();
    virtual void VU10Meter2Changed();
    virtual void VU20Meter1Changed();
    virtual void VU20Meter2Changed();
    virtual void VUGRMeter1Changed();
    virtual void VUGRMeter2Changed();
    virtual void VUMeter1Off();
    virtual void VUMeter2Off();
    virtual void languageChange();

private:
    void showVU(int channel, const char *address);
};

class SSCompSingle : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    explicit SSCompSingle(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    SSCompPanel panel;
    std::array<SSCompMeters, 2> meters; // left, right

    void init();

public slots:
    virtual void VU10MeterChanged();
    virtual void VU20MeterChanged();
    virtual void VUGRMeterChanged();
    virtual void VUMeterOff();
    virtual void languageChange();

private:
    void showVU(const char *left, const char *right);
};

} // namespace NSAddOnSSComp
