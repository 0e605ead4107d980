// The output gain-reduction meter window: compressor gain reduction of the mix, matrix and stereo outputs.
#pragma once

#include "meter/common/meterpageextensions.h"
#include "shell/igenericeditorplugininterface.h"
#include "utilities/cgridlayout.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class CSimpleNotifier;
class QFrame;
class QGridLayout;

namespace NSOutputGRMeter {

// Registers the add-on's image collection (the window background) once.
void registerImages();

// The meter frames: k = 1-24 mix, 25-32 matrix, 33-36 stereo.
class meterLayout4 : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    explicit meterLayout4(QObject *parent);

signals:
    void outgrCreated(QWidget *frame);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int index, int variant) override;
};

// The pair indicators between the mix (variant 0) and matrix (variant 1) meters.
class outgrStatLayout : public NS_Utilities::CGridLayout
{
    Q_OBJECT

public:
    outgrStatLayout(QObject *parent, const QPoint &position, int variant, int count);

signals:
    void outgrstateCreated(QWidget *frame);

protected:
    QWidget *createWidget(QWidget *group, QPoint &position, int index, int variant) override;
};

// The form. GUI thread only.
class outputGRMeter : public QWidget
{
    Q_OBJECT

public:
    explicit outputGRMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    // The form alone has no memory API.
    virtual IMemAPI *memapi() const { return nullptr; }

    QWidget *output_gr = nullptr;
    QFrame *outgr_base = nullptr;
    QList<QWidget *> m_meterList; // not owning: the 36 meter frames in creation order
    QList<QWidget *> m_pairList;  // not owning: the 16 indicator frames
    QFrame *m_meterGroup = nullptr;
    QFrame *m_pairGroup = nullptr;
    QGridLayout *outputGRMeterLayout = nullptr;

public slots:
    // Binds every meter to its channel's compressor gain reduction (with a memory API only).
    virtual void postInitialize();
    virtual void outgrWidgetCreated(QWidget *frame);
    virtual void outgrstateWidgetCreated(QWidget *frame);
    virtual void languageChange();

private:
    void init();
};

// The window as the shell's editor (private data: E_FAIL).
class outputGRMeterIEditorExtensions final : public outputGRMeter, public NSMeterCommon::MeterPageExtensions
{
    Q_OBJECT

public:
    explicit outputGRMeterIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                            const char *name = "outputGRMeter");

    IMemAPI *memapi() const override { return m_api; }

public slots:
    // Shows the fader level `value` in the label held as the notifier's user data.
    void handle_faderValueChange(int value, CSimpleNotifier *notifier);

private:
    // Binds the fader labels, then the meters.
    void bindPage(IMemAPI &api) override;
};

} // namespace NSOutputGRMeter
