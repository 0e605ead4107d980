// CRadioButton: value to state, state to value, focus rules and faces.
#include "widgets/controls/cradiobutton.h"

#include "utilities/widgethelpers.h"

#include <QtWidgets/QButtonGroup>

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

CRadioButton::CRadioButton(QWidget *parent, const char *) : QRadioButton(parent)
{
    // The widget stays unnamed, whatever name it was given.
    setFocusPolicy(Qt::NoFocus);
    m_defaultKind = 0;
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Qt switches the other buttons of an exclusive set off before the new one announces its
        // state (and writes it): a button switched off for another one must not read the old
        // value and switch itself back on.
        if (!on && otherButtonChecked()) {
            setFocusPolicy(Qt::NoFocus);
            return;
        }
        handleStateChanged(on ? kOn : 0);
    });
}

CRadioButton::~CRadioButton() { unbindControl(); }

void CRadioButton::setOffState(const QPixmap &pixmap)
{
    m_offState = pixmap;
    if (!pixmap.isNull())
        setFixedSize(NS_Utilities::cellSize(pixmap, QSize(1, 1)));
}

void CRadioButton::applyValue(int value, int, quint32)
{
    // Not the toggle states: 1 never counts as on, so a refresh never switches a button off.
    handleStateChanged(value == m_onValue ? 1 : 0);
}

void CRadioButton::handleStateChanged(int state)
{
    if (state == kOn) {
        if (isBound() && m_silent == 0)
            m_memAPI->MAPI_setIndParam(element, param, channel, m_onValue, m_memAPI->MAPI_dirtyAllFlags(),
                                       IMemAPI::kPostSend);
        return;
    }
    if (!isBound())
        return;
    if (readValue(0) == m_onValue) {
        setChecked(true);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

bool CRadioButton::otherButtonChecked() const
{
    if (QButtonGroup *buttons = group())
        return buttons->exclusive() && buttons->checkedButton() && buttons->checkedButton() != this;
    if (!autoExclusive() || !parentWidget())
        return false;
    const auto siblings = parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    for (QAbstractButton *b : siblings)
        if (b != this && b->autoExclusive() && b->isCheckable() && b->isChecked() && !b->group())
            return true;
    return false;
}

void CRadioButton::clickDelayDone()
{
    m_pressed = false;
    update();
}

bool CRadioButton::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void CRadioButton::mousePressEvent(QMouseEvent *event)
{
    if (m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = true;
    QRadioButton::mousePressEvent(event);
}

void CRadioButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_trackingState.isNull()) {
        if (!m_clickTimer) {
            m_clickTimer = new QTimer(this);
            m_clickTimer->setObjectName(QStringLiteral("clickDelayTimer"));
            m_clickTimer->setSingleShot(true);
            connect(m_clickTimer, &QTimer::timeout, this, &CRadioButton::clickDelayDone);
        }
        m_clickTimer->start(m_clickDelay);
    } else {
        m_pressed = false;
    }
    if (hitButton(event->position().toPoint())) {
        // Not a mouse reason: the focus-in below selects the button.
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
    }
    QRadioButton::mouseReleaseEvent(event);
}

void CRadioButton::focusInEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::MouseFocusReason && !isChecked())
        setChecked(true);
    QRadioButton::focusInEvent(event);
}

void CRadioButton::focusOutEvent(QFocusEvent *event)
{
    m_pressed = false;
    QRadioButton::focusOutEvent(event);
}

void CRadioButton::changeEvent(QEvent *event)
{
    // Activating or deactivating the window does not repaint the button.
    if (event->type() == QEvent::ActivationChange)
        return;
    QRadioButton::changeEvent(event);
}

void CRadioButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_combinedImage.isNull() && m_subImages > 2) {
        const int row = m_pressed ? 2 : isChecked() ? 0 : 1;
        const int height = m_combinedImage.height() / m_subImages; // in the image's own pixels
        QPixmap face = m_combinedImage.copy(0, row * height, m_combinedImage.width(), height);
        face.setDevicePixelRatio(m_combinedImage.devicePixelRatio());
        if (isEnabled())
            painter.drawPixmap(0, 0, face);
        else
            painter.drawImage(0, 0, NS_Utilities::dimmedGrey(face));
    } else if (m_pressed && !m_trackingState.isNull()) {
        painter.drawPixmap(0, 0, m_trackingState);
    } else {
        const QPixmap &face = isChecked() ? m_onState : m_offState;
        if (face.isNull()) {
            painter.end();
            QRadioButton::paintEvent(event);
            return;
        }
        painter.drawPixmap(0, 0, face);
    }
    if (hasFocus()) {
        QPen pen(palette().color(foregroundRole()));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
