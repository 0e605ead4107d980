// CSlider: handle geometry, press, drag, keys and wheel of the linear slider base.
#include "widgets/controls/cslider.h"

#include "widgets/controls/tcombinedimage.h"

#include "memapi/ieditorextensions.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The wheel's remainder, shared by all sliders and kept only while the same slider is turned.
// GUI thread only.
double s_wheelAccumulator = 0.0;
// When the slider is destroyed, the QPointer turns null, so a later slider never inherits its
// remainder.
QPointer<CSlider> s_wheelSlider;

} // namespace

CSlider::CSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation, QWidget *parent,
                 const char *name)
    : QWidget(parent), TRangeControl(minimum, maximum, 1, pageStep, value), m_orientation(orientation)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The handle starts at the current value, so valueChange moves it only after the value really
    // changes.
    m_handleValue = TRangeControl::value();
    setFocusPolicy(Qt::ClickFocus);
    if (orientation == Qt::Vertical)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Not an explicit choice: setOrientation may still transpose it.
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
}

CSlider::~CSlider() = default;

// sliderPosition is the handle's value, which lags value() while a drag runs without tracking.
void CSlider::initStyleOption(QStyleOptionSlider *option) const
{
    option->initFrom(this);
    option->subControls = QStyle::SC_None;
    option->activeSubControls = QStyle::SC_None;
    option->orientation = m_orientation;
    option->maximum = maxValue();
    option->minimum = minValue();
    option->tickPosition = QSlider::TickPosition(int(m_tickmarks));
    option->tickInterval = m_tickInterval;
    option->upsideDown = false;
    option->direction = layoutDirection();
    option->sliderPosition = m_handleValue;
    option->sliderValue = value();
    option->singleStep = lineStep();
    option->pageStep = pageStep();
    if (m_orientation == Qt::Horizontal)
        option->state |= QStyle::State_Horizontal;
}

// Returns the pointer coordinate along the slider's axis: x for horizontal, y for vertical.
int CSlider::goodPart(const QPoint &point) const
{
    return m_orientation == Qt::Horizontal ? point.x() : point.y();
}

QRect CSlider::sliderRect() const
{
    // The style's handle at the start of the groove, moved to the handle position.
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Minimum position and left-to-right direction make the style return the handle at the
    // groove's start; mirroring is done in positionFromValue instead.
    option.sliderPosition = option.minimum;
    option.upsideDown = false;
    option.direction = Qt::LeftToRight;
    const QRect first = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return m_orientation == Qt::Horizontal ? first.translated(m_handlePosition - first.left(), 0)
                                           : first.translated(0, m_handlePosition - first.top());
}

int CSlider::getSlideLength() const
{
    const QRect r = sliderRect();
    return m_orientation == Qt::Horizontal ? r.width() : r.height();
}

int CSlider::getSlideThickness() const
{
    const QRect r = sliderRect();
    return m_orientation == Qt::Horizontal ? r.height() : r.width();
}

// Gives the handle's travel: a width of 100 with a handle 20 long gives 80, and it never falls
// below 0.
int CSlider::available() const
{
    const int extent = m_orientation == Qt::Horizontal ? width() : height();
    return std::max(0, extent - getSlideLength());
}

// Maps the flipped value into the travel and mirrors it for a horizontal right-to-left layout:
// with travel 80, position 20 becomes 60.
int CSlider::positionFromValue(int value) const
{
    const int span = available();
    const int position = TRangeControl::positionFromValue(applyFlipedTransformation(value, minValue(), maxValue()), span);
    return m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft ? span - position : position;
}

// Inverse of positionFromValue: the mirroring is undone first, then the value is mapped and
// flipped back.
int CSlider::valueFromPosition(int position) const
{
    const int span = available();
    if (m_orientation == Qt::Horizontal && layoutDirection() == Qt::RightToLeft)
        position = span - position;
    return applyFlipedTransformation(TRangeControl::valueFromPosition(position, span), minValue(), maxValue());
}

