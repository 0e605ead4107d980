// CCompositeAux and CAuxChild: children and their addresses, layers, off-screen drawing and the mouse.
#include "widgets/controls/ccompositeaux.h"

#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"

#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/tboundcontrol.h"
#include "widgets/controls/tcombinedimage.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// The template with its lowest "%n" replaced; a text without one stays as it is.
QString fillTemplate(const QString &text, const QString &value)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    // QString::arg fills the lowest-numbered marker: "Aux%1" with "3" gives "Aux3". The contains
    // check keeps text without a marker away from arg.
    return text.contains(placeholder) ? text.arg(value) : text;
}

} // namespace

// --- CAuxChild ---------------------------------------------------------------------------------

CAuxChild::CAuxChild(CCompositeAux *composite) : QObject(composite) { setNumDefaultKind(2); }

CAuxChild::~CAuxChild() { unregisterObserverKeys(); }

// Null when the parent is not a CCompositeAux; the address and geometry helpers then act as if no
// composite were there.
CCompositeAux *CAuxChild::composite() const { return qobject_cast<CCompositeAux *>(parent()); }

IMemAPI::TSingleBaseAddress CAuxChild::onOffAddress() const
{
    IMemAPI::TSingleBaseAddress a;
    const CCompositeAux *c = composite();
    const bool inputs = c && c->addrMode() == CCompositeAux::eInputs;
    // Level at element 40, param 12, channel 3: eInputs gives (40, 10, 3), any other mode or no
    // composite gives (38, 0, 3).
    a.element = inputs ? element : std::int16_t(element - 2);
    a.param = inputs ? std::int16_t(param - 2) : std::int16_t(0);
    a.channel = channel;
    return a;
}

IMemAPI::TSingleBaseAddress CAuxChild::positionAddress() const
{
    IMemAPI::TSingleBaseAddress a;
    const CCompositeAux *c = composite();
    const bool inputs = c && c->addrMode() == CCompositeAux::eInputs;
    // For the same level (40, 12, 3): eInputs gives (40, 11, 3), otherwise (39, 0, 3).
    a.element = inputs ? element : std::int16_t(element - 1);
    a.param = inputs ? std::int16_t(param - 1) : std::int16_t(0);
    a.channel = channel;
    return a;
}

void CAuxChild::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silent, 0);
    // Dropping the earlier keys first keeps a repeated connect from registering the same three
    // keys twice.
    unregisterObserverKeys();
    registerObserverKey(IMemAPI::observerKey(element, param, channel));
    const IMemAPI::TSingleBaseAddress onOff = onOffAddress();
    const IMemAPI::TSingleBaseAddress position = positionAddress();
    registerObserverKey(IMemAPI::observerKey(onOff.element, onOff.param, onOff.channel));
    registerObserverKey(IMemAPI::observerKey(position.element, position.param, position.channel));
}

void CAuxChild::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_connected = false;
}

int CAuxChild::getSelectorState() const
{
    // 2 maps to thumbImage in barImage, so an unbound bar is drawn with that image.
    if (!memAPIReady() || !m_memAPI)
        return 2;
    const IMemAPI::TSingleBaseAddress onOff = onOffAddress();
    const IMemAPI::TSingleBaseAddress pos = positionAddress();
    const int on = m_memAPI->MAPI_getIndParam(onOff.element, onOff.param, onOff.channel, false);
    int position = 0;
    // A fixed bar skips the position read and stays at position 0.
    if (!m_fixed) {
        const int stored = m_memAPI->MAPI_getIndParam(pos.element, pos.param, pos.channel, false);
        const CCompositeAux *c = composite();
        // In eInputs only a stored 1 counts, as position 2; every other stored value is position
        // 0. Other modes use the stored value as it is.
        position = c && c->addrMode() == CCompositeAux::eInputs ? (stored == 1 ? 2 : 0) : stored;
    }
    const int row = (on & 1) * 3;
    // Bit 0 of the on/off value picks the row. On with position 2 is index 5, giving 3; off with
    // position 1 is index 1, giving 0. Position 3 falls back to the row's first entry.
    return (position & 3) < 3 ? CCompositeAux::kSelectorTable[row + (position & 3)] : CCompositeAux::kSelectorTable[row];
}

int CAuxChild::levelMin() const
{
    return memAPIReady() && m_memAPI ? m_memAPI->MAPI_getIndParamMin(element, param, channel) : 0;
}

int CAuxChild::levelMax() const
{
    return memAPIReady() && m_memAPI ? m_memAPI->MAPI_getIndParamMax(element, param, channel) : 0;
}

