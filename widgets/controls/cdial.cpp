// CDial and CDialTip.
#include "widgets/controls/cdial.h"

#include "widgets/controls/tcombinedimage.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/ieditorextensions.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace {

// π as acos(−1); every degree/radian conversion and the knob-angle helpers below rely on it.
const double kPi = std::acos(-1.0);

double Radian(double degrees) { return degrees * kPi / 180.0; }
double Degree(double radians) { return radians * 180.0 / kPi; }
// A knob angle (0 straight up, clockwise) as a mathematical one.
double CnvAngle(double angle) { return kPi / 2.0 - angle; }
// The unit vector of knob angle `angle` in screen coordinates (y grows downward).
QPointF unit(double angle) { return {std::cos(CnvAngle(angle)), -std::sin(CnvAngle(angle))}; }
// The z component of the planar cross product; its sign tells on which side of a the vector b
// lies, and it is zero when they are parallel.
double cross(const QPointF &a, const QPointF &b) { return a.x() * b.y() - a.y() * b.x(); }

// The angle between the vectors a and b, 0 … π.
double CalcVectorAngle(const QPointF &a, const QPointF &b)
{
    double angle = std::fabs(std::atan2(b.y(), b.x()) - std::atan2(a.y(), a.x()));
    // The raw difference lies in 0 … 2π and is folded back. For example, a at 170° and b at −170°
    // give |−340°| = 340°, which folds to 20°.
    if (angle >= kPi)
        angle = 2.0 * kPi - angle;
    return angle;
}

// Whether the segments a1-a2 and b1-b2 cross; the crossing point in *at.
bool CalcIntersection(const QPointF &a1, const QPointF &a2, const QPointF &b1, const QPointF &b2, QPointF *at)
{
    // sB1 and sB2 place b1 and b2 on either side of line a; sA1 and sA2 place a1 and a2 on either
    // side of line b. A positive product means both points lie on one side, so there is no
    // crossing. The 1e-6 tolerance accepts touching ends.
    const double sB1 = cross(a2 - a1, b1 - a1);
    const double sB2 = cross(a2 - a1, b2 - a1);
    const double sA1 = cross(b2 - b1, a1 - b1);
    const double sA2 = cross(b2 - b1, a2 - b1);
    if (sB1 * sB2 > 1e-6 || sA1 * sA2 > 1e-6)
        return false;
    // sA1 and sA2 are scaled signed distances of a1 and a2 from line b, so t interpolates to where
    // the distance is zero. For example, sA1 = 2 and sA2 = −6 give t = 2/8 = 0.25. With a zero
    // denominator, a1 is returned.
    const double denominator = sA1 - sA2;
    const double t = denominator == 0.0 ? 0.0 : sA1 / denominator;
    *at = a1 + t * (a2 - a1);
    return true;
}

// The two stops bound the knob to 270° of travel, with 0 straight up.
const double kMinimumStop = Radian(-135.0);
const double kMaximumStop = Radian(135.0);

} // namespace

CDialTip::CDialTip(QWidget *parent, const char *name) : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CDialTip::~CDialTip() = default;

struct CDial::Private
{
    TCombinedImage image; // pixmap, categories, rows, current category, disabled row
    int tableId = 0;
    bool altMode = false;
    // Set only by changeAltAddressMode on a real change. Consumed by the next applyValue whose
    // value equals the current one, so that unchanged value is emitted again.
    bool reemitPending = false;
    // Makes applyValue emit again even when the refreshed value did not change.
    bool fxValueTransform = false;
    // Set by a left press. The drag itself begins at the first move (mousePressEventInternal). A
    // move or a release clears it.
    bool pressPending = false;
    bool disableAutoHide = false;
    bool dragging = false;
    bool inverted = false;
    bool transparent = false;
    // Set in sliderChange once a non-marker range arrives. Nothing here clears it again.
    bool rangeSet = false;
    // Drag geometry, global screen coordinates and radians.
    QPointF centre;
    // Knob angle of the pointer in radians, kept between kMinimumStop and kMaximumStop by
    // mousePressMoveTrace.
    double angle = 0.0;
    // Point one unit from centre along angle; mousePressMoveTrace uses it to tell on which side of
    // the pointer line the mouse lies.
    QPointF pointer;
    // Previous mouse position, or the point where a move crossed the ray opposite a stop.
    QPointF last;
    // QPointer turns null when the tip is destroyed, so numberToolTip() and the d->tip checks
    // follow its lifetime.
    QPointer<CDialTip> tip;
    std::int32_t pendingEmits = 0; // changed only with InterlockedExchangeAdd (worker and GUI thread)
};