void CSlider::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    // The policy is transposed only while nobody has set it explicitly; setSizePolicy sets the
    // own-policy attribute, so it is cleared again afterwards.
    if (!testAttribute(Qt::WA_WState_OwnSizePolicy)) {
        QSizePolicy policy = sizePolicy();
        policy.transpose();
        setSizePolicy(policy);
        setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    }
    m_orientation = orientation;
    rangeChange();
    update();
}

void CSlider::setTracking(bool on) { m_tracking = on; }

void CSlider::setTickmarks(TickSetting setting)
{
    // Settings outside NoMarks to Both are ignored.
    if (setting < NoMarks || setting > Both)
        return;
    m_tickmarks = setting;
    m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
    update();
}

void CSlider::setTickInterval(int interval)
{
    // A negative interval is stored as 0.
    m_tickInterval = std::max(0, interval);
    update();
}

void CSlider::setValue(int value) { TRangeControl::setValue(value); }
// Page Up and Page Down reach these, so a step here is a page step.
void CSlider::addStep() { addPage(); }
void CSlider::subtractStep() { subtractPage(); }
void CSlider::addLine() { TRangeControl::addLine(); }
void CSlider::subtractLine() { TRangeControl::subtractLine(); }

// The handle moves only when its value differs from the new value, but valueChanged is emitted on
// every call.
void CSlider::valueChange()
{
    if (m_handleValue != value()) {
        reallyMoveSlider(positionFromValue(value()));
        m_handleValue = value();
    }
    emit valueChanged(value());
}

void CSlider::rangeChange()
{
    const int position = positionFromValue(value());
    if (position != m_handlePosition)
        reallyMoveSlider(position);
}

// Only the union of the old and new handle rectangles is repainted.
void CSlider::reallyMoveSlider(int position)
{
    const QRect before = sliderRect();
    m_handlePosition = position;
    const QRect after = sliderRect();
    update(before.united(after));
}

// The handle is clamped to the travel; with snapping it lands on the position of the value it
// stands for. sliderMoved is emitted only when the handle's value changes, and the value is set
// only while tracking is on.
void CSlider::moveSlider(int position)
{
    position = std::clamp(position, 0, available());
    const int v = valueFromPosition(position);
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (style()->styleHint(QStyle::SH_Slider_SnapToValue, &option, this))
        position = positionFromValue(v);
    if (position != m_handlePosition)
        reallyMoveSlider(position);
    if (v != m_handleValue) {
        m_handleValue = v;
        emit sliderMoved(v);
    }
    if (m_tracking && v != value())
        setValue(v);
}

void CSlider::resetState()
{
    // Ending a drag commits the value under the handle, which matters when tracking was off, and
    // then emits sliderReleased.
    if (m_state == kDragging) {
        m_state = kIdle;
        setValue(valueFromPosition(m_handlePosition));
        emit sliderReleased();
    }
    m_state = kIdle;
}

void CSlider::mousePressEvent(QMouseEvent *event)
{
    resetState();
    m_startValue = m_handleValue;
    const QRect handle = sliderRect();
    // A right press is ignored after any drag has ended and the start value has been saved.
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    emit alternativeDisplayBegin();
    // Brings the handle back to the current value before the press is examined.
    valueChange();
    const QPoint at = event->position().toPoint();
    if (handle.contains(at)) {
        m_state = kDragging;
        // The grab offset keeps the handle fixed under the pointer: a press at 50 on a handle at
        // 40 gives offset 10, so a move to 70 calls moveSlider(60).
        m_clickOffset = goodPart(at) - m_handlePosition;
        emit sliderPressed();
    } else if (event->button() == Qt::MiddleButton) {
        // A middle press centres the handle on the pointer: with a handle length of 20 and the
        // pointer at 50, moveSlider(40) is called and the drag continues with offset 10.
        const int half = getSlideLength() / 2;
        moveSlider(goodPart(at) - half);
        m_state = kDragging;
        m_clickOffset = half;
    }
    update(handle);
    event->accept();
}

void CSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_state != kDragging) {
        event->ignore();
        return;
    }
    moveSlider(goodPart(event->position().toPoint()) - m_clickOffset);
    event->accept();
}