int CAuxChild::ValueFromPosition(int x) const
{
    const CCompositeAux *c = composite();
    const int w = c ? NS_Utilities::cellSize(c->thumbImage(), QSize(1, 1)).width() : 0;
    const int lo = levelMin();
    const int hi = levelMax();
    // An empty thumb width or an inverted range yields the minimum. When unbound both limits are
    // 0, so the result is 0.
    if (w <= 0 || hi < lo)
        return lo;
    // Truncated toward zero in single precision, then clamped: no offset by the minimum.
    const float raw = (float(x - m_geometry.left()) / float(w)) * float(hi - lo);
    // Left 10, width 100, range 0 to 1000: x = 60 gives 500, and x = 5 gives -50, clamped to 0.
    const float clamped = std::clamp(std::trunc(raw), float(lo), float(hi));
    return std::clamp(int(clamped), lo, hi);
}

int CAuxChild::PositionFromValue(int v) const
{
    const CCompositeAux *c = composite();
    const int w = c ? NS_Utilities::cellSize(c->thumbImage(), QSize(1, 1)).width() : 0;
    const int lo = levelMin();
    const int hi = levelMax();
    // A single-value range also yields 0 here, where ValueFromPosition accepts it.
    if (w <= 0 || hi <= lo)
        return 0;
    const float p = (float(v - lo) / float(hi - lo)) * float(w);
    // Range 0 to 1000 over width 100: value 500 gives 50. The ±4 widths clamp keeps values far
    // outside the range convertible to int.
    return int(std::clamp(std::trunc(p), -float(w) * 4, float(w) * 4));
}

void CAuxChild::SetValue(int v)
{
    // The argument is discarded for a fixed bar, so a drag on it never changes what it shows.
    if (m_fixed)
        v = kFixedLevel;
    // An unchanged value neither writes nor reports, so drag events at the same x do nothing.
    if (v == m_value)
        return;
    m_value = v;
    // The write is sent with every dirty flag and posted. While m_silent is nonzero, a value that
    // came from memory is only shown.
    if (m_silent == 0 && memAPIReady() && m_memAPI && !m_fixed)
        m_memAPI->MAPI_setIndParam(element, param, channel, v, m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    // The composite hears of every change, written or not, and schedules a redraw.
    if (CCompositeAux *c = composite())
        c->valueChange(v, this);
}

void CAuxChild::SetFixed(bool fixed)
{
    m_fixed = fixed;
    // A refresh with no data re-reads the parameter; SetValue then puts kFixedLevel in place when
    // the flag is set.
    process(nullptr, kRefresh, 0);
}

void CAuxChild::process(const quint8 *data, int kind, quint32)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        // Off the GUI thread nothing is read or drawn; the posted event brings the refresh to the
        // GUI thread.
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const int v = NS_Widgets::parameterAction(
        *m_memAPI, kind, TParamInfoWriter(*this, m_memAPI->MAPI_getIndParam(element, param, channel, false), nullptr),
        data);
    // A refresh or a copy only shows; the other kinds store through SetValue.
    TMemSilentHelper silent(m_silent, kind == kCopy ? int(kRefresh) : kind);
    const int state = getSelectorState();
    // A changed selector is reported with the old level, so the bar image is redrawn even when
    // SetValue sees no new value.
    if (state != m_selector) {
        m_selector = state;
        if (CCompositeAux *c = composite())
            c->valueChange(m_value, this);
    }
    SetValue(v);
}

void CAuxChild::paintEventPrimitive(QPainter &painter) const
{
    const CCompositeAux *c = composite();
    // m_selector stays -1 until the first process, so a bar that has never been refreshed draws
    // nothing.
    if (m_hidden || !c || m_selector < 0 || m_selector > 3)
        return;
    const QPixmap &bar = c->barImage(m_selector);
    const QPixmap &thumb = c->thumbNail(m_selector);
    const int p = PositionFromValue(m_value);
    // Sizes and cuts in logical pixels: the same on a plain and a high-density screen.
    const QSize barSize = NS_Utilities::cellSize(bar, QSize(1, 1));
    const QSize thumbSize = NS_Utilities::cellSize(thumb, QSize(1, 1));
    const int tw = thumbSize.width();
    const QPoint at = m_geometry.topLeft();
    if (p <= 0) {
        // At the lowest level the thumb rests at the bar's start: the send still shows whether it
        // is taken before or after the fader.
        if (tw > 0)
            NS_Utilities::drawPixmapPart(painter, at, thumb, QRect(QPoint(0, 0), thumbSize));
        return;
    }
    if (tw > 0) {
        // The thumb ends at p: with p = 50 and a thumb 8 wide, the bar fills columns 0 to 41 and
        // the thumb 42 to 49. With p = 5 there is no bar and the thumb starts 3 left of the bar.
        if (p - tw > 0)
            NS_Utilities::drawPixmapPart(painter, at, bar, QRect(0, 0, p - tw, barSize.height()));
        NS_Utilities::drawPixmapPart(painter, at + QPoint(p - tw, 0), thumb, QRect(QPoint(0, 0), thumbSize));
    } else {
        // Without a thumb image the bar alone runs to p.
        NS_Utilities::drawPixmapPart(painter, at, bar, QRect(0, 0, p, barSize.height()));
    }
}

