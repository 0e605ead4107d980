// CLibrary: the Library window's tree, its tab changes and the lazy building of its pages.
#include "library/library/clibrary.h"

#include "widgets/controls/cvqtabwidget.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>

namespace NSLibraryWindow {

namespace {

// The editor id asked for each tab's page through startWidget.
const QUuid kLibraryListEditor{0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35};
// Applied to the window and to the tab widget.
const QColor kBackground(67, 68, 78);

// The holder's object name for one tab and the library list add-on's sub-id it hosts.
struct TTab
{
    const char *holder;
    int hostedPage; // sub-id of the library list add-on
};

// In tab order; "pae_OutputPatch" is the holder's name as stored forms know it.
constexpr TTab kTabTable[CLibrary::kTabs] = {
    {"page_InputChan", 4}, {"page_OutputChan", 5}, {"page_Gate", 8},        {"page_Comp", 9},
    {"page_InputEq", 6},   {"page_OutputEq", 7},   {"page_InputPatch", 2},  {"pae_OutputPatch", 3},
    {"page_Effect", 11},   {"page_Geq", 10},       {"page_Ha", 12},
};

void paintBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kBackground);
    widget->setPalette(palette);
    // Without auto-fill the Window colour of the palette would not be painted.
    widget->setAutoFillBackground(true);
}

} // namespace

// Tab 2 gives page 8 (Gate); tab 11 or -1 gives -1.
int CLibrary::hostedPageOfTab(int tab) { return tab >= 0 && tab < kTabs ? kTabTable[tab].hostedPage : -1; }

CLibrary::CLibrary(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name ? name : "CLibrary"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(870, 290);
    setMaximumSize(32767, 32767);
    paintBackground(this);
    QFont f = font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(f);

    CLibraryLayout = new QGridLayout(this);
    CLibraryLayout->setObjectName(QStringLiteral("CLibraryLayout"));
    CLibraryLayout->setContentsMargins(11, 11, 11, 11);
    CLibraryLayout->setSpacing(6);

    libTab = new CVQTabWidget(this, "libTab");
    paintBackground(libTab);
    libTab->setTabWidth(76);
    libTab->setEnblFontColor(Qt::white);
    libTab->setDisablFontColor(QColor(170, 170, 170));
    libTab->setAnchor(true);
    libTab->setWidgetStackAnchor(true);
    libTab->setWidgetStackMarginBottom(10);

    libStack = new QStackedWidget(libTab);
    libStack->setObjectName(QStringLiteral("libStack"));
    libStack->setGeometry(26, 26, 812, 542);
    libStack->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    libStack->setMinimumSize(760, 230);
    libStack->setFrameShape(QFrame::NoFrame);
    libStack->setLineWidth(0);
    // Holder t is inserted at stack index t, so a stack index from the tab widget is also the tab
    // index.
    for (int t = 0; t < kTabs; ++t) {
        m_holders[t] = new QWidget(libStack);
        m_holders[t]->setObjectName(QString::fromLatin1(kTabTable[t].holder));
        libStack->insertWidget(t, m_holders[t]);
    }
    CLibraryLayout->addWidget(libTab, 0, 0);

    languageChange();
    // The window opens at least 870×600, though it may shrink to 870×290.
    resize(minimumSizeHint().expandedTo(QSize(870, 600)));

    // The tab widget's tabChanged drives both the stack and slotTabChanged. The window's own
    // tabChanged moves the tab widget, which is how postInitialize and ppd_load pick a tab.
    connect(libTab, &CVQTabWidget::tabChanged, libStack, &QStackedWidget::setCurrentIndex);
    connect(this, &CLibrary::tabChanged, libTab, &CVQTabWidget::changeTab);
    connect(libTab, &CVQTabWidget::aboutToShow, this, &CLibrary::slotAboutToShow);
    connect(libTab, &CVQTabWidget::tabChanged, this, &CLibrary::slotTabChanged);
    init();
}

CLibrary::~CLibrary() = default;

void CLibrary::init() { m_current = -1; }

void CLibrary::languageChange()
{
    setWindowTitle(tr("Library"));
    libTab->setTitleString(
        tr("INPUT CH;OUTPUT CH;GATE;COMP;INPUT EQ;OUTPUT EQ;INPUT PATCH;OUTPUT PATCH;EFFECT;GEQ;HA"));
}

// With this base version no page is ever built; subclasses supply the editor.
HRes CLibrary::startWidget(const QUuid &, int, QWidget **) { return E_FAIL; }

bool CLibrary::hostWidget(QWidget *page, QWidget *holder)
{
    page->setParent(holder, Qt::Widget);
    page->move(0, 0);
    page->show();
    return true;
}

void CLibrary::postInitialize()
{
    // The base start page is -1, which falls back to tab 0.
    const int start = getStartPage();
    emit tabChanged(start >= 0 && start < kTabs ? start : 0);
}

bool CLibrary::checkForClose(bool closing)
{
    // With no page built for the current tab there is nothing to ask, and the window may be left.
    QWidget *page = m_pages.value(m_current);
    if (!page)
        return true;
    // The page's answer to "H_READY_FOR_CLOSE", asked by name; a page without it may be left.
    bool ready = true;
    if (page->metaObject()->indexOfMethod("setReadyForClose(QVariant)") >= 0)
        QMetaObject::invokeMethod(page, "setReadyForClose", Q_RETURN_ARG(bool, ready),
                                  Q_ARG(QVariant, QVariant(int(closing))));
    return ready;
}

void CLibrary::slotAboutToShow(int)
{
    // A refusing page clears the tab widget's bChangeAllowed flag.
    if (!checkForClose(false))
        libTab->bChangeAllowed = false;
}

void CLibrary::slotTabChanged(int tab)
{
    if (tab == m_current)
        return;
    // m_current is set first because goSetupPage uses it as the key for the page and layout maps.
    m_current = tab;
    goSetupPage(hostedPageOfTab(tab), tab >= 0 && tab < kTabs ? m_holders[tab] : nullptr);
}

void CLibrary::goSetupPage(int page, QWidget *holder)
{
    // A tab whose page still exists is not built again, so each page is built once per tab.
    if (m_current < 0 || page < 0 || m_pages.value(m_current) || !holder)
        return;
    // A holder takes one layout, so any earlier layout kept for this tab is deleted before a new
    // one is made.
    delete m_layouts.take(m_current);
    auto *layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *widget = nullptr;
    if (startWidget(kLibraryListEditor, page, &widget) != S_OK || !widget || !hostWidget(widget, holder)) {
        // On failure nothing is stored; the page is tried again the next time the tab becomes
        // current after another tab.
        delete layout;
        return;
    }
    layout->addWidget(widget, 0, 0);
    m_layouts.insert(m_current, layout);
    m_pages.insert(m_current, widget);
}

void CLibrary::closeEvent(QCloseEvent *e)
{
    if (checkForClose(true))
        e->accept();
    else
        e->ignore();
}

} // namespace NSLibraryWindow
