// CMeter: level tables built at compile time in pixel offsets, lookup, meter data, drawing.
#include "widgets/graphs/cmeter.h"
#include "widgets/graphs/conlinerelay_p.h"
#include "widgets/graphs/graphpicture_p.h"

#include "memapi/memapitask.h"
#include "utilities/utilities.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The ascending scale of console meter codes every level table takes its levels from.
constexpr std::uint16_t kScale[] = {
    0,    1099, 1140, 1185, 1236, 1286, 1318, 1354, 1395, 1440, 1491, 1542, 1574, 1610, 1650,
    1695, 1746, 1797, 1829, 1865, 1905, 1950, 2001, 2052, 2084, 2120, 2160, 2205, 2255, 2308,
    2340, 2375, 2415, 2460, 2510, 2563, 2595, 2630, 2670, 2715, 2765, 2819, 2850, 2886, 2925,
    2970, 3020, 3074, 3105, 3141, 3181, 3225, 3275, 3329, 3361, 3396, 3436, 3480, 3530, 3585,
    3616, 3651, 3691, 3735, 3785, 3840, 3871, 3907, 3946, 3990, 4015, 4040, 4095, 8191, 65535};
// build and meterLevelIndex rely on this order: every table takes its levels from the scale in
// ascending order.
static_assert(std::size(kScale) == 75);

// A run of rows: every `step`-th scale code from lo to hi inclusive (4015 left out when
// without4015), each `width` pixels wide.
struct Run
{
    std::uint16_t lo;
    std::uint16_t hi;
    std::uint16_t width;
    // k counts every in-range code, a left-out 4015 included, so step selects positions within the
    // run's range.
    int step = 1;
    bool without4015 = false;
};

// This uses the same selection as build; the table macro checks the count against each table's
// declared row count.
template <std::size_t S>
constexpr int rowCount(const Run (&runs)[S])
{
    int n = 0;
    for (const Run &r : runs) {
        int k = 0;
        for (std::uint16_t code : kScale) {
            if (code < r.lo || code > r.hi)
                continue;
            if (k++ % r.step == 0 && !(r.without4015 && code == 4015))
                ++n;
        }
    }
    return n;
}

// The table already converted: each row's segment is the sum of the widths before it.
template <std::size_t N, std::size_t S>
constexpr std::array<TMeterMapping, N> build(const Run (&runs)[S])
{
    std::array<TMeterMapping, N> rows{};
    std::size_t n = 0;
    std::uint16_t sum = 0;
    for (const Run &r : runs) {
        int k = 0;
        for (std::uint16_t code : kScale) {
            if (code < r.lo || code > r.hi)
                continue;
            if (k++ % r.step == 0 && !(r.without4015 && code == 4015)) {
                rows[n++] = TMeterMapping{code, sum};
                // A run of width 0 gives the next row the same segment, so it adds a level but no
                // pixels.
                sum = std::uint16_t(sum + r.width);
            }
        }
    }
    return rows;
}

template <std::size_t N>
constexpr bool wellFormed(const std::array<TMeterMapping, N> &t)
{
    // Levels must rise strictly, which the binary search in meterLevelIndex needs, and segments
    // must never fall. The last row must be 65535 with a non-zero total, because setupMeterTable
    // divides by that total.
    for (std::size_t i = 1; i < N; ++i)
        if (t[i].level <= t[i - 1].level || t[i].segment < t[i - 1].segment)
            return false;
    return t[N - 1].level == 65535 && t[N - 1].segment > 0;
}

constexpr Run kNormalRuns[] = {{0, 0, 0},       {1099, 1865, 1, 2}, {1950, 2819, 1}, {2850, 4040, 3, 1, true},
                               {4095, 4095, 0}, {8191, 8191, 3},    {65535, 65535, 0}};
constexpr Run kSigmaRuns[] = {{0, 0, 0}, {4095, 4095, 3}, {8191, 8191, 0}, {65535, 65535, 0}};
constexpr Run kLayerRuns[] = {{0, 0, 0},       {1099, 1905, 1},  {1950, 3275, 2},  {3329, 4040, 4, 1, true},
                              {4095, 4095, 0}, {8191, 8191, 4}, {65535, 65535, 0}};
