/*
 * Builds the library list window and routes its buttons. A horizontal splitter holds two panes
 * made by the local helpers: the file pane, with a name display and four file buttons above
 * cListFile, and the console pane with cListInternal. A fixed-width column of five page buttons
 * sits to the right. goSetupWindow binds both lists to one library kind: the console list through
 * m_console, the file list through the file document m_file. It then attaches the page buttons and
 * makes the two lists partners. Page buttons act on the focused list, and only changes in the file
 * list mark the document modified. File buttons and window closing go through the document, which
 * may refuse to close.
 */
#include "library/common/clibtemplate.h"

#include "library/common/libraryimages.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/clistwidge.h"
#include "widgets/controls/conoffbutton.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSplitter>

#include <cstring>

namespace NSLibTemplate {

namespace {

// A child widget paints its Window colour only with autoFillBackground on, so both steps are
// needed for the colour to show.
void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Each pane is created as a splitter child, so the splitter sizes it; the sunken 5-pixel frame
// sets it apart from the window background.
QFrame *makePane(QSplitter *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setBackground(f, QColor(31, 32, 42));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    f->setLineWidth(5);
    return f;
}

// The viewport's Window colour and the palette's Base get the same dark blue, so the list area
// shows one colour whichever role paints it; `text` serves as both the palette Text and the list's
// normal text colour.
CListWidge *makeList(QFrame *parent, const char *name, const QColor &text, const QColor &selectText)
{
    auto *l = new CListWidge(parent, name);
    setBackground(l->viewport(), QColor(19, 21, 72));
    QPalette p = l->palette();
    p.setColor(QPalette::Base, QColor(19, 21, 72));
    p.setColor(QPalette::Text, text);
    l->setPalette(p);
    l->setFocusPolicy(Qt::ClickFocus);
    QFont font = l->font();
    font.setFamily(QStringLiteral("Orvanta Big Font"));
    l->setFont(font);
    l->setAcceptDrops(true);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setColTitle(QColor(67, 68, 78));
    l->setcolTitleBorder(Qt::black);
    l->setColNormText(text);
    l->setColSelectBack(QColor(145, 204, 238));
    l->setColSelectText(selectText);
    l->setHoriLines(QColor(35, 43, 102));
    return l;
}

// A title strip fixed at 20 pixels high whose centred white text wraps, so it never grows the
// pane.
QLabel *makeTitle(QFrame *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->setMinimumSize(0, 20);
    l->setMaximumSize(32767, 20);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// `frames` is the number of sub-images in the combined pixmap; four frames also turn on a disabled
// image. `fixed` pins the size to the geometry. Geometry is absolute, since frame5 and frame62
// have no layout.
COnOffButton *makeButton(QWidget *parent, const char *name, QRect geometry, const char *image, int frames,
                         bool fixed)
{
    auto *b = new COnOffButton(parent, name);
    b->setGeometry(geometry);
    if (fixed)
        b->setFixedSize(geometry.size());
    // Without focus the button leaves the keyboard focus on the list, which focusedList reads when
    // a page button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    if (frames == 4)
        b->setHasDisableImage(true);
    b->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(image)));
    b->setnSubImages(frames);
    b->setimagesSwapped(true);
    return b;
}

} // namespace