void CAuxChild::mousePressEvent(QMouseEvent *event)
{
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    // The value is set at the press, so a single click jumps to the clicked level.
    SetValue(ValueFromPosition(event->position().toPoint().x()));
    m_dragging = true;
}

void CAuxChild::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        SetValue(ValueFromPosition(event->position().toPoint().x()));
}

void CAuxChild::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging)
        SetValue(ValueFromPosition(event->position().toPoint().x()));
    m_dragging = false;
}

// --- CCompositeAux: construction, children and addresses ----------------------------------------

CCompositeAux::CCompositeAux(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot timers let requestUpdate and requestLayout gather many requests into one redraw
    // or one layout.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(10);
    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(250);
    connect(&m_updateTimer, &QTimer::timeout, this, &CCompositeAux::forceAnUpdate);
    connect(&m_layoutTimer, &QTimer::timeout, this, &CCompositeAux::ylayout);
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CCompositeAux::~CCompositeAux()
{
    // Cleared before the bars go, so no mouse path reaches a deleted bar.
    m_pressed = nullptr;
    // The bars unregister in their own destructors; delete them while the composite is whole.
    qDeleteAll(auxChildren());
}

QList<CAuxChild *> CCompositeAux::auxChildren() const
{
    QList<CAuxChild *> list;
    // The two timers are members, not children, so only the bars pass this filter.
    for (QObject *o : children())
        if (auto *c = qobject_cast<CAuxChild *>(o))
            list.append(c);
    return list;
}

int CCompositeAux::positionOf(const CAuxChild *child) const
{
    // This is a children() index, counting any non-bar child too; -1 when absent.
    return int(children().indexOf(const_cast<CAuxChild *>(child)));
}

void CCompositeAux::setNumChildren(int count)
{
    // Capped at 127 to fit the qint8 count.
    count = std::clamp(count, 0, 127);
    if (count == m_childCount)
        return;
    // The pressed bar may be among those deleted, so the press state is dropped first.
    m_pressed = nullptr;
    m_zonePress = 0;
    // Bars replaced by a new count are deleted, last first; none is used again.
    const QList<CAuxChild *> old = auxChildren();
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        delete *it;
    m_childCount = qint8(count);
    for (int i = 0; i < count; ++i)
        new CAuxChild(this);
    requestLayout();
}

void CCompositeAux::setNamedAddress(const QString &text)
{
    if (text == m_template)
        return;
    m_template = text;
    m_namedAddress = text;
    const QObjectList list = children();
    // i is the children() index. With a start of 1, index 2 gets "3"; eMatrix gives two hex digits
    // of start + i − 1, so index 10 gets "0a".
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        auto *child = qobject_cast<CAuxChild *>(list[i]);
        if (!child)
            continue;
        const QString number = m_addrMode == eMatrix
                                   ? QStringLiteral("%1").arg(m_childIndexStart + i - 1, 2, 16, QLatin1Char('0'))
                                   : QString::number(m_childIndexStart + i);
        child->setNamedAddress(fillTemplate(text, number));
    }
    auto *first = list.isEmpty() ? nullptr : qobject_cast<CAuxChild *>(list.first());
    // In eMatrix the composite takes the first child's filled address, but only when the first
    // child is a bar. Otherwise it takes the template filled with "1".
    if (m_addrMode == eMatrix) {
        if (first)
            TMemProxy::setNamedAddress(first->namedAddress());
    } else {
        TMemProxy::setNamedAddress(fillTemplate(text, QStringLiteral("1")));
    }
    // Runs after the composite's own address is set, so its channel is -2 afterwards.
    parseSymbolicAddress();
}

