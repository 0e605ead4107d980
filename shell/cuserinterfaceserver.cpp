// CUserInterfaceServer: the shell's services to add-ons (IClientServices) and the owner of the window area and menus.
#include "shell/cuserinterfaceserver.h"

#include "appbridge/cappserver.h"
#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"
#include "shell/linkstate.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "shell/teditorstyle.h"
#include "memapi/ieditorextensions.h"
#include "utilities/clayerhandler.h"
#include "utilities/layerbase.h"
#include "utilities/modulelocation.h"
#include "utilities/tmodaldialogobserver.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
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
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// False when no application object exists, so all work that is limited to the GUI thread is
// skipped then.
bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Lets the loop run what is pending, but no user input.
void processPendingEvents()
{
    // Posted deletions and queued calls run, but clicks and keys wait, so the user cannot start
    // another command in the middle of this one.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QMdiSubWindow *frameOf(QWidget *widget)
{
    // An editor in the window area has its QMdiSubWindow as its parent; any other editor has no
    // frame.
    return widget ? qobject_cast<QMdiSubWindow *>(widget->parentWidget()) : nullptr;
}

// What the frame adds around its editor (title bar and borders).
QSize decorationOf(const QMdiSubWindow *frame)
{
    // Margins of 4, 4, 24 and 4 give 8 by 28.
    const QMargins m = frame->contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Sizes the frame so that its editor gets `size`; the editor follows its frame.
void resizeEditor(QWidget *editor, const QSize &size)
{
    // With that decoration an editor meant to be 300 by 200 gets a 308 by 228 frame.
    if (QMdiSubWindow *frame = frameOf(editor))
        frame->resize(size + decorationOf(frame));
    else
        editor->resize(size);
}

// A record paired with the add-on that gave it and its editor number.
struct TInfoPair
{
    // Still owned by the add-on: createUIElements hands it back with GP_releaseInformation once
    // its menu item is built.
    TGP_Information *info;
    TAddOnDescriptor *descriptor;
    int number;
};

} // namespace

// Holds the add-on and the editor number, so an action that takes no arguments can open that one
// editor.
TSlotRouter::TSlotRouter(TAddOnDescriptor *descriptor, quint32 number, QObject *parent)
    : QObject(parent), m_descriptor(descriptor), m_number(number)
{
}

void TSlotRouter::menuActionRouter()
{
    // The modifier state is read when the item fires; editor_helper takes bit 0x200 of it to
    // choose raw information.
    emit trigger_editor_helper(m_number, m_descriptor, quint32(NS_Utilities::modifierState()));
}

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise *component, QObject *parent)
    : QObject(parent), m_component(component), m_modalObserver(new TModalDialogObserver(this))
{
    // The editor's windows and the add-ons' dialogs are drawn sharp at every device-pixel ratio.
    if (onGuiThread())
        TEditorStyle::install();
}

CUserInterfaceServer::~CUserInterfaceServer()
{
    // Menus and the area watch are dropped before the windows, so nothing reaches an area that is
    // being deleted.
    UI_assignContext(nullptr, nullptr);
    // Editor windows are objects of the add-ons, whose libraries are unloaded after this: none may
    // outlive the server, wherever it lives now.
    // Guarded first: deleting one window may delete others with it.
    QList<QPointer<QObject>> windows;
    for (QObject *object : m_windowNumbers.keys())
        windows.append(object);
    for (const QPointer<QObject> &window : std::as_const(windows)) {
        if (!window)
            continue;
        QMdiSubWindow *frame = frameOf(qobject_cast<QWidget *>(window.data()));
        // The frame is deleted with its editor, so no empty frame is left in the area.
        delete (frame ? static_cast<QObject *>(frame) : window.data());
    }
    // Whatever is parked under the step parent, such as the window area, is deleted with it as its
    // child.
    delete m_stepParent;
}

IMemAPI *CUserInterfaceServer::memAPI() const { return m_component ? m_component->memAPI() : nullptr; }

// ---- window area ----

QMdiArea *CUserInterfaceServer::workspace(QWidget *parent)
{
    // Off the GUI thread no widget is made or moved: the current area, perhaps null, is returned.
    if (!onGuiThread())
        return m_area;
    // The first call makes the area under `parent` and hands it to the memory API; later calls
    // only move it.
    if (!m_area) {
        auto *area = new QMdiArea(parent);
        area->setObjectName(QStringLiteral("KALO"));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_area = area;
        if (IMemAPI *api = memAPI())
            api->MAPI_setWorkspace(area);
        return area;
    }
    IMemAPI *api = memAPI();
    // A null parent parks the area under the hidden step parent only when there is no memory API
    // or MAPI_closingDown answers E_FAIL; otherwise the area stays where it is.
    if (!parent && (!api || api->MAPI_closingDown(false) == E_FAIL))
        parent = stepParent(true);
    if (parent) {
        // A moved area is hidden at the origin; Activate shows it again after putting it into the
        // main window.
        m_area->setParent(parent);
        m_area->move(0, 0);
        m_area->hide();
    }
    return m_area;
}

