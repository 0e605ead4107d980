// COnOffButton: frames, polish and sharing, value to state, state to value, mouse and pressed look.
#include "widgets/controls/conoffbutton.h"

#include "widgets/controls/tcombinedimage.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QDataStream>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

// The button starts with its own record. `m_rec` points at it until polish may swap it for a
// shared one.
COnOffButton::COnOffButton(QWidget *parent, const char *name)
    : QPushButton(parent), m_own(std::make_unique<COnOffButton_PD>())
{
    m_rec = m_own.get();
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The button must be checkable so that toggled fires and reaches handleStateChanged through
    // the connection below.
    setCheckable(true);
    m_defaultKind = 0;
    // The connection is kept so that disconnectAutomaticObserver can cut it later.
    m_automatic = connect(this, &QAbstractButton::toggled, this, &COnOffButton::toggledByButton);
}

// The binding is undone while the members it may use still exist.
COnOffButton::~COnOffButton() { unbindControl(); }

QString COnOffButton::cacheKeyFor(const QString &objectName)
{
    // Prefixed, so that a display or another control of the same object name in the same window
    // never gets this class's record.
    return QStringLiteral("COnOffButton/") + objectName;
}

// Every setter writes through `m_rec`. After sharing, a setter changes the record of all equally
// named buttons.
COnOffButton::COnOffButton_PD &COnOffButton::rec() { return *m_rec; }
const COnOffButton::COnOffButton_PD &COnOffButton::record() const { return *m_rec; }

// --- properties ---------------------------------------------------------------------------------

bool COnOffButton::disableAutoHide() const { return m_rec->disableAutoHide; }
bool COnOffButton::invertedLogic() const { return m_rec->invertedLogic; }
int COnOffButton::boolClipValue() const { return m_rec->clipValue; }
bool COnOffButton::hasOffState() const { return m_rec->hasOffState; }
bool COnOffButton::hasDisableImage() const { return m_rec->hasDisableImage; }
bool COnOffButton::useTrackingImage() const { return m_rec->useTrackingImage; }
COnOffButton::TOnOffStateTrigger COnOffButton::offStateTrigger() const { return m_rec->offTrigger; }
COnOffButton::TOnOffStateTrigger COnOffButton::onStateTrigger() const { return m_rec->onTrigger; }
QPixmap COnOffButton::combinedImage() const { return m_rec->combinedImage; }
int COnOffButton::nSubImages() const { return m_rec->subImages; }
int COnOffButton::nImageCategories() const { return m_rec->imageCategories; }
bool COnOffButton::imagesSwapped() const { return m_rec->imagesSwapped; }
// A clip value of 0 gives 1, and a clip value of 5 gives 4.
int COnOffButton::onValue() const { return m_rec->clipValue == 0 ? 1 : m_rec->clipValue - 1; }

void COnOffButton::setInvertedLogic(bool on) { rec().invertedLogic = on; }
void COnOffButton::setBoolClipValue(int clipValue) { rec().clipValue = clipValue; }
void COnOffButton::setHasOffState(bool on) { rec().hasOffState = on; }
void COnOffButton::setDisableAutoHide(bool disable) { rec().disableAutoHide = disable; }
void COnOffButton::setOnStateTrigger(TOnOffStateTrigger trigger)
{
    // Only the two enumerators are stored. A value such as 7 written by a form leaves the trigger
    // unchanged.
    if (trigger == buttonRelease || trigger == buttonPush)
        rec().onTrigger = trigger;
}

void COnOffButton::setOffStateTrigger(TOnOffStateTrigger trigger)
{
    if (trigger == buttonRelease || trigger == buttonPush)
        rec().offTrigger = trigger;
}
void COnOffButton::setimagesSwapped(bool swapped) { rec().imagesSwapped = swapped; }
void COnOffButton::setPixmap(const QPixmap &pixmap) { m_pixmap = pixmap; }

void COnOffButton::setDisabledUI(bool disabled)
{
    TMemProxy::setDisabledUI(disabled);
    updateErasePixmap();
}

void COnOffButton::setHasDisableImage(bool on)
{
    rec().hasDisableImage = on;
    m_repaint = true;
}

void COnOffButton::setUseTrackingImage(bool on)
{
    rec().useTrackingImage = on;
    m_repaint = true;
}

void COnOffButton::setCombinedImage(const QPixmap &image)
{
    m_repaint = true;
    rec().combinedImage = image;
    NS_Utilities::geometry_change(this);
}

void COnOffButton::setnSubImages(int count)
{
    m_repaint = true;
    // The count is clamped into the record's byte: 300 becomes 255 and −1 becomes 0.
    rec().subImages = std::uint8_t(std::clamp(count, 0, 255));
}

