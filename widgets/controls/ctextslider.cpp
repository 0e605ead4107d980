// CTextSlider: text for a value, drag and click stepping, keys, wheel, number entry and the slider's picture.
#include "widgets/controls/ctextslider.h"

#include "widgets/controls/displaytext.h"

#include "widgets/controls/tcombinedimage.h"

#include "memapi/ieditorextensions.h"
#include "utilities/cnumedit.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

const QString kDefaultFormat = QStringLiteral("%0.1f");

// A 16 × 16 cursor with a triangle of five rows pointing up (rows 3-7) or down (rows 8-12):
// a black outline, white inside, transparent elsewhere; hot spot in the centre.
QCursor triangleCursor(bool up)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int k = 0; k < 5; ++k) { // k: 0 at the tip, 4 at the base
        const int row = up ? 3 + k : 12 - k;
        const int left = 7 - k, right = 8 + k;
        for (int column = left; column <= right; ++column) {
            const bool outline = k == 4 || column == left || column == right;
            image.setPixelColor(column, row, outline ? QColor(Qt::black) : QColor(Qt::white));
        }
    }
    return QCursor(QPixmap::fromImage(image), 8, 8);
}

// Converts a double to an int, saturating at the int32 limits; NaN gives INT32_MIN. The conversion
// truncates toward zero, so 25.7 becomes 25 and −25.7 becomes −25.
int limited(double value)
{
    if (std::isnan(value))
        return INT32_MIN;
    return int(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// Drag and click-stepping state, reached through `d` and created in init.
struct CTextSlider::State
{
    bool clickStepping = false;
    // When false, mouseMoveEvent ignores moves, so the value only changes at press and release.
    bool tracking = true;
    // Raised only around the setValue in mouseMoveEvent, so valueChange can tell a drag move from
    // other changes.
    bool moving = false;
    bool dragging = false;
    // The value at the press; valueFromPoint adds the dragged steps to it.
    int baseValue = 0;
    // How far the press lay above the vertical centre: positive in the upper half, negative in the
    // lower half.
    int pressOffset = 0;
    // Read by valueFromPoint, which uses at least 1.
    int pixelsPerStep = 2;
    // The modifier state taken at the press, kept for the whole drag.
    int modifiers = 0;
    int pressY = 0;
};

struct CTextSlider::Labels
{
    QString valueLabel;
    QString formatLabel = kDefaultFormat;
    NS_Utilities::DoubleFormat format{kDefaultFormat};
    QString matchLabel;
    // The display divisor: with "%0.1f", the value 25 shows as 2.5.
    int rangeDiv = 10;
    int tableId = 5;
    int matchValue = 0;
    bool useTableId = false;
    bool editable = false;
    QString editFormat;
    bool focusRect = false;
    bool greyOnDisable = false;
    // Created on the first double-click while editable, as a child of the slider, and reused
    // afterwards.
    NS_Utilities::CNumEdit *numEdit = nullptr;
    // The pointer's y at the last press or drag move, cleared on release; gives the cursor's
    // direction while click stepping.
    std::optional<int> lastDragY;
};

CTextSlider::CTextSlider(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Both constructors need `d` and `m_labels` before any property or event touches them.
    init();
}

CTextSlider::CTextSlider(int minimum, int maximum, int pageStep, int value, QWidget *parent, const char *name)
    : QWidget(parent), TRangeControl(minimum, maximum, 1, pageStep, value)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    init();
}

void CTextSlider::init()
{
    d = std::make_unique<State>();
    m_labels = std::make_unique<Labels>();
    // Wheel focus accepts focus from tab, click and wheel, so key events reach keyPressEvent.
    setFocusPolicy(Qt::WheelFocus);
}

CTextSlider::~CTextSlider() { unbindControl(); }

// --- properties --------------------------------------------------------------------------------------

bool CTextSlider::tracking() const { return d->tracking; }
QString CTextSlider::valueLabel() const { return m_labels->valueLabel; }
int CTextSlider::rangeDiv() const { return m_labels->rangeDiv; }
QString CTextSlider::formatLabel() const { return m_labels->formatLabel; }
int CTextSlider::tableId() const { return m_labels->tableId; }
bool CTextSlider::useTableId() const { return m_labels->useTableId; }
bool CTextSlider::editable() const { return m_labels->editable; }
QString CTextSlider::editFormat() const { return m_labels->editFormat; }
bool CTextSlider::clickStepping() const { return d->clickStepping; }
int CTextSlider::matchValue() const { return m_labels->matchValue; }
QString CTextSlider::matchLabel() const { return m_labels->matchLabel; }
bool CTextSlider::enableFocusRect() const { return m_labels->focusRect; }
bool CTextSlider::greyOnDisable() const { return m_labels->greyOnDisable; }
int CTextSlider::pixelsPerStep() const { return d->pixelsPerStep; }
bool CTextSlider::isDragging() const { return d->dragging; }

void CTextSlider::setClickStepping(bool on)
{
    d->clickStepping = on;
    // Mouse tracking delivers moves without a button held, so mouseMoveEvent can switch the cursor
    // between the halves.
    setMouseTracking(on);
}

void CTextSlider::setTracking(bool on) { d->tracking = on; }
void CTextSlider::setTableId(int id) { m_labels->tableId = id; }
void CTextSlider::setUseTableId(bool on) { m_labels->useTableId = on; }
void CTextSlider::setEditable(bool on) { m_labels->editable = on; }
void CTextSlider::setMatchValue(int value) { m_labels->matchValue = value; }
void CTextSlider::setGreyOnDisable(bool on) { m_labels->greyOnDisable = on; }
void CTextSlider::setEnableFocusRect(bool on) { m_labels->focusRect = on; }
void CTextSlider::setLookupFunc(LookupFunc lookup) { m_lookup = lookup; }
void CTextSlider::setValueText(QString text) { m_text = std::move(text); }

void CTextSlider::setValueLabel(const QString &label)
{
    if (label != m_labels->valueLabel)
        m_labels->valueLabel = label;
}

void CTextSlider::setFormatLabel(const QString &format)
{
    if (format == m_labels->formatLabel)
        return;
    m_labels->formatLabel = format;
    // An invalid format keeps the rejected string in formatLabel() while the default is used for
    // the text; setting the same string again returns early.
    m_labels->format = NS_Utilities::DoubleFormat(format);
    if (!m_labels->format.isValid()) {
        qCWarning(lcWidgets, "%s: format \"%s\" is not a format of one number; \"%%0.1f\" is used",
                  qPrintable(objectName()), qPrintable(format));
        m_labels->format = NS_Utilities::DoubleFormat(kDefaultFormat);
    }
}

void CTextSlider::setMatchLabel(const QString &label)
{
    if (label != m_labels->matchLabel)
        m_labels->matchLabel = label;
}

void CTextSlider::setEditFormat(const QString &format)
{
    if (format != m_labels->editFormat)
        m_labels->editFormat = format;
}

void CTextSlider::setRangeDiv(int divisor)
{
    if (divisor != m_labels->rangeDiv)
        m_labels->rangeDiv = divisor;
}

// --- texts -------------------------------------------------------------------------------------------

double CTextSlider::dividedValue(int value) const
{
    const int divisor = m_labels->rangeDiv;
    // Divided in float: 25 / 10 gives 2.5, carrying float precision only.
    if (divisor >= 1)
        return double(float(value) / float(divisor));
    // A divisor below 1 divides by the sampling frequency instead, so 48000 at 48000 Hz shows 1;
    // with no API or a frequency of 0 the raw value is shown.
    const int frequency = m_memAPI ? m_memAPI->MAPI_frequency() : 0;
    return frequency > 0 ? double(value) / double(frequency) : double(value);
}

void CTextSlider::stringForValue(int value, QString &text) const
{
    // A lookup function wins even when unbound; its bool result is ignored.
    if (m_lookup) {
        m_lookup(text, value);
        return;
    }
    if (!m_memAPI)
        return;
    // A null matchLabel turns matching off.
    const bool matched = !m_labels->matchLabel.isNull() && value == m_labels->matchValue;
    if (!m_labels->useTableId) {
        // The unit is appended as it is: it is no part of the format.
        text = matched ? m_labels->matchLabel : m_labels->format.text(dividedValue(value)) + m_labels->valueLabel;
        return;
    }
    // The table's text is made first and then replaced by matchLabel on a match.
    TBoundControl::valueText(m_labels->tableId, value, 0, &text, nullptr);
    if (matched)
        text = m_labels->matchLabel;
}

// --- value and range ---------------------------------------------------------------------------------

void CTextSlider::setValue(int value) { TRangeControl::setValue(value); }
void CTextSlider::addLine() { TRangeControl::addLine(); }
void CTextSlider::subtractLine() { TRangeControl::subtractLine(); }
void CTextSlider::addPage() { pageBy(1); }
void CTextSlider::subtractPage() { pageBy(-1); }

void CTextSlider::pageBy(int pages)
{
    // A time parameter (shown through the time table) pages in units of 100 ms of samples; every
    // other parameter, and a slider without a memory API, by the page step.
    std::int64_t moved = 0;
    // When stepOnTimeGrid declines, paging falls through to the plain page step below.
    if (m_labels->useTableId && m_labels->tableId == NS_Widgets::kTimeTableId && m_memAPI
        && NS_Widgets::stepOnTimeGrid(value(), m_memAPI->MAPI_frequency(), std::int64_t(pages) * pageStep(), &moved)) {
        // `bound` clamps the 64-bit result into the slider's range.
        setValue(bound(moved));
        return;
    }
    if (pages > 0)
        TRangeControl::addPage();
    else
        TRangeControl::subtractPage();
}

void CTextSlider::valueChange()
{
    int kept = value();
    // Stored only when bound and not silent; the value read back replaces what is emitted, so
    // clipping by the memory shows in valueChanged.
    if (isBound() && m_silent == 0 && writeValue(value()))
        kept = readValue(kept);
    // The text is made from the slider's own value, not from the value read back.
    stringForValue(value(), m_text);
    updateErasePixmap();
    repaint();
    if (d->moving && !d->tracking)
        return;
    emit valueChanged(kept);
}

void CTextSlider::rangeChange() { repaintScreen(); }

void CTextSlider::process(const quint8 *data, int kind, quint32 flags)
{
    // No alternate default here: the value stays.
    processBinding(data, kind == kAltDefault ? int(kRefresh) : kind, flags);
}

void CTextSlider::applyRange(int minimum, int maximum) { setRange(minimum, maximum); }

void CTextSlider::applyValue(int value, int, quint32)
{
    // A value read that the slider already holds changes nothing, yet its text is made now: a new
    // binding can show the same value differently, and a first value equal to the initial one
    // would otherwise leave the field empty.
    if (value == this->value()) {
        stringForValue(value, m_text);
        updateErasePixmap();
        update();
        return;
    }
    setValue(value);
}

void CTextSlider::forceUpdate()
{
    if (!m_memAPI)
        return;
    // The refresh may not change the value, so the text and picture are rebuilt below anyway.
    process(nullptr, kRefresh, 0);
    stringForValue(value(), m_text);
    updateErasePixmap();
    repaint();
}

void CTextSlider::acceptNum(double number)
{
    if (!m_memAPI)
        return;
    int converted = 0;
    if (m_labels->useTableId) {
        // NaN becomes 0, and the value is clamped to the float range before being narrowed to
        // float.
        const double inFloat = std::isnan(number) ? 0.0 : std::clamp(number, -double(FLT_MAX), double(FLT_MAX));
        converted = m_memAPI->MAPI_getIndFloatParam(m_labels->tableId, float(inFloat), 0);
    } else if (m_labels->rangeDiv >= 1) {
        // For example, 2.57 with a divisor of 10 gives 25.7, truncated to 25.
        converted = limited(number * double(float(m_labels->rangeDiv)));
    } else {
        // The typed number is taken as milliseconds and turned into samples: 100 at 48000 Hz gives
        // 4800.
        converted = limited(number * double(m_memAPI->MAPI_frequency()) / 1000.0);
    }
    // Takes focus back from the number editor before the value is set.
    setFocus();
    setValue(converted);
    updateErasePixmap();
}

// --- drawing -----------------------------------------------------------------------------------------

void CTextSlider::repaintScreenPrimitive(QPainter &painter)
{
    painter.fillRect(rect(), palette().color(backgroundRole()));
    // Grey only when disabled and greyOnDisable is set; otherwise the palette's foreground.
    painter.setPen(!isEnabled() && m_labels->greyOnDisable ? QColor(128, 128, 128)
                                                            : palette().color(foregroundRole()));
    const QString shown = NS_Widgets::displayText(m_text);
    // The font is chosen so the text fits the widget's width and height.
    painter.setFont(NS_Widgets::fittedFont(font(), shown, width(), height()));
    painter.drawText(rect(), Qt::AlignCenter, shown);
    if (hasFocus() && m_labels->focusRect) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the right and bottom edges fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CTextSlider::updateErasePixmap(const QPixmap *picture)
{
    if (picture)
        m_picture = *picture;
    else
        m_picture = renderOffscreen(this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    update();
}

void CTextSlider::repaintScreen(const QRect *)
{
    updateErasePixmap();
    repaint();
}

void CTextSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The cached picture is used only when it matches the current size, for example not between a
    // resize and its rebuild; otherwise the slider is drawn directly.
    if (!m_picture.isNull() && m_picture.deviceIndependentSize().toSize() == size())
        painter.drawPixmap(0, 0, m_picture);
    else
        repaintScreenPrimitive(painter);
}

bool CTextSlider::event(QEvent *event)
{
    // The base class runs first, so the polished style is in place before the text and picture are
    // made.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Polish) {
        stringForValue(value(), m_text);
        updateErasePixmap();
    }
    return handled;
}

void CTextSlider::changeEvent(QEvent *event)
{
    // Activating or deactivating the window does not repaint the slider.
    if (event->type() == QEvent::ActivationChange)
        return;
    QWidget::changeEvent(event);
    // Enabling changes the grey colour, and palette and font changes change the drawing, so the
    // picture is rebuilt.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::FontChange)
        repaintScreen();
}

void CTextSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateErasePixmap();
}

