// The input gain-reduction meter page: 56 compressor or gate gain-reduction meters with fader levels and pair indicators.
#pragma once

#include "meter/common/meterpageextensions.h"
#include "utilities/cgridlayout.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class COnOffButton;
class CSimpleNotifier;
class QFrame;
class QGridLayout;
class StateDisplayWidget;

namespace NSInputGRMeter {

// Makes meter frame k (1-56; 20 × 121: gain-reduction meter and fader-level label) of input channel k − 1.
class meterLayout3 : public NS_Utilities::CGridLayout
{
    Q_OBJECT
public:
    explicit meterLayout3(QObject *parent) : CGridLayout(parent) {}
signals:
    void ingrCreated(QWidget *frame);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int k, int value) override;
};

// Makes the pair strip of the mono channels 1-24 (value 0) or 25-48 (value 1).
class ingrStatLayout : public NS_Utilities::CGridLayout
{
    Q_OBJECT
public:
    explicit ingrStatLayout(QObject *parent) : CGridLayout(parent) {}
signals:
    void ingrstateCreated(QWidget *strip);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int n, int value) override;
};

// The form. The two buttons act as a radio pair choosing compressor (mode 1) or gate (mode 0)
// gain reduction. GUI thread only.
class inputGRMeter : public QWidget
{
    Q_OBJECT
public:
    explicit inputGRMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~inputGRMeter() override;

    virtual IMemAPI *memapi() const { return nullptr; }
    int mode() const { return m_mode; }

public slots:
    virtual void postInitialize() {}
    virtual void ingrWidgetCreated(QWidget *frame);
    virtual void ingrstateWidgetCreated(QWidget *strip);
    // state 2: switched on.
    virtual void habdle_meterModeCompChange(int state);
    virtual void habdle_meterModeGateChange(int state);
    virtual void languageChange();

protected:
    // Binds every meter to its channel's gain reduction at `key`, when a memory API is there.
    void rebind(const QString &key);

    QWidget *input_gr;
    QFrame *ingr_base;
    COnOffButton *onoff_comp;
    COnOffButton *onoff_gate;
    StateDisplayWidget *label_CompGr;
    QList<QWidget *> m_meterFrames; // not owning; entry k − 1 is meter k
    QList<QWidget *> m_pairStrips;  // not owning
    QFrame *m_meterGroup = nullptr;
    QFrame *m_pairGroup = nullptr;
    QGridLayout *inputGRMeterLayout;
    int m_mode = 1;

private:
    void init();
    // The switch of either button to `state`: switching on the other mode's button makes `mode`
    // current (buttons, label and meters); switching off the current mode's button turns it back on.
    void switchMode(int mode, int state);
};

// The editor widget (private data: E_FAIL): binds once, then starts in gate mode with every meter
// and label bound.
class inputGRMeterIEditorExtensions final : public inputGRMeter, public NSMeterCommon::MeterPageExtensions
{
    Q_OBJECT
public:
    explicit inputGRMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                           const char *name = "InputGRMeter");

    IMemAPI *memapi() const override { return m_api; }

public slots:
    void handle_faderValueChange(int value, CSimpleNotifier *notifier);

private:
    void bindPage(IMemAPI &api) override;
};

} // namespace NSInputGRMeter