constexpr Run kSelChRuns[] = {{0, 0, 0},       {1099, 3275, 2}, {3329, 4040, 5, 1, true},
                              {4095, 4095, 0}, {8191, 8191, 8}, {65535, 65535, 0}};
constexpr Run kCompOutRuns[] = {{0, 0, 0},       {1542, 3275, 1}, {3329, 4040, 2, 1, true},
                                {4095, 4095, 0}, {8191, 8191, 4}, {65535, 65535, 0}};
constexpr Run kEffectRuns[] = {{0, 0, 0},       {1099, 2670, 1}, {2715, 4040, 2, 1, true},
                               {4095, 4095, 0}, {8191, 8191, 8}, {65535, 65535, 0}};
constexpr Run kGrRuns[] = {{0, 0, 0},       {2375, 2850, 1}, {2886, 3020, 3},  {3074, 3181, 1},
                           {3225, 3361, 2}, {3396, 3691, 3}, {3735, 4015, 6},  {4040, 4040, 3},
                           {4095, 4095, 0}, {8191, 8191, 0}, {65535, 65535, 0}};
constexpr Run kCompGrRuns[] = {{2819, 2819, 5}, {3225, 3225, 5}, {3651, 3651, 5}, {3840, 3840, 5},
                               {3946, 3946, 5}, {4095, 4095, 5}, {8191, 8191, 0}, {65535, 65535, 0}};
constexpr Run kGrSelChRuns[] = {{0, 0, 0},       {2819, 3275, 1}, {3329, 4040, 3},
                                {4095, 4095, 0}, {8191, 8191, 0}, {65535, 65535, 0}};
constexpr Run kGrEffectRuns[] = {{0, 0, 0},       {2819, 3275, 1}, {3329, 3691, 2}, {3735, 3871, 4},
                                 {3907, 4040, 8}, {4095, 4095, 0}, {8191, 8191, 0}, {65535, 65535, 0}};