void COnOffButton::setnImageCategories(int count)
{
    m_repaint = true;
    rec().imageCategories = std::uint8_t(std::clamp(count, 0, 255));
}

void COnOffButton::setSelectionObject(CSimpleNotifier *notifier) { m_selection = notifier; }

void COnOffButton::setCurrentImage(int column)
{
    // A column outside 0 … imageCategories − 1 changes nothing, neither the column nor the frames.
    if (column < 0 || column >= m_rec->imageCategories)
        return;
    m_category = std::uint16_t(column);
    reloadImage();
    updateErasePixmap();
}

// --- polish and frames ----------------------------------------------------------------------------

bool COnOffButton::event(QEvent *event)
{
    // The base class handles the event first, and the button's own polish follows it.
    const bool result = QPushButton::event(event);
    if (event->type() == QEvent::Polish)
        polishButton();
    return result;
}

void COnOffButton::polishButton()
{
    // Polish can come more than once, but the record is shared and cut only the first time.
    if (m_polished)
        return;
    m_polished = true;
    const QString name = objectName();
    // Only a button that still owns its record, has an object name and uses a single-column image
    // can share.
    if (m_own && !name.isEmpty() && m_own->imageCategories == 1) {
        if (TCacheServer *server = TCacheServer::findFor(this)) {
            // The first button of this name stores its record; later ones get that record and
            // theirs is deleted by the server.
            m_shared = TCachedDataRef::adopt(server->insert(cacheKeyFor(name), m_own.release()));
            // From here on `m_rec` may be the record of another button, holding that button's
            // settings and frames.
            m_rec = m_shared.as<COnOffButton_PD>();
        }
    }
    // A record that stayed private gets an empty cache key.
    if (m_own)
        m_own->setCacheKey(QString());
    reloadImage();
    updateErasePixmap();
}

void COnOffButton::reloadImage()
{
    COnOffButton_PD &r = rec();
    // Another button of the window cut the shared frames already: this one keeps its size.
    if (r.subImages == 0 || r.refCount() > 1 || r.combinedImage.isNull())
        return;
    TCombinedImage strip;
    strip.setPixmap(r.combinedImage);
    // The strip has one column per image category and one row per sub-image.
    strip.setColumns(r.imageCategories);
    strip.setRows(r.subImages);
    const QSize frame = strip.frameSize();
    if (frame.isEmpty())
        return;
    // Sizes in logical pixels; the frames keep the finer of the two images' device-pixel ratios.
    QSize canvas = frame;
    // A background pixmap larger than the frame enlarges the canvas, and the button takes that
    // fixed size.
    if (!m_pixmap.isNull())
        canvas = canvas.expandedTo(NS_Utilities::cellSize(m_pixmap, QSize(1, 1)));
    setFixedSize(canvas);
    // A 2.0 image over a 1.0 pixmap gives frames with ratio 2.0.
    const qreal ratio = std::max(r.combinedImage.devicePixelRatio(), m_pixmap.isNull() ? 1.0 : m_pixmap.devicePixelRatio());
    QPixmap base = NS_Utilities::createPixmap(canvas, ratio);
    base.fill(Qt::transparent);
    if (!m_pixmap.isNull()) {
        QPainter painter(&base);
        painter.drawPixmap(0, 0, m_pixmap);
    }
    // The frame is centred. A 40×20 canvas with a 30×10 frame draws at (5, 5).
    const QPoint at((canvas.width() - frame.width()) / 2, (canvas.height() - frame.height()) / 2);
    // Each cut copies the background canvas and draws the cell of the current column and the given
    // row onto it. An empty cell leaves only the background.
    const auto cut = [&](int row) {
        QPixmap result = base.copy();
        result.setDevicePixelRatio(ratio);
        const QPixmap cell = strip.frame(m_category, row);
        if (!cell.isNull()) {
            QPainter painter(&result);
            painter.drawPixmap(at, cell);
        }
        return result;
    };
    const int rows = r.subImages;
    r.onFrame = cut(0);
    // With a single row, the off frame is the background alone.
    r.offFrame = rows > 1 ? cut(1) : base;
    // With one or two rows, the pressed frame reuses the frame that imagesSwapped shows as on.
    if (rows < 3)
        r.trackingFrame = r.imagesSwapped ? r.offFrame : r.onFrame;
    else
        r.trackingFrame = cut(2);
    // The last row is the disabled frame. With three rows and hasDisableImage, row 2 serves as
    // both the pressed and the disabled frame.
    r.disabledFrame = (r.hasDisableImage || rows == 4) ? cut(rows - 1) : r.onFrame;
    // Once a single-column image is released, later calls return early at the null-image check, so
    // those frames are never cut again.
    if (r.imageCategories <= 1)
        r.combinedImage = QPixmap();
}

