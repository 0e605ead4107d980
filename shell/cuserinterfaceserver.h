// CUserInterfaceServer: the shell's services to add-ons (IClientServices) and the owner of the window area and menus.
#pragma once

#include "memapi/iclientservices.h"
#include "shell/genericeditor_global.h"
#include "shell/windowlayout.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSet>

#include <atomic>
#include <optional>

class CompIMPInitialise;
class IMemAPI;
class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class TModalDialogObserver;
struct TAddOnDescriptor;

// A popup of the menu tree, found by its level text.
struct TMenuMapInfo
{
    QPointer<QMenu> menu; // owned by the window area
    int id = -1;          // the popup's menu id (QAction::data of its entry in the parent)
    bool inserted = false; // the popup has been inserted into its parent menu
};

// One menu entry: hands the entry's editor number and add-on to the server's editor_helper with
// the modifiers held when it was chosen. Child of the server.
class KALO_GENERICEDITOR_EXPORT TSlotRouter : public QObject
{
    Q_OBJECT
public:
    TSlotRouter(TAddOnDescriptor *descriptor, quint32 number, QObject *parent);
signals:
    void trigger_editor_helper(quint32 number, TAddOnDescriptor *descriptor, quint32 modifiers);
public slots:
    void menuActionRouter();

private:
    TAddOnDescriptor *m_descriptor;
    quint32 m_number;
};

// Created and deleted by the component on the GUI thread. Every window and menu operation runs
// on the GUI thread; menu building takes the component lock; window commands and the creation
// of editors hold the memory-API lock while they touch windows. Calls that read the add-on
// list take the component lock.
class KALO_GENERICEDITOR_EXPORT CUserInterfaceServer : public QObject, public IClientServices
{
    Q_OBJECT

public:
    // Menu ids of the shell's own entries.
    enum : int { kWindowsMenuId = 80, kCloseAllId = 81, kCloseId = 82 };

    explicit CUserInterfaceServer(CompIMPInitialise *component, QObject *parent = nullptr);
    ~CUserInterfaceServer() override;

    // Tells whether a modal dialog is open and closes it on request (teardown).
    TModalDialogObserver *modalDialogObserver() const { return m_modalObserver; }

    // GUI thread: creates the window area (name "KALO", scroll bars on, given to the memory
    // API) under `parent`, or, when one exists and `parent` is null while the memory API is not
    // closing down, parks it hidden under the parking parent. Elsewhere only returns it.
    QMdiArea *workspace(QWidget *parent);
    // The hidden parking parent; created on the GUI thread when `create`.
    QWidget *stepParent(bool create);
    // Attaches the server to a main window's menu bar and window area, or detaches it (null,
    // null). Drops the menu records. GUI thread: E_FAIL while a memory API exists that is not
    // closing down (hidden windows kept), else the result of destroyHiddenWindows(); 0 elsewhere.
    HRes UI_assignContext(QMenuBar *menuBar, QMdiArea *area);
    // GUI thread, under the component lock: initialises the add-ons, builds the menus from the
    // add-ons' records sorted by (sort key 1, sort key 2, menu path), adds the shell's own
    // "&Windows" entries and tells the add-ons that the menus are built.
    void createUIElements();
    // The record of the popup for a level text, created on first request (parent: the window
    // area); its id is set to `id` on every call. Null without a window area.
    TMenuMapInfo *UI_menuObjectFromID(const QString &text, int id);
    TMenuMapInfo *UI_menuObject(const QString &text) { return UI_menuObjectFromID(text, -1); }
    // "Close" (Ctrl+W), "Close All" (Ctrl+Alt+W) and a separator at the head of "&Windows".
    void UI_setupDefaultMenus();