// Each table is checked at compile time for its row count and total length, so a wrong run fails
// the build.
#define KALO_LEVEL_TABLE(name, runs, rows, total)                                                    \
    static_assert(rowCount(runs) == rows, #name " row count");                                      \
    constexpr auto name = build<rows>(runs);                                                         \
    static_assert(wellFormed(name) && name[rows - 1].segment == total, #name " total length")

KALO_LEVEL_TABLE(s_meterLevels, kNormalRuns, 64, 121);
KALO_LEVEL_TABLE(s_meterLevels_SIGMA, kSigmaRuns, 4, 3);
KALO_LEVEL_TABLE(s_meterLevels_Layer, kLayerRuns, 74, 160);
KALO_LEVEL_TABLE(s_meterLevels_SelCh, kSelChRuns, 74, 202);
KALO_LEVEL_TABLE(s_meterLevels_CompOut, kCompOutRuns, 64, 82);
KALO_LEVEL_TABLE(s_meterLevels_Effect, kEffectRuns, 74, 110);
KALO_LEVEL_TABLE(s_meterLevels_GR, kGrRuns, 45, 111);
KALO_LEVEL_TABLE(s_meterLevels_CompGR, kCompGrRuns, 8, 30);
KALO_LEVEL_TABLE(s_meterLevels_GR_SelCh, kGrSelChRuns, 35, 69);
KALO_LEVEL_TABLE(s_meterLevels_GR_Effect, kGrEffectRuns, 35, 88);
#undef KALO_LEVEL_TABLE

template <std::size_t N>
constexpr TMeterTable refOf(const std::array<TMeterMapping, N> &t)
{
    return {t.data(), int(N)};
}

// The order is the six level tables for eMtr_Normal onwards, then the four reduction tables for
// eMtr_GR onwards, matching how levelTableRef indexes them.
constexpr TMeterTable kTables[] = {
    refOf(s_meterLevels),       refOf(s_meterLevels_SIGMA),  refOf(s_meterLevels_Layer),
    refOf(s_meterLevels_SelCh), refOf(s_meterLevels_CompOut), refOf(s_meterLevels_Effect),
    refOf(s_meterLevels_GR),    refOf(s_meterLevels_CompGR), refOf(s_meterLevels_GR_SelCh),
    refOf(s_meterLevels_GR_Effect)};

// True when `picture` covers the widget exactly at its device-pixel ratio.
bool fits(const QPixmap &picture, const QWidget &w)
{
    // A stale picture, or one of another size, must be redrawn before it is shown.
    return !picture.isNull() && picture.deviceIndependentSize().toSize() == w.size()
           && !NS_GraphPicture::stale(picture, w);
}

} // namespace

const TMeterTable *CMeter::levelTableRef(EMeterSelector kind)
{
    // The result is null for any kind outside the two ranges, the _Offset kinds among them, as
    // setMeterSelector and setupMeterTable expect.
    const int k = int(kind);
    if (k >= eMtr_Normal && k <= eMtr_Normal_Eff)
        return &kTables[k - eMtr_Normal];
    if (k >= eMtr_GR && k <= eMtr_GR_Eff)
        return &kTables[6 + k - eMtr_GR];
    return nullptr;
}

std::span<const TMeterMapping> CMeter::levelTable(EMeterSelector kind)
{
    const TMeterTable *t = levelTableRef(kind);
    // An unknown kind gives an empty span.
    return t ? std::span<const TMeterMapping>(t->rows, std::size_t(t->count)) : std::span<const TMeterMapping>();
}

CMeter::CMeter(QWidget *parent, const char *name) : TDoubleBuffer<QWidget>(parent, name)
{
    // The picture covers the whole widget (paintEvent makes one first when there is none or it was
    // made for another size): a change repaints the meter alone, not what lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setupMeterTable();
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CMeter::~CMeter()
{
    // Meter data is stopped only while connected, the only state in which it was requested.
    if (memAPIReady() && m_memAPI && m_connected)
        m_memAPI->MAPI_reqMeterData(false, this, element, param, channel);
}

void CMeter::setupMeterTable()
{
    m_scaled = false;
    // The _Offset kinds keep the table already selected (the default one at construction).
    const TMeterTable *t = levelTableRef(m_kind);
    if (!t)
        t = m_table.load(std::memory_order_acquire);
    if (!t)
        t = levelTableRef(eMtr_Normal);
    m_table.store(t, std::memory_order_release);
    const int total = t->rows[t->count - 1].segment;
    // The scale maps table pixels onto the widget's length. For example, a vertical meter 242
    // pixels high on the normal table (total 121) gets 2.0, while 121 pixels give 1.0 and no
    // scaling.
    m_scale = double(available()) / double(total);
    m_scaled = m_scale != 1.0;
    m_displayedPeak.store(0);
    m_pendingPeak.store(0);
    m_lastPeak.store(0);
    // Level meters rest at row 0; reduction meters rest at the last row, which lights nothing in
    // repaintScreenPrimitive.
    const int index = isGrKind() ? t->count - 1 : 0;
    m_levelIndex.store(index);
    m_displayed.store(index);
}

// The sigma lamp's table runs down its rows (it lights from the top edge), whatever its shape.
int CMeter::available() const { return m_vertical || m_kind == eMtr_Sigma ? height() : width(); }

int CMeter::meterLevelIndex(unsigned short level) const
{
    const TMeterTable *t = m_table.load(std::memory_order_acquire);
    // The last row is left out of the search, so the result is the count of rows whose level is ≤
    // the value, at most count − 1. On the normal table, 1185 gives 3 (segment 2), and any value
    // from 8191 up gives 63.
    const TMeterMapping *end = t->rows + (t->count - 1);
    return int(std::upper_bound(t->rows, end, level,
                                [](unsigned short v, const TMeterMapping &row) { return v < row.level; })
               - t->rows);
}

void CMeter::setMeterImage(const QPixmap &image)
{
    m_meterImage = image;
    // A zero-width image changes nothing but the stored image.
    if (image.width() == 0)
        return;
    const QSize size = image.deviceIndependentSize().toSize();
    setFixedSize(size);
    // An image taller than it is wide makes the meter vertical. The table is set up again because
    // the available length has changed.
    m_vertical = size.width() < size.height();
    setupMeterTable();
}

void CMeter::setMeterBgndImage(const QPixmap &image) { m_bgndImage = image; }

void CMeter::setMeterSelector(EMeterSelector kind)
{
    const bool known = kind == eMtr_Normal_Offset || kind == eMtr_GR_Offset || levelTableRef(kind) != nullptr;
    // Unknown kinds and the current kind are ignored, so the meter is not reset for nothing.
    if (!known || kind == m_kind)
        return;
    m_kind = kind;
    setupMeterTable();
}

void CMeter::setPeakHoldEnabled(bool on)
{
    if (on == m_peakHold.load())
        return;
    m_peakHold.store(on);
    valueChange();
}

void CMeter::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // Meter data and online notices are requested only when m_connected is already set; the meter
    // is reset in either case.
    if (m_connected) {
        m_memAPI->MAPI_reqMeterData(true, this, element, param, channel);
        COnlineRelay::attach(m_memAPI, this, [this](bool online) { onlineChange(online); });
    }
    resetMeter();
}

void CMeter::disconnectMemAPI()
{
    if (memAPIReady() && m_memAPI && m_connected) {
        m_memAPI->MAPI_reqMeterData(false, this, element, param, channel);
        COnlineRelay::detach(m_memAPI, this);
    }
    m_connected = false;
}

void CMeter::process(const quint8 *data, int operation, quint32)
{
    if (operation != 0)
        return;
    if (data) {
        // Each value arrives as two 7-bit bytes, high byte first: 0x1F, 0x7F gives 31·128 + 127 =
        // 4095.
        const int level = data[0] * 128 + data[1];
        m_levelIndex.store(meterLevelIndex(static_cast<unsigned short>(level)));
        // The peak is read only for level meters with hold on, and looked up again only when its
        // raw value has changed.
        if (!isGrKind() && m_peakHold.load()) {
            const auto peak = static_cast<std::uint16_t>(data[2] * 128 + data[3]);
            if (peak != m_lastPeak.load()) {
                m_lastPeak.store(peak);
                m_pendingPeak.store(meterLevelIndex(peak));
            }
        }
    }
    const int index = m_levelIndex.load();
    // With null data (a re-posted call) this only re-checks; if nothing changed, there is no
    // repaint and no post.
    if (m_displayed.load() == index && m_displayedPeak.load() == m_pendingPeak.load())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // The flag makes exactly one repaint happen. If the index changed, setDisplayed clears the
    // flag through valueChange; if only the peak changed, the flag is still set and the repaint
    // happens below.
    m_repaintPending = true;
    m_displayedPeak.store(m_pendingPeak.load());
    setDisplayed(index);
    if (m_repaintPending)
        valueChange();
}

void CMeter::setDisplayed(int index)
{
    if (m_displayed.exchange(index) != index)
        valueChange();
}

void CMeter::resetMeter()
{
    // The reset is ignored off the main thread.
    if (!NS_Utilities::mainThreadRunning())
        return;
    m_displayedPeak.store(0);
    m_pendingPeak.store(0);
    m_lastPeak.store(0);
    const TMeterTable *t = m_table.load(std::memory_order_acquire);
    const int index = isGrKind() ? t->count - 1 : 0;
    m_levelIndex.store(index);
    m_displayed.store(index);
    updateErasePixmap(nullptr);
    update();
}

void CMeter::onlineChange(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    // Going offline clears the meter; coming online only records the state and waits for data.
    if (!online)
        resetMeter();
}

void CMeter::valueChange()
{
    // Only the main thread redraws; elsewhere the call does nothing.
    if (!NS_Utilities::mainThreadRunning())
        return;
    m_repaintPending = false;
    updateErasePixmap(nullptr);
    update();
}

void CMeter::repaintScreenPrimitive(QPainter &p)
{
    const int shown = m_displayed.load();
    // With no meter image or a negative index, only the background remains.
    if (m_meterImage.width() == 0 || shown < 0)
        return;
    const int w = width();
    const int h = height();
    if (m_bgndImage.width() != 0)
        p.drawPixmap(0, 0, m_bgndImage);
    else
        p.fillRect(rect(), palette().color(backgroundRole()));

    const TMeterTable *t = m_table.load(std::memory_order_acquire);
    const int row = std::clamp(shown, 0, t->count - 1);
    int lit = t->rows[row].segment;
    const bool gr = isGrKind();
    QRect area;
    // The sigma lamp lights its top `lit` rows, unscaled. Its table gives 0 below level 4095 and 3
    // from 4095 up.
    if (m_kind == eMtr_Sigma) {
        area = QRect(0, 0, w, lit);
    } else {
        if (m_scaled)
            lit = int(lit * m_scale);
        // A reduction meter's lit area starts one pixel further on, so it is empty at rest (the
        // last row). For example, a 111-pixel meter on the GR table (total 111, scale 1) gives lit
        // = 112 and a height of 111 − 112 + 1 = 0.
        if (gr)
            lit += 1;
        if (m_vertical)
            area = gr ? QRect(0, 0, w, h - lit + 1) : QRect(0, h - lit, w, lit);
        else // a level bar grows from the left edge, a reduction from the right one
            area = gr ? QRect(lit - 1, 0, w - lit + 1, h) : QRect(0, 0, lit, h);
    }
    if (area.width() > 0 && area.height() > 0) {
        p.save();
        p.setClipRect(area);
        p.drawPixmap(0, 0, m_meterImage);
        p.restore();
    }

    const int peakRow = m_displayedPeak.load();
    // No held peak is drawn for reduction meters, with hold off, or at row 0.
    if (gr || !m_peakHold.load() || peakRow < 1 || peakRow >= t->count)
        return;
    int peak = t->rows[peakRow].segment;
    if (m_scaled)
        peak = int(peak * m_scale);
    // A peak that lies inside the lit bar is already shown.
    if (peak < lit)
        return;
    int below = peakRow - 1;
    // This finds the nearest lower row with a smaller segment, passing rows of width 0. For
    // example, a held 8191 on the normal table is row 63 with segment 121; row 62 has 118, so the
    // held segment is 3 pixels before scaling.
    while (below >= 0 && t->rows[below].segment >= t->rows[peakRow].segment)
        --below;
    // Without such a row there is nothing to draw.
    if (below < 0)
        return;
    int length = t->rows[peakRow].segment - t->rows[below].segment;
    if (m_scaled)
        length = int(length * m_scale);
    // Scaling down never makes the held segment vanish.
    length = std::max(length, 1);
    // Vertical: the rows h − peak ... above the bar. Horizontal: a left-growing bar ends its segment at
    // column peak − 1; the sigma lamp, lit from the top edge, keeps the columns w − peak ... so that a
    // held over lights only the lamp's right end and can be told from a current one.
    QRect segment;
    if (m_vertical)
        segment = QRect(0, h - peak, w, length);
    else if (m_kind == eMtr_Sigma)
        segment = QRect(w - peak, 0, length, h);
    else
        segment = QRect(peak - length, 0, length, h);
    p.save();
    p.setClipRect(segment);
    p.drawPixmap(0, 0, m_meterImage);
    p.restore();
}

void CMeter::updateErasePixmap(const QPixmap *pixmap)
{
    // A given picture is shown as it is.
    if (pixmap) {
        TDoubleBuffer<QWidget>::updateErasePixmap(*pixmap);
        return;
    }
    // A picture of the widget's size and ratio is drawn over in place: a change costs no new picture.
    QPixmap picture = takeErasePixmap();
    if (!fits(picture, *this))
        picture = NS_GraphPicture::blank(*this);
    else
        picture.fill(palette().color(backgroundRole()));
    QPainter painter(&picture);
    repaintScreenPrimitive(painter);
    painter.end();
    TDoubleBuffer<QWidget>::updateErasePixmap(picture);
}

void CMeter::paintEvent(QPaintEvent *event)
{
    // A picture is made only when none fits, so a plain repaint reuses the last one.
    if (!fits(erasePixmap(), *this))
        updateErasePixmap(nullptr);
    TDoubleBuffer<QWidget>::paintEvent(event);
}
