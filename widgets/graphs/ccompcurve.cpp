// CCompCurve and CGateCurve: level functions, point lines, the curves' walk over the -72 ... +18 dB square.
#include "widgets/graphs/ccompcurve.h"
#include "widgets/graphs/graphpicture_p.h"

#include "memapi/memapitask.h"
#include "utilities/utilities.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The reciprocal of each ratio, exactly as the console's display takes it.
constexpr double kSlopes[16] = {1.0,  0.869565217, 0.769230769, 0.666666666666666, 0.588235294, 0.5,
                                0.4,  0.333333333333333, 0.285714285, 0.25, 0.2, 0.166666666666666,
                                0.125, 0.1, 0.05, 0.0};

// Built once on first use and shared by both curve classes.
const QColor &curveColour()
{
    static const QColor colour(139, 183, 212);
    return colour;
}

constexpr int kLow = -72;
constexpr int kHigh = 18;

// Both ends are inclusive, so -72 and +18 are still drawn.
bool inRange(int level) { return level >= kLow && level <= kHigh; }

} // namespace

namespace NS_DynCurve {

// Clamping keeps the table index valid: ratio 20 reads index 15, whose slope is 0.0, and -3 reads
// index 0.
double slopeOf(int ratio) { return kSlopes[std::clamp(ratio, 0, 15)]; }

// Returns the dB to pull the curve down near the threshold: higher knee settings give a wider and
// deeper bump, and a slope of 1 has no knee. Example: k = 4, d = -8 gives |d| = 8, which is at
// most 10, so 2.
int kneeOffset(int k, int d, double s)
{
    if (s == 1.0)
        return 0;
    const int a = std::abs(d);
    switch (k) {
    case 1: return a <= 2 ? 2 : 0;
    case 2: return a <= 4 ? 2 : 0;
    case 3: return d == 0 ? 4 : (a <= 6 ? 2 : 0);
    case 4: return a <= 2 ? 4 : (a <= 10 ? 2 : 0);
    case 5: return d == 0 ? 6 : (a <= 4 ? 4 : (a <= 14 ? 2 : 0));
    default: return 0;
    }
}

} // namespace NS_DynCurve

int compressorOutputLevel(int in, double s, int thr, int k)
{
    // Below the threshold the input passes unchanged; above it, the excess is scaled by s and
    // truncated toward zero. Example: in = -10, thr = -20, s = 0.5 gives -15.
    const int y = in < thr ? in : int(thr + s * (in - thr));
    // The knee bump shrinks as the slope nears 1: k = 3 at the threshold with s = 0.5 subtracts 4
    // × 0.5 = 2.
    return int(y - NS_DynCurve::kneeOffset(k, in - thr, s) * (1 - s));
}

int expanderOutputLevel(int in, double s, int thr, int k)
{
    // A slope of 0 would divide by zero below the threshold.
    if (s == 0.0)
        s = 0.01;
    // The expander leaves levels at or above the threshold alone and steepens below it. Example:
    // in = -30, thr = -20, s = 0.5 gives -20 + -10 / 0.5 = -40.
    const int y = in >= thr ? in : int(thr + (in - thr) / s);
    return int(y - NS_DynCurve::kneeOffset(k, in - thr, s) * (1 - s));
}

int companderOutputLevel(int in, double s, int thr, double b, int w, int g)
{
    // A fixed knee: 2 dB within 4 dB of the threshold, none for a slope of 1.
    const int o = s == 1.0 ? 0 : (std::abs(in - thr) <= 4 ? 2 : 0);
    const int y = in < thr ? in : int(thr + s * (in - thr));
    // After g is subtracted, the output is capped at 0 dB.
    const int r = std::min(int(y - o * (1 - s)) - g, 0);
    // Inputs at or above thr - w keep r. Below that, each dB further down loses another (1 / b -
    // 1) dB. Example: thr = -20, w = 3, in = -30, b = 0.5 gives r - 7.
    if (in >= thr - w)
        return r;
    return int(r - (thr - w - in) * (1 / b - 1));
}

