// The mixer setup dialog: pair mode, pan nominal positions, bus types, surround mode and bus allocation,
// stereo B use and the external head amps' card slots, read from and written to the console memory.
#pragma once

#include "shell/igenericeditorplugininterface.h"

#include <QtWidgets/QDialog>

class IMemAPI;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace NSMixerSetup {

// The form with its operations. GUI thread only.
class MixerSetup : public QDialog
{
    Q_OBJECT

public:
    explicit MixerSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    static constexpr int kBusPairs = 12;
    static constexpr int kHeadAmps = 8;
    // The text of a head amp that is not connected.
    static const char kNotConnected[];

    virtual void postInitialize(IMemAPI &api);

    QGroupBox *pair_mode_group;
    QGroupBox *groupBox2;
    QGroupBox *mono_nominal_pos_group;
    QGroupBox *pair_nominal_pos_group;
    QGroupBox *groupBox3;
    QGroupBox *surround_bus_range_group;
    QGroupBox *stereob_group;
    QGroupBox *surround_mode_group;
    QGroupBox *gbox_ExtHA;
    QFrame *frame88;
    QLabel *lbl_mix[kBusPairs];      // MIX 1/2, 3/4, ... 23/24
    QComboBox *cb_mix[kBusPairs];
    QLabel *lbl_HA_port[kHeadAmps];  // ID #1 ... #8
    QComboBox *cb_HA_port[kHeadAmps];
    QPushButton *buttonOk;
    QPushButton *buttonCancel;
    // Pair mode, mono pan, pair pan, surround bus allocation, surround mode, stereo B.
    QButtonGroup *groups[6];

public slots:
    virtual void doRecalc_ui(bool toConsole);
    virtual void recalc_ui();
    virtual void execute();
    virtual void handle_consoleChanges(int);
    virtual void HA_port1_slot(int);
    virtual void HA_port2_Slot(int);
    virtual void HA_port3_slot(int);
    virtual void HA_port4_slot(int);
    virtual void HA_port5_slot(int);
    virtual void HA_port6_slot(int);
    virtual void HA_port7_slot(int);
    virtual void HA_port8_slot(int);
    virtual void languageChange();

protected:
    // Head amp `index` took item `value`: another head amp with the same item sends this one back to
    // "not connected".
    virtual void HA_port_chenged(int index, int value);
    virtual bool HA_port_isNoAssign(int index) const;

private:
    QGroupBox *radioGroup(QWidget *parent, const char *name, const QRect &geometry, int table,
                          std::initializer_list<const char *> buttons, int buttonWidth); // 0: stacked
    int value(int table, int channel) const;
    void send(int table, int channel, int value);

    IMemAPI *m_api = nullptr; // not owned
    int m_pending = 0;
    // Whether each bus pair's box was last filled as "SURROUND" (then OK writes no type for it).
    bool m_shownSurround[kBusPairs] = {};
};

// The dialog as the shell's editor: run modally by EX_execute, then discarded.
class MixerSetupIEditorExtensions final : public MixerSetup, public IEditorExtensions
{
    Q_OBJECT

public:
    explicit MixerSetupIEditorExtensions(QWidget *parent);

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;
};

} // namespace NSMixerSetup
