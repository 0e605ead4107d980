// CPopupItem and CPopupLabel: building the grid, palettes, placement on the screen, highlight, keys, choosing and closing.
#include "widgets/controls/cpopupitem.h"

#include "widgets/controls/cpopup.h"
#include "widgets/controls/displaytext.h"
#include "widgets/controls/popupgrid.h"

#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QGridLayout>

// --- CPopupLabel ------------------------------------------------------------------------------------

CPopupLabel::CPopupLabel(QWidget *parent) : QPushButton(parent)
{
    // Cells never take focus, so arrow and choice keys reach the window's keyPressEvent;
    // paintEvent fills the whole rectangle itself.
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void CPopupLabel::setLabelText(const QString &text)
{
    m_text = text;
    // Elision depends on the text, so the tool tip is worked out again for each new label.
    updateToolTip();
    update();
}

QFont CPopupLabel::shownFont() const
{
    // The font is chosen for the display text at the cell's current width and height, so it
    // changes with every resize or font change.
    return NS_Widgets::fittedFont(font(), NS_Widgets::displayText(m_text), width(), height());
}

QString CPopupLabel::shownText() const
{
    const QString shown = NS_Widgets::displayText(m_text);
    const QFontMetrics metrics(shownFont());
    // The fit test uses the full width, but elision below uses textRoom, so a 37-pixel cell elides
    // to 35 pixels.
    if (metrics.horizontalAdvance(shown) <= width())
        return shown;
    return metrics.elidedText(shown, Qt::ElideRight, textRoom());
}

void CPopupLabel::updateToolTip()
{
    const QString shown = NS_Widgets::displayText(m_text);
    // The tool tip is empty while the whole display text is drawn, and holds that text only while
    // the drawn text differs from it.
    setToolTip(shownText() == shown ? QString() : shown);
}

void CPopupLabel::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // A new width can start or end elision.
    updateToolTip();
}

void CPopupLabel::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // A new font changes the fitted font and so possibly the elision.
    if (event->type() == QEvent::FontChange)
        updateToolTip();
}

bool CPopupLabel::event(QEvent *event)
{
    // The base class runs first so that palette() already holds the style's palette when the three
    // palettes are copied from it.
    const bool result = QPushButton::event(event);
    if (event->type() == QEvent::Polish)
        polishPalettes();
    return result;
}

void CPopupLabel::polishPalettes()
{
    // Runs once. The normal palette is the one the cell had at its first polish.
    if (m_polished)
        return;
    m_polished = true;
    m_normal = palette();
    const auto active = [this](QPalette::ColorRole role) { return m_normal.color(QPalette::Active, role); };
    // Set for every colour group: the window may be drawn inactive.
    m_hover = m_normal;
    m_hover.setColor(QPalette::Button, active(QPalette::Highlight));
    m_hover.setColor(QPalette::ButtonText, active(QPalette::HighlightedText));
    m_selected = m_normal;
    // darker(200) halves the highlight's brightness, so the selected cell stands apart from the
    // hovered one.
    m_selected.setColor(QPalette::Button, active(QPalette::Highlight).darker(200));
    m_selected.setColor(QPalette::ButtonText, active(QPalette::BrightText));
}

void CPopupLabel::usePalette(QPalette *palette)
{
    // Only the palette's address is kept. A palette passed to pushPalette must outlive its time as
    // current or previous.
    m_current = palette;
    setPalette(*palette);
    update();
}

void CPopupLabel::setNormalPalette()
{
    // Polishing first makes sure the three palettes exist before their addresses are used.
    ensurePolished();
    usePalette(&m_normal);
}

void CPopupLabel::setSelectedPalette()
{
    ensurePolished();
    usePalette(&m_selected);
}

void CPopupLabel::setHoverPalette()
{
    ensurePolished();
    // Hover is pushed rather than set, so popPalette brings back the normal or selected palette
    // that was under it.
    pushPalette(m_hover);
}

void CPopupLabel::pushPalette(QPalette &palette)
{
    // One level only. If current is selected, pushing hover makes previous selected; pushing hover
    // again makes previous hover, and a pop then leaves hover showing.
    m_previous = m_current;
    usePalette(&palette);
}

void CPopupLabel::popPalette()
{
    // Before any push there is nothing to return to, and the palette stays as it is.
    if (m_previous)
        usePalette(m_previous);
}

int CPopupLabel::paletteState() const
{
    // The state is found by comparing addresses, so any palette other than the cell's own three
    // reads as 0.
    if (m_current == &m_normal)
        return 1;
    if (m_current == &m_hover)
        return 2;
    if (m_current == &m_selected)
        return 3;
    return 0;
}

QSize CPopupLabel::sizeHint() const { return maximumSize(); }

void CPopupLabel::customPressed() { emit customClose(this); }