// Steps one pixel at a time along the longer axis and takes the other coordinate by integer
// division, truncated toward zero. Both ends are included. Example: (0, 0) to (3, 1) plots (0, 0),
// (1, 0), (2, 0), (3, 1).
void plotPointLine(QPainter &p, int x1, int y1, int x2, int y2)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const auto point = [&p](int x, int y) { p.drawPoint(x, y); };
    if (std::abs(dx) >= std::abs(dy)) {
        // Here |dx| ≥ |dy|, so a zero dx means both are zero and the line is one point.
        if (dx == 0) {
            point(x1, y1);
            return;
        }
        const int step = dx > 0 ? 1 : -1;
        // The loop stops one step past dx, so the end point is plotted for either sign.
        for (int k = 0; k != dx + step; k += step)
            point(x1 + k, y1 + (k * dy) / dx);
    } else {
        // In this branch |dy| > |dx|, so dy is never zero.
        const int step = dy > 0 ? 1 : -1;
        for (int k = 0; k != dy + step; k += step)
            point(x1 + (k * dx) / dy, y1 + k);
    }
}

// --- CCompCurve -----------------------------------------------------------------------------------

CCompCurve::CCompCurve(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CCompCurve::~CCompCurve()
{
    // First: no notification may reach the curve while it goes.
    unregisterObserverKeys();
}

std::uint32_t CCompCurve::keyOf(int parameter) const
{
    // Puts the element above bit 22, the parameter at bits 11 to 21 and the channel in the low 11
    // bits.
    return (std::uint32_t(element) << 22) | (std::uint32_t(parameter) << 11) | std::uint32_t(channel);
}

void CCompCurve::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    ++silentCounter();
    // Dropping the old keys first keeps a repeated connect from registering the same key twice.
    unregisterObserverKeys();
    // The threshold parameter plus 7, 8, 6 and 3, which are the ones process reads as gain, knee,
    // ratio and type.
    for (int p : {int(param), 7, 8, 6, 3})
        registerObserverKey(keyOf(p));
    --silentCounter();
    updateErasePixmap(nullptr);
}

void CCompCurve::disconnectMemAPI()
{
    if (memAPIReady() && m_connected && m_memAPI)
        unregisterObserverKeys();
    m_connected = false;
}

void CCompCurve::process(const quint8 *, int kind, quint32)
{
    // Only refresh notifications are handled; the payload is ignored.
    if (kind != kRefresh || !memAPIReady() || !m_memAPI)
        return;
    // Off the main thread nothing in the widget is touched: the notification is posted again and
    // handled later.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI &api = *m_memAPI;
    const short e = element, c = channel;
    const auto get = [&](int p) { return std::int16_t(api.MAPI_getIndParam(e, short(p), c, false)); };
    const auto lo = [&](int p) { return std::int16_t(api.MAPI_getIndParamMin(e, short(p), c)); };
    const auto hi = [&](int p) { return std::int16_t(api.MAPI_getIndParamMax(e, short(p), c)); };
    // A complete new record is built and compared with the last one, so a refresh that changes
    // nothing costs no rendering.
    Fields f;
    f.thresholdMin = lo(param);
    f.thresholdMax = hi(param);
    f.gainMin = lo(7);
    f.gainMax = hi(7);
    f.kneeMin = lo(8);
    f.kneeMax = hi(8);
    f.ratioMin = lo(6);
    f.ratioMax = hi(6);
    f.threshold = get(param);
    f.gain = get(7);
    f.knee = get(8);
    f.ratio = get(6);
    f.type = get(3);
    if (f == m_f)
        return;
    m_f = f;
    updateErasePixmap(nullptr);
}

int CCompCurve::outputLevel(int L) const
{
    // std::max keeps the upper bound at or above the lower one, as std::clamp requires. The result
    // is then cut to whole dB toward zero. Example: -205 in the range -540 to 0 gives -20.
    const int thr = std::clamp<int>(m_f.threshold, m_f.thresholdMin, std::max(m_f.thresholdMin, m_f.thresholdMax)) / 10;
    const int gain10 = m_f.gain / 10;
    const double s = NS_DynCurve::slopeOf(m_f.ratio);
    const int k = m_f.knee;
    switch (m_f.type) {
    // The compressor's sum is wrapped into int16, while the other types are clamped to -128 ...
    // 127.
    case 0: return std::int16_t(compressorOutputLevel(L, s, thr, k) + gain10);
    case 1: return std::clamp(expanderOutputLevel(L, s, thr, k) + gain10, -128, 127);
    case 2:
    case 3: {
        // For the compander types, the make-up gain is the compressor output at 0 dB input with
        // knee 2, floored at -18. The headroom between the gain maximum and the gain, in whole dB,
        // is added, and the total is capped at 6.
        int g = std::max(compressorOutputLevel(0, s, thr, 2), -18) + (m_f.gainMax - m_f.gain) / 10;
        g = std::min(g, 6);
        const double b = m_f.type == 2 ? kSlopes[10] : kSlopes[3];
        // The knee setting plus one becomes the width below the threshold where the extra
        // expansion starts.
        return std::clamp(companderOutputLevel(L, s, thr, b, k + 1, g), -128, 127);
    }
    default: return 0;
    }
}

