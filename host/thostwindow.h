// THostWindow: the host's main window: the one menu bar, the title with the document's name, the link status and the editor's page.
#pragma once

#include "utilities/hresult.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QMainWindow>

#include <functional>

class QAction;
class QMenu;
class TEditorSession;
class TLinkStatus;

namespace NS_Utilities {
class TDocuSaveLoad;
}

// The window's menu bar is the only one: once the session is open, the page's menus stand in it
// (the page's own bar is hidden, and out of the accessibility tree) and its "&File" menu is one
// with the host's document actions: "New Session", "Open Session...", "Open Recent", "Save Session...", "Save Session As...", the
// page's other File entries in their order, and "Quit". Each document action runs one member
// function (newDocument(), openDocument(), saveDocument(), saveDocumentAs(), quit()), from its
// menu entry and its shortcut alike. Questions and file dialogs go through the utilities' dialog
// seam (IUserDialogs), parented to this window. Closing the window (Quit, the window's close
// button) first offers to save each modified file the editor's pages hold open (library and scene
// files of every window and tab) and then a modified document; a cancel or a failed save keeps the
// window open. New and Open ask about those files first too. A file answered Discard loses its
// changes only when the whole operation goes ahead. A failed save or load is told to the user
// after the document's own message; a failed save keeps the document's file and modified mark. The title shows the document's name and a modified mark; the
// status bar shows the console link. The window's size and place are kept in the user's settings
// for the next start. GUI thread only.
class THostWindow final : public QMainWindow
{
public:
    // Recent files: at most this many, newest first, in the user's settings.
    static constexpr int kMaxRecentFiles = 8;
    static QString recentFilesKey();
    // The window's kept size and place (QMainWindow::saveGeometry()).
    static QString geometryKey();
    // The editor area that shows the tallest editor window (the 24-strip windows) whole.
    static constexpr QSize kEditorAreaSize{1000, 900};
    explicit THostWindow(TEditorSession &session, QWidget *parent = nullptr);
    ~THostWindow() override;

    QWidget *container() const { return m_container; }
    TLinkStatus *linkStatus() const { return m_linkStatus; }

    // Opens the session's page in the container and takes its menus into the window's menu bar.
    // False when the session did not open (what did work stays until the session closes).
    bool openSession();
    // The kept size and place, else a size that shows kEditorAreaSize where the screen allows.
    void placeOnScreen();

    // The document actions of the File menu.
    void newDocument();
    void openDocument();
    void saveDocument();
    void saveDocumentAs();
    // Closes the window (closeEvent asks about a modified document).
    void quit();
    // Opens `path` as the session document, after offering to save a modified one; a refusal is
    // told to the user and leaves the session as it was. The frame's result (0, E_ABORT, E_FAIL).
    int openFile(const QString &path);
    // The title from the document's name and modified mark. Runs after the window's own document
    // operations and, when the document is a QObject with the signal documentChanged() (emitted on
    // any thread when its name or modified mark may have changed), after each such signal; no timer
    // runs for it.
    void refreshTitle();
    QStringList recentFiles() const;

    // Runs once the window has closed and its session has ended (the program ends its loop here).
    std::function<void()> onClosed;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The session ends with the window, unless the user cancels the question about unsaved
    // changes; then the size and place are kept and onClosed runs.
    void closeEvent(QCloseEvent *event) override;

private:
    Q_DISABLE_COPY(THostWindow)
    NS_Utilities::TDocuSaveLoad *document() const;
    // Runs a document operation and then files the document under recent files when it now
    // belongs to a file.
    int runDocumentOperation(int result);
    // The same after a load, which first has the windows of the loaded document's layout opened;
    // a failed one is told to the user ("Load operation not complete due to an error."). The open
    // files answered Discard were let go by the load itself, before its erase closed them.
    int runLoad(int result);
    // Tells the user of a save that failed ("Action failed!"), after the document's own message
    // saying why; a cancel says nothing.
    void tellSaveFailure(HRes result);
    void rememberDocument();
    void fillRecentMenu();
    // The File menu from the host's actions and the entries of `pageFile` (null: the host's alone),
    // which move out of `pageFile`; the page's entries that the host's actions stand for stay there.
    void fillFileMenu(QMenu *pageFile);
    void adoptPageMenus();

    TEditorSession &m_session;
    QWidget *m_container = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_quitAction = nullptr;
    TLinkStatus *m_linkStatus = nullptr;
    // Single shot, no interval: started (queued) by the document's documentChanged(), it refreshes
    // the title once for a burst of signals.
    QTimer m_titleRefresh;
};