CLibTemplate::CLibTemplate(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    registerImages();
    setObjectName(QString::fromLatin1(name ? name : "CLibTemplate"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setMinimumSize(815, 220);
    setBackground(this, QColor(67, 68, 78));
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(windowFont);

    CLibTemplateLayout = new QGridLayout(this);
    CLibTemplateLayout->setObjectName(QStringLiteral("CLibTemplateLayout"));
    CLibTemplateLayout->setContentsMargins(11, 11, 11, 11);
    CLibTemplateLayout->setSpacing(6);

    splitter5 = new QSplitter(Qt::Horizontal, this);
    splitter5->setObjectName(QStringLiteral("splitter5"));

    // File pane.
    frame82 = makePane(splitter5, "frame82");
    frame82Layout = new QGridLayout(frame82);
    frame82Layout->setObjectName(QStringLiteral("frame82Layout"));
    frame82Layout->setContentsMargins(11, 11, 11, 11);
    frame82Layout->setSpacing(6);

    // A fixed 182 by 40 box with a background image; its children are placed by absolute geometry
    // inside it.
    frame5 = new QFrame(frame82);
    frame5->setObjectName(QStringLiteral("frame5"));
    frame5->setFixedSize(182, 40);
    {
        QPalette p = frame5->palette();
        p.setBrush(QPalette::Window, QBrush(NS_Utilities::loadPixmap(QStringLiteral("scne_win_back_filesave.png"))));
        frame5->setPalette(p);
        frame5->setAutoFillBackground(true);
    }
    frame5->setFrameShape(QFrame::StyledPanel);
    frame5->setFrameShadow(QFrame::Raised);

    // Shows the file name; CLibTemplateFile writes to it once setFileNameDisp is called in
    // goSetupWindow.
    lblDisplay = new CLabelDisplay(frame5, "lblDisplay");
    lblDisplay->setGeometry(6, 6, 170, 10);
    lblDisplay->setFixedSize(170, 10);
    {
        QPalette p = lblDisplay->palette();
        p.setColor(QPalette::WindowText, QColor(76, 148, 194));
        p.setColor(QPalette::Window, QColor(20, 30, 49));
        lblDisplay->setPalette(p);
        lblDisplay->setAutoFillBackground(true);
    }
    lblDisplay->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Four file buttons in a row at y 20 and x 5, 45, 85 and 125, each with two sub-images and
    // free to resize.
    onoffFileOpen = makeButton(frame5, "onoffFileOpen", {5, 20, 38, 15}, "scne_psw_open.png", 2, false);
    onoffFileClose = makeButton(frame5, "onoffFileClose", {45, 20, 38, 15}, "scne_psw_close.png", 2, false);
    onoffFileSave = makeButton(frame5, "onoffFileSave", {85, 20, 38, 15}, "scne_psw_save.png", 2, false);
    onoffFileSaveAs = makeButton(frame5, "onoffFileSaveAs", {125, 20, 52, 15}, "scne_psw_saveas.png", 2, false);

    cListFile = makeList(frame82, "cListFile", QColor(145, 204, 238), QColor(17, 21, 79));
    textLabel1 = makeTitle(frame82, "textLabel1");
    frame82Layout->addWidget(frame5, 0, 0);
    frame82Layout->addWidget(cListFile, 1, 0);
    frame82Layout->addWidget(textLabel1, 2, 0);

    // Console pane.
    frame82_2 = makePane(splitter5, "frame82_2");
    frame82_2Layout = new QGridLayout(frame82_2);
    frame82_2Layout->setObjectName(QStringLiteral("frame82_2Layout"));
    frame82_2Layout->setContentsMargins(11, 11, 11, 11);
    frame82_2Layout->setSpacing(6);
    // A fixed-height spacer in row 0 stands where the file pane has its button box, so the console
    // list also starts below a gap.
    frame82_2Layout->addItem(new QSpacerItem(23, 46, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);
    cListInternal = makeList(frame82_2, "cListInternal", Qt::white, QColor(19, 21, 72));
    textLabel2 = makeTitle(frame82_2, "textLabel2");
    frame82_2Layout->addWidget(cListInternal, 1, 0);
    frame82_2Layout->addWidget(textLabel2, 2, 0);

    // Page buttons.
    frame62 = new QFrame(this);
    frame62->setObjectName(QStringLiteral("frame62"));
    {
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(52);
        frame62->setSizePolicy(policy);
    }
    frame62->setMinimumSize(53, 51);
    frame62->setMaximumSize(53, 32767); // the minimum prevails over the smaller maximum width
    frame62->setFrameShape(QFrame::NoFrame);
    frame62->setFrameShadow(QFrame::Plain);
    // Page buttons have four sub-images each and so a disabled image; Clear, Undo and Protect are
    // also fixed in size.
    onoffStore = makeButton(frame62, "onoffStore", {0, 81, 52, 15}, "scne_psw_store.png", 4, false);
    onoffRecall = makeButton(frame62, "onoffRecall", {0, 104, 52, 15}, "scne_psw_recall.png", 4, false);
    onoffClear = makeButton(frame62, "onoffClear", {0, 389, 52, 15}, "scne_psw_clear.png", 4, true);
    onoffUndo = makeButton(frame62, "onoffUndo", {0, 412, 52, 15}, "scne_psw_undo.png", 4, true);
    onoffProtect = makeButton(frame62, "onoffProtect", {0, 461, 52, 15}, "scne_nsw_protect.png", 4, true);

    CLibTemplateLayout->addWidget(splitter5, 0, 0);
    CLibTemplateLayout->addWidget(frame62, 0, 1);

    // Texts and column sizes are set before the resize, so the size hint already reflects them.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(815, 538)));

    // Each button's clicked signal goes to its slot; the page-button slots act on whichever list
    // holds the focus.
    connect(onoffClear, &QAbstractButton::clicked, this, &CLibTemplate::MainClearEvent);
    connect(onoffProtect, &QAbstractButton::clicked, this, &CLibTemplate::MainProtectEvent);
    connect(onoffUndo, &QAbstractButton::clicked, this, &CLibTemplate::MainUndoEvent);
    connect(onoffRecall, &QAbstractButton::clicked, this, &CLibTemplate::MainRecallEvent);
    connect(onoffStore, &QAbstractButton::clicked, this, &CLibTemplate::MainStoreEvent);
    connect(onoffFileSaveAs, &QAbstractButton::clicked, this, &CLibTemplate::FileSaveAsEvent);
    connect(onoffFileClose, &QAbstractButton::clicked, this, &CLibTemplate::FileCloseEvent);
    connect(onoffFileOpen, &QAbstractButton::clicked, this, &CLibTemplate::FileOpenEvent);
    connect(onoffFileSave, &QAbstractButton::clicked, this, &CLibTemplate::FileSaveEvent);
    // Called from the constructor, this reaches CLibTemplate::init even in a subclass, since a
    // virtual call made during construction does not dispatch to overrides.
    init();
}

CLibTemplate::~CLibTemplate() = default;

void CLibTemplate::init()
{
    // Gives the name display its own font and 8-point size after the window-wide font was set.
    QFont f = lblDisplay->font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 3"));
    f.setPointSize(8);
    lblDisplay->setFont(f);
}

void CLibTemplate::languageChange()
{
    setWindowTitle(QStringLiteral("Scene"));
    // The buttons' looks come from their combined images, so their texts are emptied.
    for (COnOffButton *b : {onoffFileOpen, onoffFileClose, onoffFileSave, onoffFileSaveAs, onoffStore, onoffRecall,
                            onoffClear, onoffUndo, onoffProtect})
        b->setText(QString());
    textLabel1->setText(QStringLiteral("<b>FILE</b>"));
    textLabel2->setText(QStringLiteral("<b>INTERNAL DATA</b>"));
    // Both lists start with the scene columns; goSetupWindow replaces them with the titles and
    // sizes of the chosen kind.
    for (CListWidge *l : {cListFile, cListInternal}) {
        l->setColTitles(QString::fromLatin1(kSceneColumnTitles));
        l->setColSizes(QString::fromLatin1(kSceneColumnSizes));
    }
}

// The order matters: the console model gets its list and API before getValues fills it. The file
// document needs its list and API before its getValues, which returns early without a list. The
// partners are linked last, when both lists are filled.
void CLibTemplate::goSetupWindow(IMemAPI *api, int kind, const QString &titles, const QString &sizes, bool fixedWidth,
                                 bool withProtect)
{
    // Makes both lists as wide as their columns instead of sharing the splitter's width.
    if (fixedWidth) {
        // As wide as their columns (their size hint follows them).
        for (CListWidge *l : {cListInternal, cListFile}) {
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            l->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        }
    }
    for (CListWidge *l : {cListInternal, cListFile}) {
        l->setColTitles(titles);
        l->setColSizes(sizes);
    }

    m_console.m_list = cListInternal;
    m_console.m_api = api;
    // The console list allows recall, while setListWidge turns it off for the file list.
    cListInternal->bRecallAllowed = true;
    m_console.getValues(kind);

    // Attaches Store, Recall, Clear and Undo to a list; Protect only when withProtect is set,
    // otherwise the button is hidden below.
    const auto attach = [&](CListWidge *l) {
        l->setStore(onoffStore);
        l->setRecall(onoffRecall);
        l->setClear(onoffClear);
        l->setUndo(onoffUndo);
        if (withProtect)
            l->setProtect(onoffProtect);
    };
    attach(cListInternal);
    if (!withProtect)
        onoffProtect->hide();

    m_file.setListWidge(cListFile);
    m_file.setMemApi(api);
    m_file.setFileNameDisp(lblDisplay);
    m_file.getValues(kind);
    attach(cListFile);

    // Each list knows the other, in both directions.
    cListInternal->pPartnerList = cListFile;
    cListFile->pPartnerList = cListInternal;
}

CListWidge *CLibTemplate::focusedList() const
{
    // The console list is checked first, so it wins if both report focus; the result is null when
    // the focus is elsewhere.
    if (cListInternal && cListInternal->hasFocus())
        return cListInternal;
    if (cListFile && cListFile->hasFocus())
        return cListFile;
    return nullptr;
}

namespace {

// Runs `op` on the focused list; the file document learns of a change in its pane.
template <typename Op>
void onFocused(CListWidge *list, CListWidge *fileList, CLibTemplateFile &file, Op op)
{
    // With no focused list the button does nothing.
    if (!list)
        return;
    op(list);
    // Only a change in the file pane marks the document modified; console changes leave it as it
    // is.
    if (list == fileList)
        file.updateStatus();
}

} // namespace

void CLibTemplate::MainStoreEvent()
{
    onFocused(focusedList(), cListFile, m_file, [](CListWidge *l) { l->Store(); });
}

void CLibTemplate::MainRecallEvent()
{
    onFocused(focusedList(), cListFile, m_file, [](CListWidge *l) { l->Recall(); });
}

void CLibTemplate::MainClearEvent()
{
    onFocused(focusedList(), cListFile, m_file, [](CListWidge *l) { l->Clear(); });
}

void CLibTemplate::MainProtectEvent()
{
    onFocused(focusedList(), cListFile, m_file, [](CListWidge *l) { l->Protect(); });
}

void CLibTemplate::MainUndoEvent()
{
    CListWidge *list = focusedList();
    // Unlike the other page buttons, Undo falls back to the console list when neither list has the
    // focus.
    onFocused(list ? list : cListInternal, cListFile, m_file, [](CListWidge *l) { l->Undo(true); });
}

namespace {

// A file button shows released again after its action, also a cancelled one.
void release(COnOffButton *button)
{
    // The toggle runs after the document call returns, whatever its result; a button that is not
    // checkable is left alone.
    if (button->isCheckable())
        button->toggle();
}

} // namespace

void CLibTemplate::FileOpenEvent()
{
    m_file.doLoad();
    release(onoffFileOpen);
}

void CLibTemplate::FileCloseEvent()
{
    // Passing true erases the pane's entries and the file name once the close is allowed.
    m_file.doClose(true);
    release(onoffFileClose);
}

void CLibTemplate::FileSaveEvent()
{
    m_file.doSave();
    release(onoffFileSave);
}

void CLibTemplate::FileSaveAsEvent()
{
    m_file.doSaveAs();
    release(onoffFileSaveAs);
}

bool CLibTemplate::setReadyForClose(const QVariant &value)
{
    // Returns the document's answer: false when the user keeps the file, true when the page may be
    // left.
    return m_file.doClose(value.toBool());
}

// QObject::setProperty is not virtual, so this catches the name only when called through a
// CLibTemplate; its result for that name is the close answer, not whether a property was set.
bool CLibTemplate::setProperty(const char *name, const QVariant &value)
{
    if (name && std::strcmp(name, "H_READY_FOR_CLOSE") == 0)
        return setReadyForClose(value);
    return QObject::setProperty(name, value);
}

void CLibTemplate::closeEvent(QCloseEvent *event)
{
    // The window closes only if the document lets its file go; otherwise the close is ignored and
    // the window stays.
    if (m_file.doClose(true))
        event->accept();
    else
        event->ignore();
}

} // namespace NSLibTemplate
