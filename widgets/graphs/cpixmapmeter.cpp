// CPixmapMeter: thresholds from a table or a bound list, steps from meter data, one frame drawn.
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/conlinerelay_p.h"
#include "widgets/graphs/graphpicture_p.h"

#include "memapi/memapitask.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtGui/QPainter>

#include <algorithm>

// Shows one frame of a film-strip image, picked by a category and by the step that a console level
// word reaches. stepOf counts the thresholds at or below the level word, using either a memory API
// table or the bound list. process stores that step as pending. On the GUI thread it copies the
// step to the displayed index and renders the picture again. connectMemAPI chooses the thresholds
// before it asks for meter data. adjustParams sets the widget to the size of one frame.
CPixmapMeter::CPixmapMeter(QWidget *parent, const char *name) : TDoubleBuffer<QWidget>(parent, name)
{
    setNumDefaultKind(0);
    setUndoEnable(false);
    // stepOf has a valid pointer from the start. With nothing searched, it returns step 0 until
    // setupMeterTable runs.
    m_table.store(m_bound.data());
}

CPixmapMeter::~CPixmapMeter()
{
    if (memAPIReady() && m_memAPI && m_connected)
        m_memAPI->MAPI_reqMeterData(false, this, element, param, channel);
}

void CPixmapMeter::setCombinedImage(const QPixmap &image)
{
    m_image = image;
    if (isVisible())
        updateErasePixmap(nullptr);
}

void CPixmapMeter::setnSubImages(int n)
{
    n = std::max(n, 1);
    if (n == m_nSubImages)
        return;
    // This is read before assign, because assign may reallocate the buffer that m_table points
    // into.
    const bool usingBound = m_table.load() == m_bound.data();
    // Every threshold starts at 0xFFFF, and setupBoundTable then overwrites them from the list.
    // For example, n = 4 with the list "10;20" gives {0x10, 0x20, 0xFFFF, 0xFFFF}.
    m_bound.assign(std::size_t(n), 0xFFFF);
    m_nSubImages = n;
    if (usingBound) {
        m_table.store(m_bound.data());
        // At most n - 1 thresholds are searched, so stepOf stays within frames 0 to n - 1.
        m_searchCount = std::min(m_searchCount, n - 1);
        m_searchCountAtomic.store(m_searchCount);
    }
    setupBoundTable();
    adjustParams();
}

void CPixmapMeter::setnImageCategories(int n)
{
    n = std::max(n, 1);
    if (n == m_nCategories)
        return;
    m_nCategories = n;
    adjustParams();
}

void CPixmapMeter::setSubDirection(SubDirection direction)
{
    if ((direction != ColImages && direction != RowImages) || direction == m_direction)
        return;
    m_direction = direction;
    adjustParams();
}

void CPixmapMeter::setBoundList(const QString &text)
{
    if (text == m_boundList)
        return;
    m_boundList = text;
    setupBoundTable();
}

void CPixmapMeter::setupBoundTable()
{
    if (m_boundList.isEmpty())
        return;
    std::size_t i = 0;
    // Entries are trimmed and blanks are skipped. Hexadecimal text that does not parse, or is
    // above 0xFFFF, is stored as 0. For example, "10; zz ;;20" gives 0x10, 0, 0x20. Entries beyond
    // the frame count are dropped.
    for (const QString &part : m_boundList.split(QLatin1Char(';'))) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        if (i >= m_bound.size() || int(i) >= m_nSubImages)
            break;
        bool ok = false;
        const uint v = entry.toUInt(&ok, 16);
        m_bound[i++] = (ok && v <= 0xFFFF) ? std::uint16_t(v) : std::uint16_t(0);
    }
}

void CPixmapMeter::adjustParams()
{
    // Without an image, the widget size is left unchanged.
    if (m_image.width() == 0)
        return;
    // For example, a 300×400 image in ColImages with 3 categories and 4 steps gives a 100×100
    // widget. Integer division drops any remainder.
    const QSize size = m_image.deviceIndependentSize().toSize();
    if (m_direction == ColImages)
        setFixedSize(size.width() / m_nCategories, size.height() / m_nSubImages);
    else
        setFixedSize(size.width() / m_nSubImages, size.height() / m_nCategories);
}