void CCompositeAux::parseSymbolicAddress() { channel = -2; }

void CCompositeAux::applyConnection(int)
{
    const QList<CAuxChild *> bars = auxChildren();
    // Visibility follows the last bar's connection, or the composite's own when there are no bars.
    // Unconnected with an empty address leaves visibility unchanged.
    const TMemProxy *last = bars.isEmpty() ? static_cast<const TMemProxy *>(this) : bars.last();
    if (last->isConnected())
        show();
    else if (!m_namedAddress.isEmpty())
        hide();
}

// --- images and lists --------------------------------------------------------------------------

const QPixmap &CCompositeAux::barImage(int state) const
{
    static const QPixmap none;
    // Out-of-range states get a static empty pixmap, so the returned reference stays valid.
    return state >= 0 && state < 4 ? m_bars[state] : none;
}

const QPixmap &CCompositeAux::thumbNail(int state) const
{
    static const QPixmap none;
    if (state < 0 || state > 3)
        return none;
    // The post-fader thumb serves states 0 and 2; the pre-fader thumb serves 1 and 3.
    return (state == 0 || state == 2) ? m_thumbs[0] : m_thumbs[1];
}

void CCompositeAux::setThumbImage(const QPixmap &image)
{
    // Bar slots follow the selector states. Slot 2's width also sets every bar's geometry and the
    // level-to-x scale.
    m_bars[2] = image;
    requestLayout();
}
void CCompositeAux::setOffPreFader(const QPixmap &image)
{
    m_bars[1] = image;
    requestLayout();
}
void CCompositeAux::setOnPreFader(const QPixmap &image)
{
    m_bars[3] = image;
    requestLayout();
}
void CCompositeAux::setOffPostFader(const QPixmap &image)
{
    m_bars[0] = image;
    requestLayout();
}
void CCompositeAux::setThumbNailPostImage(const QPixmap &image)
{
    m_thumbs[0] = image;
    requestLayout();
}
void CCompositeAux::setThumbNailPreImage(const QPixmap &image)
{
    m_thumbs[1] = image;
    requestLayout();
}

void CCompositeAux::appendNumbers(const QString &text, QVector<int> &list)
{
    // Empty parts are skipped and non-numbers become 0: "12; 4;;x" appends 12, 4, 0. Numbers are
    // appended to those already held.
    for (const QString &item : text.split(u';', Qt::SkipEmptyParts))
        list.append(item.trimmed().toInt());
}

void CCompositeAux::setHeaderList(const QString &text)
{
    if (text == m_headerText)
        return;
    appendNumbers(text, m_headerGaps);
    m_headerText.clear();
    requestLayout();
}

void CCompositeAux::setLayerList(const QString &text)
{
    if (text == m_layerText)
        return;
    appendNumbers(text, m_layerHeights);
    m_layerText.clear();
    requestUpdate();
}

void CCompositeAux::setSeparation(int pitch)
{
    if (pitch < 0 || pitch == m_separation)
        return;
    m_separation = pitch;
    requestLayout();
}

void CCompositeAux::setMargin(int margin)
{
    if (margin < 0 || margin == m_margin)
        return;
    m_margin = margin;
    requestLayout();
}

void CCompositeAux::setChildIndexStart(int first)
{
    // Values below 1 are ignored, and values above 127 are stored as 127.
    if (first >= 1 && first != m_childIndexStart)
        m_childIndexStart = qint8(std::min(first, 127));
}

void CCompositeAux::setHeaderHeight(int height)
{
    // Compared after truncation to 8 bits, so 300 is stored as 44, and 256 matches a header height
    // of 0.
    if (quint8(height) == m_headerHeight)
        return;
    m_headerHeight = quint8(height);
    requestUpdate();
}

void CCompositeAux::setPixmap(const QPixmap &image)
{
    m_background = image;
    requestUpdate();
}

// --- layers and layout -------------------------------------------------------------------------

bool CCompositeAux::layerCollapsed(int layer) const
{
    // A set bit means the layer is open. The default 0xFF opens all eight; layers outside 0 to 7
    // count as collapsed.
    return layer < 0 || layer >= 8 || (m_layerMask & (1u << layer)) == 0;
}

int CCompositeAux::calcHeight() const
{
    int sum = 0;
    for (int i = 0; i < m_layerHeights.size(); ++i)
        if (!layerCollapsed(i))
            sum += m_layerHeights[i];
    // Heights 40, 60, 50 with mask 0x05 and header 20 give 110. With no open height the result is
    // 0, header included.
    return sum != 0 ? sum + m_headerHeight : 0;
}