CDial::CDial(QWidget *parent, const char *name) : QDial(parent), d(std::make_unique<Private>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // No category is selected at first; setCurrentImage only accepts 0 … columns − 1.
    d->image.setCategory(-1);
    // The marker pair is exactly what sliderChange tests, so this call leaves rangeSet false.
    setRange(kUnsetMinimum, kUnsetMaximum);
    setPageStep(10);
    setValue(kUnsetMinimum);
    setWrapping(false);
    // Wheel focus lets the dial take focus by tab, click and wheel.
    setFocusPolicy(Qt::WheelFocus);
}

CDial::~CDial()
{
    // The tip's parent is the dial's parent, not the dial, so the dial deletes it. A tip already
    // destroyed leaves the QPointer null, and deleting null does nothing.
    unbindControl();
    delete d->tip.data();
}

bool CDial::disableAutoHide() const { return d->disableAutoHide; }
QPixmap CDial::combinedImage() const { return d->image.pixmap(); }
int CDial::tableId() const { return d->tableId; }
int CDial::nSubImages() const { return d->image.rows(); }
int CDial::nImageCategories() const { return d->image.columns(); }
bool CDial::numberToolTip() const { return !d->tip.isNull(); }
int CDial::disabledImageIndex() const { return d->image.disabledRow(); }
bool CDial::transparent() const { return d->transparent; }
bool CDial::inverted() const { return d->inverted; }
bool CDial::isAltAddressMode() const { return d->altMode; }
int CDial::currentCategory() const { return d->image.category(); }
CDialTip *CDial::tip() const { return d->tip.data(); }
bool CDial::rangeIsSet() const { return d->rangeSet; }

QSize CDial::sizeHint() const
{
    const QPixmap &image = d->image.pixmap();
    // Without a usable pixmap the hint falls back to 40×30.
    if (image.width() > 0 && image.height() > 0)
        return NS_Utilities::cellSize(image, QSize(1, 1));
    return {40, 30};
}

// --- frames ----------------------------------------------------------------------------------------

int CDial::currentIndex() const
{
    const int rows = d->image.rows();
    const int disabled = d->image.disabledRow();
    // Example: 5 rows with disabled row 0 give 4 value rows starting at row 1.
    const int valueRows = disabled >= 0 ? rows - 1 : rows;
    if (valueRows <= 0)
        return -1;
    const int first = disabled == 0 ? 1 : 0;
    int i = 0;
    const std::int64_t span = std::int64_t(maximum()) - minimum();
    if (d->rangeSet && span > 0) {
        const std::int64_t offset = std::int64_t(value()) - minimum();
        // Continuing the example with range 0 … 100 and value 60: index = 60 / (100/4) = 2.4, so i
        // = 2 and the result is row 3. The maximum gives 4.0, which the ≥ test maps to i = 3.
        const float index = float(offset) / (float(span) / float(valueRows));
        i = index >= float(valueRows) ? valueRows - 1 : std::clamp(int(index), 0, valueRows - 1);
    }
    // Inverted reverses within the value rows: in the example above, i = 0 then shows row 4.
    return d->inverted ? first + valueRows - 1 - i : first + i;
}

void CDial::repaintScreenPrimitive(QPainter &painter) { d->image.draw(painter, currentIndex(), isEnabled()); }

void CDial::repaintScreen(const QRect *rect)
{
    // update only schedules the paint, so repeated calls merge.
    if (rect)
        update(*rect);
    else
        update();
}

void CDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    repaintScreenPrimitive(painter);
}

void CDial::polishDial()
{
    d->image.polish(this);
}