void CPixmapMeter::setupMeterTable()
{
    if (memAPIReady() && m_memAPI && m_tableId != 0) {
        int largest = 0;
        const void *table = m_memAPI->MAPI_meterTable(m_tableId, largest, nullptr);
        if (table && largest > 0) {
            // The API table's count is capped so that the step never passes the last frame.
            m_searchCount = std::min(largest, m_nSubImages - 1);
            m_searchCountAtomic.store(m_searchCount);
            m_table.store(static_cast<const std::uint16_t *>(table));
            return;
        }
    }
    // The bound list has one entry per frame, and only the first n - 1 are searched, giving steps
    // 0 to n - 1.
    m_searchCount = int(m_bound.size()) - 1;
    m_searchCountAtomic.store(m_searchCount);
    m_table.store(m_bound.data());
}

void CPixmapMeter::connectMemAPI()
{
    // The thresholds are set before meter data is requested, so process never sees them change
    // while connected.
    setupMeterTable();
    if (!memAPIReady() || !m_memAPI)
        return;
    if (m_connected) {
        m_memAPI->MAPI_reqMeterData(true, this, element, param, channel);
        COnlineRelay::attach(m_memAPI, this, [this](bool online) { onlineChange(online); });
    }
    resetMeter();
}

void CPixmapMeter::disconnectMemAPI()
{
    if (memAPIReady() && m_memAPI && m_connected) {
        m_memAPI->MAPI_reqMeterData(false, this, element, param, channel);
        COnlineRelay::detach(m_memAPI, this);
    }
    m_connected = false;
}

int CPixmapMeter::stepOf(std::uint16_t level) const
{
    const std::uint16_t *t = m_table.load();
    const int n = m_searchCountAtomic.load();
    // The result is the number of searched thresholds at or below the level. For example, with
    // {0x10, 0x20} searched, 0x05 gives 0, 0x15 gives 1 and 0x20 gives 2.
    return int(std::upper_bound(t, t + n, level) - t);
}

void CPixmapMeter::process(const quint8 *data, int operation, quint32)
{
    if (operation != 0)
        return;
    // The level word is built from two 7-bit bytes. For example, 0x01, 0x05 gives 133.
    if (data)
        m_pending.store(stepOf(static_cast<std::uint16_t>(data[0] * 128 + data[1])));
    const int pending = m_pending.load();
    // An unchanged step posts nothing and draws nothing.
    if (m_displayed.load() == pending)
        return;
    // Off the GUI thread, only the pending step is kept and a refresh is posted.
    if (!NS_Utilities::mainThreadRunning()) {
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (pending < m_nSubImages) {
        m_displayed.store(pending);
    } else {
        m_pending.store(0);
        m_displayed.store(0);
    }
    valueChange();
}

void CPixmapMeter::setCurrentImage(int id)
{
    // Bounded by the categories: the step count says nothing about the columns or rows there are.
    if (id < 0 || id >= m_nCategories)
        return;
    m_currentImage = id;
    updateErasePixmap(nullptr);
    update();
}

void CPixmapMeter::resetMeter()
{
    // The null-data path of process is reused to show frame 0 on the GUI thread.
    m_pending.store(0);
    process(nullptr, 0, 0);
    update();
}

void CPixmapMeter::onlineChange(bool online)
{
    // A repeated state is ignored; any actual change resets the meter.
    if (online == m_online)
        return;
    m_online = online;
    resetMeter();
}

void CPixmapMeter::valueChange()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    updateErasePixmap(nullptr);
    update();
}

void CPixmapMeter::repaintScreenPrimitive(QPainter &p)
{
    if (m_image.width() == 0)
        return;
    const int step = m_displayed.load();
    // The grid is categories × steps. The point selects the column (category) and row (step) in
    // ColImages, and is swapped in RowImages.
    if (m_direction == ColImages)
        NS_Utilities::drawPartialPixmap(p, QPoint(m_currentImage, step), m_image, QSize(m_nCategories, m_nSubImages));
    else
        NS_Utilities::drawPartialPixmap(p, QPoint(step, m_currentImage), m_image, QSize(m_nSubImages, m_nCategories));
}

void CPixmapMeter::updateErasePixmap(const QPixmap *pixmap)
{
    if (pixmap) {
        TDoubleBuffer<QWidget>::updateErasePixmap(*pixmap);
        return;
    }
    // With no pixmap given, the picture is rendered at the widget's size from
    // repaintScreenPrimitive.
    TDoubleBuffer<QWidget>::updateErasePixmap(
        NS_GraphPicture::render(*this, [this](QPainter &painter) { repaintScreenPrimitive(painter); }));
}

void CPixmapMeter::paintEvent(QPaintEvent *event)
{
    // A meter that has received no level yet has no picture: it shows its rest frame.
    if (erasePixmap().isNull() || NS_GraphPicture::stale(erasePixmap(), *this))
        updateErasePixmap(nullptr);
    TDoubleBuffer<QWidget>::paintEvent(event);
}