void CPopupLabel::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    // A cell whose parent is not a CPopupItem changes nothing on entry.
    if (auto *window = qobject_cast<CPopupItem *>(parentWidget()))
        window->setHighlightedItem(this);
}

void CPopupLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The Button colour comes from whichever of the three palettes is current, so the fill shows
    // normal, hover or selected.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(shownFont());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// --- CPopupItem: construction --------------------------------------------------------------------------

CPopupItem::CPopupItem(CPopup *popup, const QStringList &labels, QWidget *parent)
    : QLabel(parent, Qt::Popup | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint),
      m_selected(popup ? popup->currentSelection() : -1), m_labels(labels), m_popup(popup)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);

    // Without a pop-up the grid has one column and no grouping.
    const int columns = popup ? popup->columnsCount() : 1;
    const QList<int> groups = NS_Widgets::popupGroupSizes(m_labels, popup ? popup->grouping() : false,
                                                          popup ? popup->groupMatchCnt() : 1,
                                                          popup ? popup->getGroupOverride() : QList<quint16>());
    // m_grid lists, row by row, the choice index in each column, with -1 for an empty cell.
    m_grid = NS_Widgets::popupGridRows(groups, columns);

    m_layout = new QGridLayout(this);
    const int margin = popup ? popup->cellMargin() : 0;
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(popup ? popup->cellSpacing() : 0);
    // With a fixed-size constraint the window takes the layout's size hint, which is built from
    // the cells' fixed sizes.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    const QSize size = popup ? popup->labelSize() : QSize(37, 16);
    m_cells.reserve(m_labels.size());
    // Cells are made in choice order, so that the window's child k + 1 is the cell of choice k.
    for (int index = 0; index < m_labels.size(); ++index) {
        CPopupLabel *label = createLabel(size, m_labels.at(index));
        m_cells.append(label);
        QPoint at;
        // A choice without a grid position still gets a cell, so m_cells keeps one entry per
        // choice, but it is not placed in the layout.
        if (findGridPos(index, at))
            m_layout->addWidget(label, at.x(), at.y());
    }
    // cell returns null for -1 or an out-of-range selection, so then no cell starts selected.
    if (CPopupLabel *selected = cell(m_selected))
        selected->setSelectedPalette();
}

CPopupItem::~CPopupItem() = default;

CPopupLabel *CPopupItem::createLabel(const QSize &size, const QString &text)
{
    auto *label = new CPopupLabel(this);
    // Polishing before the font is set builds the palettes from the window's palette.
    label->ensurePolished();
    label->setFixedSize(size);
    if (m_popup)
        label->setFont(m_popup->font());
    label->setLabelText(text);
    // A click, or a keyboard choice, runs customPressed. Its signal calls this window's
    // customClose with apply set.
    connect(label, &QAbstractButton::clicked, label, &CPopupLabel::customPressed);
    connect(label, &CPopupLabel::customClose, this, [this](CPopupLabel *chosen) { customClose(chosen, true); });
    label->show();
    return label;
}

CPopupLabel *CPopupItem::cell(int index) const
{
    // Gives null for -1 and for any index past the last cell, so callers can pass the unchecked
    // highlight or selection.
    return index >= 0 && index < m_cells.size() ? m_cells.at(index) : nullptr;
}

bool CPopupItem::findGridPos(int index, QPoint &pos) const
{
    if (index < 0)
        return false;
    for (int row = 0; row < m_grid.size(); ++row) {
        // The first row that holds the index wins, and rows are searched from the top.
        const int column = int(m_grid.at(row).indexOf(index));
        if (column >= 0) {
            // x holds the row and y the column, which is the order addWidget takes.
            pos = QPoint(row, column);
            return true;
        }
    }
    return false;
}

// --- placement -------------------------------------------------------------------------------------------

QPoint CPopupItem::anchor() const
{
    CPopup *popup = m_popup;
    // height - 1 makes the window overlap the pop-up's last pixel row. Without a pop-up the window
    // stays where it is.
    return popup ? popup->mapToGlobal(QPoint(0, popup->height() - 1)) : pos();
}

void CPopupItem::popup()
{
    move(anchor());
    // Every cell is reset, so hover palettes from an earlier opening are dropped, and only the
    // selected choice keeps the selected palette.
    for (int i = 0; i < m_cells.size(); ++i) {
        if (i == m_selected)
            m_cells.at(i)->setSelectedPalette();
        else
            m_cells.at(i)->setNormalPalette();
    }
    adjustPositionToRect();
}

