// CVQTabWidget, CVQTabBar and CTabWidget: titles, tab changes with their veto, stack sizing and drawing.
#include "widgets/controls/cvqtabwidget.h"

#include "utilities/widgethelpers.h"
#include "widgets/controls/displaytext.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QStackedWidget>

// The tab-row colour a CVQTabBar falls back on without a CVQTabWidget owner, and the starting
// tabBGColour of every CVQTabWidget.
const QColor CVQTabBar::s_defaultTabBGColour(67, 68, 78);
// Split on ';' by setTitleString, this gives five tabs.
const QString CVQTabWidget::s_defaultTitles(QStringLiteral("INPUT;OUTPUT;INSERT;EFFECT;DIRECT OUT"));

namespace {

const QColor kOtherTabFill(49, 48, 49);
// Height of the tab row, used by both tab size hints and by every bar resize; the drawing below
// treats rows 18 and 19 as the base line under the tabs.
constexpr int kBarHeight = 20;

} // namespace

// --- CVQTabBar ---------------------------------------------------------------------------------

CVQTabBar::CVQTabBar(QWidget *parent, const char *name) : QTabBar(parent), m_owner(qobject_cast<CVQTabWidget *>(parent))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // paintEvent covers every pixel with its pixmap, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Base, expanding, scroll buttons and eliding are all off, so each tab stays exactly tabWidth
    // wide and the tab x = i * tabWidth drawn in paintEvent matches the area QTabBar reacts to.
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

CVQTabBar::~CVQTabBar() = default;

void CVQTabBar::clearTabs()
{
    m_titles.clear();
    // Removing from the end; each removal can move the current tab and emit currentChanged unless
    // the caller blocks signals, as setTitleString does.
    while (count() > 0)
        removeTab(count() - 1);
}

void CVQTabBar::addVQTab(const QString &title)
{
    // The title goes in before the tab, so title i always belongs to tab i.
    m_titles.append(title);
    addTab(QString());
}

void CVQTabBar::setTabWidth(int width)
{
    m_tabWidth = width;
    // The tab rectangles follow the new size hint only on a relayout.
    if (count() > 0) {
        // The temporary label change below emits nothing.
        const QSignalBlocker blocker(this);
        const QString text = tabText(0);
        // Changing the label and putting it back makes QTabBar lay the tabs out again and ask
        // tabSizeHint for the new width; the label ends as it was.
        setTabText(0, text + QLatin1Char(' '));
        setTabText(0, text);
    }
    update();
}

// Both hints ignore the (empty) label, so every tab is m_tabWidth by 20 pixels.
QSize CVQTabBar::tabSizeHint(int) const { return QSize(m_tabWidth, kBarHeight); }
QSize CVQTabBar::minimumTabSizeHint(int) const { return QSize(m_tabWidth, kBarHeight); }

QFont CVQTabBar::titleFont(int index) const
{
    QFont f = font();
    f.setPixelSize(11);
    // The text area of a tab: its width less 3 pixels each side (see paintEvent).
    return index >= 0 && index < m_titles.size() ? NS_Widgets::fittedFont(f, m_titles[index], m_tabWidth - 6) : f;
}

