// THostWindow: the host's main window: the document menu, the title with the document's name, and the editor's page.
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QMainWindow>

#include <functional>

class QAction;
class QMenu;
class TEditorSession;

namespace NS_Utilities {
class TDocuSaveLoad;
}

// The "File" menu drives the session document: New, Open, Open Recent, Save, Save As and Quit.
// Its questions and file dialogs go through the utilities' dialog seam (IUserDialogs). Closing
// the window (Quit, the window's close button) first offers to save each modified file the
// editor's pages hold open (library and scene files of every window and tab) and then a modified
// document; a cancel keeps the window open. New and Open ask about those files first too. The title shows the document's name and a modified mark. GUI
// thread only.
class THostWindow final : public QMainWindow
{
public:
    // Recent files: at most this many, newest first, in the user's settings.
    static constexpr int kMaxRecentFiles = 8;
    static QString recentFilesKey();
    // How often the title follows the document's modified mark, which editors change on any
    // thread without telling the host.
    static constexpr int kTitleRefreshMs = 250;

    explicit THostWindow(TEditorSession &session, QWidget *parent = nullptr);
    ~THostWindow() override;

    QWidget *container() const { return m_container; }

    // Opens `path` as the session document, after offering to save a modified one; a refusal is
    // told to the user and leaves the session as it was. The frame's result (0, E_ABORT, E_FAIL).
    int openFile(const QString &path);
    // The title from the document's name and modified mark.
    void refreshTitle();
    QStringList recentFiles() const;

    // Runs once the window has closed and its session has ended (the program ends its loop here).
    std::function<void()> onClosed;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The session ends with the window, unless the user cancels the question about unsaved
    // changes; then onClosed runs.
    void closeEvent(QCloseEvent *event) override;

private:
    Q_DISABLE_COPY(THostWindow)
    NS_Utilities::TDocuSaveLoad *document() const;
    // Runs a document operation and then files the document under recent files when it now
    // belongs to a file.
    int runDocumentOperation(int result);
    void rememberDocument();
    void fillRecentMenu();

    TEditorSession &m_session;
    QWidget *m_container = nullptr;
    QMenu *m_recentMenu = nullptr;
    QTimer m_titleTimer;
};