void CCompCurve::repaintScreenPrimitive(QPainter &p)
{
    // The canvas is captured once, so a later change of the palette's background does not reach
    // it.
    if (m_canvas.isNull()) {
        const QPixmap background = palette().brush(backgroundRole()).texture();
        if (!background.isNull()) {
            m_canvas = background;
        } else {
            m_canvas = NS_GraphPicture::blank(*this);
        }
    }
    p.drawPixmap(0, 0, m_canvas);
    p.setPen(QPen(curveColour(), 0, Qt::SolidLine));
    const int W = width();
    const int H = height();
    // x spreads the 90 dB steps over W - 1 pixels; Y puts -72 dB at row H - 1 and +18 dB at row 0.
    // Example: with W = H = 91, x(i) = i, Y(-72) = 90 and Y(18) = 0.
    const auto x = [W](int i) { return (i * (W - 1)) / 90; };
    const auto Y = [H](int v) { return (H - 1) + ((kLow - v) * (H - 1)) / 90; };
    int i0 = 0;
    while (i0 < 90) {
        int i1 = i0;
        // When several dB fall in one column, i1 moves to the last of them, so each segment
        // reaches the next column. Example: with W = 46, x(0) = x(1) = 0 and x(2) = 1, so the
        // first segment runs from -72 to -70 dB.
        while (i1 < 90 && x(i1 + 1) == x(i0))
            ++i1;
        if (i1 >= 90)
            break;
        const int L1 = i0 - 72;
        const int L2 = i1 + 1 - 72;
        int out1 = outputLevel(L1);
        int out2 = outputLevel(L2);
        int right = x(i1 + 1);
        const bool in1 = inRange(out1);
        const bool in2 = inRange(out2);
        // A segment with both ends outside the square is skipped. An end outside is clamped to the
        // edge, and a right end outside also stops the segment at column x(i1).
        if (in1 || in2) {
            if (!in1)
                out1 = std::clamp(out1, kLow, kHigh);
            if (!in2) {
                out2 = std::clamp(out2, kLow, kHigh);
                right = x(i1);
            }
            plotPointLine(p, x(i0), Y(out1), right, Y(out2));
        }
        i0 = i1 + 1;
    }
}

void CCompCurve::updateErasePixmap(const QPixmap *pixmap)
{
    // A given pixmap is taken as is. Otherwise the picture is rendered through
    // repaintScreenPrimitive. Either way the count rises and a paint is scheduled.
    m_picture = pixmap ? *pixmap : NS_GraphPicture::render(*this, [this](QPainter &p) { repaintScreenPrimitive(p); });
    ++m_renders;
    update();
}