// --- look -------------------------------------------------------------------------------------------

QPixmap COnOffButton::staticPixmap()
{
    const COnOffButton_PD &r = rec();
    const QPixmap &on = r.imagesSwapped ? r.offFrame : r.onFrame;
    const QPixmap &off = r.imagesSwapped ? r.onFrame : r.offFrame;
    // Blinking takes precedence over the disabled and pressed looks.
    if (!m_pressed && blinkingMode()) {
        bool phase = false;
        if (m_memAPI)
            m_memAPI->MAPI_blinkingTimer(&phase);
        return phase ? on : off;
    }
    if (!isEnabled() && !r.disabledFrame.isNull())
        return r.disabledFrame;
    if (m_pressed && r.useTrackingImage)
        return r.trackingFrame;
    return isChecked() ? on : off;
}

void COnOffButton::repaintScreenPrimitive(QPainter &painter)
{
    const COnOffButton_PD &r = rec();
    // Disabled without a disable image: the current state's frame is drawn in grey, whatever
    // staticPixmap would pick.
    if (!r.hasDisableImage && !isEnabled()) {
        const QPixmap &on = r.imagesSwapped ? r.offFrame : r.onFrame;
        const QPixmap &off = r.imagesSwapped ? r.onFrame : r.offFrame;
        const QPixmap &state = isChecked() ? on : off;
        if (!state.isNull())
            painter.drawImage(0, 0, NS_Utilities::dimmedGrey(state));
        return;
    }
    const QPixmap frame = staticPixmap();
    if (!frame.isNull())
        painter.drawPixmap(0, 0, frame);
}

