// NSTabCommon: the tab window frame, its posted page requests and the filling of a page.
#include "tabcommon/ctabdialog.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/iclientservices.h"
#include "widgets/controls/cvqtabwidget.h"

#include <QtCore/QVariant>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>

namespace NSTabCommon {

const QColor kFrameColour(67, 68, 78);

namespace {

// autoFillBackground is needed for the Window colour to be painted at all. An invalid foreground
// leaves the text colour unchanged.
void setColours(QWidget *widget, const QColor &background, const QColor &foreground = QColor())
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    if (foreground.isValid())
        palette.setColor(QPalette::WindowText, foreground);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// One posted page request; deleted when the request is delivered.
class ShowPageAction : public QObject
{
public:
    explicit ShowPageAction(CTabDialog *frame) : frame(frame) {}
    // The guarded pointer reads null if the frame is deleted before the posted request is
    // delivered.
    QPointer<CTabDialog> frame;
};

} // namespace

bool hostPage(IClientServices *services, tabDialogInfo &record, const QColor &background)
{
    // A page that still holds its editor returns true without opening a second one.
    if (record.created())
        return true;
    // A null services pointer, or a page container that has been deleted, yields false before
    // anything is opened.
    if (!services || !record.page)
        return false;
    QWidget *editor = nullptr;
    const HRes status = services->CS_openEditor(record.editorClass.toUuid(), 1, &editor, nullptr, false);
    // Any negative status counts as failure, even when a widget came back.
    if (status < 0 || !editor)
        return false;
    services->CS_reparent(editor, record.page, QPoint(0, 0), true);
    // The editor is a plain child of its page whatever the shell left of its window flags: as a
    // window of its own it would leave the page drawn empty.
    if (editor->isWindow() || editor->parentWidget() != record.page)
        editor->setParent(record.page, editor->windowFlags() & ~Qt::WindowType_Mask);
    // A page filled anew after its editor went keeps the layout it had.
    auto *layout = qobject_cast<QGridLayout *>(record.page->layout());
    if (!layout) {
        layout = new QGridLayout(record.page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (background.isValid())
        setColours(editor, background);
    // Cell 0,0 of a margin-less grid lets the editor fill the whole page.
    layout->addWidget(editor, 0, 0);
    editor->show();
    // Storing the editor is what makes created() true, so that later shows skip the opening step.
    record.editor = editor;
    return true;
}

HRes saveTab(const CVQTabWidget *tabs, QVariant *out)
{
    if (!out || !tabs)
        return E_FAIL;
    *out = QVariant(tabs->tabId());
    return S_OK;
}

HRes loadTab(CVQTabWidget *tabs, const QVariant *in)
{
    if (!in || !tabs)
        return E_FAIL;
    tabs->changeTab(QVariant(*in).toInt());
    return S_OK;
}

CTabDialog::CTabDialog(unsigned char pageCount, IClientServices *services, QWidget *parent, const char *name,
                       Qt::WindowFlags flags)
    : QWidget(parent, flags), m_services(services), m_capacity(pageCount)
{
    QFont dotFont = font();
    dotFont.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    setFont(dotFont);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("MeterWindowLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    setColours(this, kFrameColour);
    if (name) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(QString::fromLatin1(name));
    }

    m_tabs = new CVQTabWidget(this, "TabWidget");
    setColours(m_tabs, kFrameColour);
    m_tabs->setEnblFontColor(QColor(255, 255, 255));
    m_tabs->setDisablFontColor(QColor(0, 0, 0));
    m_tabs->setTitleString(QString());
    m_tabs->setTabWidth(116);
    m_tabs->setAnchor(true);
    m_tabs->setWidgetStackAnchor(true);

    // The stack is a child of the tab widget with a fixed geometry, not a layout item, so its
    // position is the tab widget's to keep.
    m_stack = new QStackedWidget(m_tabs);
    m_stack->setObjectName(QStringLiteral("pageStack"));
    m_stack->setGeometry(19, 42, 710, 530);
    setColours(m_stack, kFrameColour, QColor(255, 255, 255));
    m_stack->setLineWidth(0);

    layout->addWidget(m_tabs, 0, 0);
    // The window starts at least 711 by 601, which is enough for the stack at 19,42 with size 710
    // by 530.
    resize(minimumSizeHint().expandedTo(QSize(711, 601)));

    // Qt's stack announces no page: the tab change raises the page and asks for it.
    connect(m_tabs, &CVQTabWidget::tabChanged, this, &CTabDialog::raisePage);
    m_pages.reserve(pageCount);
}

CTabDialog::~CTabDialog() = default;

void CTabDialog::AddPage(const H_GUID &editorClass, const QString &title)
{
    const int n = pageCount();
    // Pages past the constructor's count are dropped silently, with neither a page nor a tab title
    // added.
    if (n >= m_capacity)
        return;
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("page%1").arg(n));
    // Inserting at index n keeps page widget n aligned with tab n.
    m_stack->insertWidget(n, page);
    const QString titles = m_tabs->titleString();
    // Titles are joined with ';'. For example, adding "In" and then "Out" gives "In;Out".
    m_tabs->setTitleString(titles.isEmpty() ? title : titles + u';' + title);
    m_pages.push_back({editorClass, page, nullptr});
}

HRes CTabDialog::saveTab(QVariant *out) const { return NSTabCommon::saveTab(m_tabs, out); }
HRes CTabDialog::loadTab(const QVariant *in) { return NSTabCommon::loadTab(m_tabs, in); }
void CTabDialog::setMinSize(int w, int h) { setMinimumSize(w, h); }
void CTabDialog::setMaxSize(int w, int h) { setMaximumSize(w, h); }
void CTabDialog::setDisablFontColor(const QColor &colour) { m_tabs->setDisablFontColor(colour); }

void CTabDialog::showPage_bridge(QObject *target, int index)
{
    auto *action = dynamic_cast<ShowPageAction *>(target);
    if (index < 0 || !action)
        return;
    // If the frame has gone, nothing is shown, but the action is still released.
    if (action->frame)
        action->frame->showPage(~index);
    action->deleteLater();
}

void CTabDialog::showPage(int ipage)
{
    if (ipage >= 0) {
        auto *action = new ShowPageAction(this);
        // Without the application bridge's dispatcher the request is dropped with its action.
        if (!TMarshallEvent::post(new TMarshallEvent(action, &CTabDialog::showPage_bridge, ipage)))
            delete action;
        return;
    }
    // Trace for page 2: showPage(2) posts a request, the bridge calls showPage(~2 = -3), and p =
    // ~(-3) = 2.
    const int p = ~ipage;
    if (p >= pageCount())
        return;
    // The tab is selected even if hostPage failed, so the page is then shown empty.
    hostPage(m_services, m_pages[std::size_t(p)], kFrameColour);
    m_tabs->changeTab(p);
}

void CTabDialog::raisePage(int index)
{
    // Indices outside the stack leave the current page raised. A non-negative index then posts the
    // fill request for it.
    if (index >= 0 && index < m_stack->count())
        m_stack->setCurrentIndex(index);
    showPage(index);
}

} // namespace NSTabCommon