QWidget *CUserInterfaceServer::stepParent(bool create)
{
    // A top-level widget that is never shown, made on demand and only on the GUI thread.
    if (!m_stepParent && create && onGuiThread())
        m_stepParent = new QWidget;
    return m_stepParent;
}

HRes CUserInterfaceServer::UI_assignContext(QMenuBar *menuBar, QMdiArea *area)
{
    // m_workspace is a plain pointer: the watch on destroyed is what clears it, and it is replaced
    // with each new area.
    m_workspace = area;
    // An area emits destroyed before it deletes its windows, and the guarded pointer clears only
    // after that: from destroyed on it is no QMdiArea any more, and nothing here may reach it.
    disconnect(m_workspaceWatch);
    if (area)
        m_workspaceWatch = connect(area, &QObject::destroyed, this, [this] { m_workspace = nullptr; });
    m_menuBar = menuBar;
    // The menu records are dropped; createUIElements rebuilds them for the new menu bar.
    qDeleteAll(m_menus);
    m_menus.clear();
    if (!onGuiThread())
        return S_OK;
    IMemAPI *api = memAPI();
    // While the memory API answers E_FAIL to MAPI_closingDown, the hidden windows are left as they
    // are.
    if (api && api->MAPI_closingDown(false) == E_FAIL)
        return E_FAIL;
    return destroyHiddenWindows();
}

// ---- menus ----

TMenuMapInfo *CUserInterfaceServer::UI_menuObjectFromID(const QString &text, int id)
{
    // Menus are keyed by their text alone, so a level named like one seen before, at whatever
    // depth, reuses that menu.
    TMenuMapInfo *record = m_menus.value(text);
    if (!record) {
        // A menu needs the area as its parent; without one nothing is made and null comes back.
        if (!m_workspace)
            return nullptr;
        record = new TMenuMapInfo;
        // A copy of the characters: an add-on's literal text would point into its library, which
        // may be unloaded while the menu lives on.
        const QString title(text.constData(), text.size());
        record->menu = new QMenu(title, m_workspace);
        m_menus.insert(title, record);
        // "&View" is the layer menu of the active window.
        if (text == QLatin1String("&View"))
            connect(record->menu, &QMenu::aboutToShow, this, &CUserInterfaceServer::layerMenuAboutToShow);
    }
    // The id is overwritten on every call, so the last caller wins: "&Tools" asked for with 5 and
    // then with 7 keeps 7.
    record->id = id;
    return record;
}

