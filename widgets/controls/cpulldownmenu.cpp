// CPullDownMenu and CMenuObject: building the menu, value in, applying and stepping an index, opening the menu, painting.
#include "widgets/controls/cpulldownmenu.h"

#include "widgets/controls/popupgrid.h"
#include "widgets/controls/tcombinedimage.h"

#include "utilities/widgethelpers.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

#include <algorithm>

// --- CMenuObject ---------------------------------------------------------------------------------------

CMenuObject::CMenuObject(QWidget *parent) : QMenu(parent) { setMouseTracking(true); }

void CMenuObject::popup(QWidget *owner)
{
    // The owner is kept for hideEvent, which sends it the release.
    m_owner = owner;
    if (!owner) {
        show();
        setFocus();
        return;
    }
    // height - 1 places the menu's top row on the owner's last pixel row.
    QMenu::popup(owner->mapToGlobal(QPoint(0, owner->height() - 1)));
}

void CMenuObject::mouseReleaseEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint()))
        return;
    QMenu::mouseReleaseEvent(event);
}

// The close is accepted without the base handler; the owner's release is sent from hideEvent.
void CMenuObject::closeEvent(QCloseEvent *event) { event->accept(); }

void CMenuObject::hideEvent(QHideEvent *event)
{
    QMenu::hideEvent(event);
    // A choice hides the menu without a close event; both ways end the owner's press here.
    if (QWidget *owner = m_owner) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(owner, &release);
    }
}

// --- CPullDownMenu: construction and properties ------------------------------------------------------------

CPullDownMenu::CPullDownMenu(QWidget *parent, const char *name) : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_menu = new CMenuObject(this);
    m_menu->setObjectName(QStringLiteral("popup"));
    m_menu->hide();
    // Each action's data is its menu index, so a choice applies that index.
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) { changedTheMenu(action->data().toInt()); });
    setNumDefaultKind(0);
    // The defaults are set through the TMemProxy setters: default kind 0 and undo off.
    setUndoEnable(false);
}

CPullDownMenu::~CPullDownMenu()
{
    unbindControl();
    // Deleting the child menu here removes it from this widget's children, so QObject does not
    // delete it a second time.
    delete m_menu;
}

void CPullDownMenu::setCombinedImage(const QPixmap &image)
{
    m_image = image;
    NS_Utilities::geometry_change(this);
    // The fixed size follows the new image's frame size.
    updateDimensions();
}

void CPullDownMenu::setnSubImages(int count)
{
    // A strip has at least one frame: the frame height divides by this count.
    count = std::max(count, 1);
    // An unchanged count returns without resizing.
    if (count == m_subImages)
        return;
    m_subImages = count;
    updateDimensions();
}

void CPullDownMenu::setEnableFocusRect(bool on)
{
    // Any call makes the control focusable, also with on false.
    setFocusPolicy(Qt::StrongFocus);
    // UniqueConnection keeps repeated calls from adding more connections. Each hide of the menu
    // gives the control focus back.
    connect(m_menu, &QMenu::aboutToHide, this, qOverload<>(&QWidget::setFocus), Qt::UniqueConnection);
    m_focusRect = on;
    update();
}

void CPullDownMenu::setWantCheck(bool on)
{
    m_wantCheck = on;
    // The checkmark is set again for the current index with the new setting.
    updateCheck(m_currentIndex);
}

void CPullDownMenu::updateDimensions()
{
    // In text mode the control keeps whatever size it has.
    if (m_image.isNull())
        return;
    setFixedSize(NS_Utilities::cellSize(m_image, QSize(1, std::max(1, m_subImages))));
}

QString CPullDownMenu::padWithZeros(const QString &text) const
{
    // " 1 2 3" becomes "123" and then "0000000123". rightJustified does not shorten text already
    // longer than 10.
    return text.simplified().remove(QLatin1Char(' ')).rightJustified(10, QLatin1Char('0'));
}

// --- the menu -------------------------------------------------------------------------------------------------

void CPullDownMenu::setMenuItemList(const QString &text)
{
    // The comparison is with the joined list, so "a;;b" is not equal to the stored "a;b" and
    // rebuilds the same items.
    if (text == menuItemList())
        return;
    m_labels = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Cleared also for an empty list: no item of the old list may stay choosable.
    m_menu->clear();
    m_menuToValue.clear();
    m_valueToMenu.clear();
    m_sortedLabels.clear();
    // menuToPosition gives, for each menu index, the item's position in m_labels.
    const NS_Widgets::PullDownOrder order = NS_Widgets::pullDownOrder(m_labels, m_sorted);
    if (m_sorted)
        m_sortedLabels = order.sortedLabels;
    for (int m = 0; m < order.menuToPosition.size(); ++m) {
        const int p = order.menuToPosition.at(m);
        QString shown = m_labels.at(p);
        // A doubled "&" is shown literally by QAction instead of marking a shortcut.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = m_menu->addAction(shown);
        action->setData(m);
        action->setCheckable(true);
        // Both directions are stored so that writing and showing a value need no search.
        m_menuToValue.insert(m, p);
        m_valueToMenu.insert(p, m);
    }
    if (!isBound()) {
        // Without a binding the menu simply applies index 0.
        changedTheMenu(0);
        return;
    }
    // The value shown is the one in memory: nothing is written back.
    TMemSilentHelper silent(m_silent, kRefresh);
    // The offset is read before showValue so that the value is turned into an item position.
    m_valueOffset = m_memAPI->MAPI_getIndParamMin(element, param, channel);
    showValue(readValue(0));
}

