// NSSelectedChannelAddOn: the selected-channel add-on object, its two editor kinds and the editor widget.
#pragma once

#include "selectedchannel/form/selectedchannel.h"
#include "shell/taddonobject.h"

#include <QtCore/QPointer>

class IClientServices;

namespace NSLibraryCommon {
class libHelper;
}

namespace NSSelectedChannelAddOn {

// The editor identifier of both kinds, and the identifiers of the editors this one opens.
inline constexpr H_GUID kSelectedChannelId{0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B};
inline constexpr H_GUID kPairingEditorId{0x86188FFD, 0x1AD8, 0x4BC1, 0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF, 0xC7};
inline constexpr int kPairingSubId = 2;

// The add-on: kind 1 is the main view (one window, hidden on close, Ctrl+3), kind 2 the
// additional view locked to a channel of its own (a new window each time).
class selectedChannelAddOn final : public NSAddOnObject::TAddOnObject
{
public:
    selectedChannelAddOn();

    // A null `out` answers E_NOINTERFACE.
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        return out ? TAddOnObject::QueryInterface(iid, out) : E_NOINTERFACE;
    }

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    // A new editor widget for kind 1 or 2; null with E_FAIL for any other kind.
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

    IClientServices *clientServices() const { return m_services; }

private:
    ~selectedChannelAddOn() override;

    IClientServices *m_services = nullptr;
};

// The editor widget: the window's form with the editor interface, its library buttons and the
// pairing dialogs. GUI thread only.
class selectedChannelIEditorExtensions final : public NSSelectedChannel::selectedChannel, public IEditorExtensions
{
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setchannel)

public:
    selectedChannelIEditorExtensions(bool additional, IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                     const char *name = nullptr, Qt::WindowFlags flags = {});
    ~selectedChannelIEditorExtensions() override;

    HRes ppd_save(QVariant *data) override;
    HRes ppd_load(const QVariant *data) override;
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

    IMemAPI *memapi() const override { return m_api; }
    bool isLocked() const override { return m_locked; }

    int channel() const;
    void setChLibHelper(NSLibraryCommon::libHelper *helper);
    void setEqLibHelper(NSLibraryCommon::libHelper *helper);

public slots:
    void setchannel(int c);
    void invokePairingDialog();
    void invokeNumberedPairingDialog();
    void showLib(QObject *helper);

private:
    // Opens the pairing editor hidden; null when it cannot be opened.
    QWidget *openPairingEditor();
    static void runPairing(QWidget *editor);

    IMemAPI *m_api = nullptr;
    IGenericEditorPluginInterface *m_addOn;
    bool m_locked;
    QPointer<NSLibraryCommon::libHelper> m_chLibHelper;
    QPointer<NSLibraryCommon::libHelper> m_eqLibHelper;
};

} // namespace NSSelectedChannelAddOn
