// CPopup: labels and the dynamic list, value in, the selection and its confirmation, the grid window and the text face.
#include "widgets/controls/cpopup.h"

#include "widgets/controls/displaytext.h"

#include "widgets/controls/cpopupitem.h"

#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

#include <algorithm>

const QSize CPopup::smallBorder(6, 4);

CPopup::CPopup(QWidget *parent, const char *name) : COnOffButton(parent, name)
{
    disconnectAutomaticObserver();
    connect(this, &QAbstractButton::pressed, this, &CPopup::dynamicPopup);
    setFocusPolicy(Qt::NoFocus);
    setNumDefaultKind(0);
}

CPopup::~CPopup()
{
    unbindControl();
    if (CPopupItem *item = m_item) {
        // The window's owner is the parent widget, which may outlive this pop-up.
        item->setPopupParent(nullptr);
        item->hide();
        item->deleteLater();
    }
}

// --- labels and the dynamic list -------------------------------------------------------------------

void CPopup::setLabels(const QString &text)
{
    if (text == labels())
        return;
    m_labels = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    updateLabelSize();
}

void CPopup::createDynamicStringList()
{
    // A receiver of either signal that trims or re-reads the list comes back here; without a
    // memory API the id stays positive and would fetch (and signal) again without end.
    if (m_fetching)
        return;
    m_fetching = true;
    emit updateTableId(m_tableId);
    if (m_tableId >= 1) {
        m_mapping.reset();
        if (m_memAPI) {
            m_memAPI->MAPI_stringList(m_tableId, &m_labels);
            m_tableId = ~m_tableId;
        }
        updateLabelSize();
        emit dynamicListCreated(this);
    }
    m_fetching = false;
}

void CPopup::removeMenuEntry(int index)
{
    createDynamicStringList();
    const int count = int(m_labels.size());
    if (index < 0 || index >= count)
        return;
    if (!m_mapping) {
        QList<int> identity(count);
        for (int i = 0; i < count; ++i)
            identity[i] = i;
        m_mapping = identity;
    }
    // Labels set again after a removal may be longer than the mapping: positions past it stay.
    if (index < m_mapping->size()) {
        m_mapping->removeAt(index);
        m_labels.removeAt(index);
    }
}

void CPopup::removeMenuRange(int first, int last)
{
    if (last < first)
        return;
    for (int i = last; i >= first; --i)
        removeMenuEntry(i);
    process(nullptr, kRefresh, 1);
}

void CPopup::updateLabelSize()
{
    if (!m_labelSizeToContents)
        return;
    const QFontMetrics metrics(font());
    QRect united;
    for (const QString &label : std::as_const(m_labels))
        united = united.united(metrics.boundingRect(label));
    if (united.width() > 0 && united.height() > 0)
        m_labelSize = QSize(united.width() + smallBorder.width(), united.height() + smallBorder.height());
}

void CPopup::setGroupOverride(const QString &text)
{
    if (text == m_groupOverrideText)
        return;
    m_groupOverrideText = text;
    m_groupOverride.clear();
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        m_groupOverride.append(piece.trimmed().toUShort());
    // Emptied again, so the same text given once more is parsed once more.
    m_groupOverrideText.clear();
}

void CPopup::setColumnsCount(int count) { m_columns = std::max(count, 1); }

// --- value in ----------------------------------------------------------------------------------------

void CPopup::process(const quint8 *data, int kind, quint32 flags) { processBinding(data, kind, flags); }

void CPopup::applyRange(int minimum, int) { m_valueOffset = minimum; }

void CPopup::applyValue(int value, int kind, quint32)
{
    if (kind == kCopy)
        return;
    if (kind == kAltDefault)
        value = readValue(value);
    int index = value - m_valueOffset;
    if (m_mapping)
        index = int(m_mapping->indexOf(index));
    setSelection(index);
    if (CPopupItem *item = m_item)
        item->updateSelected(m_current);
}

// --- selection and write path ----------------------------------------------------------------------------

int CPopup::calculateValueFromIndex(int index) const
{
    if (index < 0 || index >= m_labels.size())
        index = 0;
    if (m_mapping && index < m_mapping->size())
        return m_mapping->at(index);
    return index;
}

void CPopup::setSelection(int index)
{
    createDynamicStringList();
    if (index < 0 || index >= m_labels.size() || index == m_current || !changeAllowed())
        return;
    m_current = index;
    if (textMode())
        setText(m_labels.at(index));
    else
        update(); // the picture face shows the choice's label
    writeValue(calculateValueFromIndex(index) + m_valueOffset);
    emit selectionChanged(index);
    emit selectionChanged(index, this);
}

int CPopup::confirmValue(int index) const
{
    if (!m_mapping)
        return index;
    return index >= 0 && index < m_mapping->size() ? m_mapping->at(index) : -1;
}

void CPopup::setSelectionConfirm(int index)
{
    if (index == m_current)
        return;
    if (!m_confirm) {
        setSelection(index);
        return;
    }
    const int oldValue = confirmValue(m_current);
    const int newValue = confirmValue(index);
    if (oldValue == -1 || newValue == -1)
        return;
    // The hook may run a dialog during which this pop-up is deleted.
    const QPointer<CPopup> self(this);
    if (m_confirm->CUA_accept(this, oldValue, newValue) == 0 && self)
        setSelection(index);
}