void CDial::updateMask()
{
    // Only a transparent dial is masked; a null mask from the image clears it instead.
    if (!d->transparent) {
        clearMask();
        return;
    }
    const QBitmap mask = d->image.topLeftMask();
    if (mask.isNull())
        clearMask();
    else
        setMask(mask);
}

bool CDial::event(QEvent *event)
{
    const bool handled = QDial::event(event);
    // Polishing runs after QDial's own handling and binds the image to this widget.
    if (event->type() == QEvent::Polish)
        polishDial();
    return handled;
}

void CDial::changeEvent(QEvent *event)
{
    // Activating or deactivating the window does not repaint the dial.
    if (event->type() == QEvent::ActivationChange)
        return;
    QDial::changeEvent(event);
    // repaintScreenPrimitive draws by isEnabled(), so an enable change needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

// --- properties ------------------------------------------------------------------------------------

void CDial::setInverted(bool inverted) { d->inverted = inverted; }

void CDial::setCombinedImage(const QPixmap &image)
{
    d->image.setPixmap(image);
    // sizeHint depends on the pixmap, hence the geometry change before the mask is recomputed.
    NS_Utilities::geometry_change(this);
    updateMask();
}

void CDial::setCombinedImageName(const QString &name)
{
    d->image.loadPixmap(name);
    NS_Utilities::geometry_change(this);
    updateMask();
}

void CDial::setTableId(int id) { d->tableId = id; }

void CDial::setnSubImages(int count)
{
    d->image.setRows(count);
    NS_Utilities::geometry_change(this);
    updateMask();
}

void CDial::setnImageCategories(int count)
{
    // Stored modulo 8 after an unsigned cast: 9 becomes 1, and −1 becomes 4294967295 % 8 = 7.
    d->image.setColumns(int(unsigned(count) % 8u));
    NS_Utilities::geometry_change(this);
}

void CDial::setDisableAutoHide(bool disable) { d->disableAutoHide = disable; }

void CDial::setdisabledImageIndex(int row) { d->image.setDisabledRow(row); }

void CDial::setTransparent(bool transparent)
{
    d->transparent = transparent;
    updateMask();
}

void CDial::setfxValueTransform(bool on) { d->fxValueTransform = on; }

void CDial::setCurrentImage(int column)
{
    // An out-of-range column is ignored without a repaint.
    if (column < 0 || column >= d->image.columns())
        return;
    d->image.setCategory(column);
    update();
}

void CDial::changeAltAddressMode(bool on)
{
    // Repeating the current mode does not arm a re-emission.
    if (on == d->altMode)
        return;
    d->reemitPending = true;
    d->altMode = on;
}

void CDial::handle_changeAltNamedValue(int)
{
    // The handler ignores its argument and re-emits the current value without writing it.
    emitValueChanges(false);
    update();
}

void CDial::setNumberToolTip(bool on)
{
    if (!on) {
        // Deleting through the QPointer also nulls it, so a second switch-off does nothing.
        delete d->tip.data();
        return;
    }
    if (d->tip)
        return;
    // Parented to the dial's parent so it can sit just below the dial, at y() + height() in parent
    // coordinates. Its size stays 0×0 until emitValueChangesNow sizes it to the text. It stays
    // hidden until enterEvent.
    auto *tip = new CDialTip(parentWidget());
    QPalette palette = tip->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 60));
    palette.setColor(QPalette::WindowText, Qt::black);
    tip->setPalette(palette);
    tip->setAutoFillBackground(true);
    tip->setAlignment(Qt::AlignCenter);
    tip->setGeometry(x(), y() + height(), 0, 0);
    tip->hide();
    d->tip = tip;
    // Fills the new tip with the current value text at once.
    emitValueChanges(false);
}

// --- binding ---------------------------------------------------------------------------------------

void CDial::process(const quint8 *data, int kind, quint32 flags) { processBinding(data, kind, flags); }

void CDial::alertedOffGuiThread(int kind, quint32 flags)
{
    // Off the GUI thread only a refresh with flags 1 is counted. applyValue later turns the count
    // into one emission.
    if (kind == kRefresh && flags == 1)
        InterlockedExchangeAdd(&d->pendingEmits, 1);
}