void CCompositeAux::ylayout()
{
    // Reset first, so a request made during or after this layout starts the timer again.
    m_layoutRequests = 0;
    int y = m_headerHeight;
    const QSize bar = NS_Utilities::cellSize(m_bars[2], QSize(1, 1));
    const QObjectList list = children();
    for (int k = 0; k < list.size(); ++k) {
        // Every fourth children() index starts a layer, and its gap counts only when the layer is
        // open.
        if (k % 4 == 0 && !layerCollapsed(k / 4))
            y += k / 4 < m_headerGaps.size() ? m_headerGaps[k / 4] : 0;
        auto *child = qobject_cast<CAuxChild *>(list[k]);
        if (!child || child->isHidden())
            continue;
        // Collapsed bars are skipped above and take no space. Header 20 and first gap 6 put bar 0
        // at y 26; with separation 8, bar 1 sits at 34.
        child->setGeometry(QRect(QPoint(m_margin, y), bar));
        // Separation is the pitch from one bar's top to the next.
        y += m_separation;
    }
    requestUpdate();
}

void CCompositeAux::setLayerCollapsed(quint8 mask)
{
    if (mask == m_layerMask)
        return;
    m_layerMask = mask;
    int n = 0;
    for (CAuxChild *child : auxChildren()) {
        // n / 4 is the bar's layer, counted over bars only.
        child->setHidden(layerCollapsed(n / 4));
        ++n;
        emit layerChanged(mask);
    }
    // The height follows the open layers at once; the bar positions follow after the layout timer.
    setFixedHeight(calcHeight());
    requestLayout();
}

void CCompositeAux::setLayerMoved(int y)
{
    if (this->y() == y)
        return;
    move(x(), y);
    emit layerMoved(y);
}

void CCompositeAux::setFixed(bool fixed, int index) { setFixed(fixed, index, 1); }

void CCompositeAux::setFixed(bool fixed, int first, int count)
{
    const QObjectList list = children();
    // Indexes are children() positions, clipped to the list: first 2 with count 3 touches 2, 3 and
    // 4, and a negative first starts at 0.
    for (int i = std::max(0, first); i < first + count && i < list.size(); ++i)
        if (auto *child = qobject_cast<CAuxChild *>(list[i]))
            child->SetFixed(fixed);
}

// --- drawing -----------------------------------------------------------------------------------

void CCompositeAux::requestUpdate()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Only the first request starts the timer; later ones are counted until forceAnUpdate resets
    // the count. Fifty changes within 10 ms give one redraw.
    if (m_updateRequests++ == 0)
        m_updateTimer.start();
}

void CCompositeAux::requestLayout()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    if (m_layoutRequests++ == 0)
        m_layoutTimer.start();
}

void CCompositeAux::forceAnUpdate()
{
    m_updateRequests = 0;
    // The picture is rebuilt and painted at once rather than on a later update.
    updateErasePixmap(nullptr);
    repaint();
}

bool CCompositeAux::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    // Polish arrives before the first show, so the picture exists before the first paint.
    if (e->type() == QEvent::Polish)
        updateErasePixmap(nullptr);
    return handled;
}

