// CThresholdMeter: thresholds, frame index, meter data, notifiers and drawing.
#include "widgets/graphs/cthresholdmeter.h"
#include "widgets/graphs/conlinerelay_p.h"
#include "widgets/graphs/graphpicture_p.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtGui/QPainter>

#include <algorithm>

CThresholdMeter::CThresholdMeter(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setNumDefaultKind(0);
    setUndoEnable(false);
    setFocusPolicy(Qt::ClickFocus);
}

CThresholdMeter::~CThresholdMeter()
{
    // Stops the meter data request only if connectMemAPI started one.
    if (memAPIReady() && m_memAPI && m_connected)
        m_memAPI->MAPI_reqMeterData(false, this, element, param, channel);
    deleteNotifiers();
}

void CThresholdMeter::deleteNotifiers()
{
    // Both notifiers are deleted by pointer; an empty pointer deletes nothing.
    delete m_stateNotifier.data();
    delete m_thresholdNotifier.data();
}

void CThresholdMeter::setCombinedImage(const QPixmap &image)
{
    m_image = image;
    // A hidden meter does not render now; paintEvent rebuilds a stale picture once it is shown.
    if (isVisible()) {
        updateErasePixmap(nullptr);
    }
}

void CThresholdMeter::setupMeterThresholdTable()
{
    // Reset first, so a missing memory API, a zero table id or an empty table all leave the
    // single-threshold mode (no table, last index 0).
    m_threshold = 0;
    m_table = nullptr;
    m_lastIndex = 0;
    if (memAPIReady() && m_memAPI && m_tableId != 0) {
        int largest = 0;
        const void *table = m_memAPI->MAPI_meterTable(m_tableId, largest, nullptr);
        if (table && largest > 0) {
            m_table = static_cast<const std::uint16_t *>(table);
            // A table of n entries gives last index n − 1.
            m_lastIndex = static_cast<std::uint16_t>(largest - 1);
        }
    }
}

void CThresholdMeter::connectMemAPI()
{
    setupMeterThresholdTable();
    if (!memAPIReady() || !m_memAPI)
        return;
    if (m_connected) {
        m_memAPI->MAPI_reqMeterData(true, this, element, param, channel);
        COnlineRelay::attach(m_memAPI, this, [this](bool online) { onlineChange(online); });
        m_online = m_memAPI->MAPI_online() != 0 ? 1 : 0;
        // The old notifiers are removed before new ones are made, so a reconnect does not leave
        // two of them reporting.
        delete m_stateNotifier.data();
        if (!m_stateAddress.isEmpty())
            m_stateNotifier = CSimpleNotifier::Create(*m_memAPI, this, m_stateAddress, channel,
                                                      SLOT(changeState(int)));
        delete m_thresholdNotifier.data();
        if (!m_thresholdAddress.isEmpty())
            m_thresholdNotifier = CSimpleNotifier::Create(*m_memAPI, this, m_thresholdAddress, channel,
                                                          SLOT(changeThreshold(int)));
    }
    resetMeter();
}

void CThresholdMeter::disconnectMemAPI()
{
    if (memAPIReady() && m_memAPI) {
        if (m_connected) {
            m_memAPI->MAPI_reqMeterData(false, this, element, param, channel);
            COnlineRelay::detach(m_memAPI, this);
            m_online = 0;
            deleteNotifiers();
        }
        resetMeter();
    }
    // Cleared even when the memory API is not ready; the next connectMemAPI then skips the meter
    // request.
    m_connected = false;
}

int CThresholdMeter::thresholdState() const
{
    const std::uint16_t level = m_level.load();
    const std::uint16_t *t = m_table ? m_table : &m_thresholdLevel;
    int r = 0;
    if (m_lastIndex != 0) {
        // The largest k in 0 ... last index with t[k] <= level, 0 below t[0].
        const std::uint16_t *end = t + m_lastIndex + 1;
        // For a table of {100, 200, 300} and level 250, upper_bound stops at 2, so pos is 1 and
        // the frame is 1. Level 50 gives frame 2 and level 300 gives frame 0, so a higher level
        // shows a lower frame.
        const int pos = std::max(0, int(std::upper_bound(t, end, level) - t) - 1);
        r = m_lastIndex - pos;
    }
    // Offline or state 0 always shows frame 0, whatever the level.
    if (m_online == 0 || m_state == 0)
        return 0;
    if (m_lastIndex != 0)
        return r;
    // Without a table, only m_thresholdLevel is compared: below it gives frame 1, at or above it
    // gives frame 2.
    return level < t[0] ? 1 : 2;
}

void CThresholdMeter::setCurrentImage(int i)
{
    // Frame changes are only made on the main thread and only for an existing frame.
    if (!NS_Utilities::mainThreadRunning() || i < 0 || i >= m_nSubImages)
        return;
    m_current = i;
    updateErasePixmap(nullptr);
    update();
}

void CThresholdMeter::adjustParams()
{
    if (m_image.width() != 0 && m_nSubImages >= 1) {
        const QSize size = m_image.deviceIndependentSize().toSize();
        // One frame tall: a 30 × 120 image with 4 sub-images gives a 30 × 30 meter.
        setFixedSize(size.width(), size.height() / m_nSubImages);
    }
    setCurrentImage(0);
}

void CThresholdMeter::process(const quint8 *data, int operation, quint32)
{
    if (operation != 0)
        return;
    if (data)
        m_level.store(static_cast<std::uint16_t>(data[0] * 128 + data[1]));
    if (!NS_Utilities::mainThreadRunning()) {
        // Off the main thread the widget is not touched; the work is posted with
        // MAPI_postObserverEvent instead.
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    const int frame = thresholdState();
    if (frame != m_current)
        setCurrentImage(frame);
}

void CThresholdMeter::triggerUpdate() { setCurrentImage(thresholdState()); }

void CThresholdMeter::changeState(int value)
{
    // Repeated values are skipped, so they cause no redraw.
    if (value == m_state)
        return;
    m_state = value;
    triggerUpdate();
}

void CThresholdMeter::changeThreshold(int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    if (v == m_threshold)
        return;
    m_threshold = v;
    triggerUpdate();
}

void CThresholdMeter::onlineChange(bool online)
{
    const int v = online ? 1 : 0;
    if (v == m_online)
        return;
    m_online = v;
    // The level is zeroed on every online change, so a stale reading never picks the frame.
    m_level.store(0);
    triggerUpdate();
}

void CThresholdMeter::resetMeter()
{
    m_level.store(0);
    setCurrentImage(0);
}

void CThresholdMeter::repaintScreenPrimitive(QPainter &p)
{
    // Draws frame m_current of the combined image, which is treated as one column of m_nSubImages
    // frames.
    NS_Utilities::drawPartialPixmap(p, QPoint(0, m_current), m_image, QSize(1, m_nSubImages));
}

void CThresholdMeter::updateErasePixmap(const QPixmap *pixmap)
{
    // A given pixmap is used as it is; otherwise the picture is rendered from
    // repaintScreenPrimitive.
    m_picture = pixmap ? *pixmap
                       : NS_GraphPicture::render(*this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    update();
}

void CThresholdMeter::paintEvent(QPaintEvent *)
{
    if (NS_GraphPicture::stale(m_picture, *this))
        updateErasePixmap(nullptr);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
