// THostWindow: the host's main window: the one menu bar, the title with the document's name, the link status and the editor's page.
#include "thostwindow.h"

#include "teditorsession.h"
#include "thostports.h"
#include "tlinkstatus.h"
#include "utilities/iopenfile.h"
#include "utilities/iuserdialogs.h"
#include "utilities/tdocusaveload.h"
#include "utilities/usersettings.h"
#include "utilities/utilities.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QAccessible>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                     QStringLiteral("kalo"));
}

const QString kFileMenu = QStringLiteral("&File");

// A widget with this property set is not in the accessibility tree: its parent's interface does
// not list it.
constexpr char kLeftOutOfAccessibility[] = "kaloLeftOutOfAccessibility";

bool leftOut(const QObject *object)
{
    return object && object->property(kLeftOutOfAccessibility).toBool();
}

// The interface of a widget with a child left out: a plain widget's, of the role Qt gives such a
// widget, whose children are the widget's others.
class TPartialAccessible final : public QAccessibleWidget
{
public:
    TPartialAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    int childCount() const override { return int(listed().size()); }
    QAccessibleInterface *child(int index) const override { return listed().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(listed().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> listed() const
    {
        QList<QAccessibleInterface *> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            if (QAccessibleInterface *c = QAccessibleWidget::child(i); c && !leftOut(c->object()))
                children.append(c);
        return children;
    }
};

// Installed once (QAccessible::installFactory): the interface of a widget that has a child left out.
QAccessibleInterface *partialAccessible(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    for (const QObject *child : object->children())
        if (child->isWidgetType() && leftOut(child))
            return new TPartialAccessible(static_cast<QWidget *>(object), qobject_cast<QMainWindow *>(object)
                                                                              ? QAccessible::Window
                                                                              : QAccessible::Client);
    return nullptr;
}

// Takes `widget` out of the accessibility tree; an interface made for its parent before (which
// lists it) goes, and tools are told that the parent's children changed.
void leaveOutOfAccessibilityTree(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(&partialAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kLeftOutOfAccessibility, true);
    QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(parent);
        made && !dynamic_cast<TPartialAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessibleEvent reordered(parent, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

// `entry` leaves the page's `from` for `to` of the window, so that it stands in one place only: an
// assistive tool then finds it where it is shown. An accessibility interface made for it while it
// stood in the page's menus (it would report its place there) goes.
void moveEntry(QAction *entry, QWidget *from, QWidget *to)
{
    from->removeAction(entry);
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(entry))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    to->addAction(entry);
}

} // namespace

QString THostWindow::recentFilesKey()
{
    return QStringLiteral("/host/recentFiles");
}

QString THostWindow::geometryKey()
{
    return QStringLiteral("/host/geometry");
}

THostWindow::THostWindow(TEditorSession &session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("kaloHostWindow"));
    m_container = new QWidget(this);
    setCentralWidget(m_container);
    // The actions belong to the window, so that refilling the menu keeps them.
    const auto make = [&](const char *name, const QString &text, const QKeySequence &keys, void (THostWindow::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The entries keep the editor's own texts; every shortcut is unique in the window.
    m_newAction = make("newAction", QStringLiteral("New Session"), QKeySequence(Qt::CTRL | Qt::Key_N),
                       &THostWindow::newDocument);
    m_openAction = make("openAction", QStringLiteral("Open Session..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                        &THostWindow::openDocument);
    m_saveAction = make("saveAction", QStringLiteral("Save Session..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                        &THostWindow::saveDocument);
    m_saveAsAction = make("saveAsAction", QStringLiteral("Save Session As..."),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &THostWindow::saveDocumentAs);
    m_quitAction = make("quitAction", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &THostWindow::quit);
    m_recentMenu = new QMenu(QStringLiteral("Open &Recent"), this);
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    m_fileMenu = menuBar()->addMenu(kFileMenu);
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fillFileMenu(nullptr);

    m_linkStatus = new TLinkStatus([this] { return m_session.linkReading(); }, this);
    statusBar()->addPermanentWidget(m_linkStatus);
    connect(&m_session.ports(), &THostPorts::linkActivity, m_linkStatus, &TLinkStatus::poke);

    m_titleRefresh.setSingleShot(true);
    m_titleRefresh.setInterval(0);
    connect(&m_titleRefresh, &QTimer::timeout, this, [this] { refreshTitle(); });
    refreshTitle();
}

THostWindow::~THostWindow() = default;

NS_Utilities::TDocuSaveLoad *THostWindow::document() const
{
    return m_session.document();
}

void THostWindow::fillFileMenu(QMenu *pageFile)
{
    // Separators are the menu's own and go with clear(); the actions and "Open Recent" are the window's.
    m_fileMenu->clear();
    // The page's entries that the host's actions stand for, by their texts.
    const QList<QPair<QString, QAction *>> replaced = {{m_newAction->text(), m_newAction},
                                                       {m_openAction->text(), m_openAction},
                                                       {m_saveAction->text(), m_saveAction},
                                                       {m_saveAsAction->text(), m_saveAsAction}};
    const auto addOwn = [this](QAction *action) {
        m_fileMenu->addAction(action);
        if (action == m_openAction)
            m_fileMenu->addMenu(m_recentMenu);
    };
    QList<QAction *> added;
    for (QAction *entry : pageFile ? pageFile->actions() : QList<QAction *>()) {
        QAction *own = nullptr;
        for (const auto &[text, action] : replaced)
            if (entry->text() == text)
                own = action;
        if (own) {
            // The page's entry stays in the page's hidden menu, without a key of its own.
            entry->setShortcut(QKeySequence());
            addOwn(own);
            added.append(own);
        } else if (entry->isSeparator()) {
            if (!m_fileMenu->actions().isEmpty())
                m_fileMenu->addSeparator();
        } else {
            moveEntry(entry, pageFile, m_fileMenu);
        }
    }
    // Without the page's menu (or an entry of it), the host's actions in their usual order.
    if (added.size() != replaced.size()) {
        QAction *before = m_fileMenu->actions().value(0);
        for (const auto &[text, action] : replaced) {
            if (added.contains(action))
                continue;
            m_fileMenu->insertAction(before, action);
            if (action == m_openAction)
                m_fileMenu->insertMenu(before, m_recentMenu);
        }
    }
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_quitAction);
}

void THostWindow::adoptPageMenus()
{
    const QList<QMenuBar *> bars = m_container->findChildren<QMenuBar *>();
    if (bars.isEmpty())
        return;
    QMenuBar *page = bars.first();
    // The page's bar stays the page's, hidden and out of the accessibility tree: it takes no room,
    // and no tool finds it. Its entries move to the window's bar, where their shortcuts count:
    // each key has exactly one action.
    page->hide();
    leaveOutOfAccessibilityTree(page);
    QMenu *pageFile = nullptr;
    for (QAction *top : page->actions()) {
        if (top->menu() && top->text() == kFileMenu && !pageFile)
            pageFile = top->menu();
        else
            moveEntry(top, page, menuBar());
    }
    fillFileMenu(pageFile);
    // The page's File menu may go before the window (a session closed): the host's actions stay.
    if (pageFile)
        connect(pageFile, &QObject::destroyed, this, [this] { fillFileMenu(nullptr); });
}

bool THostWindow::openSession()
{
    const bool opened = m_session.open(m_container, QRect(QPoint(0, 0), m_container->size()));
    adoptPageMenus();
    // The document tells of its changes (a modified mark set on any thread): the title follows.
    if (auto *object = dynamic_cast<QObject *>(document());
        object && object->metaObject()->indexOfSignal("documentChanged()") >= 0)
        connect(object, SIGNAL(documentChanged()), &m_titleRefresh, SLOT(start()),
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    refreshTitle();
    // The status bar shows the link of the editor just opened without waiting, and follows it while
    // the connection settles.
    m_linkStatus->poke();
    m_linkStatus->poll();
    return opened;
}

void THostWindow::placeOnScreen()
{
    if (restoreGeometry(userSettings().value(geometryKey()).toByteArray()))
        return;
    const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    QSize wanted(kEditorAreaSize.width(), kEditorAreaSize.height() + chrome);
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // The window's frame stands around the size asked for.
        const QSize frame = frameGeometry().size() - geometry().size();
        wanted = wanted.boundedTo(available.size() - frame);
        resize(wanted);
        move(available.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
        return;
    }
    resize(wanted);
}

void THostWindow::newDocument()
{
    NS_Utilities::TOpenFileDiscards discards;
    if (NS_Utilities::askAboutOpenFiles(this, discards) != S_OK)
        return;
    NS_Utilities::TDocuSaveLoad *doc = document();
    if (doc)
        doc->DSL_newSession();
    // A document still modified stayed: its own question was cancelled or its save failed.
    if (!doc || !doc->DSL_documentDirty())
        discards.letGo();
    refreshTitle();
}

void THostWindow::openDocument()
{
    NS_Utilities::TOpenFileDiscards discards;
    if (NS_Utilities::askAboutOpenFiles(this, discards) != S_OK)
        return;
    if (NS_Utilities::TDocuSaveLoad *doc = document())
        runLoad(doc->DSL_loadFile(this, 0, QString(), &discards));
}

void THostWindow::saveDocument()
{
    if (NS_Utilities::TDocuSaveLoad *doc = document())
        tellSaveFailure(runDocumentOperation(doc->DSL_save(this, 0)));
}

void THostWindow::saveDocumentAs()
{
    if (NS_Utilities::TDocuSaveLoad *doc = document())
        tellSaveFailure(runDocumentOperation(doc->DSL_saveAs(this, 0)));
}

void THostWindow::tellSaveFailure(HRes result)
{
    if (result != S_OK && !NS_Utilities::aborted(result))
        NS_Utilities::userDialogs()->warning(this, QString(),
                                             QStringLiteral("Action failed!\n\n[error:%1]").arg(result));
}

void THostWindow::quit()
{
    close();
}

void THostWindow::refreshTitle()
{
    const NS_Utilities::TDocuSaveLoad *doc = document();
    if (!doc) {
        setWindowTitle(QStringLiteral("kalo"));
        setWindowModified(false);
        return;
    }
    // "Untitled N" until the document has a file; then the file's name.
    const QString name = QFileInfo(doc->DSL_documentName()).fileName();
    setWindowTitle(QStringLiteral("%1[*] - kalo").arg(name));
    setWindowModified(doc->DSL_documentDirty());
}

int THostWindow::runDocumentOperation(int result)
{
    if (result == S_OK)
        rememberDocument();
    refreshTitle();
    return result;
}

int THostWindow::runLoad(int result)
{
    // Also after a failed or cancelled load: the load may have closed the windows already.
    m_session.reopenDocumentWindows();
    if (result != S_OK && !NS_Utilities::aborted(result))
        NS_Utilities::userDialogs()->warning(
            this, QString(),
            QStringLiteral("Load operation not complete due to an error.\n\n%1").arg(m_session.errorText(result)));
    return runDocumentOperation(result);
}

int THostWindow::openFile(const QString &path)
{
    NS_Utilities::TDocuSaveLoad *doc = document();
    if (!doc)
        return E_FAIL;
    NS_Utilities::TOpenFileDiscards discards;
    if (const HRes asked = NS_Utilities::askAboutOpenFiles(this, discards); asked != S_OK)
        return asked;
    return runLoad(doc->DSL_loadFile(this, 0, QFileInfo(path).absoluteFilePath(), &discards));
}

QStringList THostWindow::recentFiles() const
{
    return userSettings().value(recentFilesKey()).toStringList();
}

void THostWindow::rememberDocument()
{
    const NS_Utilities::TDocuSaveLoad *doc = document();
    if (!doc || !doc->DSL_documentSaved())
        return;
    const QString path = QFileInfo(doc->DSL_documentName()).absoluteFilePath();
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles)
        files.removeLast();
    QSettings settings = userSettings();
    settings.setValue(recentFilesKey(), files);
}

void THostWindow::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        QAction *action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()),
                                                  this, [this, path] { openFile(path); });
        action->setToolTip(path);
        action->setData(path);
    }
    if (files.isEmpty())
        m_recentMenu->addAction(QStringLiteral("No recent files"))->setEnabled(false);
}

void THostWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_session.move(QRect(QPoint(0, 0), m_container->size()));
}

void THostWindow::closeEvent(QCloseEvent *event)
{
    NS_Utilities::TDocuSaveLoad *doc = document();
    NS_Utilities::TOpenFileDiscards discards;
    HRes result = NS_Utilities::askAboutOpenFiles(this, discards);
    if (result == S_OK && doc && doc->DSL_documentDirty())
        result = doc->DSL_discardCurrentDocument(this, 0);
    if (result != S_OK) {
        // Cancelled, or a save that was asked for failed (the user is told): the window, the
        // session and every open file stay as they were.
        tellSaveFailure(result);
        refreshTitle();
        event->ignore();
        return;
    }
    // The files answered Discard are let go before the pages close, which would ask again.
    discards.letGo();
    if (isVisible()) {
        QSettings settings = userSettings();
        settings.setValue(geometryKey(), saveGeometry());
    }
    m_titleRefresh.stop();
    m_session.close();
    event->accept();
    if (onClosed)
        onClosed();
}
