// CUserInterfaceServer: the shell's services to add-ons (IClientServices) and the owner of the window area and menus.
#include "shell/cuserinterfaceserver.h"

#include "appbridge/cappserver.h"
#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/modulelocation.h"
#include "utilities/tmodaldialogobserver.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Lets the loop run what is pending, but no user input.
void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QMdiSubWindow *frameOf(QWidget *widget)
{
    return widget ? qobject_cast<QMdiSubWindow *>(widget->parentWidget()) : nullptr;
}

// What the frame adds around its editor (title bar and borders).
QSize decorationOf(const QMdiSubWindow *frame)
{
    const QMargins m = frame->contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Sizes the frame so that its editor gets `size`; the editor follows its frame.
void resizeEditor(QWidget *editor, const QSize &size)
{
    if (QMdiSubWindow *frame = frameOf(editor))
        frame->resize(size + decorationOf(frame));
    else
        editor->resize(size);
}

// A record paired with the add-on that gave it and its editor number.
struct TInfoPair
{
    TGP_Information *info;
    TAddOnDescriptor *descriptor;
    int number;
};

} // namespace

TSlotRouter::TSlotRouter(TAddOnDescriptor *descriptor, quint32 number, QObject *parent)
    : QObject(parent), m_descriptor(descriptor), m_number(number)
{
}

void TSlotRouter::menuActionRouter()
{
    emit trigger_editor_helper(m_number, m_descriptor, quint32(NS_Utilities::modifierState()));
}

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise *component, QObject *parent)
    : QObject(parent), m_component(component), m_modalObserver(new TModalDialogObserver(this))
{
}

CUserInterfaceServer::~CUserInterfaceServer()
{
    UI_assignContext(nullptr, nullptr);
    delete m_stepParent;
}

IMemAPI *CUserInterfaceServer::memAPI() const { return m_component ? m_component->memAPI() : nullptr; }

// ---- window area ----

QMdiArea *CUserInterfaceServer::workspace(QWidget *parent)
{
    if (!onGuiThread())
        return m_workspace;
    if (!m_workspace) {
        auto *area = new QMdiArea(parent);
        area->setObjectName(QStringLiteral("KALO"));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_workspace = area;
        if (IMemAPI *api = memAPI())
            api->MAPI_setWorkspace(area);
        return area;
    }
    IMemAPI *api = memAPI();
    if (!parent && (!api || api->MAPI_closingDown(false) == E_FAIL))
        parent = stepParent(true);
    if (parent) {
        m_workspace->setParent(parent);
        m_workspace->move(0, 0);
        m_workspace->hide();
    }
    return m_workspace;
}

QWidget *CUserInterfaceServer::stepParent(bool create)
{
    if (!m_stepParent && create && onGuiThread())
        m_stepParent = new QWidget;
    return m_stepParent;
}

HRes CUserInterfaceServer::UI_assignContext(QMenuBar *menuBar, QMdiArea *area)
{
    m_workspace = area;
    m_menuBar = menuBar;
    qDeleteAll(m_menus);
    m_menus.clear();
    if (!onGuiThread())
        return S_OK;
    IMemAPI *api = memAPI();
    if (api && api->MAPI_closingDown(false) == E_FAIL)
        return E_FAIL;
    return destroyHiddenWindows();
}

// ---- menus ----

TMenuMapInfo *CUserInterfaceServer::UI_menuObjectFromID(const QString &text, int id)
{
    TMenuMapInfo *record = m_menus.value(text);
    if (!record) {
        if (!m_workspace)
            return nullptr;
        record = new TMenuMapInfo;
        record->menu = new QMenu(text, m_workspace);
        m_menus.insert(text, record);
    }
    record->id = id;
    return record;
}