void COnOffButton::updateErasePixmap(QPixmap *)
{
    // The face is drawn off screen, and update only schedules the paint that shows it.
    m_face = renderOffscreen(this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    update();
}

void COnOffButton::paintEvent(QPaintEvent *)
{
    // The face is rebuilt when it is marked stale, when it is missing, or whenever the button is
    // not checkable.
    if (m_repaint || !isCheckable() || m_face.isNull()) {
        m_repaint = false;
        m_face = renderOffscreen(this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    }
    if (m_face.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_face);
}

void COnOffButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // A change of enabled state switches between the disabled and the normal looks, and repaint
    // shows it at once.
    if (event->type() == QEvent::EnabledChange) {
        updateErasePixmap();
        repaint();
    }
}

// --- value to state ---------------------------------------------------------------------------------

bool COnOffButton::isOnValue(int value) const { return (value == onValue()) != m_rec->invertedLogic; }

int COnOffButton::currentValue(int fallback) const
{
    if (CSimpleNotifier *selection = m_selection)
        return selection->getValue();
    return readValue(fallback);
}

void COnOffButton::process(const quint8 *data, int kind, quint32 flags)
{
    CSimpleNotifier *selection = m_selection;
    // Kind −1 always passes. Other kinds need a selection object or a binding to read from.
    if (kind != -1 && !selection && !isBound())
        return;
    // Off the main thread nothing is read here. The button is handed to MAPI_postObserverEvent and
    // the call returns.
    if (!NS_Utilities::mainThreadRunning()) {
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    int value = 0;
    if (kind == -1) {
        // For kind −1, `flags` carries the value and is then cleared, so applyValue does not force
        // a face rebuild.
        value = int(flags);
        flags = 0;
    } else {
        if (!selection)
            setWidgetShowState(this);
        value = selection ? selection->getValue() : m_memAPI->MAPI_getIndParam(element, param, channel, false);
        // The parameter action runs against whichever proxy supplied the value, the selection
        // object or the button itself.
        TMemProxy *source = selection ? static_cast<TMemProxy *>(selection) : this;
        IMemAPI *api = source->memAPI();
        if (api && source->memAPIReady())
            value = NS_Widgets::parameterAction(*api, kind, TParamInfoWriter(*source, value, nullptr), data);
    }
    // Kinds from kCopy upward never change the state.
    if (kind < kCopy)
        applyValue(value, kind, flags);
}

// With onValue 4, a value of 4 reads as on and any other value as off; inverted logic reverses
// this.
void COnOffButton::applyValue(int value, int kind, quint32 flags) { handleProcessChange(kind, isOnValue(value), flags != 0); }

void COnOffButton::setNonBoolValue(int value) { process(nullptr, -1, quint32(value)); }

void COnOffButton::handleProcessChange(int kind, bool on, bool force)
{
    if (kind >= kCopy)
        return;
    // setChecked below emits toggled and reaches handleStateChanged. That call writes only while
    // `m_silent` is 0, and this helper, scoped to this call, sets `m_silent` according to the
    // kind.
    TMemSilentHelper silent(m_silent, kind);
    // A face that has never been built is always built now, even without a change of state.
    if (m_face.isNull())
        force = true;
    if (on != isChecked()) {
        m_repaint = true;
        setChecked(on);
    }
    if (force)
        updateErasePixmap();
}

// --- state to value ---------------------------------------------------------------------------------

void COnOffButton::toggledByButton(bool checked) { handleStateChanged(checked ? kOn : kOff); }

void COnOffButton::disconnectAutomaticObserver()
{
    disconnect(m_automatic);
    m_automatic = {};
}

void COnOffButton::handleStateChanged(int state)
{
    // Off the main thread neither the memory nor the look changes.
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (m_memAPI) {
        const COnOffButton_PD &r = rec();
        // With clip value 5, kOn writes 4 and kOff writes 0. With inverted logic, kOn writes 0 and
        // kOff writes 4.
        int written = state == kOn ? onValue() : 0;
        if (r.invertedLogic)
            written = written == 0 ? onValue() : 0;
        // A button with a clip value and no off state only ever selects its own value.
        const bool onlySelects = state != kOn && written == 0 && r.clipValue != 0 && !r.hasOffState;
        // A silent change, such as a refresh shown through handleProcessChange, writes nothing.
        if (m_silent == 0 && !onlySelects) {
            // The own address takes the value when it is ready. Otherwise the selection notifier,
            // if one is set, receives it.
            if (memAPIReady())
                m_memAPI->MAPI_setIndParam(element, param, channel, written, m_memAPI->MAPI_dirtyAllFlags(),
                                           IMemAPI::kPostSend);
            else if (CSimpleNotifier *selection = m_selection)
                selection->setValue(written);
        }
    }
    // The look follows the state whether or not anything was written.
    m_repaint = true;
    updateErasePixmap();
}

// --- mouse --------------------------------------------------------------------------------------------

COnOffButton::TOnOffStateTrigger COnOffButton::transitionTrigger() const
{
    // A checked button uses the off trigger, because its next transition turns it off.
    return isChecked() ? m_rec->offTrigger : m_rec->onTrigger;
}

bool COnOffButton::setClicked(bool pressed)
{
    m_repaint = true;
    // Callers learn whether the button was already pressed before this call.
    return std::exchange(m_pressed, pressed);
}

void COnOffButton::clickDelayDone()
{
    // Clearing the pressed flag first lets staticPixmap choose the on or off frame again.
    m_pressed = false;
    updateErasePixmap();
}

bool COnOffButton::hitButton(const QPoint &pos) const
{
    if (!QPushButton::hitButton(pos))
        return false;
    const COnOffButton_PD &r = *m_rec;
    // A button that only selects its own value cannot be clicked off.
    if (r.clipValue != 0 && !r.hasOffState && m_memAPI && (m_selection || memAPIReady())
        && currentValue(0) == r.clipValue - 1)
        return false;
    return true;
}

void COnOffButton::mousePressEvent(QMouseEvent *event)
{
    m_repaint = true;
    // Presses are dropped while the UI is disabled, while a press is still in progress, or when
    // any button other than the left is used.
    if (disabledUI() || m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // With a push trigger, the base class gets press and release together, so it toggles at the
    // press. The pressed look is ended before that.
    if (transitionTrigger() == buttonPush) {
        // The state changes at the press.
        clickDelayDone();
        QPushButton::mousePressEvent(event);
        m_repaint = true;
        QPushButton::mouseReleaseEvent(event);
    } else {
        QPushButton::mousePressEvent(event);
    }
}

void COnOffButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_repaint = true;
    // Without a pressed frame there is no pressed look to hold, so it ends at once.
    if (disabledUI() || m_rec->trackingFrame.isNull()) {
        m_pressed = false;
    } else if (transitionTrigger() == buttonPush) {
        clickDelayDone();
    } else {
        // The timer is created once and restarted on every release, so the pressed look ends
        // kClickDelayMs after the latest release.
        if (!m_clickTimer) {
            m_clickTimer = new QTimer(this);
            m_clickTimer->setObjectName(QStringLiteral("clickDelayTimer"));
            m_clickTimer->setSingleShot(true);
            m_clickTimer->setInterval(kClickDelayMs);
            connect(m_clickTimer, &QTimer::timeout, this, &COnOffButton::clickDelayDone);
        }
        m_clickTimer->start();
    }
    // With a release trigger, the base class toggles here, which is why the pressed look is held
    // by the timer instead.
    QPushButton::mouseReleaseEvent(event);
}

// --- binding --------------------------------------------------------------------------------------------

void COnOffButton::connectMemAPI()
{
    // Without the connected flag, nothing is connected.
    if (!isConnected())
        return;
    TBoundControl::connectMemAPI();
}