void CVQTabBar::paintEvent(QPaintEvent *)
{
    if (size().isEmpty())
        return;
    // Drawn off screen at the device pixel ratio and copied onto the widget in one drawPixmap at
    // the end.
    QPixmap picture = NS_Utilities::createPixmap(size(), devicePixelRatioF());
    QPainter painter(&picture);
    painter.setPen(palette().color(foregroundRole()));
    painter.fillRect(rect(), m_owner ? m_owner->tabBGColour() : s_defaultTabBGColour);
    // The two-pixel base line; tab outlines end on row 19.
    painter.drawLine(0, 18, width(), 18);
    painter.drawLine(0, 19, width(), 19);

    const QColor currentFill = m_owner ? m_owner->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    const QColor currentText = m_owner ? m_owner->enblFontColor() : palette().color(QPalette::WindowText);
    const QColor otherText = m_owner ? m_owner->disablFontColor() : palette().color(QPalette::Window);
    QPen outline(Qt::black, 2);
    outline.setJoinStyle(Qt::RoundJoin);
    for (int i = 0; i < count(); ++i) {
        const int w = m_tabWidth;
        // Tab i spans x to x + w + 1; with w = 130, tab 1 has x = 130 and r = 261.
        const int x = i * w;
        const int r = x + w + 1;
        const bool current = i == currentIndex();
        // The current tab starts 4 pixels higher and its fill reaches row 19, covering the base
        // line so it joins the panel; other tabs fill only to row 18.
        const int dy = current ? 0 : 4;
        const int body = current ? 18 : 13;
        painter.fillRect(QRect(QPoint(x + 4, dy + 2), QPoint(r - 4, dy + 2 + body - 1)), current ? currentFill : kOtherTabFill);
        painter.setPen(current ? currentText : otherText);
        painter.setFont(titleFont(i));
        painter.drawText(QRect(QPoint(x + 4, dy + 4), QPoint(r - 4, dy + 2 + body - 1)), Qt::AlignHCenter | Qt::AlignTop,
                         i < m_titles.size() ? m_titles[i] : QString());
        painter.setPen(outline);
        // Left side up from the base line, a 3-pixel chamfer, across the top, a chamfer and down
        // the right side; tab 0 at w = 130 runs from (3, 19) to (128, 19).
        const QPoint line[] = {{x + 3, 19}, {x + 3, dy + 4}, {x + 6, dy + 1}, {r - 6, dy + 1}, {r - 3, dy + 4}, {r - 3, 19}};
        painter.drawPolyline(line, 6);
    }
    // The pixmap painter must finish before the pixmap is drawn.
    painter.end();
    QPainter onWidget(this);
    onWidget.drawPixmap(0, 0, picture);
}

// --- CVQTabWidget ------------------------------------------------------------------------------

struct CVQTabWidget::Private
{
    // Stays -1 until the first accepted change, even while the bar itself already shows tab 0.
    int current = -1;
    CVQTabBar *bar = nullptr;
    QString titles = CVQTabWidget::s_defaultTitles;
    bool stackAnchor = false;
    int stackMarginRight = 10;
    int stackMarginBottom = 10;
    QColor tabBGColour = CVQTabBar::s_defaultTabBGColour;
};

CVQTabWidget::CVQTabWidget(QWidget *parent, const char *name) : QWidget(parent), d(std::make_unique<Private>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->bar = new CVQTabBar(this);
    // At x = 5 and 10 pixels narrower than the widget (see layoutChildren), the bar keeps 5 pixels
    // free on each side.
    d->bar->move(5, 0);
    d->bar->resize(width(), kBarHeight);
    m_enblFontColor = palette().color(QPalette::WindowText);
    m_disablFontColor = palette().color(QPalette::Window);
    // Signals are blocked during the rebuild, so the default tabs leave tabId() at -1.
    setTitleString(s_defaultTitles);
    // Clicks on the row reach changeTab, so the aboutToShow veto applies to them too.
    connect(d->bar, &QTabBar::currentChanged, this, &CVQTabWidget::changeTabWithInternalId);
}

CVQTabWidget::~CVQTabWidget() = default;

int CVQTabWidget::tabId() const { return d->current; }
QString CVQTabWidget::titleString() const { return d->titles; }
int CVQTabWidget::tabWidth() const { return d->bar->tabWidth(); }
bool CVQTabWidget::widgetStackAnchor() const { return d->stackAnchor; }
int CVQTabWidget::widgetStackMarginRight() const { return d->stackMarginRight; }
int CVQTabWidget::widgetStackMarginBottom() const { return d->stackMarginBottom; }
QColor CVQTabWidget::tabBGColour() const { return d->tabBGColour; }
CVQTabBar *CVQTabWidget::tabBar() const { return d->bar; }

void CVQTabWidget::setTabBGColour(const QColor &colour)
{
    d->tabBGColour = colour;
    d->bar->update();
}

void CVQTabWidget::setTitleString(const QString &text)
{
    // Stored as given; empty parts are skipped only when the tabs are built, so "INPUT;;OUTPUT" is
    // kept whole but gives two tabs.
    d->titles = text;
    // Rebuilding the tabs moves the bar's own current tab; that is no change of the widget's.
    const QSignalBlocker blocker(d->bar);
    d->bar->clearTabs();
    for (const QString &title : text.split(u';', Qt::SkipEmptyParts))
        d->bar->addVQTab(title);
    d->bar->update();
}

void CVQTabWidget::setTabWidth(int width) { d->bar->setTabWidth(width); }

void CVQTabWidget::setEnblFontColor(const QColor &colour)
{
    m_enblFontColor = colour;
    d->bar->update();
}

void CVQTabWidget::setDisablFontColor(const QColor &colour)
{
    m_disablFontColor = colour;
    d->bar->update();
}