void CUserInterfaceServer::createUIElements()
{
    QMutexLocker lock(m_component->componentLock());
    m_component->initializeAddOnModules(this);
    TAddOnList *modules = m_component->modules();
    IMemAPI *api = memAPI();
    std::vector<TInfoPair> pairs;
    for (int a = 0; modules && a < modules->count(); ++a) {
        TAddOnDescriptor *descriptor = modules->at(a);
        IGenericEditorPluginInterface *addOn = descriptor->addOn;
        const int count = addOn->GP_editorCount(nullptr);
        for (int i = 1; i <= count; ++i) {
            TGP_Information *info = addOn->GP_rawInformation(i, nullptr);
            if (!info)
                continue;
            if (info->windowControlId[0] && api)
                api->MAPI_registerWindowControl(info->windowControlId, info->classId,
                                                info->windowControlNumber);
            if (info->menuPath) {
                pairs.push_back({info, descriptor, i});
            } else {
                descriptor->identifier = info->classId;
                addOn->GP_releaseInformation(info);
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const TInfoPair &l, const TInfoPair &r) {
        if (l.info->sortKey1 != r.info->sortKey1)
            return l.info->sortKey1 < r.info->sortKey1;
        if (l.info->sortKey2 != r.info->sortKey2)
            return l.info->sortKey2 < r.info->sortKey2;
        return *l.info->menuPath < *r.info->menuPath;
    });
    for (const TInfoPair &pair : pairs) {
        TGP_Information *info = pair.info;
        const QStringList levels = info->menuPath->split(QStringLiteral("[/]"), Qt::SkipEmptyParts);
        QWidget *parent = m_menuBar;
        QMenu *popup = nullptr;
        for (int l = 0; l + 1 < levels.size(); ++l) {
            TMenuMapInfo *record = UI_menuObjectFromID(levels.at(l), info->popupMenuId);
            if (!record || !record->menu)
                break;
            if (parent && !record->inserted) {
                QAction *entry = nullptr;
                if (auto *bar = qobject_cast<QMenuBar *>(parent))
                    entry = bar->addMenu(record->menu);
                else
                    entry = static_cast<QMenu *>(parent)->addMenu(record->menu);
                entry->setText(levels.at(l));
                entry->setData(record->id);
                record->inserted = true;
            }
            popup = record->menu;
            parent = popup;
        }
        if (popup && !levels.isEmpty()) {
            if (info->hasFlag(TGP_Information::separatorBefore) && !popup->actions().isEmpty())
                popup->addSeparator();
            auto *router = new TSlotRouter(pair.descriptor, quint32(pair.number), this);
            connect(router, &TSlotRouter::trigger_editor_helper, this,
                    qOverload<quint32, TAddOnDescriptor *, quint32>(&CUserInterfaceServer::editor_helper));
            QAction *item = popup->addAction(levels.last(), router, &TSlotRouter::menuActionRouter);
            if (info->accelerator)
                item->setShortcut(*info->accelerator);
            item->setData(info->menuItemId);
        }
        pair.descriptor->identifier = info->classId;
        pair.descriptor->addOn->GP_releaseInformation(info);
    }
    UI_setupDefaultMenus();
    m_component->doNotifyAboutUIEvent(kUIEventMenusBuilt);
}

void CUserInterfaceServer::UI_setupDefaultMenus()
{
    TMenuMapInfo *record = UI_menuObjectFromID(tr("&Windows"), kWindowsMenuId);
    if (!record || !record->menu)
        return;
    QMenu *menu = record->menu;
    QAction *first = menu->actions().value(0);
    QAction *separator = menu->insertSeparator(first);
    auto *closeAll = new QAction(tr("Close All"), menu);
    closeAll->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    closeAll->setData(int(kCloseAllId));
    connect(closeAll, &QAction::triggered, this, qOverload<>(&CUserInterfaceServer::doCloseAllWindows));
    menu->insertAction(separator, closeAll);
    auto *close = new QAction(tr("Close"), menu);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setData(int(kCloseId));
    connect(close, &QAction::triggered, this, qOverload<>(&CUserInterfaceServer::doCloseWindow));
    menu->insertAction(closeAll, close);
    m_closeAction = close;
    m_closeAllAction = closeAll;
    connect(menu, &QMenu::aboutToShow, this, &CUserInterfaceServer::windowsMenuAboutToShow,
            Qt::UniqueConnection);
}

void CUserInterfaceServer::windowsMenuAboutToShow()
{
    bool anyShown = false;
    if (m_workspace) {
        const auto frames = m_workspace->subWindowList();
        anyShown = std::any_of(frames.begin(), frames.end(), [](QMdiSubWindow *f) { return !f->isHidden(); });
    }
    if (m_closeAction)
        m_closeAction->setEnabled(anyShown);
    if (m_closeAllAction)
        m_closeAllAction->setEnabled(anyShown);
}

// ---- window commands ----

template <typename Action>
bool CUserInterfaceServer::windowCommand(QObject *target, Action action)
{
    if (!onGuiThread())
        return false;
    IMemAPI *api = memAPI();
    if (api)
        api->MAPI_lock(true);
    const bool run = target && NS_Utilities::cancelPopupWidgets();
    if (run) {
        CAppServer::PrepareForBusyAction();
        action();
    }
    if (api)
        api->MAPI_lock(false);
    return run;
}

void CUserInterfaceServer::doCloseWindow()
{
    QWidget *window = nullptr;
    CS_activeWindow(&window);
    doCloseWindow(window);
}

void CUserInterfaceServer::doCloseWindow(QWidget *window)
{
    QPointer<QWidget> target(window);
    windowCommand(window, [&] {
        if (QMdiSubWindow *frame = frameOf(target))
            frame->close();
        else if (target)
            target->close();
    });
    processPendingEvents();
}

void CUserInterfaceServer::doCloseAllWindows()
{
    windowCommand(m_workspace, [this] { m_workspace->closeAllSubWindows(); });
}

void CUserInterfaceServer::doCascadeWindows()
{
    windowCommand(m_workspace, [this] { m_workspace->cascadeSubWindows(); });
}

void CUserInterfaceServer::doTileWindows()
{
    windowCommand(m_workspace, [this] { m_workspace->tileSubWindows(); });
}

// ---- editors ----

QString CUserInterfaceServer::editorWindowKey(const QUuid &editor, int number)
{
    return QStringLiteral("%1;%2").arg(number).arg(editor.toString(QUuid::WithBraces));
}

QWidget *CUserInterfaceServer::openWindow(const QString &key) const
{
    return qobject_cast<QWidget *>(m_openWindows.value(key));
}

void CUserInterfaceServer::scaleMarkedFonts(QWidget *widget)
{
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            scaleMarkedFonts(w);
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        if (font.pointSizeF() > 0) {
            font.setPointSize(int(font.pointSizeF() * 1.25 + 0.5));
            widget->setFont(font);
        }
    }
}

