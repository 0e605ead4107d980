// CFader: thumb geometry, the fader law through the memory API, the value text and the fader's picture.
#include "widgets/controls/cfader.h"

#include "widgets/controls/tcombinedimage.h"

#include "utilities/widgethelpers.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdint>

namespace {

// The longest travel the console's fader law takes (its height is 8 bits).
constexpr int kLawTravel = 255;

// Saturates a 64-bit intermediate to the int range, so mirroring INT_MIN yields INT_MAX instead of
// overflowing.
int limited(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); }

// `value` of a scale 0 … from on a scale 0 … to, rounded.
int rescale(int value, int from, int to) { return int((std::int64_t(value) * to + from / 2) / from); }

} // namespace

// Range 0 … 1023, page step 10, value 0, vertical; the strip starts as a single frame. m_subImages
// is a bit-field, so it is set here and not at its declaration.
CFader::CFader(QWidget *parent, const char *name)
    : CSlider(0, 1023, 10, 0, Qt::Vertical, parent, name), m_subImages(1)
{
    // Wheel focus lets the fader take focus by tab, by click and by the mouse wheel.
    setFocusPolicy(Qt::WheelFocus);
}

// The binding is dropped in the destructor body, while the CFader part is still whole.
CFader::~CFader() { unbindControl(); }

// --- geometry ----------------------------------------------------------------------------------------

QRect CFader::sliderRect() const
{
    // With no thumb, or with 0 rows (a count of 32 stored in 5 bits becomes 0), the slider's own
    // handle rectangle is used.
    if (m_thumb.isNull() || m_subImages == 0)
        return CSlider::sliderRect();
    // The frame is one cell of the thumb strip, split as 1 column by m_subImages rows, placed at
    // the origin.
    const QRect frame(QPoint(0, 0), NS_Utilities::cellSize(m_thumb, QSize(1, int(m_subImages))));
    // Only the travel axis moves: the frame slides down by the handle position, or right when
    // horizontal.
    return orientation() == Qt::Vertical ? frame.translated(0, handlePosition())
                                         : frame.translated(handlePosition(), 0);
}

int CFader::getSlideLength() const
{
    // Length and thickness are measured along and across the travel axis, so one pair of methods
    // serves both orientations.
    const QRect r = sliderRect();
    return orientation() == Qt::Vertical ? r.height() : r.width();
}

int CFader::getSlideThickness() const
{
    const QRect r = sliderRect();
    return orientation() == Qt::Vertical ? r.width() : r.height();
}

int CFader::available() const
{
    // Travel is the widget's extent minus the thumb length, never negative: a height of 300 with a
    // 40-pixel thumb gives 260.
    const int extent = orientation() == Qt::Vertical ? height() : width();
    return std::max(0, extent - getSlideLength());
}

QSize CFader::sizeHint() const
{
    // The hint is the thumb enlarged four times along the travel axis: a 20 × 40 vertical thumb
    // asks for 20 × 160.
    QSize size = sliderRect().size();
    if (orientation() == Qt::Vertical)
        size.setHeight(size.height() * 4);
    else
        size.setWidth(size.width() * 4);
    return size;
}

int CFader::applyFlipedTransformation(int value, int minimum, int maximum) const
{
    // With flipValues off, every value passes through unchanged.
    if (!m_flip)
        return value;
    // In 64 bits, −v and b − a cannot overflow before limited() saturates them.
    const std::int64_t v = value, a = minimum, b = maximum;
    // Ranges ending at or below 0: a = −100, b = 0, v = −30 gives 30 − 100 = −70, the mirror of
    // −30.
    if (b < 1)
        return limited(-v - (b > a ? b - a : a - b));
    // Ranges starting at 0 or above, such as 0 … available(): for b = 260, v = 60 gives 200.
    if (a >= 0)
        return limited(b - v);
    // Ranges straddling 0 are mirrored about 0: for [−50, 50], v = 20 gives −20.
    return limited(-v);
}

bool CFader::lawPosition(int value, int *position) const
{
    // Without both flags the caller falls back to the slider's linear mapping.
    if (!isConnected() || !isBound())
        return false;
    const int span = available();
    // `result` goes in as the travel the law uses (at most 255) and comes back as the position on
    // it. For a span of 510, a law position of 100 is scaled to (100·510 + 127) / 255 = 200.
    int result = std::min(span, kLawTravel);
    // An answer other than S_OK, for example an element without a fader law, makes the caller use
    // the linear mapping.
    if (m_memAPI->MAPI_faderConvertNonLinearToLinear(result, element, param, value) != S_OK)
        return false;
    *position = span > kLawTravel ? rescale(result, kLawTravel, span) : result;
    return true;
}

