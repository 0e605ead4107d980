// CUserInterfaceServer: the shell's services to add-ons (IClientServices) and the owner of the window area and menus.
#pragma once

#include "memapi/iclientservices.h"
#include "shell/genericeditor_global.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class CompIMPInitialise;
class TModalDialogObserver;

// Created and deleted by the component on the GUI thread. At this stage it answers the
// questions about the add-ons (CS_iUnk, CS_modulePath, CS_queryInterface) and the component;
// window, menu and document services answer E_NOTIMPL until the window area exists.
// Calls that read the add-on list take the component lock.
class KALO_GENERICEDITOR_EXPORT CUserInterfaceServer : public QObject, public IClientServices
{
    Q_OBJECT

public:
    explicit CUserInterfaceServer(CompIMPInitialise *component, QObject *parent = nullptr);
    ~CUserInterfaceServer() override;

    // Tells whether a modal dialog is open and closes it on request (teardown).
    TModalDialogObserver *modalDialogObserver() const { return m_modalObserver; }

    HRes CS_mainWidget(QWidget **widget) override;
    // The folder of the add-on whose object is `addOn`; E_FAIL (text unchanged) for null or
    // an object that is no add-on.
    HRes CS_modulePath(IUnknown *addOn, QString &path) override;
    // The first add-on whose descriptor has `id`, without an added use; E_FAIL when none or
    // when `addOn` is null.
    HRes CS_iUnk(const QUuid &id, IUnknown **addOn) override;
    HRes CS_isEditorOpened(const QUuid &editor, int index, QWidget **window) override;
    HRes CS_reparent(QWidget *widget, QWidget *parent, const QPoint &pos, bool show) override;
    HRes CS_openEditor(const QUuid &editor, int index, QWidget **window, const QRect *place,
                       bool flag) override;
    HRes CS_closeEditor(QWidget *widget) override;
    HRes CS_reopenDefaultEditors(bool flag) override;
    HRes CS_menuObject(const QString &path, QMenu **menu) override;
    HRes CS_menuObjectFromID(int id, QMenu **menu) override;
    HRes CS_activeWindow(QWidget **window) override;
    HRes CS_updatePortInformation() override;
    HRes CS_closeParent() override;
    HRes CS_showHelp(const QString &topic) override;
    HRes CS_saveViaStream(QDataStream &stream) override;
    HRes CS_loadViaStream(QDataStream &stream) override;
    CompIMPInitialise *CS_compInitialize() override;
    // The first non-null answer of the add-ons' GP_queryInterface in list order, or null.
    void *CS_queryInterface(const QUuid &iid) override;

private:
    Q_DISABLE_COPY(CUserInterfaceServer)

    CompIMPInitialise *m_component;
    TModalDialogObserver *m_modalObserver;
};