void CUserInterfaceServer::editor_helper(quint32 number, TAddOnDescriptor *descriptor, quint32 modifiers)
{
    editor_helper(true, number, descriptor, nullptr, nullptr, modifiers);
}

void CUserInterfaceServer::editor_helper(bool show, unsigned number, TAddOnDescriptor *descriptor,
                                         QWidget **result, const QRect *rectangle, unsigned modifiers)
{
    if (result)
        *result = nullptr;
    IMemAPI *api = memAPI();
    if (!descriptor || !api)
        return;
    IGenericEditorPluginInterface *addOn = descriptor->addOn;
    const int first = number > 0 ? int(number) : 1;
    const int last = number > 0 ? int(number) : addOn->GP_editorCount(nullptr);
    const bool raw = (modifiers & 0x200) != 0;
    QPointer<CUserInterfaceServer> self(this);
    for (int i = first; i <= last && self; ++i) {
        TGP_Information *info = raw ? addOn->GP_rawInformation(i, nullptr) : addOn->GP_inforamtion(i, nullptr);
        if (!info)
            continue;
        IGenericEditorPluginInterface *creator = info->delegate ? info->delegate : addOn;
        if (number == 0 && !info->hasFlag(TGP_Information::defaultWindow)) {
            creator->GP_releaseInformation(info);
            continue;
        }
        const bool action = info->hasFlag(TGP_Information::noWindow);
        const bool nolock = info->hasFlag(TGP_Information::noMemoryLock);
        const bool single = info->hasFlag(TGP_Information::singleWindow);
        const bool tool = info->hasFlag(TGP_Information::toolWindow);
        const bool hideOnClose = info->hasFlag(TGP_Information::hideOnClose);
        const bool keepWhenRequested = info->hasFlag(TGP_Information::keepWhenRequested);
        if (!nolock)
            api->MAPI_lock(true);
        const int instance = info->instance > 0 ? info->instance : (i & 0x3FFF);
        const QUuid classId = info->classId;
        const QString key = editorWindowKey(classId, instance);
        const int subId = info->subId;
        if (info->hasFlag(TGP_Information::closeSiblings)) {
            const int count = creator->GP_editorCount(nullptr);
            for (int j = 1; j <= count; ++j) {
                if (j == int(number))
                    continue;
                TGP_Information *sibling = raw ? creator->GP_rawInformation(j, nullptr)
                                               : creator->GP_inforamtion(j, nullptr);
                if (!sibling)
                    continue;
                QWidget *window = nullptr;
                if (CS_isEditorOpened(sibling->classId, j, &window) == S_OK && window)
                    CS_closeEditor(window);
                creator->GP_releaseInformation(sibling);
            }
        }
        creator->GP_releaseInformation(info);
        QWidget *existing = openWindow(key);
        if (!action && !nolock)
            CAppServer::PrepareForBusyAction();
        QWidget *current = existing;
        QWidget *created = nullptr;
        if (!single || !existing) {
            current = nullptr;
            if (m_workspace)
                created = creator->GP_create(instance, nullptr);
            if (created) {
                QFont font = created->font();
                font.setPointSize(8);
                created->setFont(font);
                scaleMarkedFonts(created);
                if (!existing) {
                    if (hideOnClose)
                        created->setAttribute(Qt::WA_DeleteOnClose, false);
                    m_openWindows.insert(key, created);
                }
                m_windowNumbers.insert(created, instance);
                current = created;
                connect(created, &QObject::destroyed, this, &CUserInterfaceServer::createdEditorsDestroyedHandler);
                created->installEventFilter(this);
            }
        }
        if (created) {
            if (IEditorExtensions *extension = creator->GP_extension(created, nullptr))
                extension->EX_postInitialize(api);
            if (!action && !created->parentWidget() && m_workspace) {
                auto *frame = new QMdiSubWindow;
                Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowCloseButtonHint;
                if (created->minimumSize() != created->maximumSize())
                    flags |= Qt::WindowMaximizeButtonHint;
                if (tool)
                    flags |= Qt::WindowStaysOnTopHint;
                frame->setWindowFlags(flags);
                // The frame goes with its editor: a hidden editor keeps its frame.
                frame->setAttribute(Qt::WA_DeleteOnClose, created->testAttribute(Qt::WA_DeleteOnClose));
                frame->setWidget(created);
                frame->installEventFilter(this);
                m_workspace->addSubWindow(frame);
                frame->move(0, 0);
                resizeEditor(created, created->testAttribute(Qt::WA_Resized) ? created->size()
                                                                             : created->sizeHint());
                if (show)
                    frame->show();
                if (rectangle) {
                    frame->move(rectangle->topLeft());
                    const QWidget *area = frame->parentWidget();
                    if (rectangle->topLeft() == QPoint(0, 0) && area
                        && decorationOf(frame) + rectangle->size() == area->size())
                        frame->showMaximized();
                    else
                        resizeEditor(created, rectangle->size());
                }
            }
            if (action && (!keepWhenRequested || !result)) {
                if (!nolock)
                    api->MAPI_lock(false);
                if (IEditorExtensions *extension = creator->GP_extension(created, nullptr))
                    extension->EX_execute();
                created->deleteLater();
                return;
            }
        }
        if (!nolock)
            api->MAPI_lock(false);
        if (current) {
            if (result)
                *result = current;
            creator->GP_selectSubId(current, subId != 0 ? subId : (i & 0x3FFF));
            if (show) {
                QMdiSubWindow *frame = frameOf(current);
                const QRect closed = m_closedGeometry.value(key);
                if (current->isHidden() && !closed.isNull()) {
                    resizeEditor(current, closed.size());
                    if (frame)
                        frame->move(closed.topLeft());
                }
                current->show();
                if (frame) {
                    frame->show();
                    if (m_workspace)
                        m_workspace->setActiveSubWindow(frame);
                }
            }
        }
    }
}

