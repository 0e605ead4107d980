// CTimeDisplay: the time-code counter display.
#include "widgets/controls/ctimedisplay.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"
#include "utilities/utilities.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace {

std::uint32_t packCounter(const quint8 *b)
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
}

} // namespace

CTimeDisplay::CTimeDisplay(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The display paints every pixel and keeps what it drew on a resize.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setNumDefaultKind(0);
    setUndoEnable(false);
    connect(&m_requestTimer, &QTimer::timeout, this, &CTimeDisplay::postTimecodeRequest);
    m_requestTimer.setSingleShot(false);
    m_requestTimer.start(kRequestIntervalMs);
    m_monotonic.start();
    restartPaintClock();
}

CTimeDisplay::~CTimeDisplay()
{
    // First of all: no counter may reach the display once its parts start to go. Unregistering
    // takes the API lock, under which the MIDI input delivers, so a delivery in progress ends first.
    if (m_memAPI)
        m_memAPI->MAPI_unregisterObserver(this, IMemAPI::kTimeCodeObserverKey);
    unregisterObserverKeys();
    delete m_formatNotifier;
    m_formatNotifier = nullptr;
    m_requestTimer.stop();
}

void CTimeDisplay::setPaintClock(std::function<std::int64_t()> clock)
{
    m_clock = std::move(clock);
    restartPaintClock();
}

std::int64_t CTimeDisplay::now() const { return m_clock ? m_clock() : m_monotonic.elapsed(); }

int CTimeDisplay::updateFrequency() const { return m_frequency > 0 ? m_frequency : kDefaultFrequency; }

void CTimeDisplay::connectMemAPI()
{
    if (m_memAPI) {
        // Once only, however often the display is connected.
        m_memAPI->MAPI_signalSlot(SIGNAL(frequentServiceEvent()), this, SLOT(updateIfNeeded()), false);
        m_memAPI->MAPI_signalSlot(SIGNAL(frequentServiceEvent()), this, SLOT(updateIfNeeded()), true);
        if (!m_formatNotifier)
            m_formatNotifier = CSimpleNotifier::Create(*m_memAPI, this,
                                                       QStringLiteral("00kSetupTCEventParams/kTCEventFrameRate"), 0,
                                                       SLOT(setTimeCodeFormat(int)));
    }
    postTimecodeRequest();
}

void CTimeDisplay::disconnectMemAPI()
{
    delete m_formatNotifier;
    m_formatNotifier = nullptr;
    TMemProxy::disconnectMemAPI();
}

void CTimeDisplay::postTimecodeRequest()
{
    if (m_memAPI)
        m_memAPI->MAPI_reqTimeCodeCounter(true, this);
}

void CTimeDisplay::setTimeCodeFormat(int format)
{
    if (format == m_format)
        return;
    m_format = format;
    m_dirty.store(true, std::memory_order_release);
}

void CTimeDisplay::process(const quint8 *data, int kind, quint32 flags)
{
    // A message too short for four bytes is dropped; 0 means the sender gave no length.
    if (data && kind == kRefresh && (flags == 0 || flags >= 4)) {
        const std::uint32_t value = packCounter(data);
        if (m_counter.exchange(value, std::memory_order_acq_rel) != value)
            m_dirty.store(true, std::memory_order_release);
    }
    if (NS_Utilities::mainThreadRunning())
        updateIfNeeded();
    else if (m_memAPI)
        MAPI_postObserverEvent(m_memAPI, this);
}

void CTimeDisplay::updateIfNeeded()
{
    if (!isVisible())
        return;
    if (now() - m_lastPaint <= 1000 / updateFrequency())
        return;
    // Only a request: the paint event draws (and restarts the clock).
    if (m_dirty.load(std::memory_order_acquire))
        update();
    else
        restartPaintClock();
}

QString CTimeDisplay::currentText() const
{
    const std::uint32_t c = counter();
    const bool point = m_format == 1 || m_format == 3;
    return QString::asprintf(point ? "%02d:%02d:%02d.%02d." : "%02d:%02d:%02d.%02d", int(c >> 24), int((c >> 16) & 0xFF),
                             int((c >> 8) & 0xFF), int(c & 0xFF));
}

void CTimeDisplay::paintEvent(QPaintEvent *)
{
    m_dirty.store(false, std::memory_order_release);
    m_text = currentText();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setFont(font());
    painter.drawText(5, m_digitHeight + 7, m_text);
    restartPaintClock();
}

QSize CTimeDisplay::sizeHint() const
{
    const QFontMetrics metrics(font());
    m_digitHeight = metrics.ascent() * 75 / 100;
    return {metrics.boundingRect(QStringLiteral("00:00:00.00.")).width() + 4, m_digitHeight + 10};
}