void CTextSlider::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    repaintScreen();
}

void CTextSlider::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    repaintScreen();
}

QCursor CTextSlider::upCursor() { return triangleCursor(true); }
QCursor CTextSlider::downCursor() { return triangleCursor(false); }

QSize CTextSlider::sizeHint() const { return {33, 14}; }
QSize CTextSlider::minimumSizeHint() const { return {33, 14}; }

// --- mouse, keys, wheel ------------------------------------------------------------------------------

int CTextSlider::valueFromPoint(const QPoint &point) const
{
    // At least 1, so the division below never divides by zero.
    const int perStep = std::max(1, d->pixelsPerStep);
    // Equals pressY − y: a press at 20 moved to 10 with 2 pixels per step gives 5 steps; the
    // division truncates toward zero.
    std::int64_t steps = ((height() / 2 - point.y()) - d->pressOffset) / perStep;
    const std::int64_t range = std::int64_t(maxValue()) - minValue();
    // Without Shift, a range of 0 … 500 scales 5 steps to 50, and a range of 0 … 5000 scales them
    // to 500.
    if (!(d->modifiers & NS_Utilities::kShiftButton) && range > 126)
        steps *= range < 1000 ? 10 : 100;
    // The sum is formed in 64 bits and clamped into the range.
    return bound(std::int64_t(d->baseValue) + steps);
}