void CUserInterfaceServer::createEditorByCLSID(unsigned modifiers, bool show, const QUuid &editor, int number,
                                               QWidget **result, const QRect *rectangle)
{
    QPointer<CUserInterfaceServer> self(this);
    std::vector<TAddOnDescriptor *> targets;
    {
        QMutexLocker lock(m_component->componentLock());
        TAddOnList *modules = m_component->modules();
        for (int a = 0; modules && a < modules->count(); ++a)
            if (editor.isNull() || modules->at(a)->identifier == editor)
                targets.push_back(modules->at(a));
    }
    for (TAddOnDescriptor *descriptor : targets) {
        if (!self)
            return;
        editor_helper(show, editor.isNull() ? 0u : unsigned(number), descriptor, result, rectangle, modifiers);
    }
}

bool CUserInterfaceServer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const QString key = m_openWindows.key(watched);
        if (widget && !key.isEmpty()) {
            const QMdiSubWindow *frame = frameOf(widget);
            m_closedGeometry.insert(key, QRect(frame ? frame->pos() : QPoint(0, 0), widget->size()));
        }
    } else if (event->type() == QEvent::DeferredDelete) {
        // The deletion of an editor window runs under the memory-API lock; the destroyed
        // handler gives back exactly the locks taken here, and no other.
        QObject *window = watched;
        if (auto *frame = qobject_cast<QMdiSubWindow *>(watched))
            window = frame->widget();
        IMemAPI *api = memAPI();
        if (api && window && m_windowNumbers.value(window, -1) >= 0 && !m_deleteLocked.contains(window)) {
            api->MAPI_lock(true);
            m_deleteLocked.insert(window);
        }
    }
    return false;
}

