// CSurround: the surround pan pad.
#include "widgets/controls/csurround.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/tboundcontrol.h"
#include "widgets/controls/tcombinedimage.h"

#include <QtCore/QDataStream>
#include <QtCore/QTimerEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// A trail point is added on every fourth reported move while m_countdown runs down from this
// value.
constexpr int kTrailSpacing = 4; // moves between two trail points

int clampLogical(int v) { return std::clamp(v, -CSurround::kLimit, CSurround::kLimit); }

} // namespace

CSurround::CSurround(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The control paints every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

CSurround::~CSurround()
{
    unbindControl();
    m_trailTimer.stop();
}

QSize CSurround::sizeHint() const
{
    // After polish the size is fixed, so the current size is the hint; before polish it is the
    // background's cell size, or 63 × 63 without a background.
    if (m_polished)
        return size();
    const QSize pad = m_bgnd.isNull() ? QSize(63, 63) : NS_Utilities::cellSize(m_bgnd, QSize(1, std::max(1, m_subImages)));
    return pad;
}

bool CSurround::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::Polish)
        polishSurround();
    return done;
}

void CSurround::polishSurround()
{
    if (m_polished)
        return;
    m_polished = true;
    // A frame count below 1 counts as one frame.
    const QSize pad = m_bgnd.isNull() ? QSize(63, 63) : NS_Utilities::cellSize(m_bgnd, QSize(1, std::max(1, m_subImages)));
    setFixedSize(pad);
    // Without a main pixmap the marker counts as 1 × 1 pixels.
    const QSize marker = m_main.isNull() ? QSize(1, 1) : m_main.deviceIndependentSize().toSize();
    m_halfWidth = marker.width() / 2;
    m_halfHeight = marker.height() / 2;
    // Example: a pad 63 wide with a marker 11 wide gives halfWidth 5, hRange 52 and hScale 127/52,
    // about 2.44 logical units per pixel.
    m_hRange = pad.width() - marker.width();
    m_vRange = pad.height() - marker.height();
    // An axis without room keeps scale 0: it maps every place to 0 and 0 to the centred place.
    m_hScale = m_hRange > 0 ? 127.0f / float(m_hRange) : 0.0f;
    m_vScale = m_vRange > 0 ? 127.0f / float(m_vRange) : 0.0f;
}

bool CSurround::getXYMemIndex(short &x, short &y) const
{
    if (!memAPIReady())
        return false;
    // FxSurr reads its two parameters from param and the one after it; any other kind uses the
    // fixed surround indices.
    if (m_kind == FxSurr) {
        x = param;
        y = short(param + 1);
    } else {
        x = kSurroundX;
        y = kSurroundY;
    }
    return true;
}

QPoint CSurround::translateToUIspace(QPoint logical) const
{
    // Example: with hScale 127/52, logical 127 maps to about 52 pixels, the full range on that
    // axis.
    const int dx = m_hScale > 0.0f ? int(float(logical.x()) / m_hScale) : 0;
    const int dy = m_vScale > 0.0f ? int(float(logical.y()) / m_vScale) : 0;
    return {dx, dy};
}

QPoint CSurround::translateFromUIspace(const float &fx, const float &fy) const
{
    // Truncation toward zero; the scales are finite (0 for an axis without room).
    return {clampLogical(int(fx * m_hScale)), clampLogical(int(fy * m_vScale))};
}

QPoint CSurround::calcOrigin(int i) const
{
    const QPoint d = translateToUIspace(m_points.value(i));
    // Adding half of each range puts logical (0, 0) at the marker's top-left position for the
    // pad's centre.
    return {d.x() + m_hRange / 2, d.y() + m_vRange / 2};
}

QPoint CSurround::scrnPos2LogicalPos(const QPoint &p) const
{
    if (m_bgnd.isNull())
        return {0, 0};
    // An axis without room (range 0 or less) clamps to 0, never to an inverted interval.
    const int x = std::clamp(p.x() - m_halfWidth, 0, std::max(m_hRange, 0));
    const int y = std::clamp(p.y() - m_halfHeight, 0, std::max(m_vRange, 0));
    const float fx = float(x) - float(m_hRange) * 0.5f;
    const float fy = float(y) - float(m_vRange) * 0.5f;
    return translateFromUIspace(fx, fy);
}

QString CSurround::positionText(QPoint logical)
{
    // Example: (−20, 35) gives "L20 R35", and (0, 0) gives "C C".
    const auto side = [](int v, char below, char above) { return v < 0 ? below : v > 0 ? above : 'C'; };
    const auto distance = [](int v) { return v == 0 ? QString() : QString::number(std::abs(v)); };
    return QStringLiteral("%1%2 %3%4")
        .arg(QChar::fromLatin1(side(logical.x(), 'L', 'R')))
        .arg(distance(logical.x()))
        .arg(QChar::fromLatin1(side(logical.y(), 'F', 'R')))
        .arg(distance(logical.y()));
}