void CDial::applyRange(int minimum, int maximum) { setRange(minimum, maximum); }

void CDial::applyValue(int newValue, int, quint32 flags)
{
    // setValue would not report an equal value, so an unchanged value is re-emitted only for
    // fxValueTransform or a pending alt-mode switch.
    if (newValue == value()) {
        if (d->fxValueTransform || d->reemitPending) {
            d->reemitPending = false;
            valueChange();
        }
    } else {
        // A changed value runs through sliderChange, which stores and emits it.
        setValue(newValue);
    }
    // Adding 0 reads the counter atomically; InterlockedExchangeAdd returns the value it held
    // before the add.
    const std::int32_t pending = InterlockedExchangeAdd(&d->pendingEmits, 0);
    if (flags == 1 || pending > 0) {
        emitValueChanges(false);
        // Subtracting exactly what was read keeps any counts that arrived in between for the next
        // call.
        InterlockedExchangeAdd(&d->pendingEmits, -pending);
    }
}

int CDial::changeMemApiValue()
{
    if (!isBound())
        return value();
    // Writes the dial's value with every dirty flag and kPostSend, then reads it back. The signals
    // therefore carry what the memory kept.
    m_memAPI->MAPI_setIndParam(element, param, channel, value(), m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    return m_memAPI->MAPI_getIndParam(element, param, channel, false);
}

void CDial::emitValueChanges(bool write) { emitValueChangesNow(write, false); }

void CDial::triggerEmitValueChanged(bool write)
{
    if (NS_Utilities::mainThreadRunning())
        emitValueChanges(write);
}

void CDial::deferredEmit(QObject *target)
{
    // The posted callback is static; qobject_cast guards the target type. deferred = true makes a
    // still-blocked dial drop it instead of posting again.
    if (auto *dial = qobject_cast<CDial *>(target))
        dial->emitValueChangesNow(false, true);
}

void CDial::emitValueChangesNow(bool write, bool deferred)
{
    if (!isBound())
        return;
    // Only a write with m_silent at 0 stores the value; otherwise the dial's own value is shown.
    int shown = write && m_silent == 0 ? changeMemApiValue() : value();
    if (signalsBlocked()) {
        // Still blocked when the posted call runs: dropped, so that it cannot post itself forever.
        if (!deferred)
            TMarshallEvent::post(new TMarshallEvent(this, &CDial::deferredEmit));
        return;
    }
    emit memoryAPIValueChange(shown);
    // For tables ≥ 0 with a negative minimum the lookup gets the offset from the minimum: minimum
    // −10 and value −3 give 7. The 64-bit clamp keeps the result an int.
    if (d->tableId >= 0 && minimum() < 0)
        shown = int(std::clamp<std::int64_t>(std::int64_t(shown) - minimum(), INT32_MIN, INT32_MAX));
    QString text;
    QPixmap pixmap;
    if (d->altMode)
        text = value() == minimum() ? QStringLiteral("OFF") : QStringLiteral("ON");
    else
        valueText(d->tableId, shown, d->tableId == -3 && maximum() == 5 ? 1 : 0, &text, &pixmap);
    // A table that yields a pixmap sends no text, and the tip keeps its old text.
    if (pixmap.isNull()) {
        emit textualValueChange(text);
        if (d->tip) {
            const QFontMetrics metrics(d->tip->font());
            // The tip is sized to the text plus a 2-pixel margin each way.
            d->tip->resize(metrics.horizontalAdvance(text) + 2, metrics.height() + 2);
            d->tip->setText(text);
        }
    } else {
        emit pixmapValueChange(pixmap);
    }
    emit altAddressMode(value() == minimum());
    update();
}

// The value hook of QAbstractSlider: the user's change (and a refresh's, silently) goes through
// the memory first, so the signals carry what the memory kept.
void CDial::sliderChange(SliderChange change)
{
    // Any range other than the marker pair marks the range as set. Setting the marker again does
    // not clear it.
    if (change == SliderRangeChange
        && !(minimum() == kUnsetMinimum && maximum() == kUnsetMaximum))
        d->rangeSet = true;
    // Off the main thread even QDial's base handling is skipped.
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (change == SliderValueChange)
        triggerEmitValueChanged(true);
    QDial::sliderChange(change);
}

// The re-emission of an unchanged value.
void CDial::valueChange()
{
    triggerEmitValueChanged(true);
    update();
    emit valueChanged(value());
}

void CDial::acceptNum(double number)
{
    int converted = 0;
    // Nothing happens when the table cannot convert the number.
    if (valueForNumber(d->tableId, number, &converted))
        setValue(converted);
}

// --- keys and wheel --------------------------------------------------------------------------------

void CDial::setClampedValue(std::int64_t newValue)
{
    // The sum is taken in 64 bits, so value() + steps cannot overflow before the clamp to minimum
    // … maximum.
    setValue(int(std::clamp<std::int64_t>(newValue, minimum(), maximum())));
}

void CDial::stepBy(int steps)
{
    if (d->tableId != NS_Widgets::kTimeTableId) {
        setClampedValue(std::int64_t(value()) + steps);
        return;
    }
    std::int64_t moved = 0;
    // With no memory API, or when stepOnTimeGrid declines, the value stays as it is.
    if (m_memAPI && NS_Widgets::stepOnTimeGrid(value(), m_memAPI->MAPI_frequency(), steps, &moved))
        setClampedValue(moved);
}

void CDial::addLine() { stepBy(singleStep()); }
void CDial::subtractLine() { stepBy(-singleStep()); }
void CDial::addPage() { stepBy(pageStep()); }
void CDial::subtractPage() { stepBy(-pageStep()); }

void CDial::keyPressEvent(QKeyEvent *event)
{
    // Left and Down step down, Up and Right step up, and PageUp adds a page. Other keys go to
    // QDial unaccepted.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        subtractLine();
        break;
    case Qt::Key_Up:
    case Qt::Key_Right:
        addLine();
        break;
    case Qt::Key_PageUp:
        addPage();
        break;
    case Qt::Key_PageDown:
        subtractPage();
        break;
    default:
        QDial::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CDial::wheelEvent(QWheelEvent *event)
{
    // A wheel event outside the dial is ignored so that it can propagate to the parent.
    if (!rect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // One step per 120 units, vertical first: −240 gives −2. Integer division truncates a fine
    // 60-unit delta to 0.
    setClampedValue(std::int64_t(value()) + (delta.y() != 0 ? delta.y() : delta.x()) / 120);
    // After a wheel turn, focus goes to the enclosing IEditorExtensions widget when there is one.
    if (QWidget *editor = rootObjectOfClass<IEditorExtensions>(this))
        editor->setFocus();
    event->accept();
}

// --- mouse -----------------------------------------------------------------------------------------

void CDial::mousePressMoveStart(const QPointF &global)
{
    // The centre is taken in global coordinates to match globalPosition() in later moves.
    d->centre = QPointF(mapToGlobal(QPoint(0, 0)) + QPoint(width() / 2, height() / 2));
    const std::int64_t span = std::int64_t(maximum()) - minimum();
    // Maps the value onto −135° … 135°: a quarter of the range gives 67.5 − 135 = −67.5°. An unset
    // or empty range starts at −135°.
    const double degrees =
        d->rangeSet && span > 0 ? double(std::int64_t(value()) - minimum()) * 270.0 / double(span) - 135.0 : -135.0;
    d->angle = Radian(degrees);
    d->pointer = d->centre + unit(d->angle);
    d->last = global;
}

void CDial::mousePressEvent(QMouseEvent *event)
{
    // Only a plain left press starts a turn; Ctrl or Shift presses, and presses while one is
    // pending, are ignored.
    if (event->button() != Qt::LeftButton || (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        || d->pressPending) {
        event->ignore();
        return;
    }
    d->pressPending = true;
    mousePressMoveStart(event->globalPosition());
    emit dialPressed();
    event->accept();
}

bool CDial::mousePressEventInternal(QMouseEvent *event)
{
    // The drag begins only if the left button is still held at the first move.
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    d->dragging = true;
    mousePressMoveTrace(event->globalPosition());
    setValueFromAngle();
    emit dialPressed();
    return true;
}

void CDial::mouseMoveEventInternal(QMouseEvent *event)
{
    // Moves change the value only during a drag with the left button held.
    if (!d->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    mousePressMoveTrace(event->globalPosition());
    setValueFromAngle();
    emit dialMoved(value());
}

void CDial::mouseMoveEvent(QMouseEvent *event)
{
    // The first move after a press starts the drag.
    if (d->pressPending) {
        d->pressPending = false;
        mousePressEventInternal(event);
    }
    mouseMoveEventInternal(event);
    event->accept();
}

void CDial::mouseReleaseEvent(QMouseEvent *event)
{
    // A press released without moving still reports dialReleased.
    if (d->pressPending) {
        d->pressPending = false;
        emit dialReleased();
    } else if (event->button() == Qt::LeftButton && d->dragging) {
        d->dragging = false;
        emit dialReleased();
    }
    event->accept();
}

double CDial::mousePressMoveTrace(const QPointF &mouse)
{
    const QPointF &c = d->centre;
    // s1 gives the mouse's side of the line from last to the centre, which is the turning
    // direction. sK gives its side of the centre–pointer line. Opposite signs mean the move
    // crossed that line.
    const double s1 = cross(c - d->last, mouse - d->last);
    const double sK = cross(c - d->pointer, mouse - d->pointer);
    // The angle swept between last and the mouse as seen from the centre, 0 … π.
    const double sweep = CalcVectorAngle(d->last - c, mouse - c);
    if (s1 * sK >= 0.0) {
        d->last = mouse;
    } else {
        // The mouse crossed the line through the centre and the pointer: continue from where it
        // crossed the ray opposite the stop it is heading for.
        const double stop = s1 < 0.0 ? kMaximumStop : kMinimumStop;
        // A point 999.9 units out on the ray opposite the stop, so the segment test sees it as a
        // ray. For the 135° stop this ray lies at −45°.
        const QPointF far = c + 999.9 * unit(stop + kPi);
        QPointF crossing;
        d->last = CalcIntersection(d->last, mouse, c, far, &crossing) ? crossing : mouse;
    }
    // The knob does not turn on a crossing or on a jump of more than 135°. Otherwise it turns by
    // the sweep in the direction chosen by s1 and stops at the stops: 120° plus 30° gives 135°.
    if (!(s1 * sK < 0.0 || sweep > 3.0 * kPi / 4.0)) {
        d->angle = s1 >= 0.0 ? std::max(d->angle - sweep, kMinimumStop) : std::min(d->angle + sweep, kMaximumStop);
        d->pointer = c + unit(d->angle);
    }
    return Degree(d->angle);
}

void CDial::setValueFromAngle()
{
    if (!d->rangeSet)
        return; // nothing to turn yet
    const std::int64_t span = std::int64_t(maximum()) - minimum();
    // The inverse of mousePressMoveStart, with +0.5 to round. For range 0 … 100: 0° gives 135 ×
    // 100 / 270 + 0.5 = 50.5, which becomes 50, and −135° gives 0.
    const double offset = (Degree(d->angle) + 135.0) * double(span) / 270.0 + 0.5;
    setClampedValue(std::int64_t(minimum()) + std::int64_t(offset));
}

// --- tip and showing -------------------------------------------------------------------------------

void CDial::enterEvent(QEnterEvent *event)
{
    // The tip is shown and raised above its siblings only while the mouse is over the dial.
    if (d->tip) {
        d->tip->show();
        d->tip->raise();
    }
    QDial::enterEvent(event);
}

void CDial::leaveEvent(QEvent *event)
{
    if (d->tip)
        d->tip->hide();
    QDial::leaveEvent(event);
}

void CDial::showEvent(QShowEvent *event)
{
    {
        // The braces end the helper's scope before QDial::showEvent runs. Each show refreshes the
        // signals and the tip without storing the value.
        TMemSilentHelper silent(m_silent, kRefresh);
        emitValueChanges(false);
    }
    QDial::showEvent(event);
}