void CUserInterfaceServer::createdEditorsDestroyedHandler(QObject *object)
{
    IMemAPI *api = memAPI();
    if (api)
        api->MAPI_suspendNotifications(true);
    for (auto it = m_openWindows.begin(); it != m_openWindows.end(); ++it) {
        if (it.value() == object) {
            m_openWindows.erase(it);
            break;
        }
    }
    m_windowNumbers.remove(object);
    const bool locked = m_deleteLocked.remove(object);
    if (api) {
        if (locked)
            api->MAPI_lock(false);
        api->MAPI_suspendNotifications(false);
    }
    if (m_workspace && !m_workspace->activeSubWindow())
        m_workspace->setFocus();
}

HRes CUserInterfaceServer::destroyHiddenWindows()
{
    if (!onGuiThread())
        return E_FAIL;
    QPointer<CUserInterfaceServer> self(this);
    processPendingEvents();
    if (!self)
        return S_OK;
    IMemAPI *api = memAPI();
    if (!api)
        return S_OK;
    api->MAPI_lock(true);
    bool found = true;
    while (found) {
        found = false;
        for (QObject *object : std::as_const(m_openWindows)) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (widget && widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden()) {
                QWidget *frame = frameOf(widget);
                delete (frame ? frame : widget);
                found = true;
                break;
            }
        }
    }
    api->MAPI_lock(false);
    return S_OK;
}

// ---- IClientServices ----

HRes CUserInterfaceServer::CS_mainWidget(QWidget **widget)
{
    if (!widget)
        return E_FAIL;
    *widget = m_workspace;
    return S_OK;
}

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

HRes CUserInterfaceServer::CS_isEditorOpened(const QUuid &editor, int index, QWidget **window)
{
    if (!window)
        return E_FAIL;
    *window = nullptr;
    if (index <= 0)
        return E_FAIL;
    *window = openWindow(editorWindowKey(editor, index));
    return S_OK;
}

