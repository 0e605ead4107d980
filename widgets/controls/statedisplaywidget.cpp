// StateDisplayWidget: frame choice, refresh, writes from the window and the click.
#include "widgets/controls/statedisplaywidget.h"

#include "widgets/controls/tcombinedimage.h"

#include "memapi/memapitask.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

StateDisplayWidget::StateDisplayWidget(QWidget *parent, const char *) : QFrame(parent)
{
    setNumDefaultKind(0);
    setUndoEnable(false);
    setFocusPolicy(Qt::ClickFocus);
}

StateDisplayWidget::~StateDisplayWidget() { unbindControl(); }

// With 3 rows and boolean logic off, value 5 shows row 2 and -1 shows row 0; with it on and
// cmpValue 4, value 4 shows row 1. The max keeps the clamp's range valid when nSubImages is 0.
int StateDisplayWidget::pixmapId(int value) const
{
    const int index = m_booleanLogic ? (value == m_cmpValue ? 1 : 0) : value;
    return std::clamp(index, 0, std::max(0, int(m_subImages) - 1));
}

void StateDisplayWidget::setBooleanLogic(bool on) { m_booleanLogic = on; }
void StateDisplayWidget::setCmpValue(int value) { m_cmpValue = value; }
void StateDisplayWidget::setCombinedImage(const QPixmap &image) { m_image = image; }
// The cast keeps the low 8 bits: 300 stores 44.
void StateDisplayWidget::setnSubImages(int count) { m_subImages = std::uint8_t(count); }

void StateDisplayWidget::setValue(int value)
{
    // kNoValue makes the first real value count as a change; an equal value skips the re-render.
    if (!NS_Utilities::mainThreadRunning() || value == m_value)
        return;
    m_value = value;
    updateErasePixmap();
}

void StateDisplayWidget::process(const quint8 *, int kind, quint32)
{
    if (kind != kRefresh || !isBound())
        return;
    // Off the GUI thread only a refresh is posted; the value is read anew when that refresh
    // arrives.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    setValue(m_memAPI->MAPI_getIndParam(element, param, channel, false));
}

// Every kind only shows the value, so defaults and pastes write nothing from here.
void StateDisplayWidget::applyValue(int value, int, quint32) { setValue(value); }

void StateDisplayWidget::setValueFromData(int value)
{
    if (isBound())
        m_memAPI->MAPI_setIndParam(element, param, channel, value, m_memAPI->MAPI_dirtyAllFlags(),
                                   IMemAPI::kPostSend);
}

void StateDisplayWidget::repaintScreenPrimitive(QPainter &painter)
{
    const QPoint at(0, 0);
    // Draws row pixmapId(m_value) of a one-column grid of m_subImages cells at the top left.
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, pixmapId(m_value)), m_image, QSize(1, m_subImages), &at);
}

void StateDisplayWidget::updateErasePixmap(const QPixmap *picture)
{
    if (picture)
        m_picture = *picture;
    else
        m_picture = renderOffscreen(this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    update();
}

void StateDisplayWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The cached picture is used only while its size matches the widget; otherwise the frame is
    // drawn directly.
    if (!m_picture.isNull() && m_picture.deviceIndependentSize().toSize() == size())
        painter.drawPixmap(0, 0, m_picture);
    else
        repaintScreenPrimitive(painter);
}

bool StateDisplayWidget::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::Polish) {
        // On polish the widget is fixed to one cell of the image, and the cache is then redrawn at
        // that size.
        if (m_subImages != 0 && m_image.width() > 0)
            setFixedSize(NS_Utilities::cellSize(m_image, QSize(1, m_subImages)));
        updateErasePixmap();
    } else if (event->type() == QEvent::Resize) {
        updateErasePixmap();
    }
    return handled;
}

void StateDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void StateDisplayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // The signal carries the channel shown to the user, channel plus offset.
        emit clicked(channel + offset);
    }
    event->accept();
}