bool CFader::lawValue(int position, int *value) const
{
    if (!isConnected() || !isBound())
        return false;
    // The reverse path: for a span above 255 the position is clamped into 0 … span and scaled
    // down, so 200 on a span of 510 becomes (200·255 + 255) / 510 = 100. A shorter span passes the
    // position unscaled and unclamped.
    const int span = available();
    int result = std::min(span, kLawTravel);
    const int onLaw = span > kLawTravel ? rescale(std::clamp(position, 0, span), span, kLawTravel) : position;
    // `result` goes in as the travel and comes back as the value.
    if (m_memAPI->MAPI_faderConvertLinearToNonLinear(result, element, param, onLaw) != S_OK)
        return false;
    *value = result;
    return true;
}

int CFader::positionFromValue(int value) const
{
    int position = 0;
    // The law gives a position from the origin; flipValues then mirrors it over 0 … available(),
    // so 60 on a 260-pixel travel becomes 200.
    if (lawPosition(value, &position))
        return applyFlipedTransformation(position, 0, available());
    // No law: the slider's linear mapping decides.
    return CSlider::positionFromValue(value);
}

int CFader::valueFromPosition(int position) const
{
    int value = 0;
    // The position is un-mirrored before the law, because b − (b − v) = v; the two mappings stay
    // inverse.
    if (lawValue(applyFlipedTransformation(position, 0, available()), &value))
        return value;
    return CSlider::valueFromPosition(position);
}

// --- binding -----------------------------------------------------------------------------------------

void CFader::process(const quint8 *data, int kind, quint32 flags)
{
    // An unconnected fader ignores memory updates entirely.
    if (!isConnected())
        return;
    processBinding(data, kind, flags);
}

void CFader::connectMemAPI()
{
    // When the connected flag is clear the call does nothing.
    if (isConnected())
        TBoundControl::connectMemAPI();
}

void CFader::applyRange(int minimum, int maximum) { setRange(minimum, maximum); }

// The binding's kind and flags are unused: the value goes straight to the slider.
void CFader::applyValue(int value, int, quint32) { CSlider::setValue(value); }

void CFader::valueChange()
{
    // The slider runs first, so value() already holds the new value for the write and the text.
    CSlider::valueChange();
    if (isBound()) {
        // A nonzero m_silent suppresses the write back to memory but not the text.
        if (m_silent == 0)
            writeValue(value());
        // An emit now would be lost to the block, so the text is sent later.
        if (signalsBlocked()) {
            // One held-back text for any number of changes; it shows the value of its time.
            if (!m_textPending) {
                // The flag goes up before scheduling: twenty changes within one blocked stretch
                // start one timer, and its text shows the value at the time it fires.
                m_textPending = true;
                // The fader is the timer's context, so a fader destroyed within the delay never
                // runs the lambda.
                QTimer::singleShot(kDeferredTextMs, this, [this] {
                    // Cleared first, so a change made after this point can schedule again.
                    m_textPending = false;
                    // If the signals are still blocked when the timer fires, nothing is sent, and
                    // nothing more is tried until the next change.
                    emit_textualValueChange();
                });
            }
        } else
            emit_textualValueChange();
    }
    // The cached picture shows the handle, so it is rebuilt on every change, bound or not.
    updateErasePixmap();
}

void CFader::emit_textualValueChange()
{
    // Unlike valueChange, this does not defer: blocked signals simply drop the text.
    if (signalsBlocked())
        return;
    QString text;
    // An unbound fader shows its raw value in decimal.
    if (!isBound())
        text = QString::number(value());
    else
        // The fader's tables need neither element nor parameter: both go as 0.
        m_memAPI->MAPI_getDisplayStringForValue(short(channel + offset), m_tableId, &text, nullptr, value(), 0, 0, 0);
    emit textualValueChange(text);
}

void CFader::acceptNum(double number)
{
    int converted = 0;
    // A number that tableId cannot convert leaves the value alone. Otherwise setValue runs
    // valueChange, which stores the value and sends its text.
    if (valueForNumber(m_tableId, number, &converted))
        setValue(converted);
}

// --- properties --------------------------------------------------------------------------------------