void CTextSlider::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A further press during a drag (another button) neither restarts the drag nor takes a new
    // base.
    if (!d->dragging) {
        d->modifiers = NS_Utilities::modifierStateFrom(event->modifiers());
        d->dragging = true;
        d->baseValue = value();
        d->pressOffset = height() / 2 - at.y();
        d->pressY = at.y();
        // At the press point the step count is 0, so the value stays at the base.
        setValue(valueFromPoint(at));
        emit dialPressed();
    }
    m_labels->lastDragY = at.y();
    event->accept();
}

void CTextSlider::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!d->dragging) {
        if (d->clickStepping)
            setCursor(at.y() > height() / 2 ? downCursor() : upCursor());
        return;
    }
    // Moves without the left button held change nothing.
    if (!d->tracking || !(event->buttons() & Qt::LeftButton))
        return;
    if (d->clickStepping) {
        if (m_labels->lastDragY) {
            // While dragging, the cursor shows the direction of movement since the last move.
            setCursor(at.y() > *m_labels->lastDragY ? downCursor() : upCursor());
            m_labels->lastDragY = at.y();
        }
    }
    d->moving = true;
    setValue(valueFromPoint(at));
    d->moving = false;
    emit dialMoved(value());
}

void CTextSlider::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (d->dragging) {
        d->dragging = false;
        // The release point sets the final value; released at the press height, this is the base
        // value.
        setValue(valueFromPoint(at));
        emit dialReleased();
        // A click with no vertical movement steps one line: down when pressed in the lower half,
        // up otherwise.
        if (d->clickStepping && at.y() == d->pressY) {
            if (d->pressOffset < 0)
                subtractLine();
            else
                addLine();
        }
    }
    m_labels->lastDragY.reset();
    event->accept();
}

void CTextSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_labels->editable) {
        QWidget::mouseDoubleClickEvent(event); // a second press
        return;
    }
    if (!m_labels->numEdit) {
        // Its numberProposed signal feeds acceptNum, which converts and stores the typed number.
        m_labels->numEdit = new NS_Utilities::CNumEdit(this, nullptr);
        connect(m_labels->numEdit, &NS_Utilities::CNumEdit::numberProposed, this, &CTextSlider::acceptNum);
    }
    const QByteArray format =
        m_labels->editFormat.isNull() ? QByteArrayLiteral("%.1f") : m_labels->editFormat.toUtf8();
    m_labels->numEdit->doEdit(m_text, format.constData());
    event->accept();
}

void CTextSlider::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        setValue(minValue());
        break;
    case Qt::Key_End:
        setValue(maxValue());
        break;
    case Qt::Key_Up:
        addLine();
        break;
    case Qt::Key_Down:
        subtractLine();
        break;
    case Qt::Key_PageUp:
        addPage();
        break;
    case Qt::Key_PageDown:
        subtractPage();
        break;
    default:
        // Ignored keys propagate to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

void CTextSlider::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // The vertical wheel is preferred; a purely horizontal wheel is used when the vertical delta
    // is 0.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // 120 units per notch, so one notch moves one unit; partial deltas below 120, as from
    // high-resolution wheels, move nothing.
    setValue(bound(std::int64_t(value()) + delta / 120));
    // Focus then moves to the enclosing IEditorExtensions widget, when one exists.
    if (QWidget *editor = rootObjectOfClass<IEditorExtensions>(this))
        editor->setFocus();
    event->accept();
}
