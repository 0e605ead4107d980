// SaveLoadAddOn: the session menu actions (new, open, save, save as, undo, redo, help) and the "&View" layer menu.
#pragma once

#include "common/sessionaddon.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

class IClientServices;
class IMemAPI;

namespace NSSaveLoad {

// Refills the "&View" menu with the layers of the active editor window whenever it opens.
class SaveLoadQObject final : public QObject
{
    Q_OBJECT

public:
    explicit SaveLoadQObject(IClientServices *services) : m_services(services) {}

public slots:
    void layerMenuAboutToShow();

private:
    IClientServices *m_services; // not owned
};

// One pending document action (1 new, 2 open, 3 save, 4 save as). From its construction until
// performAction() starts it holds one level of the memory API's lock, so that nothing changes the
// session between the request and the action; the lock is given back also when the helper is
// destroyed before it ran. GUI thread only.
class SaveLoadHelper final : public QObject
{
    Q_OBJECT

public:
    // Without a memory API, or off the GUI thread, the helper schedules its own deletion and
    // never acts. `owner` (may be null) owns the helper until it deletes itself.
    SaveLoadHelper(IMemAPI *api, QWidget *parentWidget, int action, QObject *owner);
    ~SaveLoadHelper() override;

    static constexpr int kDelayMs = 50;

public slots:
    void performAction();

private:
    void unlock();

    IMemAPI *m_api; // not owned
    QPointer<QWidget> m_parentWidget;
    int m_action;
    bool m_locked = false;
    QTimer m_timer;
};

class SaveLoadAddOn final : public NSSessionCommon::TSessionAddOn
{
public:
    static const QUuid guid;
    static constexpr int kActionCount = 8;

    SaveLoadAddOn();

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    // Performs action n; always null.
    QWidget *GP_create(int n, HRes *status) override;

private:
    ~SaveLoadAddOn() override;
    void prepareLayerMenu();

    IClientServices *m_services = nullptr; // not owned
    IMemAPI *m_api = nullptr;              // not owned
    // Owns the menu refresh and the pending helpers; deleted before the add-on.
    SaveLoadQObject *m_menuObject = nullptr;
    QObject m_pending;
};

} // namespace NSSaveLoad