void CPullDownMenu::updateCheck(int menuIndex)
{
    const QList<QAction *> actions = m_menu->actions();
    // menuIndex -1 unchecks every item.
    for (QAction *action : actions)
        action->setChecked(m_wantCheck && action->data().toInt() == menuIndex);
}

void CPullDownMenu::popup() { m_menu->popup(this); }

// --- value in ---------------------------------------------------------------------------------------------------

bool CPullDownMenu::showValue(int value)
{
    // With offset 10 and value 12, p is 2. That is valid for 3 or more items and is then
    // translated to its menu index.
    const int p = value - m_valueOffset;
    if (p < 0 || p >= items())
        return false;
    const int m = memapiToMenu(p);
    if (m < 0 || m >= items())
        return false;
    changedTheMenu(m);
    return true;
}

void CPullDownMenu::applyValue(int value, int kind, quint32)
{
    // Copies are ignored. The alternate default replaces the value with readValue(value).
    if (kind == kCopy)
        return;
    if (kind == kAltDefault)
        value = readValue(value);
    showValue(value);
}

// --- applying an index ----------------------------------------------------------------------------------------------

void CPullDownMenu::changedTheMenu(int menuIndex)
{
    // Selection and check are updated before the range test, so -1 clears the selection and
    // unchecks everything without applying.
    m_selectedItem = menuIndex;
    updateCheck(menuIndex);
    if (menuIndex < 0)
        return;
    setCurrentImage(menuIndex);
}

void CPullDownMenu::setCurrentImage(int index)
{
    if (index < 0)
        return;
    if (textMode()) {
        // changedTheMenu has already set m_selectedItem, so choosing the item already applied
        // again writes nothing.
        if (index >= items() || (index == m_currentIndex && m_selectedItem >= 0))
            return;
        m_currentIndex = index;
        m_selectedItem = index;
    } else {
        // In image mode the bound is the frame count, not the item count.
        if (index >= m_subImages || index == m_currentIndex)
            return;
        m_currentIndex = index;
    }
    // With sorted items where menu 0 is position 3 and offset 1, the value written is 4.
    writeValue(m_valueOffset + menuToMemapi(m_currentIndex));
    updateDimensions();
    update();
    emit valueChanged(m_currentIndex);
}

void CPullDownMenu::indexChanged(int index)
{
    if (index < 0 || index >= items())
        return;
    setCurrentImage(index);
    updateCheck(index);
}

void CPullDownMenu::incMenu()
{
    // With 4 frames and current 3, the index stays 3 and setCurrentImage does nothing.
    const int index = std::min(m_currentIndex + 1, m_subImages - 1);
    setCurrentImage(index);
    if (index >= 0 && index < m_subImages)
        updateCheck(index);
}

void CPullDownMenu::decMenu()
{
    // The index never goes below 0.
    const int index = std::max(m_currentIndex - 1, 0);
    setCurrentImage(index);
    if (index < items())
        updateCheck(index);
}

void CPullDownMenu::toggleImage()
{
    int index = m_currentIndex + 1;
    // With 4 frames, current 3 wraps to 0.
    if (index >= m_subImages)
        index = 0;
    setCurrentImage(index);
}

void CPullDownMenu::adjustParams() { setCurrentImage(0); }

// --- input and painting ---------------------------------------------------------------------------------------------

void CPullDownMenu::mousePressEvent(QMouseEvent *event)
{
    // Only the left button opens the menu; other buttons go to QLabel.
    if (event->button() == Qt::LeftButton)
        popup();
    else
        QLabel::mousePressEvent(event);
}

void CPullDownMenu::keyPressEvent(QKeyEvent *event)
{
    // The keys open the menu only when the focus rectangle is enabled.
    if (m_focusRect && hasFocus() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        popup();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CPullDownMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (textMode()) {
        // m_selectedItem is a menu index, so with sorted the texts must be in menu order.
        const QStringList &texts = m_sorted ? m_sortedLabels : m_labels;
        if (m_selectedItem >= 0 && m_selectedItem < items() && m_selectedItem < texts.size()) {
            painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(128, 128, 128));
            painter.setFont(font());
            painter.drawText(rect(), Qt::AlignCenter, texts.at(m_selectedItem));
        }
    } else {
        // The frame shown is row m_currentIndex of a one-column grid of m_subImages frames.
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_currentIndex), m_image, QSize(1, m_subImages));
    }
    if (hasFocus() && m_focusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        painter.setPen(palette().color(QPalette::WindowText));
        // The focus frame covers the whole control and is drawn over the text or frame.
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
