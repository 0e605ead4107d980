// The surround editor: the surround panning of the selected input channel pair, in every surround mode.
#pragma once

#include "memapi/ieditorextensions.h"
#include "memapi/imemapi.h"
#include "utilities/iconfirmuseraction.h"

#include <QtWidgets/QWidget>

#include <array>

class CDial;
class CLabelDisplay;
class CNameEditor;
class COnOffButton;
class CPopup;
class CSimpleNotifier;
class CSurround;
class CValueRangeProxy;
class IGenericEditorPluginInterface;
class QFrame;
class StateDisplayWidget;

namespace NSSurroundAddOn {

// The form and its behaviour. Inert until a memory API is bound (memapi() is null for the form alone).
// GUI thread only.
class Surround : public QWidget
{
    Q_OBJECT
public:
    // Speaker positions: front left, centre, right; rear left, centre, right; the LFE.
    enum Position { kTopLeft, kTopCenter, kTopRight, kBottomLeft, kBottomCenter, kBottomRight, kLfe };
    static constexpr int kModes = 4; // stereo, 3-1, 5-1, 6-1: the rows of every mode table

    explicit Surround(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    virtual IMemAPI *memapi() const { return nullptr; }

    // The layout row of a mode value: values outside 0 … 3 count as stereo.
    static int modeRow(int mode) { return mode < 0 || mode >= kModes ? 0 : mode; }
    // The mix bus (0-based) that feeds `position` in the current mode, or -1 (no API, stereo, no
    // speaker there, or no bus assigned that speaker). `mode` receives the mode row read.
    int findSurroundBus(int position, int *mode = nullptr) const;

public slots:
    void handle_pairModeChange(int v);
    void setLabels(COnOffButton &button, int id, StateDisplayWidget &speaker, int speakerOnValue);
    void setLFEonOff(int id, short w, COnOffButton *button);
    // Refreshes the pair's names and the layout; only while shown, bound and following a channel.
    void handle_surroundModeChange(int);
    void postInitialize(int channel);
    void handle_dynamicListCreated(CPopup *self);
    // Counts channel changes; the first since the last re-binding posts one.
    void handle_channelChanged(int);
    void perform_channelChange();
    void setCoordinate(CSurround &context, int x, int y);
    void left_set_tl() { setCoordinate(*surround_left, -63, -63); }
    void left_set_tc() { setCoordinate(*surround_left, 0, -63); }
    void left_set_tr() { setCoordinate(*surround_left, 63, -63); }
    void left_set_bl() { setCoordinate(*surround_left, -63, 63); }
    void left_set_bc() { setCoordinate(*surround_left, 0, 63); }
    void left_set_br() { setCoordinate(*surround_left, 63, 63); }
    void right_set_tl() { setCoordinate(*surround_right, -63, -63); }
    void right_set_tc() { setCoordinate(*surround_right, 0, -63); }
    void right_set_tr() { setCoordinate(*surround_right, 63, -63); }
    void right_set_bl() { setCoordinate(*surround_right, -63, 63); }
    void right_set_bc() { setCoordinate(*surround_right, 0, 63); }
    void right_set_br() { setCoordinate(*surround_right, 63, 63); }
    // Lays the window out for a mode; a negative selector reads the scene's mode.
    void stereoModeChange(int stereoModeSelector);
    void languageChange();

protected:
#define SURR_WIDGET(Class, name, ...) Class *name;
#include "surround_widgets.def"
#undef SURR_WIDGET

    CValueRangeProxy *m_channelProxy = nullptr;
    int m_pendingChannelChanges = 0;
    CSimpleNotifier *m_pairNotifier = nullptr;
    std::array<COnOffButton *, 12> m_busButtons{};

private:
    void init();
    int sceneMode() const;
    // Binds `button` to the send of `channel` to the bus feeding `position`; a position without a
    // bus leaves the button unbound and disabled.
    void bindBusButton(int position, int channel, COnOffButton *button);
    void bindToBus(COnOffButton *button, int channel, int bus);
};

// Asks before the surround mode popup changes the scene's mode.
class PopupIConfirmUserAction : public QObject, public NS_Utilities::IConfirmUserAction
{
    Q_OBJECT
public:
    using QObject::QObject;
    // 0 when the user answers Yes, else 0x80000008.
    int CUA_accept(QWidget *widget, int current, int proposed) override;
};

class SurroundIEditorExtensions : public Surround, public IEditorExtensions
{
    Q_OBJECT
public:
    explicit SurroundIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                       const char *name = nullptr, Qt::WindowFlags flags = {});

    IMemAPI *memapi() const override { return m_api; }

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

    // Runs the pairing dialog for `channel` (an input channel below 48) through the shell.
    int doPairingDialog(int channel, QWidget *parent);

public slots:
    void invokePairingDialog();

private:
    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_addOn;
};

} // namespace NSSurroundAddOn