// --- binding --------------------------------------------------------------------------------------------

void CSurround::connectMemAPI()
{
    if (!isBound())
        return;
    short x = 0;
    short y = 0;
    getXYMemIndex(x, y);
    {
        // The keys change within a TMemSilentHelper scope on m_silent; writePosition does not
        // write while m_silent is nonzero.
        TMemSilentHelper silent(m_silent, 0);
        unregisterObserverKeys();
        registerObserverKey(IMemAPI::observerKey(element, x, channel));
        registerObserverKey(IMemAPI::observerKey(element, y, channel));
    }
    // An immediate refresh reads the current values, so the pad matches the memory as soon as it
    // is bound.
    process(nullptr, kRefresh, 0);
}

void CSurround::process(const quint8 *data, int kind, quint32)
{
    if (!m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    short px = 0;
    short py = 0;
    if (!getXYMemIndex(px, py))
        return;
    IMemAPI &api = *m_memAPI;
    const unsigned int flags = api.MAPI_dirtyAllFlags();
    // A default, paste or copy runs each parameter through parameterAction; a default always
    // writes its result, while a paste or copy writes only when parameterAction reports the value
    // taken.
    if (kind == kDefault || kind == kPaste || kind == kCopy) {
        // Both parameters, x first: a default writes both, a paste each one its record names, a
        // copy records both.
        for (const short p : {px, py}) {
            bool taken = false;
            const TParamInfo at = TParamInfoWriter(*this, api.MAPI_getIndParam(element, p, channel, false), nullptr, p);
            const int value = NS_Widgets::parameterAction(api, kind, at, data, &taken);
            if (kind == kDefault || taken)
                api.MAPI_setIndParam(element, p, channel, value, flags, IMemAPI::kPostSend);
        }
        return;
    }
    const int vx = api.MAPI_getIndParam(element, px, channel, false);
    const int vy = api.MAPI_getIndParam(element, py, channel, false);
    // Values from memory are taken as they are.
    const QPoint read = m_kind == FxSurr ? QPoint(vx - kLimit, vy - kLimit) : QPoint(vx, -vy);
    // An unchanged point emits nothing and repaints nothing.
    if (read == m_points[0])
        return;
    m_points[0] = read;
    // The new point is reported inside a silent scope, so reporting a value read from memory does
    // not write it back.
    reportSilently();
    update();
}

void CSurround::writePosition()
{
    short px = 0;
    short py = 0;
    if (m_silent != 0 || !m_memAPI || !getXYMemIndex(px, py))
        return;
    const QPoint p = m_points[0];
    // This reverses the mapping used when reading: for FxSurr, the point (−10, 5) is written as
    // −10 + kLimit and 5 + kLimit.
    const int vx = m_kind == FxSurr ? p.x() + kLimit : p.x();
    const int vy = m_kind == FxSurr ? p.y() + kLimit : -p.y();
    IMemAPI &api = *m_memAPI;
    const unsigned int flags = api.MAPI_dirtyAllFlags();
    // The memory stays locked and notifications stay suspended across both writes.
    api.MAPI_lock(true);
    api.MAPI_suspendNotifications(true);
    api.MAPI_setIndParam(element, px, channel, vx, flags, IMemAPI::kPostSend);
    api.MAPI_setIndParam(element, py, channel, vy, flags, IMemAPI::kPostSend);
    api.MAPI_suspendNotifications(false);
    // Both are written before anyone is told: the worker never sees only one of them.
    MemAPITask *task = api.MAPI_memApiTaskObject();
    if (task && !IMemAPI::MAPI_isTrue(api.MAPI_blocked())) {
        task->alertProxy(element, px, channel);
        task->alertProxy(element, py, channel);
        task->alert();
    }
    api.MAPI_lock(false);
}

// --- writing and reporting ------------------------------------------------------------------------------

void CSurround::emitValueChanged(bool trail)
{
    // The position is written before the signals go out; while signals are blocked, the signals
    // are posted as a TMarshallEvent instead of being emitted here.
    writePosition();
    if (signalsBlocked())
        TMarshallEvent::post(new TMarshallEvent(this, &CSurround::emitSignals_bridge));
    else
        emitSignals_bridge(this);
    // Only moves with trail set, made while the widget is enabled, add to the trail.
    if (!trail || !isEnabled())
        return;
    // Slot 0 is the current point and slots 1 … m_trailCount hold the trail. Once the trail holds
    // m_maxGhosts points, the oldest, slot 1, is removed and an empty point is appended, so the
    // list keeps m_maxGhosts + 1 entries.
    if (m_maxGhosts > 0 && --m_countdown <= 0) {
        if (m_trailCount >= m_maxGhosts) {
            m_points.remove(1);
            m_points.append(QPoint());
            --m_trailCount;
        }
        m_points[m_trailCount + 1] = m_points[0];
        m_countdown = kTrailSpacing;
        // The fade timer starts only when the first trail point appears.
        if (++m_trailCount == 1)
            m_trailTimer.start(m_interval, this);
    }
    update();
}

void CSurround::emitSignals_bridge(QObject *control)
{
    // The bridge takes a QObject so it can be posted as a TMarshallEvent; an object of any other
    // type is ignored.
    auto *self = qobject_cast<CSurround *>(control);
    if (!self)
        return;
    QString text;
    // While disabled, positionChange is not emitted and the text is empty.
    if (self->isEnabled()) {
        text = positionText(self->m_points[0]);
        emit self->positionChange(self->m_points[0]);
    }
    emit self->textualPositionChange(text);
}

void CSurround::reportSilently()
{
    TMemSilentHelper silent(m_silent, 0);
    emitValueChanged(false);
}

void CSurround::moveTo(const QPoint &logical, bool trail)
{
    if (logical == m_points[0])
        return;
    m_points[0] = logical;
    emitValueChanged(trail);
}

void CSurround::setXY(int x, int y) { moveTo(QPoint(x, y), true); }

// --- trail, mouse, painting -----------------------------------------------------------------------------

void CSurround::timerEvent(QTimerEvent *event)
{
    // Timers other than the trail timer go to the base class.
    if (event->timerId() != m_trailTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // After a move that added a point, the next tick only zeroes the countdown; each later tick
    // with no new point drops the oldest one, and the timer stops when the trail is empty.
    if (m_trailCount > 0 && m_countdown <= 0) {
        m_points.remove(1);
        m_points.append(QPoint());
        if (--m_trailCount == 0)
            m_trailTimer.stop();
        update();
    }
    m_countdown = 0;
}

void CSurround::mousePressEvent(QMouseEvent *event)
{
    // A press starts a drag only when it lands on the marker at its current place; the countdown
    // reset delays the first trail point by four moves.
    if (!m_dragging && event->button() == Qt::LeftButton && !m_main.isNull()) {
        const QRect marker(calcOrigin(0), m_main.deviceIndependentSize().toSize());
        m_dragging = marker.contains(event->position().toPoint());
        m_countdown = kTrailSpacing;
    }
    QWidget::mousePressEvent(event);
}

void CSurround::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        moveTo(scrnPos2LogicalPos(event->position().toPoint()), true);
    QWidget::mouseMoveEvent(event);
}

void CSurround::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        // The release moves the marker to the release point once more before the drag ends.
        m_dragging = false;
        moveTo(scrnPos2LogicalPos(event->position().toPoint()), true);
    }
    QWidget::mouseReleaseEvent(event);
}

