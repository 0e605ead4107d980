// IClientServices: the editor shell's services to add-ons and to the memory API.
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hresult.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <cstdint>

class CompIMPInitialise;
class IUnknown;
class QDataStream;
class QMenu;
class QWidget;

// Implemented by the shell's user-interface server. Results are status words (0 success,
// 0x80000008 failure) unless stated. CS_closeEditor called off the GUI thread does nothing and
// answers 0x80000008.
class KALO_MEMAPI_EXPORT IClientServices
{
public:
    virtual HRes CS_mainWidget(QWidget **widget) = 0;
    virtual HRes CS_modulePath(IUnknown *addOn, QString &path) = 0;
    virtual HRes CS_iUnk(const QUuid &id, IUnknown **addOn) = 0;
    virtual HRes CS_isEditorOpened(const QUuid &editor, int index, QWidget **window) = 0;
    virtual HRes CS_reparent(QWidget *widget, QWidget *parent, const QPoint &pos, bool show) = 0;
    virtual HRes CS_openEditor(const QUuid &editor, int index, QWidget **window, const QRect *place,
                               bool flag) = 0;
    virtual HRes CS_closeEditor(QWidget *widget) = 0;
    virtual HRes CS_reopenDefaultEditors(bool flag) = 0;
    virtual HRes CS_menuObject(const QString &path, QMenu **menu) = 0;
    virtual HRes CS_menuObjectFromID(int id, QMenu **menu) = 0;
    virtual HRes CS_activeWindow(QWidget **window) = 0;
    virtual HRes CS_updatePortInformation() = 0;
    virtual HRes CS_closeParent() = 0;
    virtual HRes CS_showHelp(const QString &topic) = 0;
    virtual HRes CS_saveViaStream(QDataStream &stream) = 0;
    virtual HRes CS_loadViaStream(QDataStream &stream) = 0;
    virtual CompIMPInitialise *CS_compInitialize() = 0;
    virtual void *CS_queryInterface(const QUuid &iid) = 0;
    // Whether CS_loadViaStream would take the window layout `stream` holds: reads it, changes
    // nothing. The memory API asks before a document changes anything, so that a document whose
    // layout would be refused is refused whole. 0 to take it; the default takes any layout.
    virtual HRes CS_checkLayoutStream(QDataStream &) { return S_OK; }
    // The console link as the host's status bar shows it: *state an MPLinkState (0 no port
    // chosen, 1 waiting for a first answer, 2 online, 3 lost, 4 switched off) and *text its text.
    // Any thread. The default knows no link (0x80000008).
    virtual HRes CS_linkState(std::int32_t *, QString *) { return E_FAIL; }

protected:
    virtual ~IClientServices() = default;
};
