// The input meter page: 64 input level meters with their sigma/clip meters, fader-level labels and pair indicators.
#pragma once

#include "meter/common/meterpageextensions.h"
#include "utilities/cgridlayout.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class COnOffButton;
class CPopup;
class CSimpleNotifier;
class QFrame;
class QGridLayout;

namespace NSInputMeter {

// Makes the 64 meter strips (20 × 137: sigma/clip meter, level meter, fader-level label); strip
// index i (from 1) is input channel i − 1. Stack object of inputMeter::init().
class meterLayout1 : public NS_Utilities::CGridLayout
{
    Q_OBJECT
public:
    explicit meterLayout1(QObject *parent) : CGridLayout(parent) {}
signals:
    void inputCreated(QWidget *strip);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int index, int variant) override;
};

// Makes one pair strip (612 × 7) with its 12 pair indicators: variant 0 for channels 1-24, 1 for 25-48.
class inStatLayout : public NS_Utilities::CGridLayout
{
    Q_OBJECT
public:
    explicit inStatLayout(QObject *parent) : CGridLayout(parent) {}
signals:
    void instateCreated(QWidget *strip);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int index, int variant) override;
};

// The form. GUI thread only.
class inputMeter : public QWidget
{
    Q_OBJECT
public:
    explicit inputMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~inputMeter() override;

    // The form alone has no memory API.
    virtual IMemAPI *memapi() const { return nullptr; }

    const QList<QWidget *> &meterStrips() const { return m_meterStrips; }
    const QList<QWidget *> &pairStrips() const { return m_pairStrips; }

public slots:
    virtual void postInitialize() {}
    virtual void inWidgetCreated(QWidget *strip);
    virtual void instateWidgetCreated(QWidget *strip);
    // Binds the meters to input meter point `point`.
    virtual void handle_meterModeInputChange(int point);
    virtual void languageChange();

protected:
    QWidget *input_meter;
    QFrame *input_base;
    COnOffButton *onoff_peakhold;
    CPopup *popup_inpoint;
    QList<QWidget *> m_meterStrips; // not owning; entry i is input channel i
    QList<QWidget *> m_pairStrips;  // not owning
    QFrame *m_meterGroup = nullptr;
    QFrame *m_pairGroup = nullptr;
    QGridLayout *inputMeterLayout;

private:
    void init();
};

// The editor widget of the input meter page (private data: E_NOTIMPL). Binds once: the controls,
// the meter point (which binds the meters) and one fader notifier per strip label.
class inputMeterIEditorExtensions final : public inputMeter, public NSMeterCommon::MeterPageExtensions
{
    Q_OBJECT
public:
    explicit inputMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                         const char *name = "InputMeter");

    IMemAPI *memapi() const override { return m_api; }

public slots:
    // Shows the fader level `value` in the notifier's label (its user data).
    void handle_faderValueChange(int value, CSimpleNotifier *notifier);

private:
    void bindPage(IMemAPI &api) override;
};

} // namespace NSInputMeter