void CVQTabWidget::setAnchor(bool on)
{
    m_anchor = on;
    // Each anchor setter resizes at once; without a parent widget the size stays.
    resizeToAncher();
}

void CVQTabWidget::setAnchorMarginRight(int margin)
{
    m_anchorMarginRight = margin;
    resizeToAncher();
}

void CVQTabWidget::setAnchorMarginBottom(int margin)
{
    m_anchorMarginBottom = margin;
    resizeToAncher();
}

void CVQTabWidget::setWidgetStackAnchor(bool on)
{
    d->stackAnchor = on;
    layoutChildren();
}

void CVQTabWidget::setWidgetStackMarginRight(int margin)
{
    d->stackMarginRight = margin;
    layoutChildren();
}

void CVQTabWidget::setWidgetStackMarginBottom(int margin)
{
    d->stackMarginBottom = margin;
    layoutChildren();
}

void CVQTabWidget::resizeToAncher()
{
    const QWidget *p = parentWidget();
    if (!p)
        return;
    // With a parent of 800×600, the widget at (20, 30) and both margins 10, the size becomes
    // 770×560.
    resize(p->width() - x() - m_anchorMarginRight, p->height() - y() - m_anchorMarginBottom);
}

QStackedWidget *CVQTabWidget::getChildWStack() const
{
    // The first match in children() order, which is creation order.
    for (QObject *child : children())
        if (auto *stack = qobject_cast<QStackedWidget *>(child))
            return stack;
    return nullptr;
}

void CVQTabWidget::changeTab(int index)
{
    // Every change passes here (menus, saved layouts, the tab row): an index that names no tab is
    // ignored, so no window is ever left on a tab it does not have.
    if (index == d->current || index < 0 || index >= d->bar->count())
        return;
    // Emitted before bChangeAllowed is read, so a receiver connected directly can clear it in
    // time.
    emit aboutToShow(index);
    if (!bChangeAllowed) {
        // Re-selecting the current tab reaches changeTab again only with the current index.
        d->bar->setCurrentIndex(d->current);
        // The veto covers this one change only.
        bChangeAllowed = true;
        update();
        return;
    }
    // Set before the bar moves, so the currentChanged that setCurrentIndex emits comes back with
    // the current index and changeTab returns at once.
    d->current = index;
    d->bar->setCurrentIndex(index);
    update();
    d->bar->update();
    // Sent only once both the widget and the bar show the new tab.
    emit tabChanged(index);
}

void CVQTabWidget::changeTabWithInternalId(int id) { changeTab(id); }

void CVQTabWidget::layoutChildren()
{
    d->bar->resize(width() - 10, kBarHeight);
    d->bar->update();
    if (QStackedWidget *stack = getChildWStack())
        stack->resize(width() - stack->x() - d->stackMarginRight, height() - stack->y() - d->stackMarginBottom);
}

void CVQTabWidget::resizeEvent(QResizeEvent *event)
{
    // The same sizing as layoutChildren, around the base handler; a 600×400 widget with its stack
    // at (5, 25) and both margins 10 gives the stack 585×365.
    d->bar->resize(width() - 10, kBarHeight);
    d->bar->update();
    QWidget::resizeEvent(event);
    if (QStackedWidget *stack = getChildWStack())
        stack->resize(width() - stack->x() - d->stackMarginRight, height() - stack->y() - d->stackMarginBottom);
}

void CVQTabWidget::paintEvent(QPaintEvent *)
{
    if (size().isEmpty())
        return;
    QPixmap picture = NS_Utilities::createPixmap(size(), devicePixelRatioF());
    // The fill shows outside the chamfered panel corners.
    picture.fill(d->tabBGColour);
    QPainter painter(&picture);
    QPen pen(Qt::black, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(palette().color(QPalette::Window));
    const int w = width();
    const int h = height();
    // The panel's top edge lies on row 19, the bar's base line, and each corner is cut by 2
    // pixels.
    const QPolygon panel({{3, 19}, {w - 4, 19}, {w - 2, 21}, {w - 2, h - 4}, {w - 4, h - 2}, {3, h - 2}, {1, h - 4}, {1, 21}});
    painter.drawPolygon(panel);
    painter.end();
    QPainter onWidget(this);
    onWidget.drawPixmap(0, 0, picture);
}

// --- CTabWidget --------------------------------------------------------------------------------

CTabWidget::CTabWidget(QWidget *parent, const char *name) : QTabWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CTabWidget::~CTabWidget() = default;