void CFader::setThumbImage(const QPixmap &image)
{
    m_thumb = image;
    // The thumb changes the handle's look, so the picture is rebuilt at once.
    updateErasePixmap();
}

void CFader::setFlipValues(bool on) { m_flip = on; }
void CFader::setTableId(int id) { m_tableId = id; }
// Only the low 5 bits are kept: 33 gives 1, 32 gives 0, which turns the strip off, and −1 gives
// 31.
void CFader::setnSubImages(int count) { m_subImages = unsigned(count) & 0x1F; }
void CFader::setNumberToolTip(bool on) { m_numberToolTip = on; }

void CFader::useDisabledImage(bool on)
{
    // An unchanged setting skips the costly rebuild.
    if (on == m_useDisabledImage)
        return;
    m_useDisabledImage = on;
    updateErasePixmap();
}

void CFader::setPixmap(const QPixmap &pixmap)
{
    m_background = pixmap;
    updateErasePixmap();
}

// --- drawing -----------------------------------------------------------------------------------------

void CFader::repaintScreenPrimitive(QPainter &painter)
{
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
    } else {
        // The parent's picture continues under the fader.
        QWidget *parent = parentWidget();
        // The parent's background texture is drawn at −pos(), so a fader at (40, 10) draws it from
        // (−40, −10) and it lines up with the parent.
        const QPixmap parentPicture =
            parent ? parent->palette().brush(parent->backgroundRole()).texture() : QPixmap();
        if (!parentPicture.isNull())
            painter.drawPixmap(-pos(), parentPicture);
        else
            painter.fillRect(rect(), palette().color(backgroundRole()));
    }
    if (m_thumb.isNull() || m_subImages == 0) {
        // Shrunk by one pixel because a rectangle outline drawn with a one-pixel pen reaches one
        // pixel past the rectangle's width and height.
        const QRect handle = sliderRect().adjusted(0, 0, -1, -1);
        // Button colour when enabled, Mid when disabled, with a Shadow outline.
        painter.fillRect(handle, palette().color(isEnabled() ? QPalette::Button : QPalette::Mid));
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(handle);
        return;
    }
    const int rows = int(m_subImages);
    // Disabled, or forced by useDisabledImage: the last row (row 2 of 3); otherwise the first row.
    const int row = !isEnabled() || m_useDisabledImage ? rows - 1 : 0;
    // The cell is drawn at the handle position along the travel axis, matching sliderRect().
    const QPoint at = orientation() == Qt::Vertical ? QPoint(0, handlePosition()) : QPoint(handlePosition(), 0);
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, row), m_thumb, QSize(1, rows), &at);
}

void CFader::updateErasePixmap(const QPixmap *picture)
{
    if (picture)
        m_picture = *picture;
    else
        m_picture = renderOffscreen(this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    // Records which handle position the picture shows, so paintEvent can detect a stale picture.
    m_pictureHandle = handlePosition();
    update();
}

void CFader::paintEvent(QPaintEvent *)
{
    // The picture is reused only when idle, only when its size matches the widget and only when
    // the handle has not moved since it was drawn; in every other case the look is drawn directly.
    QPainter painter(this);
    // While idle the picture is the whole look; a moving handle is drawn directly.
    if (m_state == kIdle && !m_picture.isNull() && m_picture.deviceIndependentSize().toSize() == size() && m_pictureHandle == handlePosition())
        painter.drawPixmap(0, 0, m_picture);
    else
        repaintScreenPrimitive(painter);
}

bool CFader::event(QEvent *event)
{
    // The base handles every event first, and its result is returned unchanged.
    const bool handled = CSlider::event(event);
    // Polish arrives before the first show, once the style is applied; the picture and the first
    // text are made then.
    if (event->type() == QEvent::Polish) {
        updateErasePixmap();
        emit_textualValueChange();
    }
    return handled;
}

void CFader::changeEvent(QEvent *event)
{
    // Activating or deactivating the window does not repaint the fader.
    if (event->type() == QEvent::ActivationChange)
        return;
    CSlider::changeEvent(event);
    // Enabling switches the thumb row and a palette change alters the fallback colours, so both
    // rebuild the picture.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        updateErasePixmap();
}

void CFader::resizeEvent(QResizeEvent *event)
{
    CSlider::resizeEvent(event);
    // A new size changes the travel and the handle position, which the picture depends on.
    updateErasePixmap();
}

// CSlider never sees the double-click, so it gets no handling there.
void CFader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Not a second press.
    event->accept();
}