void CCompositeAux::updateErasePixmap(const QPixmap *given)
{
    if (given) {
        m_picture = *given;
    } else if (size().isEmpty()) {
        // An empty widget gets a null picture, and paintEvent then draws nothing.
        m_picture = QPixmap();
    } else {
        m_picture = renderOffscreen(this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    }
    update();
}

void CCompositeAux::repaintScreenPrimitive(QPainter &painter)
{
    if (children().isEmpty())
        return;
    const int w = NS_Utilities::cellSize(m_background, QSize(1, 1)).width();
    if (!m_background.isNull() && m_headerHeight > 0)
        NS_Utilities::drawPixmapPart(painter, QPoint(0, 0), m_background, QRect(0, 0, w, m_headerHeight));
    // The source advances over every layer, the destination over open ones only. With header 20,
    // heights 40, 60, 50 and layer 1 collapsed, layer 2's band at source y 120 lands at y 60.
    int sourceY = m_headerHeight;
    int destY = m_headerHeight;
    for (int i = 0; i < m_layerHeights.size(); ++i) {
        const int h = m_layerHeights[i];
        if (!layerCollapsed(i)) {
            if (!m_background.isNull() && h > 0)
                NS_Utilities::drawPixmapPart(painter, QPoint(0, destY), m_background, QRect(0, sourceY, w, h));
            destY += h;
        }
        sourceY += h;
    }
    // Bars are drawn over the background; hidden bars and bars with no selector yet skip
    // themselves.
    for (const CAuxChild *child : auxChildren())
        child->paintEventPrimitive(painter);
}

void CCompositeAux::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

// --- mouse -------------------------------------------------------------------------------------

QRect CCompositeAux::zoneRect(const CAuxChild *child) const { return child->geometry().adjusted(-m_margin, 0, 0, 0); }

CAuxChild *CCompositeAux::childUnder(const QPoint &at, int *zone) const
{
    *zone = 0;
    const QList<CAuxChild *> bars = auxChildren();
    // Bars are checked before zones because a zone rectangle also covers its bar. A zone match
    // therefore means the point lies in the margin.
    for (CAuxChild *child : bars)
        if (!child->isHidden() && child->geometry().contains(at))
            return child;
    for (CAuxChild *child : bars)
        if (!child->isHidden() && zoneRect(child).contains(at)) {
            *zone = positionOf(child) + 1;
            return child;
        }
    return nullptr;
}

TMemProxy *CCompositeAux::realMemoryProxy(QMouseEvent *event)
{
    int zone = 0;
    CAuxChild *child = childUnder(event->position().toPoint(), &zone);
    return zone == 0 ? child : nullptr;
}

void CCompositeAux::mousePressEvent(QMouseEvent *event)
{
    m_zonePress = 0;
    m_pressed = nullptr;
    if (event->button() != Qt::LeftButton)
        return;
    int zone = 0;
    CAuxChild *child = childUnder(event->position().toPoint(), &zone);
    if (!child)
        return;
    m_pressed = child;
    m_zonePress = zone;
    // A zone press is only recorded here; the switch happens on release inside the same zone.
    if (zone == 0) {
        emit alternativeDisplayBegin();
        child->mousePressEvent(event);
    }
}

void CCompositeAux::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_zonePress != 0)
        return;
    m_pressed->mouseMoveEvent(event);
    // The picture is redrawn at once during a drag instead of waiting for the 10 ms timer.
    updateErasePixmap(nullptr);
    repaint();
}

void CCompositeAux::mouseReleaseEvent(QMouseEvent *event)
{
    // m_pressed is cleared before the bar handles the release, so the release's valueChange emits
    // no text.
    CAuxChild *child = std::exchange(m_pressed, nullptr);
    if (!child)
        return;
    if (m_zonePress != 0) {
        m_zonePress = 0;
        // Releasing outside the zone cancels the switch.
        if (!zoneRect(child).contains(event->position().toPoint()) || !m_memAPI || !child->memAPIReady())
            return;
        const IMemAPI::TSingleBaseAddress onOff = child->onOffAddress();
        const int current = m_memAPI->MAPI_getIndParam(onOff.element, onOff.param, onOff.channel, false);
        auto undo = std::make_unique<QBuffer>();
        undo->open(QIODevice::WriteOnly);
        {
            QDataStream out(undo.get());
            TParamInfo record;
            record.element = onOff.element;
            record.channel = onOff.channel;
            record.param = onOff.param;
            record.value = current;
            // The undo record holds the on/off value from before the switch and is pushed before
            // the new value is written.
            TParamInfoWriter(record, &out);
        }
        undo->close();
        // After release the unique_ptr no longer deletes the buffer.
        m_memAPI->MAPI_pushUndoObject(undo.release());
        // Any nonzero value switches to 0, and 0 switches to 1.
        m_memAPI->MAPI_setIndParam(onOff.element, onOff.param, onOff.channel, current == 0 ? 1 : 0,
                                   m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
        return;
    }
    child->mouseReleaseEvent(event);
    emit alternativeDisplayEnd();
}

void CCompositeAux::valueChange(int value, CAuxChild *child)
{
    // Text is produced only while a bar is dragged, not after a zone press. The display string
    // uses the pressed bar's channel plus offset and the tableId.
    if (!signalsBlocked() && m_pressed && m_zonePress == 0 && m_memAPI) {
        QString text;
        m_memAPI->MAPI_getDisplayStringForValue(short(m_pressed->channel + m_pressed->offset), m_tableId, &text,
                                                nullptr, value, 0, m_pressed->element, m_pressed->param);
        if (child == m_pressed)
            emit textualValueChange(text);
    }
    // Every change, shown as text or not, schedules a coalesced redraw.
    requestUpdate();
}