void CUserInterfaceServer::createUIElements()
{
    // The component lock is held for the whole build; the add-ons are initialised before their
    // information is read.
    QMutexLocker lock(m_component->componentLock());
    m_component->initializeAddOnModules(this);
    TAddOnList *modules = m_component->modules();
    IMemAPI *api = memAPI();
    std::vector<TInfoPair> pairs;
    for (int a = 0; modules && a < modules->count(); ++a) {
        TAddOnDescriptor *descriptor = modules->at(a);
        IGenericEditorPluginInterface *addOn = descriptor->addOn;
        // Editors are numbered from 1 to the count the add-on gives.
        const int count = addOn->GP_editorCount(nullptr);
        for (int i = 1; i <= count; ++i) {
            TGP_Information *info = addOn->GP_rawInformation(i, nullptr);
            if (!info)
                continue;
            // Only a control id whose first character is not zero is registered.
            if (info->windowControlId[0] && api)
                api->MAPI_registerWindowControl(info->windowControlId, info->classId,
                                                info->windowControlNumber);
            // Information with a menu path is kept until its item is built; without one it sets
            // the add-on's identifier and is released at once.
            if (info->menuPath) {
                pairs.push_back({info, descriptor, i});
            } else {
                descriptor->identifier = info->classId;
                addOn->GP_releaseInformation(info);
            }
        }
    }
    // Ordered by the two sort keys and then by path; stable, so equal entries keep the add-on
    // order and the editor numbers.
    std::stable_sort(pairs.begin(), pairs.end(), [](const TInfoPair &l, const TInfoPair &r) {
        if (l.info->sortKey1 != r.info->sortKey1)
            return l.info->sortKey1 < r.info->sortKey1;
        if (l.info->sortKey2 != r.info->sortKey2)
            return l.info->sortKey2 < r.info->sortKey2;
        return *l.info->menuPath < *r.info->menuPath;
    });
    for (const TInfoPair &pair : pairs) {
        TGP_Information *info = pair.info;
        // The separator is the literal text "[/]", and empty parts are dropped: "&Tools[/]Mixer"
        // gives the menu "&Tools" and the item "Mixer".
        const QStringList levels = info->menuPath->split(QStringLiteral("[/]"), Qt::SkipEmptyParts);
        QWidget *parent = m_menuBar;
        QMenu *popup = nullptr;
        // Every level but the last is a menu. Each is put under its parent only once, where it
        // first appears, and takes the popup menu id of the information that asked for it.
        for (int l = 0; l + 1 < levels.size(); ++l) {
            TMenuMapInfo *record = UI_menuObjectFromID(levels.at(l), info->popupMenuId);
            // The descent stops when a menu cannot be made; an item then goes into the deepest
            // menu already reached, or nowhere when that is none.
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
        // A path with one level has no menu to hold the item, so only the identifier below is set
        // for it.
        if (popup && !levels.isEmpty()) {
            // No separator at the top of an empty menu.
            if (info->hasFlag(TGP_Information::separatorBefore) && !popup->actions().isEmpty())
                popup->addSeparator();
            // The router is a child of the server, so it lives as long as the menu item that calls
            // it.
            auto *router = new TSlotRouter(pair.descriptor, quint32(pair.number), this);
            connect(router, &TSlotRouter::trigger_editor_helper, this,
                    qOverload<quint32, TAddOnDescriptor *, quint32>(&CUserInterfaceServer::editor_helper));
            QAction *item = popup->addAction(levels.last(), router, &TSlotRouter::menuActionRouter);
            if (info->accelerator)
                item->setShortcut(*info->accelerator);
            item->setData(info->menuItemId);
        }
        // An add-on with several editors keeps the class id of the entry handled last in the
        // sorted order.
        pair.descriptor->identifier = info->classId;
        pair.descriptor->addOn->GP_releaseInformation(info);
    }
    // The default Windows entries come after the add-ons' items, so they sit at the top of an
    // existing Windows menu.
    UI_setupDefaultMenus();
    tellRefusedAddOns();
    m_component->doNotifyAboutUIEvent(kUIEventMenusBuilt);
}

void CUserInterfaceServer::tellRefusedAddOns()
{
    TAddOnList *modules = m_component->modules();
    // The box needs the menu bar's window as its parent; a non-empty list of refusals shows one
    // box.
    if (!modules || !m_menuBar)
        return;
    const QStringList refused = modules->takeUntoldRefusals();
    if (refused.isEmpty())
        return;
    // Not modal: the editor starts whatever the user does with the box.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Add-ons not loaded"),
                                tr("These add-ons could not be loaded; their windows are missing:"),
                                QMessageBox::Ok, m_menuBar->window());
    box->setObjectName(QStringLiteral("addOnRefusals"));
    box->setInformativeText(refused.join(u'\n'));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void CUserInterfaceServer::UI_setupDefaultMenus()
{
    // The Windows menu is made here when no add-on made it.
    TMenuMapInfo *record = UI_menuObjectFromID(tr("&Windows"), kWindowsMenuId);
    if (!record || !record->menu)
        return;
    QMenu *menu = record->menu;
    // On an empty menu this is null, and the separator is simply appended.
    QAction *first = menu->actions().value(0);
    // The result is Close, then Close All, then the separator, then whatever the menu held before.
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
    // UniqueConnection keeps a second call on the same menu from connecting the handler twice.
    connect(menu, &QMenu::aboutToShow, this, &CUserInterfaceServer::windowsMenuAboutToShow,
            Qt::UniqueConnection);
}

void CUserInterfaceServer::windowsMenuAboutToShow()
{
    // Both entries are enabled only while at least one frame in the area is not hidden.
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
    // The action runs on the GUI thread, under the memory-API lock, only with a target and only
    // when the open popups could be cancelled. The lock is given back whether or not it ran, and
    // the result tells which.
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
    // Guarded because closing may delete the window. The frame is closed when there is one, so its
    // own delete-on-close setting applies.
    QPointer<QWidget> target(window);
    windowCommand(window, [&] {
        if (QMdiSubWindow *frame = frameOf(target))
            frame->close();
        else if (target)
            target->close();
    });
    // Deletions that the close posted run now, before the caller goes on.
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
    // The editor number, a semicolon, then the id with braces; open_any_editor splits it back at
    // the semicolon.
    return QStringLiteral("%1;%2").arg(number).arg(editor.toString(QUuid::WithBraces));
}

QWidget *CUserInterfaceServer::openWindow(const QString &key) const
{
    return qobject_cast<QWidget *>(m_openWindows.value(key));
}

// Children are handled first. Only widgets whose font was set explicitly are enlarged by a quarter
// and rounded: 9 points give 11.25 + 0.5, truncated to 11.
void CUserInterfaceServer::scaleMarkedFonts(QWidget *widget)
{
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            scaleMarkedFonts(w);
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        if (font.pointSizeF() > 0) {
            // The editor's own font, set to 8 points just before this is called, is marked as set
            // as well, so it becomes 10 points (8 × 1.25 + 0.5 = 10.5, truncated).
            font.setPointSize(int(font.pointSizeF() * 1.25 + 0.5));
            widget->setFont(font);
        }
    }
}

