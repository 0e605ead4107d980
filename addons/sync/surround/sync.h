// The sync window: the online/offline switch, the re-synchronise button and the last recalled scene.
#pragma once

#include "memapi/ieditorextensions.h"

#include <QtWidgets/QWidget>

class COnOffButton;
class IGenericEditorPluginInterface;
class IMemAPI;
class QFrame;
class QHBoxLayout;
class QLabel;

namespace NSSurroundAddOn {

// The form. GUI thread only.
class Sync : public QWidget
{
    Q_OBJECT
public:
    explicit Sync(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The memory API the window is bound to; the form alone has none.
    virtual IMemAPI *memapi() const { return nullptr; }
    // Connects the memory API's onlineChanged(bool) to handle_onlineChanged.
    virtual void postInitialize(int);
    // Shows the switch on exactly when both bits of the online word are set now (link enabled and
    // console answering), off without a memory API, and its tooltip.
    void showLinkState();
    // The switch's tooltip: the console link as the status bar shows it (the shell's text).
    void showLinkText();
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // The switch shows on exactly when `online` is true and both bits of the online word are set.
    virtual void handle_onlineChanged(bool online);
    virtual void doReSync() {}
    // The click has toggled the switch: with the console answering the link follows the switch
    // (word 3 or 2); otherwise the switch goes off and the word stays.
    virtual void doOnline();
    virtual void languageChange();

protected:
    QHBoxLayout *SyncLayout;
    QFrame *container;
    COnOffButton *online_offline_button;
    COnOffButton *resync_button;
    QLabel *scene_label;
};

class SyncIEditorExtensions : public Sync, public IEditorExtensions
{
    Q_OBJECT
public:
    explicit SyncIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent = nullptr,
                                   Qt::WindowFlags flags = {});

    IMemAPI *memapi() const override { return m_api; }

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    // Binds once: the five library notifiers and the onlineChanged connection; always 0.
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override { return E_NOTIMPL; }
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

public slots:
    // Shows the last recalled scene: " %03d." while a library is edited, " %03d " otherwise, "Ud" for none.
    void handleSceneChange(int);
    // Opens the re-synchronise dialog through the shell and runs it.
    void doReSync() override;

private:
    IGenericEditorPluginInterface *m_addOn;
    IMemAPI *m_api = nullptr;
};

} // namespace NSSurroundAddOn
