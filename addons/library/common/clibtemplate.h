// CLibTemplate: the library list window: a library file pane beside the console's library, with the file and page buttons.
#pragma once

#include "library/common/clibtemplatefile.h"
#include "library/common/clibtemplatelistitem.h"

#include <QtWidgets/QWidget>

class CLabelDisplay;
class CListWidge;
class COnOffButton;
class IMemAPI;
class QFrame;
class QGridLayout;
class QLabel;
class QSplitter;

namespace NSLibTemplate {

// Pages 1 to 12 of the library list add-on: the file pane ("cListFile", its document) on the left,
// the console pane ("cListInternal") on the right, the five page buttons in a column on the far
// right. The page buttons act on the list that has the keyboard focus. GUI thread only.
class CLibTemplate : public QWidget
{
    Q_OBJECT

public:
    explicit CLibTemplate(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CLibTemplate() override;

    virtual void init();
    // Binds the window to one library kind; called once, right after construction.
    virtual void goSetupWindow(IMemAPI *api, int kind, const QString &titles, const QString &sizes, bool fixedWidth,
                               bool withProtect);
    virtual void postInitialize() {}

    // "H_READY_FOR_CLOSE": true when the page may be left (value true: it is closing, and the file
    // document is closed too). Other names are ordinary properties.
    Q_INVOKABLE bool setReadyForClose(const QVariant &value);
    bool setProperty(const char *name, const QVariant &value);

    CLibTemplateFile &fileDocument() { return m_file; }
    CListWidge *fileList() const { return cListFile; }
    CListWidge *consoleList() const { return cListInternal; }

public slots:
    virtual void FileOpenEvent();
    virtual void FileCloseEvent();
    virtual void FileSaveEvent();
    virtual void FileSaveAsEvent();
    virtual void MainStoreEvent();
    virtual void MainRecallEvent();
    virtual void MainClearEvent();
    virtual void MainUndoEvent();
    virtual void MainProtectEvent();
    virtual void languageChange();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The focused list: the console list first; null when neither has the focus.
    CListWidge *focusedList() const;

    QSplitter *splitter5;
    QFrame *frame82;
    QFrame *frame5;
    CLabelDisplay *lblDisplay;
    COnOffButton *onoffFileOpen;
    COnOffButton *onoffFileClose;
    COnOffButton *onoffFileSave;
    COnOffButton *onoffFileSaveAs;
    CListWidge *cListFile;
    QLabel *textLabel1;
    QFrame *frame82_2;
    CListWidge *cListInternal;
    QLabel *textLabel2;
    QFrame *frame62;
    COnOffButton *onoffStore;
    COnOffButton *onoffRecall;
    COnOffButton *onoffClear;
    COnOffButton *onoffUndo;
    COnOffButton *onoffProtect;
    QGridLayout *CLibTemplateLayout;
    QGridLayout *frame82Layout;
    QGridLayout *frame82_2Layout;

    CLibTemplateFile m_file;
    CLibTemplateMemApi m_console;
};

} // namespace NSLibTemplate