void CSurround::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int frames = std::max(1, m_subImages);
    // The background image is split into 1 × frames cells, and the cell chosen depends on whether
    // the widget is enabled.
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, isEnabled() ? 0 : 1), m_bgnd, QSize(1, frames));
    if (!isEnabled() || m_main.isNull())
        return;
    // The OR raster operation needs a raster paint engine; elsewhere the marker is drawn plainly.
    if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    // The current marker and each trail point are drawn with the same pixmap.
    for (int i = 0; i <= m_trailCount; ++i)
        painter.drawPixmap(calcOrigin(i), m_main);
}

void CSurround::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the widget emits the current position again, so connected labels match it.
    reportSilently();
}

void CSurround::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // An enable change emits the position again, which sends empty text while the widget is
        // disabled.
        reportSilently();
        update();
    }
}

// --- properties -----------------------------------------------------------------------------------------

void CSurround::setPixmapBgnd(const QPixmap &pixmap)
{
    m_bgnd = pixmap;
    NS_Utilities::geometry_change(this);
}

void CSurround::setPixmapMain(const QPixmap &pixmap)
{
    m_main = pixmap;
    NS_Utilities::geometry_change(this);
}

void CSurround::setPixmapGhst(const QPixmap &pixmap)
{
    m_ghost = pixmap;
    NS_Utilities::geometry_change(this);
}

void CSurround::setGhosts(int count)
{
    // Counts outside 1 … kMaxGhosts, or equal to the current count, are ignored. Otherwise the
    // list is rebuilt with every point at (0, 0), which clears the trail and also puts the current
    // point at the centre.
    if (count < 1 || count > kMaxGhosts || count == m_maxGhosts)
        return;
    m_maxGhosts = count;
    m_points = QList<QPoint>(count + 1, QPoint(0, 0));
    m_trailCount = 0;
    m_trailTimer.stop();
}

void CSurround::setInterval(int ms)
{
    // Intervals outside 1–255 ms are ignored.
    if (ms >= 1 && ms <= 255)
        m_interval = ms;
}

void CSurround::setSurroundKind(const surrKind kind)
{
    // Kinds other than the two known ones are ignored.
    if (kind != InChSurr && kind != FxSurr)
        return;
    m_kind = kind;
    NS_Utilities::geometry_change(this);
}

void CSurround::setnSubImages(int count)
{
    m_subImages = count;
    NS_Utilities::geometry_change(this);
}
