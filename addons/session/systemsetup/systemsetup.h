// SystemSetup: the modal dialog in which the user picks the console's MIDI ports, its device id and the editor's preferences.
#pragma once

#include "memapi/ieditorextensions.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtWidgets/QDialog>

class IClientServices;
class IMemAPI;
class IMIDIPortAccessor;
class IPrefsQuery;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TMIDIProxyInOut;

namespace NSSystemSetup {

// One port as a port box shows it: its identity and its name as the host lists it (markers
// included). The null identity with an empty name is "no port".
struct PortChoice
{
    QUuid id;
    QString name;
    friend bool operator==(const PortChoice &a, const PortChoice &b) { return a.id == b.id && a.name == b.name; }
};

// The form with its own operations. Each item of a port box carries the port it stands for
// (item data), so that what is stored is always the port shown, whatever the host's lists did in
// the meantime; a chosen port that is not listed (any more) is shown as "N/A - <name>" and stays
// chosen. While open, the port boxes follow the host's ports as they come and go.
// GUI thread only.
class SystemSetup : public QDialog
{
    Q_OBJECT

public:
    explicit SystemSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~SystemSetup() override;

    // Keeps `api` the first time and makes the four notifiers on the console's confirmations.
    virtual void postInitialize(IMemAPI &api);
    // Writes the dialog's choices into `prefs` (nothing for null).
    virtual void getPrefsFromUI(IPrefsQuery *prefs);

    // The port each box shows now.
    PortChoice chosenPort(bool output) const;
    // How often the port boxes look at the host's ports while the dialog is open.
    static constexpr int kPortRefreshMs = 500;

public slots:
    virtual void reloadPrefsFromMemAPI(int);
    virtual void execute();
    virtual void languageChange();
    // Lists the host's ports again (the port object's lists); the boxes keep the port they show.
    void refreshPorts();

protected:
    // The port object's port lists; both empty without a port object.
    QList<PortChoice> listPorts(bool output) const;
    TMIDIProxyInOut *portObject() const;
    IPrefsQuery *preferences() const;
    // Fills a box with "Not Assigned", the listed ports and, when `chosen` is not listed, its
    // "N/A - " item; `chosen` becomes current.
    void fillPortBox(QComboBox *box, const QList<PortChoice> &ports, const PortChoice &chosen, bool output);

    // Fixes the height at the form's 360 or what the fonts need, whichever is more.
    void fitSize();

    IMemAPI *m_memAPI = nullptr; // not owned
    int m_writing = 0;           // set while the dialog writes preferences itself

    QLabel *textLabel2;
    QComboBox *combobox_inp_item;
    QLabel *textLabel2_2;
    QComboBox *combobox_iout_tem;
    QGroupBox *console_device_id;
    QButtonGroup *m_deviceIds;
    QRadioButton *radio[8];
    QGroupBox *ChannelSelect;
    QCheckBox *cs_pc2console;
    QCheckBox *cs_console2pc;
    QGroupBox *buttonGroup5;
    QCheckBox *sync_fast_mode;
    QGroupBox *ss_wc_group;
    QCheckBox *window_control_from_console;
    QGroupBox *buttonGroup11;
    QCheckBox *item_plug_slot[4];
    QGroupBox *Confirmation;
    QCheckBox *confirmation_store;
    QCheckBox *confirmation_recall;
    QCheckBox *confirmation_patch;
    QCheckBox *confirmation_patch_steal;
    QPushButton *buttonHelp;
    QPushButton *buttonSetDefault;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

private:
    QList<PortChoice> m_listed[2]; // what the boxes list now (input, output)
    QTimer m_portTimer;
};

// The editor window of the add-on: the form plus the client services and the shell's interface.
class SystemSetupIEditorExtensions final : public SystemSetup, public IEditorExtensions
{
    Q_OBJECT

public:
    SystemSetupIEditorExtensions(IClientServices *services, QWidget *parent);

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

    // The success and failure texts of "Set Default".
    static const char kDefaultsChanged[];
    static const char kDefaultsFailed[];

public slots:
    void invokeHelp();
    void performSetDefault();

private:
    IClientServices *m_services; // not owned
};

} // namespace NSSystemSetup