void CPopupItem::adjustPositionToRect()
{
    // The window is shown before measuring so that frameGeometry includes the frame.
    show();
    move(anchor());
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect r = frameGeometry();
    if (available.contains(r))
        return;
    // On screen 0..1919, a frame spanning 1850..1950 gets dx = 1919 - 1950 = -31.
    int dx = 0;
    int dy = 0;
    if (r.left() < available.left())
        dx = available.left() - r.left();
    if (r.right() > available.right())
        dx = available.right() - r.right();
    if (r.top() < available.top())
        dy = available.top() - r.top();
    if (r.bottom() > available.bottom())
        dy = available.bottom() - r.bottom();
    // A window larger than the screen keeps its left or top edge visible.
    const QPoint p = pos();
    // A 2000-pixel frame at 100 first gets dx = 1919 - 2099 = -180, which would put its left edge
    // at -80. This step resets dx to -100, so the left edge lands at 0.
    if (p.x() + dx < available.left())
        dx = available.left() - r.left();
    if (p.x() + dx > available.right())
        dx = available.right() - r.right();
    if (p.y() + dy < available.top())
        dy = available.top() - r.top();
    if (p.y() + dy > available.bottom())
        dy = available.bottom() - r.bottom();
    if (dx != 0 || dy != 0)
        move(p + QPoint(dx, dy));
}

// --- highlight and keys ---------------------------------------------------------------------------------------

void CPopupItem::setHighlightedItem(QWidget *widget)
{
    auto *entered = qobject_cast<CPopupLabel *>(widget);
    // A null cast or a cell of another window gives -1 and is ignored.
    const int index = int(m_cells.indexOf(entered));
    if (index < 0)
        return;
    // The old highlight is popped before the new one is pushed. When the same cell is entered
    // again, it first returns to its underlying palette, so hover is never pushed over hover.
    if (CPopupLabel *previous = cell(m_highlighted))
        previous->popPalette();
    entered->setHoverPalette();
    m_highlighted = index;
}

int CPopupItem::nextLeft(int index) const { return NS_Widgets::popupNextLeft(index, int(m_cells.size())); }
int CPopupItem::nextRight(int index) const { return NS_Widgets::popupNextRight(index, int(m_cells.size())); }
// Left and right depend only on the cell count, while up and down follow the grid's rows and
// columns.
int CPopupItem::nextUp(int index) const { return NS_Widgets::popupNextUp(m_grid, index); }
int CPopupItem::nextDown(int index) const { return NS_Widgets::popupNextDown(m_grid, index); }

void CPopupItem::keyPressEvent(QKeyEvent *event)
{
    // Keys act on the highlighted cell, or on the selected one when nothing is highlighted yet.
    const int start = m_highlighted >= 0 ? m_highlighted : m_selected;
    int next = -1;
    bool activate = false;
    switch (event->key()) {
    case Qt::Key_Left:
        next = nextLeft(start);
        break;
    case Qt::Key_Right:
        next = nextRight(start);
        break;
    case Qt::Key_Up:
        next = nextUp(start);
        break;
    case Qt::Key_Down:
        next = nextDown(start);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        next = start;
        activate = true;
        break;
    default:
        break;
    }
    // A choice may run a confirmation dialog during which this window is deleted.
    const QPointer<CPopupItem> self(this);
    // Keys other than the arrows and the choice keys leave next at -1, so no cell is found and
    // nothing moves.
    if (CPopupLabel *target = cell(next)) {
        setHighlightedItem(target);
        if (activate)
            target->customPressed();
    }
    // The default handling: Escape closes a pop-up window without a choice.
    if (self)
        QWidget::keyPressEvent(event);
}

void CPopupItem::updateSelected(int index)
{
    // An out-of-range index changes neither the palettes nor m_selected.
    if (index < 0 || index >= m_cells.size())
        return;
    if (CPopupLabel *old = cell(m_selected))
        old->setNormalPalette();
    m_cells.at(index)->setSelectedPalette();
    m_selected = index;
}

// --- choosing and closing ----------------------------------------------------------------------------------------

void CPopupItem::applyPopupItemLabel(CPopupLabel *chosen)
{
    chosen->setSelectedPalette();
    // Cells with equal texts choose the first of them.
    const int choice = int(m_labels.indexOf(chosen->labelText()));
    m_selected = choice;
    if (CPopup *popup = m_popup)
        popup->setSelectionConfirm(choice);
}

void CPopupItem::customClose(CPopupLabel *chosen, bool apply)
{
    const QPointer<CPopupItem> self(this);
    // A null cell or apply false closes without a choice.
    if (apply && chosen)
        applyPopupItemLabel(chosen);
    if (self)
        cancelClose();
}

void CPopupItem::cancelClose()
{
    // close() runs only while NS_Utilities::mainThreadRunning() is true; deleteLater is queued in
    // either case.
    if (NS_Utilities::mainThreadRunning())
        close();
    deleteLater();
}

void CPopupItem::closeEvent(QCloseEvent *event)
{
    event->accept();
    // m_popup is a QPointer, so a pop-up that is already gone gets no release.
    if (CPopup *popup = m_popup) {
        // Ends the button's press that opened the window; the pop-up emits closePopup from it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the release synchronously, before the close finishes.
        QCoreApplication::sendEvent(popup, &release);
    }
}