void CCompCurve::paintEvent(QPaintEvent *)
{
    // Renders only when NS_GraphPicture::stale reports it; otherwise the cached picture is drawn.
    if (NS_GraphPicture::stale(m_picture, *this))
        updateErasePixmap(nullptr);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

QSize CCompCurve::sizeHint() const
{
    const QPixmap background = palette().brush(backgroundRole()).texture();
    // The background pixmap's logical size, or 40 × 30 without one.
    return background.isNull() ? QSize(40, 30) : background.deviceIndependentSize().toSize();
}

// --- CGateCurve -----------------------------------------------------------------------------------

CGateCurve::CGateCurve(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CGateCurve::~CGateCurve() { unregisterObserverKeys(); }

std::uint32_t CGateCurve::keyOf(int parameter) const
{
    return (std::uint32_t(element) << 22) | (std::uint32_t(parameter) << 11) | std::uint32_t(channel);
}

void CGateCurve::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    ++silentCounter();
    unregisterObserverKeys();
    // Threshold, 9 and 7, the parameters process reads as range and type.
    for (int p : {int(param), 9, 7})
        registerObserverKey(keyOf(p));
    --silentCounter();
}

void CGateCurve::disconnectMemAPI()
{
    if (memAPIReady() && m_connected && m_memAPI)
        unregisterObserverKeys();
    m_connected = false;
}

void CGateCurve::setLevels(int threshold, int thresholdMin, int thresholdMax, int range, int rangeMin, int rangeMax,
                           int type)
{
    // Values are truncated to int16 and nothing is redrawn; updateErasePixmap shows them.
    m_threshold = std::int16_t(threshold);
    m_thresholdMin = std::int16_t(thresholdMin);
    m_thresholdMax = std::int16_t(thresholdMax);
    m_range = std::int16_t(range);
    m_rangeMin = std::int16_t(rangeMin);
    m_rangeMax = std::int16_t(rangeMax);
    m_type = std::int16_t(type);
}

void CGateCurve::process(const quint8 *, int kind, quint32)
{
    if (kind != kRefresh || !memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI &api = *m_memAPI;
    const short e = element, c = channel;
    m_thresholdMin = std::int16_t(api.MAPI_getIndParamMin(e, param, c));
    m_thresholdMax = std::int16_t(api.MAPI_getIndParamMax(e, param, c));
    m_rangeMin = std::int16_t(api.MAPI_getIndParamMin(e, 9, c));
    m_rangeMax = std::int16_t(api.MAPI_getIndParamMax(e, 9, c));
    m_threshold = std::int16_t(api.MAPI_getIndParam(e, param, c, false));
    m_range = std::int16_t(api.MAPI_getIndParam(e, 9, c, false));
    m_type = std::int16_t(api.MAPI_getIndParam(e, 7, c, false));
    // Unlike CCompCurve, every refresh renders, even when nothing changed.
    updateErasePixmap(nullptr);
}

int CGateCurve::outputLevel(int L) const
{
    // T is whole dB, cut toward zero. Type 0 adds the range at or below T; any other type adds it
    // above T. Example: T = -40, range -20, type 0: L = -50 gives -70, L = -30 gives -30.
    const int T = std::int16_t(m_threshold / 10);
    if (m_type == 0)
        return std::int16_t(L > T ? L : L + m_range);
    return std::int16_t(L > T ? L + m_range : L);
}

void CGateCurve::repaintScreenPrimitive(QPainter &p)
{
    // The clamped values are written back to the members, so rendering changes what outputLevel
    // later sees.
    m_threshold = std::int16_t(std::clamp<int>(m_threshold, m_thresholdMin, std::max(m_thresholdMin, m_thresholdMax)));
    m_range = std::int16_t(std::clamp<int>(m_range, m_rangeMin, std::max(m_rangeMin, m_rangeMax)));
    const int W = width();
    const int H = height();
    if (!m_pixmap.isNull())
        p.drawPixmap(0, 0, m_pixmap);
    else
        p.fillRect(0, 0, W, H, palette().color(backgroundRole()));
    p.setPen(QPen(curveColour(), 0, Qt::SolidLine));
    // One pixel per dB, with output -72 at row H - 1; with H = 91, +18 lands on row 0.
    const auto row = [H](int out) { return (H - 1) - (out + 72); };
    // Column i is input level i - 72; each step joins it to the next dB one column to the right.
    for (int i = 0; i <= W - 2; ++i) {
        int out1 = outputLevel(i - 72);
        int out2 = outputLevel(i - 71);
        int right = i + 1;
        const bool in1 = inRange(out1);
        const bool in2 = inRange(out2);
        if (!in1 && !in2)
            continue;
        if (!in1)
            out1 = std::clamp(out1, kLow, kHigh);
        if (!in2) {
            out2 = std::clamp(out2, kLow, kHigh);
            // The out-of-range right end is drawn in column i, flattening the step at the border.
            right = i;
        }
        plotPointLine(p, i, row(out1), right, row(out2));
    }
}

void CGateCurve::updateErasePixmap(const QPixmap *pixmap)
{
    m_picture = pixmap ? *pixmap : NS_GraphPicture::render(*this, [this](QPainter &p) { repaintScreenPrimitive(p); });
    ++m_renders;
    update();
}

void CGateCurve::paintEvent(QPaintEvent *)
{
    if (NS_GraphPicture::stale(m_picture, *this))
        updateErasePixmap(nullptr);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

QSize CGateCurve::sizeHint() const
{
    // The pixmap's logical size, or 40 × 30 without one.
    return m_pixmap.isNull() ? QSize(40, 30) : m_pixmap.deviceIndependentSize().toSize();
}