QString CPopup::labelOrFirst(int index) const
{
    if (index >= 0 && index < m_labels.size())
        return m_labels.at(index);
    return m_labels.value(0);
}

void CPopup::setSelectText(int n, bool byValue)
{
    if (!changeAllowed())
        return;
    if (m_mapping && byValue)
        n = int(m_mapping->indexOf(n));
    m_current = n;
    createDynamicStringList();
    if (textMode())
        setText(labelOrFirst(n));
    else
        update();
}

void CPopup::forceDynamicListRecreation(int)
{
    cancel();
    if (m_tableId < 0)
        m_tableId = ~m_tableId;
    createDynamicStringList();
    const int current = m_current;
    m_current = current - 1; // so that setSelection applies the same choice again
    setSelection(current);
    if (m_current == current - 1) // not applied (no such choice, or disabled): keep it
        m_current = current;
    updateErasePixmapBridge();
}

// --- the grid window -----------------------------------------------------------------------------------------

void CPopup::dynamicPopup()
{
    delete m_item.data();
    createDynamicStringList();
    // Owned by the parent widget, which outlives a pop-up window's short life; a pop-up without a
    // parent owns its window itself.
    QWidget *owner = parentWidget() ? parentWidget() : this;
    auto *item = new CPopupItem(this, m_labels, owner);
    m_item = item;
    item->setSelectedItem(m_current);
    item->popup();
}

CPopupItem *CPopup::PopupItem() const { return m_item.data(); }

bool CPopup::cancel()
{
    CPopupItem *item = m_item;
    if (!item || !item->isVisible())
        return false;
    item->cancelClose();
    return true;
}

void CPopup::mouseReleaseEvent(QMouseEvent *event)
{
    if (isEnabled())
        emit closePopup();
    COnOffButton::mouseReleaseEvent(event);
}

// --- face -------------------------------------------------------------------------------------------------------

void CPopup::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CPopup::setFocusColor(const QColor &colour)
{
    m_focusColor = colour;
    setFocusPolicy(Qt::StrongFocus);
    update();
}

void CPopup::setEnableFocusRect(bool on)
{
    m_focusRect = on;
    setFocusPolicy(Qt::StrongFocus);
    update();
}

void CPopup::setButtonTextColor(const QColor &colour)
{
    if (colour == m_buttonTextColor)
        return;
    m_buttonTextColor = colour;
    updateErasePixmapBridge();
}

void CPopup::setGreyOnDisable(bool on)
{
    m_greyOnDisable = on;
    update();
}

void CPopup::updateErasePixmapBridge()
{
    if (!textMode())
        updateErasePixmap();
    update();
}

namespace {

// `colour` with the hue of `focus` and its saturation raised towards focus's; value unchanged.
QColor tinted(const QColor &colour, const QColor &focus)
{
    int h = 0, s = 0, v = 0, a = 0;
    colour.getHsv(&h, &s, &v, &a);
    const int sf = focus.hsvSaturation();
    return QColor::fromHsv(focus.hsvHue(), s * (255 - sf) / 255 + sf, v, a);
}

} // namespace

void CPopup::drawAll(QPainter *painter)
{
    QColor background = palette().color(backgroundRole());
    QColor foreground = m_buttonTextColor;
    if (!isEnabled() && m_greyOnDisable) {
        foreground = QColor(128, 128, 128);
    } else if (m_focusColor.isValid() && hasFocus()) {
        background = tinted(background, m_focusColor);
        foreground = tinted(foreground, m_focusColor);
    }
    painter->fillRect(rect(), background);
    // Disabled without greyOnDisable the text is "---" (see changeEvent), drawn like a label.
    painter->setPen(QPen(foreground, 0, Qt::SolidLine));
    const QString shown = NS_Widgets::displayText(text());
    painter->setFont(NS_Widgets::fittedFont(font(), shown, width(), height()));
    painter->drawText(rect(), int(m_alignment), shown);
    if (hasFocus() && m_focusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        option.backgroundColor = background;
        painter->setPen(palette().color(QPalette::WindowText));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
    }
}

void CPopup::paintEvent(QPaintEvent *event)
{
    if (!textMode()) {
        COnOffButton::paintEvent(event);
        drawPictureLabel();
        return;
    }
    QPainter painter(this);
    drawAll(&painter);
}

void CPopup::drawPictureLabel()
{
    // Before the first choice and while disabled without greyOnDisable nothing is chosen to show.
    if (m_current < 0 || m_current >= m_labels.size() || !changeAllowed())
        return;
    const QString shown = NS_Widgets::displayText(m_labels.at(m_current));
    QPainter painter(this);
    painter.setPen(isEnabled() ? m_buttonTextColor : QColor(128, 128, 128));
    painter.setFont(NS_Widgets::fittedFont(font(), shown, width(), height()));
    painter.drawText(rect(), int(m_alignment), shown);
}

void CPopup::changeEvent(QEvent *event)
{
    COnOffButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !textMode())
        return;
    if (!isEnabled() && !m_greyOnDisable)
        setText(QStringLiteral("---"));
    else
        setText(labelOrFirst(m_current));
    update();
}

void CPopup::focusInEvent(QFocusEvent *event)
{
    // Skips QPushButton's handling: the pop-up never becomes a dialog's default button.
    QAbstractButton::focusInEvent(event);
    update();
}

void CPopup::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}