void CUserInterfaceServer::editor_helper(quint32 number, TAddOnDescriptor *descriptor, quint32 modifiers)
{
    // A menu item opens and shows its one editor, with no result asked for and no placement.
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
    // Number 0 goes through every editor of the add-on and opens those flagged as default windows;
    // any other number opens only that editor.
    const int first = number > 0 ? int(number) : 1;
    const int last = number > 0 ? int(number) : addOn->GP_editorCount(nullptr);
    const bool raw = (modifiers & 0x200) != 0;
    QPointer<CUserInterfaceServer> self(this);
    for (int i = first; i <= last && self; ++i) {
        // Modifier bit 0x200 chooses the raw information.
        TGP_Information *info = raw ? addOn->GP_rawInformation(i, nullptr) : addOn->GP_inforamtion(i, nullptr);
        if (!info)
            continue;
        // A delegate, when the information names one, creates, describes and releases in the
        // add-on's place.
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
        // Unless the editor asks for no memory lock, the lock is held from here until the window
        // is made; it is given back before the action runs or before the selection below.
        if (!nolock)
            api->MAPI_lock(true);
        // An instance from the information wins; otherwise the low 14 bits of the editor number
        // are used, so editor 3 is instance 3.
        const int instance = info->instance > 0 ? info->instance : (i & 0x3FFF);
        const QUuid classId = info->classId;
        const QString key = editorWindowKey(classId, instance);
        const int subId = info->subId;
        // The other editors of the creator are closed first, looked up under their own class ids
        // and numbers; with number 0 none is skipped.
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
        // Everything needed later was copied out, so the information can be released before the
        // window is made.
        creator->GP_releaseInformation(info);
        QWidget *existing = openWindow(key);
        if (!action && !nolock)
            CAppServer::PrepareForBusyAction();
        QWidget *current = existing;
        QWidget *created = nullptr;
        // A single-window editor that is already open is reused and shown. Otherwise a new window
        // is made, and only while there is an area.
        if (!single || !existing) {
            current = nullptr;
            if (m_workspace)
                created = creator->GP_create(instance, nullptr);
            if (created) {
                QFont font = created->font();
                font.setPointSize(8);
                created->setFont(font);
                scaleMarkedFonts(created);
                // Only the first window of an editor is registered under its key, so a later
                // window of the same editor is not found by that key.
                if (!existing) {
                    if (hideOnClose)
                        created->setAttribute(Qt::WA_DeleteOnClose, false);
                    m_openWindows.insert(key, created);
                }
                // The number is kept for every window made, also the unkeyed ones; CS_reparent
                // makes it negative while the editor is hosted elsewhere.
                m_windowNumbers.insert(created, instance);
                current = created;
                connect(created, &QObject::destroyed, this, &CUserInterfaceServer::createdEditorsDestroyedHandler);
                // The filter records the geometry on close and takes the memory-API lock before a
                // deferred deletion.
                created->installEventFilter(this);
            }
        }
        if (created) {
            if (IEditorExtensions *extension = creator->GP_extension(created, nullptr))
                extension->EX_postInitialize(api);
            // Only windows without a parent are framed; an action's window and an editor already
            // hosted elsewhere are not.
            if (!action && !created->parentWidget() && m_workspace) {
                auto *frame = new QMdiSubWindow;
                Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowCloseButtonHint;
                // A maximize button only for an editor whose size can change.
                if (created->minimumSize() != created->maximumSize())
                    flags |= Qt::WindowMaximizeButtonHint;
                if (tool)
                    flags |= Qt::WindowStaysOnTopHint;
                frame->setWindowFlags(flags);
                // The frame goes with its editor: a hidden editor keeps its frame.
                frame->setAttribute(Qt::WA_DeleteOnClose, created->testAttribute(Qt::WA_DeleteOnClose));
                frame->setWidget(created);
                frame->installEventFilter(this);
                // The frame's own "Close" may claim Ctrl+W as well (the platform's close key); the
                // shortcut would then be ambiguous and the shell's "Close" would never run.
                if (QMenu *system = frame->systemMenu()) {
                    for (QAction *entry : system->actions()) {
                        QList<QKeySequence> keys = entry->shortcuts();
                        if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                            entry->setShortcuts(keys);
                    }
                }
                m_workspace->addSubWindow(frame);
                frame->move(0, 0);
                // A size the editor set explicitly wins over its size hint.
                resizeEditor(created, created->testAttribute(Qt::WA_Resized) ? created->size()
                                                                             : created->sizeHint());
                if (show)
                    frame->show();
                if (rectangle) {
                    frame->move(rectangle->topLeft());
                    const QWidget *area = frame->parentWidget();
                    // A rectangle at the origin that, with the decoration, fills the area exactly
                    // reopens maximised: in an 800 by 600 area with an 8 by 28 decoration, 792 by
                    // 572 at 0,0 maximises.
                    if (rectangle->topLeft() == QPoint(0, 0) && area
                        && decorationOf(frame) + rectangle->size() == area->size())
                        frame->showMaximized();
                    else
                        resizeEditor(created, rectangle->size());
                }
            }
            // An action runs at once and its window goes. This ends the whole call, so later
            // editors of the loop are not opened; with keepWhenRequested and a result asked for,
            // the window is kept and handed back.
            if (action && (!keepWhenRequested || !result)) {
                if (!nolock)
                    api->MAPI_lock(false);
                // An action's window may delete itself while it runs (a dialog closing on its own).
                const QPointer<QWidget> running = created;
                if (IEditorExtensions *extension = creator->GP_extension(created, nullptr))
                    extension->EX_execute();
                if (running)
                    running->deleteLater();
                return;
            }
        }
        if (!nolock)
            api->MAPI_lock(false);
        if (current) {
            if (result)
                *result = current;
            // The sub-id from the information, or else the same low 14 bits of the number.
            creator->GP_selectSubId(current, subId != 0 ? subId : (i & 0x3FFF));
            if (show) {
                QMdiSubWindow *frame = frameOf(current);
                const QRect closed = m_closedGeometry.value(key);
                // A hidden window gets back the geometry recorded when it was closed.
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
    // A null id opens the default editors of every add-on, so the number becomes 0 for each;
    // otherwise only the add-ons whose identifier matches.
    QPointer<CUserInterfaceServer> self(this);
    std::vector<TAddOnDescriptor *> targets;
    {
        // The targets are copied under the lock and opened outside it, and the guarded server is
        // checked between add-ons, since opening windows runs events.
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
    // For a keyed editor the frame's position and the editor's size are kept, the pair that
    // editor_helper restores when it shows the window again.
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
    // Notifications stay suspended while the window is taken out of the maps.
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
    // With no active frame left, the focus goes to the area.
    if (m_workspace && !m_workspace->activeSubWindow())
        m_workspace->setFocus();
}

HRes CUserInterfaceServer::destroyHiddenWindows()
{
    if (!onGuiThread())
        return E_FAIL;
    // Pending events run first, so closes and deletions already posted are complete; they may
    // delete the server itself.
    QPointer<CUserInterfaceServer> self(this);
    processPendingEvents();
    if (!self)
        return S_OK;
    IMemAPI *api = memAPI();
    if (!api)
        return S_OK;
    api->MAPI_lock(true);
    bool found = true;
    // Deleting a window changes m_openWindows through the destroyed handler, so the scan starts
    // again after each deletion until a full pass finds none.
    while (found) {
        found = false;
        for (QObject *object : std::as_const(m_openWindows)) {
            auto *widget = qobject_cast<QWidget *>(object);
            // Only windows hidden on purpose are deleted; a window never shown yet stays.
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
    // The area, or null while no context is assigned.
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
    // An index above 0 answers S_OK even when no window is open under it; the window is null then.
    if (index <= 0)
        return E_FAIL;
    *window = openWindow(editorWindowKey(editor, index));
    return S_OK;
}

HRes CUserInterfaceServer::CS_reparent(QWidget *widget, QWidget *parent, const QPoint &pos, bool show)
{
    if (!widget)
        return E_FAIL;
    // An editor hosted elsewhere leaves the window area: its frame goes, and it is no longer one of
    // the shell's windows (neither saved in the window layout nor re-activated by its key).
    QMdiSubWindow *frame = frameOf(widget);
    // Only a move into another parent takes the frame away; the editor leaves the frame before the
    // frame is deleted later.
    if (frame && parent) {
        frame->setWidget(nullptr);
        if (m_workspace)
            m_workspace->removeSubWindow(frame);
        frame->deleteLater();
    }
    if (parent) {
        for (auto it = m_openWindows.begin(); it != m_openWindows.end(); ++it) {
            if (it.value() == widget) {
                m_openWindows.erase(it);
                break;
            }
        }
    }
    // Out of its frame the editor had become a window of its own; hosted, it is a plain child again,
    // or the holder would neither show nor paint it.
    const Qt::WindowFlags flags = parent ? widget->windowFlags() & ~Qt::WindowType_Mask : widget->windowFlags();
    widget->setParent(parent, flags);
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
    // Editors open only while the area is visible; E_FAIL when no window came back. `flag` decides
    // whether the window is shown.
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
    // All windows close, their deletions run, then the windows that were only hidden are deleted.
    QPointer<CUserInterfaceServer> self(this);
    doCloseAllWindows();
    processPendingEvents();
    if (self)
        destroyHiddenWindows();
    return S_OK;
}

HRes CUserInterfaceServer::CS_reopenDefaultEditors(bool reload)
{
    // Reloading reads the layout kept in memory and then reopens; otherwise the reopening is
    // forced even without a saved layout.
    if (reload)
        UI_loadUIState();
    else
        UI_triggerSavedUILoading(true);
    return S_OK;
}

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
    // The first record found with the id wins; ids can repeat, because every level of one path
    // takes the same popup menu id.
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
    // The current frame's editor, or null; S_OK either way.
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
    // Closes the window that holds the area, which the property page keeps and only hides.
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

HRes CUserInterfaceServer::CS_saveViaStream(QDataStream &stream) { return UI_saveLoadUIstate(false, stream); }
HRes CUserInterfaceServer::CS_loadViaStream(QDataStream &stream) { return UI_saveLoadUIstate(true, stream); }

HRes CUserInterfaceServer::CS_checkLayoutStream(QDataStream &stream)
{
    // Any thread, any lock: only parses.
    QList<NS_WindowLayout::TLayoutEntry> entries;
    return NS_WindowLayout::readLayout(stream, entries);
}

CompIMPInitialise *CUserInterfaceServer::CS_compInitialize() { return m_component; }

HRes CUserInterfaceServer::CS_linkState(std::int32_t *state, QString *text)
{
    const TLinkDescription link = describeLink(m_component);
    if (state)
        *state = link.state;
    if (text)
        *text = link.text;
    return S_OK;
}

void *CUserInterfaceServer::CS_queryInterface(const QUuid &iid)
{
    QMutexLocker lock(m_component->componentLock());
    return m_component->modules() ? m_component->modules()->queryInterface(iid) : nullptr;
}

// ---- window layout ----

using NS_WindowLayout::TLayoutEntry;

QWidget *CUserInterfaceServer::open_any_editor(const QString &key, const QRect *rectangle, unsigned modifiers)
{
    // The key is the editor number and the id. Number 0 must come with the null id, to open the
    // defaults; any other number needs a real id.
    const QStringList parts = key.split(u';');
    if (parts.size() < 2 || !onGuiThread())
        return nullptr;
    bool ok = false;
    const int number = parts.at(0).toInt(&ok);
    const QUuid editor = QUuid::fromString(parts.at(1));
    if (!ok || number < 0 || (number == 0) != editor.isNull())
        return nullptr;
    QWidget *window = nullptr;
    createEditorByCLSID(modifiers, true, editor, number, &window, rectangle);
    return window;
}

QList<TLayoutEntry> CUserInterfaceServer::collectLayout()
{
    QList<TLayoutEntry> entries;
    // Nothing is collected off the GUI thread or during a reopening, so a save then does not
    // record half-opened windows.
    if (!onGuiThread() || isBusy())
        return entries;
    IMemAPI *api = memAPI();
    if (api)
        api->MAPI_lock(true);
    // Stacking order, so reopening the entries in turn restores which window lies on top.
    const QList<QMdiSubWindow *> frames =
        m_workspace ? m_workspace->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow *>();
    for (QMdiSubWindow *frame : frames) {
        QWidget *window = frame->widget();
        auto *extension = dynamic_cast<IEditorExtensions *>(window);
        IGenericEditorPluginInterface *addOn = nullptr;
        // Only visible editors that implement the extensions and name their add-on are saved;
        // actions are skipped below.
        if (!extension || window->isHidden() || frame->isHidden() || extension->EX_module(&addOn) != S_OK || !addOn)
            continue;
        const int number = std::abs(m_windowNumbers.value(window, 0));
        TGP_Information *info = addOn->GP_inforamtion(number, nullptr);
        if (!info)
            continue;
        const bool action = info->hasFlag(TGP_Information::noWindow);
        addOn->GP_releaseInformation(info);
        if (action)
            continue;
        TGP_Information *raw = addOn->GP_rawInformation(number, nullptr);
        if (!raw)
            continue;
        TLayoutEntry entry;
        // The key uses the raw class id, which is why the reopening asks with bit 0x200 for raw
        // information.
        entry.key = editorWindowKey(raw->classId, number);
        addOn->GP_releaseInformation(raw);
        // The frame's position and the editor's size: resizeEditor adds the decoration back when
        // the window is reopened.
        entry.geometry = QRect(frame->pos(), window->size());
        extension->ppd_save(&entry.privateData);
        entry.windowState = quint32(frame->windowState().toInt());
        entries.append(entry);
    }
    if (api)
        api->MAPI_lock(false);
    return entries;
}

bool CUserInterfaceServer::prepareLayoutForSave()
{
    // Off the GUI thread the layout is collected there and left as a snapshot for the next save
    // from another thread. The state is shared, so a collection that runs after the 4000 ms wait
    // has given up still finds it.
    if (onGuiThread())
        return true;
    // Shared with the GUI thread's call, which may run after this thread has stopped waiting.
    struct TState
    {
        std::mutex lock;
        std::condition_variable done;
        bool ready = false;
        QList<TLayoutEntry> entries;
    };
    auto state = std::make_shared<TState>();
    QMetaObject::invokeMethod(
        this,
        [this, state] {
            QList<TLayoutEntry> entries = collectLayout();
            {
                QMutexLocker lock(&m_layoutLock);
                m_saveSnapshot = entries;
            }
            std::lock_guard lock(state->lock);
            state->ready = true;
            state->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->lock);
    const bool ready = state->done.wait_for(lock, std::chrono::milliseconds(4000), [&] { return state->ready; });
    if (!ready)
        qWarning("The windows could not be collected for the document in time; it is saved without them");
    return ready;
}

HRes CUserInterfaceServer::UI_saveLoadUIstate(bool load, QDataStream &stream)
{
    // On the GUI thread the layout is collected now. From another thread the snapshot is used once
    // and cleared, so a second save without a new preparation writes an empty layout.
    if (!load) {
        QList<TLayoutEntry> entries;
        if (onGuiThread()) {
            entries = collectLayout();
        } else {
            QMutexLocker lock(&m_layoutLock);
            entries = m_saveSnapshot.value_or(QList<TLayoutEntry>());
            m_saveSnapshot.reset();
        }
        return NS_WindowLayout::writeLayout(stream, entries);
    }
    QList<TLayoutEntry> entries;
    QString error;
    // A refused stream leaves the saved layout as it was.
    if (NS_WindowLayout::readLayout(stream, entries, &error) != S_OK) {
        qWarning("The window layout of the document is refused (%s); the windows stay as they were",
                 qPrintable(error));
        return E_FAIL;
    }
    QMutexLocker lock(&m_layoutLock);
    m_savedLayout = entries;
    // The document's windows, not those open before it was loaded.
    m_layoutBuffer.reset();
    return S_OK;
}

QList<TLayoutEntry> CUserInterfaceServer::savedLayout() const
{
    QMutexLocker lock(&m_layoutLock);
    return m_savedLayout;
}

HRes CUserInterfaceServer::UI_saveUIState()
{
    if (!onGuiThread())
        return E_FAIL;
    {
        QMutexLocker lock(&m_layoutLock);
        // Cleared first, so a skipped or failed save leaves no older layout to be loaded later.
        m_layoutBuffer.reset();
    }
    if (isBusy() || !memAPI() || !m_workspace)
        return S_OK;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        if (NS_WindowLayout::writeLayout(stream, collectLayout()) != S_OK)
            return E_FAIL;
    }
    QMutexLocker lock(&m_layoutLock);
    m_layoutBuffer = bytes;
    return S_OK;
}

HRes CUserInterfaceServer::UI_loadUIState()
{
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(this, [this] { UI_loadUIState(); }, Qt::QueuedConnection);
        return S_OK;
    }
    std::optional<QByteArray> kept;
    {
        QMutexLocker lock(&m_layoutLock);
        // The kept layout is taken out, so it is loaded only once.
        kept.swap(m_layoutBuffer);
    }
    if (kept && !kept->isEmpty()) {
        QBuffer buffer(&*kept);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        UI_saveLoadUIstate(true, stream);
    }
    UI_triggerSavedUILoading(false);
    return S_OK;
}

bool CUserInterfaceServer::UI_triggerSavedUILoading(bool force)
{
    bool pending = false;
    {
        QMutexLocker lock(&m_layoutLock);
        pending = !m_savedLayout.isEmpty();
    }
    // The reopening runs when a saved layout is waiting, on the component's first showing, or when
    // forced.
    const bool go = (m_component && m_component->firstTime()) || force;
    if (pending || go) {
        // From other threads only the first request since the last reopening posts a call;
        // reopening resets the count. On the GUI thread it runs directly each time.
        const int before = m_reopenRequests.fetch_add(1);
        if (onGuiThread())
            UI_reopenSavedEditorWindows();
        else if (before == 0)
            QMetaObject::invokeMethod(this, [this] { UI_reopenSavedEditorWindows(); }, Qt::QueuedConnection);
    }
    return pending;
}

bool CUserInterfaceServer::UI_reopenSavedEditorWindows()
{
    if (!onGuiThread())
        return false;
    QPointer<CUserInterfaceServer> self(this);
    IMemAPI *api = memAPI();
    bool processed = false;
    // Busy keeps collectLayout and UI_saveUIState from recording windows while they are reopened.
    m_busy.store(1);
    const bool hadArea = m_workspace;
    if (hadArea) {
        CAppServer::PrepareForBusyAction();
        if (m_component)
            m_component->clearFirstTime();
        // Counted before the loop: with no saved windows at all, the default editors are opened
        // afterwards.
        qsizetype count = 0;
        {
            QMutexLocker lock(&m_layoutLock);
            count = m_savedLayout.size();
        }
        if (api)
            api->MAPI_lock(true);
        // Lets pending events run without holding the memory-API lock.
        const auto pumpUnlocked = [api] {
            if (api)
                api->MAPI_lock(false);
            processPendingEvents();
            if (api)
                api->MAPI_lock(true);
        };
        // Entries are taken one at a time under the layout lock, so a layout loaded meanwhile on
        // another thread replaces those not yet opened.
        for (;;) {
            TLayoutEntry entry;
            {
                QMutexLocker lock(&m_layoutLock);
                if (m_savedLayout.isEmpty())
                    break;
                entry = m_savedLayout.takeFirst();
            }
            processed = true;
            pumpUnlocked();
            if (!self || !m_workspace)
                break;
            // The saved rectangle is fitted into the size of the area's viewport.
            const QRect place = NS_WindowLayout::placeInArea(entry.geometry, m_workspace->viewport()->size());
            QPointer<QWidget> window = open_any_editor(entry.key, &place, 0x200);
            if (!self)
                break;
            if (window)
                if (auto *data = dynamic_cast<IPersistPrivateData *>(window.data()))
                    data->ppd_load(&entry.privateData);
            pumpUnlocked();
            if (!self)
                break;
        }
        // The key of the null id with number 0 opens every add-on's default editors.
        if (self && count == 0 && m_workspace)
            open_any_editor(QStringLiteral("0;") + QUuid().toString(), nullptr, 0);
        if (self)
            destroyHiddenWindows();
    }
    if (!self)
        return processed; // torn down meanwhile: nothing of it may be touched
    m_busy.store(0);
    if (hadArea && api)
        api->MAPI_lock(false);
    m_reopenRequests.store(0);
    if (m_component)
        m_component->doNotifyAboutUIEvent(kUIEventEditorsReopened);
    return processed;
}

void CUserInterfaceServer::reopenAfterDocumentLoad()
{
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(this, [this] { reopenAfterDocumentLoad(); }, Qt::QueuedConnection);
        return;
    }
    // A loaded document reopens its windows only into a visible area, outside a reopening, and
    // when it brought a layout; the open windows are closed first.
    if (!m_workspace || !m_workspace->isVisible() || isBusy() || savedLayout().isEmpty())
        return;
    QPointer<CUserInterfaceServer> self(this);
    CS_closeEditor(nullptr);
    if (self)
        UI_reopenSavedEditorWindows();
}

void CUserInterfaceServer::layerMenuAboutToShow()
{
    const TMenuMapInfo *record = m_menus.value(QStringLiteral("&View"));
    QMenu *menu = record ? record->menu.data() : nullptr;
    if (!menu)
        return;
    // The View menu is rebuilt on every showing from the layer handler of the active window, and
    // stays empty without one.
    menu->clear();
    QWidget *window = nullptr;
    CS_activeWindow(&window);
    layerBase *layer = dynamic_cast<layerBase *>(window);
    if (CLayerHandler *handler = layer ? layer->layerHandler() : nullptr)
        handler->populateLayerMenu(menu, layer);
}