void CSlider::mouseReleaseEvent(QMouseEvent *event)
{
    resetState();
    emit alternativeDisplayEnd();
    update(sliderRect());
    event->accept();
}

void CSlider::keyPressEvent(QKeyEvent *event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const bool sloppy = style()->styleHint(QStyle::SH_Slider_SloppyKeyEvents, &option, this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int previousState = m_state;
    // Keys run in the dragging state, and the previous state is restored afterwards.
    m_state = kDragging;
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Left:
        // Arrows across the slider's axis are passed on unless the style asks for sloppy key
        // handling.
        if (sloppy || horizontal)
            subtractLine();
        else
            handled = false;
        break;
    case Qt::Key_Right:
        if (sloppy || horizontal)
            addLine();
        else
            handled = false;
        break;
    case Qt::Key_Up:
        if (sloppy || !horizontal)
            addLine();
        else
            handled = false;
        break;
    case Qt::Key_Down:
        if (sloppy || !horizontal)
            subtractLine();
        else
            handled = false;
        break;
    case Qt::Key_PageUp:
        addStep();
        break;
    case Qt::Key_PageDown:
        subtractStep();
        break;
    case Qt::Key_Home:
        // Home and End go to opposite ends depending on m_horDir.
        setValue(m_horDir ? minValue() : maxValue());
        break;
    case Qt::Key_End:
        setValue(m_horDir ? maxValue() : minValue());
        break;
    default:
        handled = false;
        break;
    }
    m_state = previousState;
    if (handled)
        event->accept();
    else
        event->ignore();
}

void CSlider::wheelEvent(QWheelEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    // Turning a different slider discards the remainder left by the previous one.
    if (s_wheelSlider != this) {
        s_wheelSlider = this;
        s_wheelAccumulator = 0.0;
    }
    const QPoint angle = event->angleDelta();
    std::int64_t delta = angle.y() != 0 ? angle.y() : angle.x();
    // Without m_horDir the wheel direction is reversed.
    if (!m_horDir)
        delta = -delta;
    const std::int64_t step = std::max(lineStep(), pageStep());
    // One notch (120) with a step of 10 adds 10; the whole part is applied and the fraction is
    // kept for later turns.
    s_wheelAccumulator += double((delta * step) / 120);
    if (s_wheelAccumulator <= -1.0 || s_wheelAccumulator >= 1.0) {
        const double whole = std::trunc(s_wheelAccumulator);
        s_wheelAccumulator -= whole;
        // The step is applied to the shown (flipped) value and clamped to the int range, then
        // flipped back before it is set.
        const std::int64_t shown = applyFlipedTransformation(value(), minValue(), maxValue());
        const int moved = int(std::clamp<std::int64_t>(shown + std::int64_t(whole), INT32_MIN, INT32_MAX));
        setValue(applyFlipedTransformation(moved, minValue(), maxValue()));
        // After a wheel change, focus moves to the IEditorExtensions ancestor when
        // rootObjectOfClass finds one.
        if (QWidget *editor = rootObjectOfClass<IEditorExtensions>(this))
            editor->setFocus();
    }
    event->accept();
}

void CSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The handle position depends on the widget's extent, so it is recomputed after every resize.
    rangeChange();
    m_tickOffset = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, nullptr, this);
}

void CSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

QSize CSlider::sizeHint() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int thickness = style()->pixelMetric(QStyle::PM_SliderThickness, &option, this);
    // Along the axis the hint is a fixed 84 pixels; across it, the hint is the style's slider
    // thickness.
    const int length = 84;
    return m_orientation == Qt::Horizontal ? QSize(length, thickness) : QSize(thickness, length);
}

QSize CSlider::minimumSizeHint() const
{
    QSize size = sizeHint();
    // The minimum length along the axis is the handle's length, which leaves no travel.
    if (m_orientation == Qt::Horizontal)
        size.setWidth(getSlideLength());
    else
        size.setHeight(getSlideLength());
    return size;
}