    // The window key "%1;%2" of instance `number` of editor kind `editor`.
    static QString editorWindowKey(const QUuid &editor, int number);
    // GUI thread: opens, re-activates or runs editor `number` of the add-on (0: every default
    // editor of it). `modifiers` are button-state bits; 0x200 asks for the raw records. The
    // window (or null) in *result when given. Nothing without a descriptor or a memory API.
    void editor_helper(bool show, unsigned number, TAddOnDescriptor *descriptor, QWidget **result,
                       const QRect *rectangle, unsigned modifiers);
    // editor_helper for every add-on whose identifier is `editor`, or, for a null identifier,
    // every add-on's default editors. Stops when the server is destroyed meanwhile.
    void createEditorByCLSID(unsigned modifiers, bool show, const QUuid &editor, int number,
                             QWidget **result, const QRect *rectangle);
    // The open window of a key; null when none.
    QWidget *openWindow(const QString &key) const;
    // GUI thread: opens the editor a window key "%1;%2" names (number 0 with the null kind: every
    // add-on's default editors) with `rectangle` and `modifiers` as editor_helper takes them. The
    // window, or null when the key names none or no add-on provides its kind. The caller's
    // memory-API lock is left as it is.
    QWidget *open_any_editor(const QString &key, const QRect *rectangle, unsigned modifiers);

    // ---- window layout ----
    // Writes (load false) the layout of the open editor windows, or reads (load true) a layout
    // from a document. Writing: on the GUI thread the windows now open; elsewhere the layout that
    // prepareLayoutForSave() collected for that save (else no window). Reading: any thread; the
    // stream is outside input (NS_WindowLayout::readLayout): a refused layout answers E_FAIL and
    // keeps the saved layout and every open window as they were; an accepted one replaces the
    // saved layout and the layout kept at the last removal of the user interface. Nothing is
    // opened here (UI_triggerSavedUILoading, reopenAfterDocumentLoad).
    HRes UI_saveLoadUIstate(bool load, QDataStream &stream);
    // GUI thread: keeps the layout of the open windows in memory (at the removal of the user
    // interface); nothing while reopening or without a memory API. 0.
    HRes UI_saveUIState();
    // GUI thread: takes the layout kept in memory as the saved layout, when there is one, and
    // requests the reopening (UI_triggerSavedUILoading(false)). Elsewhere posted to the GUI
    // thread. 0.
    HRes UI_loadUIState();
    // Any thread: requests a reopening of the saved windows when there are saved entries, the
    // component has never reopened windows, or `force`; run at once on the GUI thread, posted
    // there from elsewhere (only the first of several requests from other threads is posted).
    // Whether saved entries exist.
    bool UI_triggerSavedUILoading(bool force);
    // GUI thread: collects the layout of the open windows (in stacking order, topmost last):
    // every shown window that implements IEditorExtensions and names its add-on, but no action
    // kind. Empty while reopening. Takes the memory-API lock.
    QList<NS_WindowLayout::TLayoutEntry> collectLayout();
    // Any thread but the GUI thread, holding no lock that the GUI thread may wait for: has the
    // GUI thread collect the layout for the next save made off the GUI thread, waiting at most
    // 4000 ms. False when it did not answer in time (that save then writes no window).
    bool prepareLayoutForSave();
    // The saved layout waiting to be reopened (any thread).
    QList<NS_WindowLayout::TLayoutEntry> savedLayout() const;
    bool isBusy() const { return m_busy.load() != 0; }