HRes CUserInterfaceServer::CS_reparent(QWidget *widget, QWidget *parent, const QPoint &pos, bool show)
{
    if (!widget)
        return E_FAIL;
    widget->setParent(parent, widget->windowFlags());
    widget->move(pos);
    if (show)
        widget->show();
    auto it = m_windowNumbers.find(widget);
    if (it != m_windowNumbers.end())
        *it = parent ? -std::abs(*it) : std::abs(*it);
    return S_OK;
}

HRes CUserInterfaceServer::CS_openEditor(const QUuid &editor, int index, QWidget **window, const QRect *place,
                                         bool flag)
{
    if (!window || !m_component)
        return E_FAIL;
    *window = nullptr;
    if (m_workspace && m_workspace->isVisible())
        createEditorByCLSID(0, flag, editor, index, window, place);
    return *window ? S_OK : E_FAIL;
}

HRes CUserInterfaceServer::CS_closeEditor(QWidget *widget)
{
    if (!onGuiThread())
        return E_FAIL;
    if (widget) {
        doCloseWindow(widget);
        return S_OK;
    }
    QPointer<CUserInterfaceServer> self(this);
    doCloseAllWindows();
    processPendingEvents();
    if (self)
        destroyHiddenWindows();
    return S_OK;
}

HRes CUserInterfaceServer::CS_reopenDefaultEditors(bool) { return E_NOTIMPL; }

HRes CUserInterfaceServer::CS_menuObject(const QString &path, QMenu **menu)
{
    if (!menu)
        return E_FAIL;
    const TMenuMapInfo *record = UI_menuObject(path);
    *menu = record ? record->menu.data() : nullptr;
    return *menu ? S_OK : E_FAIL;
}

HRes CUserInterfaceServer::CS_menuObjectFromID(int id, QMenu **menu)
{
    if (!menu)
        return E_FAIL;
    *menu = nullptr;
    for (const TMenuMapInfo *record : std::as_const(m_menus)) {
        if (record->id == id) {
            *menu = record->menu;
            break;
        }
    }
    return *menu ? S_OK : E_FAIL;
}

HRes CUserInterfaceServer::CS_activeWindow(QWidget **window)
{
    if (!window)
        return E_FAIL;
    QMdiSubWindow *frame = m_workspace ? m_workspace->currentSubWindow() : nullptr;
    *window = frame ? frame->widget() : nullptr;
    return S_OK;
}

HRes CUserInterfaceServer::CS_updatePortInformation()
{
    if (!m_component)
        return E_FAIL;
    m_component->doPortsChanged();
    return S_OK;
}

HRes CUserInterfaceServer::CS_closeParent()
{
    if (!m_workspace)
        return E_FAIL;
    m_workspace->window()->close();
    return S_OK;
}

HRes CUserInterfaceServer::CS_showHelp(const QString &topic)
{
    // Only a plain name: no path separator, no parent folder, no scheme or drive.
    if (topic.isEmpty() || topic.contains(u'/') || topic.contains(u'\\') || topic.contains(u':')
        || topic.contains(QStringLiteral("..")) || topic.startsWith(u'.'))
        return E_INVALIDARG;
    NS_Utilities::ShowHelpDocumentation(QStringLiteral("KALO"), nullptr, QStringLiteral("%1.pdf").arg(topic));
    return S_OK;
}

HRes CUserInterfaceServer::CS_saveViaStream(QDataStream &) { return E_NOTIMPL; }
HRes CUserInterfaceServer::CS_loadViaStream(QDataStream &) { return E_NOTIMPL; }

CompIMPInitialise *CUserInterfaceServer::CS_compInitialize() { return m_component; }

void *CUserInterfaceServer::CS_queryInterface(const QUuid &iid)
{
    QMutexLocker lock(m_component->componentLock());
    return m_component->modules() ? m_component->modules()->queryInterface(iid) : nullptr;
}
