// THostWindow: the host's main window: the document menu, the title with the document's name, and the editor's page.
#include "thostwindow.h"

#include "teditorsession.h"
#include "utilities/iopenfile.h"
#include "utilities/tdocusaveload.h"
#include "utilities/usersettings.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                     QStringLiteral("kalo"));
}

} // namespace

QString THostWindow::recentFilesKey()
{
    return QStringLiteral("/host/recentFiles");
}

THostWindow::THostWindow(TEditorSession &session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("kaloHostWindow"));
    m_container = new QWidget(this);
    setCentralWidget(m_container);
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    const auto add = [&](const char *name, const QString &text, const QKeySequence &keys, auto slot) {
        QAction *action = file->addAction(text, keys, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    add("newAction", QStringLiteral("&New"), QKeySequence::New, [this] {
        if (NS_Utilities::askAboutOpenFiles(this) != S_OK)
            return;
        if (NS_Utilities::TDocuSaveLoad *doc = document())
            doc->DSL_newSession();
        refreshTitle();
    });
    add("openAction", QStringLiteral("&Open…"), QKeySequence::Open, [this] {
        if (NS_Utilities::askAboutOpenFiles(this) != S_OK)
            return;
        if (NS_Utilities::TDocuSaveLoad *doc = document())
            runDocumentOperation(doc->DSL_load(this, 0));
    });
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    file->addSeparator();
    add("saveAction", QStringLiteral("&Save"), QKeySequence::Save, [this] {
        if (NS_Utilities::TDocuSaveLoad *doc = document())
            runDocumentOperation(doc->DSL_save(this, 0));
    });
    add("saveAsAction", QStringLiteral("Save &As…"), QKeySequence::SaveAs, [this] {
        if (NS_Utilities::TDocuSaveLoad *doc = document())
            runDocumentOperation(doc->DSL_saveAs(this, 0));
    });
    file->addSeparator();
    add("quitAction", QStringLiteral("&Quit"), QKeySequence::Quit, [this] { close(); });

    connect(&m_titleTimer, &QTimer::timeout, this, [this] { refreshTitle(); });
    m_titleTimer.start(kTitleRefreshMs);
    refreshTitle();
}

THostWindow::~THostWindow() = default;

NS_Utilities::TDocuSaveLoad *THostWindow::document() const
{
    return m_session.document();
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

int THostWindow::openFile(const QString &path)
{
    NS_Utilities::TDocuSaveLoad *doc = document();
    if (!doc)
        return E_FAIL;
    if (NS_Utilities::askAboutOpenFiles(this) != S_OK)
        return E_ABORT;
    return runDocumentOperation(doc->DSL_loadFile(this, 0, QFileInfo(path).absoluteFilePath()));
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
    if (NS_Utilities::askAboutOpenFiles(this) != S_OK
        || (doc && doc->DSL_documentDirty() && doc->DSL_discardCurrentDocument(this, 0) != S_OK)) {
        // Cancelled, or the save that was asked for failed: the window and the session stay.
        refreshTitle();
        event->ignore();
        return;
    }
    m_titleTimer.stop();
    m_session.close();
    event->accept();
    if (onClosed)
        onClosed();
}
