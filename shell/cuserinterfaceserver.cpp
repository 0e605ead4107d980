// CUserInterfaceServer: the shell's services to add-ons (IClientServices) and the owner of the window area and menus.
#include "shell/cuserinterfaceserver.h"

#include "shell/compimpinitialise.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/tmodaldialogobserver.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise *component, QObject *parent)
    : QObject(parent), m_component(component), m_modalObserver(new TModalDialogObserver(this))
{
}

CUserInterfaceServer::~CUserInterfaceServer() = default;

HRes CUserInterfaceServer::CS_mainWidget(QWidget **) { return E_NOTIMPL; }

HRes CUserInterfaceServer::CS_modulePath(IUnknown *addOn, QString &path)
{
    QMutexLocker lock(m_component->componentLock());
    const TAddOnDescriptor *item = m_component->modules() ? m_component->modules()->findByObject(addOn)
                                                          : nullptr;
    if (!item)
        return E_FAIL;
    path = item->folder.absolutePath();
    return S_OK;
}

HRes CUserInterfaceServer::CS_iUnk(const QUuid &id, IUnknown **addOn)
{
    if (!addOn)
        return E_FAIL;
    QMutexLocker lock(m_component->componentLock());
    const TAddOnDescriptor *item = m_component->modules() ? m_component->modules()->findById(id)
                                                          : nullptr;
    if (!item)
        return E_FAIL;
    *addOn = item->addOn;
    return S_OK;
}

HRes CUserInterfaceServer::CS_isEditorOpened(const QUuid &, int, QWidget **) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_reparent(QWidget *, QWidget *, const QPoint &, bool) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_openEditor(const QUuid &, int, QWidget **, const QRect *, bool)
{
    return E_NOTIMPL;
}
HRes CUserInterfaceServer::CS_closeEditor(QWidget *) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_reopenDefaultEditors(bool) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_menuObject(const QString &, QMenu **) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_menuObjectFromID(int, QMenu **) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_activeWindow(QWidget **) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_updatePortInformation() { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_closeParent() { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_showHelp(const QString &) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_saveViaStream(QDataStream &) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_loadViaStream(QDataStream &) { return E_NOTIMPL; }

CompIMPInitialise *CUserInterfaceServer::CS_compInitialize() { return m_component; }

void *CUserInterfaceServer::CS_queryInterface(const QUuid &iid)
{
    QMutexLocker lock(m_component->componentLock());
    return m_component->modules() ? m_component->modules()->queryInterface(iid) : nullptr;
}
