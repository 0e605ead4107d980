// The output meter window: 41 level meters of the mix, matrix, stereo, monitor and cue outputs.
#pragma once

#include "meter/common/meterpageextensions.h"
#include "shell/igenericeditorplugininterface.h"
#include "utilities/cgridlayout.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class COnOffButton;
class CPopup;
class CSimpleNotifier;
class QFrame;
class QGridLayout;

namespace NSOutputMeter {

// Registers the add-on's image collection (backgrounds, peak-hold switch, pop-up background) once.
void registerImages();

// The meter strips: index 1-24 mix, 25-32 matrix, 33-36 stereo, 37-39 monitor, 40-41 cue.
class meterLayout2 : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    explicit meterLayout2(QObject *parent);

signals:
    void outputCreated(QWidget *strip);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int index, int variant) override;
};

// The pair indicators under the mix (variant 0) and matrix (variant 1) strips.
class outStatLayout : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    outStatLayout(QObject *parent, const QPoint &position, int variant, int count);

signals:
    void outstateCreated(QWidget *indicator);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int index, int variant) override;
};

// The form. GUI thread only.
class outputMeter : public QWidget
{
    Q_OBJECT

public:
    explicit outputMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    // The form alone has no memory API.
    virtual IMemAPI *memapi() const { return nullptr; }

    QWidget *output_meter = nullptr;
    QFrame *output_base = nullptr;
    COnOffButton *onoff_peakhold2 = nullptr;
    CPopup *popup_cuepoint = nullptr;
    CPopup *popup_meterpoint = nullptr;
    QList<QWidget *> m_meterList; // not owning: the 41 strips in creation order
    QList<QWidget *> m_pairList;  // not owning: the 16 pair indicator frames
    QFrame *m_meterGroup = nullptr;
    QFrame *m_pairGroup = nullptr;
    QGridLayout *outputMeterLayout = nullptr;

public slots:
    virtual void postInitialize() {}
    virtual void outWidgetCreated(QWidget *strip);
    virtual void outstateWidgetCreated(QWidget *indicator);
    // Binds the mix, matrix and stereo meters to meter point `point`.
    virtual void handle_meterModeOutputChange(int point);
    // Binds the monitor and cue meters to meter point `point`.
    virtual void handle_meterModeCueChange(int point);
    virtual void languageChange();

private:
    void init();
};

// The window as the shell's editor (private data: E_FAIL).
class outputMeterIEditorExtensions final : public outputMeter, public NSMeterCommon::MeterPageExtensions
{
    Q_OBJECT

public:
    explicit outputMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                          const char *name = "OutputMeter");

    IMemAPI *memapi() const override { return m_api; }

public slots:
    // Shows the fader level `value` in the label held as the notifier's user data.
    void handle_faderValueChange(int value, CSimpleNotifier *notifier);

private:
    // Binds the controls, the meters (through the meter-point notifiers) and the fader labels of
    // the mix, matrix and stereo strips.
    void bindPage(IMemAPI &api) override;
};

} // namespace NSOutputMeter