    HRes CS_mainWidget(QWidget **widget) override;
    // The folder of the add-on whose object is `addOn`; E_FAIL (text unchanged) for null or
    // an object that is no add-on.
    HRes CS_modulePath(IUnknown *addOn, QString &path) override;
    // The first add-on whose descriptor has `id`, without an added use; E_FAIL when none or
    // when `addOn` is null.
    HRes CS_iUnk(const QUuid &id, IUnknown **addOn) override;
    // number > 0: 0 and the open window of the key (null when none); otherwise E_FAIL.
    HRes CS_isEditorOpened(const QUuid &editor, int index, QWidget **window) override;
    HRes CS_reparent(QWidget *widget, QWidget *parent, const QPoint &pos, bool show) override;
    // 0 when a window resulted; E_FAIL without a visible window area or a result pointer.
    HRes CS_openEditor(const QUuid &editor, int index, QWidget **window, const QRect *place,
                       bool flag) override;
    // GUI thread: closes one window, or (null) every window and then deletes the hidden ones.
    HRes CS_closeEditor(QWidget *widget) override;
    HRes CS_reopenDefaultEditors(bool flag) override;
    HRes CS_menuObject(const QString &path, QMenu **menu) override;
    HRes CS_menuObjectFromID(int id, QMenu **menu) override;
    HRes CS_activeWindow(QWidget **window) override;
    HRes CS_updatePortInformation() override;
    HRes CS_closeParent() override;
    // GUI thread: opens "<topic>.pdf" of the resource folder with the desktop. A topic that is
    // no plain name (empty, a path separator, "..", a scheme) opens nothing: E_INVALIDARG.
    HRes CS_showHelp(const QString &topic) override;
    HRes CS_saveViaStream(QDataStream &stream) override;
    HRes CS_loadViaStream(QDataStream &stream) override;
    CompIMPInitialise *CS_compInitialize() override;
    // The first non-null answer of the add-ons' GP_queryInterface in list order, or null.
    void *CS_queryInterface(const QUuid &iid) override;
    HRes CS_checkLayoutStream(QDataStream &stream) override;
    // describeLink of the component.
    HRes CS_linkState(std::int32_t *state, QString *text) override;

public slots:
    void editor_helper(quint32 number, TAddOnDescriptor *descriptor, quint32 modifiers);
    void doCloseWindow();
    void doCloseWindow(QWidget *window);
    void doCloseAllWindows();
    void doCascadeWindows();
    void doTileWindows();
    void windowsMenuAboutToShow();
    void createdEditorsDestroyedHandler(QObject *object);
    // GUI thread: after the pending events, deletes every open window that is explicitly hidden.
    HRes destroyHiddenWindows();
    // GUI thread: reopens the saved windows, each at its saved place clamped into the window
    // area (NS_WindowLayout::placeInArea), and gives each its private data; an entry whose kind
    // no add-on provides opens nothing. With no saved entry, every add-on's default editors.
    // Releases the memory-API lock while it lets pending events run. Whether an entry was
    // processed; false elsewhere.
    bool UI_reopenSavedEditorWindows();
    // GUI thread, after a document was loaded: when the window area is shown and a layout waits,
    // closes every window and reopens the document's windows. Posted here by a load elsewhere.
    void reopenAfterDocumentLoad();
    // Fills the "&View" menu with the layer menu of the active window when it is a layered one.
    void layerMenuAboutToShow();

protected:
    // Remembers a closing window's geometry under its key; a deferred deletion of an editor
    // window takes the memory-API lock that the destroyed handler gives back. Never stops the
    // event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(CUserInterfaceServer)
    IMemAPI *memAPI() const;
    // Runs a window command under the memory-API lock unless a popup stays open.
    template <typename Action>
    bool windowCommand(QObject *target, Action action);
    static void scaleMarkedFonts(QWidget *widget);
    // Once per refused add-on: a box (not modal, object name "addOnRefusals") over the menu bar's
    // window that names each add-on the shell could not load and why. Nothing without a menu bar.
    void tellRefusedAddOns();

    CompIMPInitialise *m_component;
    TModalDialogObserver *m_modalObserver;
    QPointer<QMdiArea> m_area;      // the window area made by workspace(); parked while detached
    QPointer<QMdiArea> m_workspace; // the window area attached by UI_assignContext
    QMetaObject::Connection m_workspaceWatch; // lets go of m_workspace once it starts going
    QPointer<QMenuBar> m_menuBar;
    QWidget *m_stepParent = nullptr;
    QMap<QString, QObject *> m_openWindows;  // window key → first window of the key
    QMap<QString, QRect> m_closedGeometry;   // window key → frame position and size at close
    QHash<QObject *, int> m_windowNumbers;   // window → instance; negative while reparented out
    QSet<QObject *> m_deleteLocked;          // windows whose deferred deletion took the API lock
    QMap<QString, TMenuMapInfo *> m_menus;   // level text → popup record
    QPointer<QAction> m_closeAction;
    QPointer<QAction> m_closeAllAction;

    // Guards the saved layout, the kept layout and the save snapshot; taken last, never held
    // while another lock is taken.
    mutable QMutex m_layoutLock;
    QList<NS_WindowLayout::TLayoutEntry> m_savedLayout;                    // waiting to be reopened
    std::optional<QByteArray> m_layoutBuffer;                             // kept at the last removal
    std::optional<QList<NS_WindowLayout::TLayoutEntry>> m_saveSnapshot; // for a save off the GUI thread
    std::atomic<int> m_busy{0};           // reopening saved windows
    std::atomic<int> m_reopenRequests{0}; // since the last reopening
};
