// CEqCurve: parameters to response data set, coordinate mappings, curve and handles, band drags, coalesced redraws.
#include "widgets/graphs/ceqcurve.h"
#include "widgets/graphs/graphpicture_p.h"

#include "appbridge/tmarshallevent.h"
#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"

#include <QtCore/QDataStream>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Elements and parameters of the console's memory map that the curve reads and writes.
enum Element : short {
    kInputHPF = 46,
    kInputEQ = 47,
    kMixEQ = 66,
    kMatrixEQ = 85,
    kStereoEQ = 99,
    kBackupKeySelect = 270,
};
enum EqParam : short {
    kEQType = 1,
    kEQ1Type = 3,
    kEQ4Type = 4,
    kEQ1HPFOn = 5,
    kEQ4LPFOn = 6,
    kEQ1Bypass = 7, // band n (1 ... 4): bypass 4n + 3, Q 4n + 4, frequency 4n + 5, gain 4n + 6
    kEQ5Type = 23,
    kEQ8Type = 24,
    kEQ5HPFOn = 25,
    kEQ8LPFOn = 26,
    kEQ5Bypass = 27, // band n (5 ... 8): bypass 4n + 7, Q 4n + 8, frequency 4n + 9, gain 4n + 10
};
enum HpfParam : short { kEQHPFOn = 0, kEQHPFFreq = 1 };
constexpr short kKeySelectEQUpper = 47;

// Band-type parameter values and the response types they become.
constexpr int kTypeShelf = 1;
constexpr int kTypeFilter = 2;
constexpr std::uint8_t kRespNone = 0, kRespHighPass = 2, kRespLowPass = 3, kRespHighShelf = 4, kRespLowShelf = 5;
// The fixed Q code every filter band is drawn with.
constexpr std::uint8_t kFilterQCode = 34;

// Parameter ranges the response tables cover: a value outside (from a damaged memory) is drawn
// as the nearest one inside, never as a table index beyond the tables.
constexpr int kMaxGain = 180;     // tenths of a dB
constexpr int kMaxQParam = 40;    // Q codes 80 ... 0
constexpr int kMaxFreqParam = 127; // positions 0 ... 254

const QColor &fillColour()
{
    static const QColor colour(50, 74, 113);
    return colour;
}

const QColor &curveColour()
{
    static const QColor colour(139, 183, 212);
    return colour;
}

// The parameter is read as int16 (so 65516 is -20), clamped to ±180 and scaled by 10: 65516 gives
// -200.
int gainOf(int param) { return std::clamp(int(std::int16_t(param)), -kMaxGain, kMaxGain) * 10; }
// Clamped to 0 ... 127 and doubled: 64 gives position 128.
int freqOf(int param) { return std::clamp(param, 0, kMaxFreqParam) * 2; }
// Q parameter 0 ... 40 becomes code 80 ... 0 in steps of 2: 10 gives 60.
int qOf(int param) { return 80 - 2 * std::clamp(param, 0, kMaxQParam); }

bool isFilter(std::uint8_t type) { return type == kRespHighPass || type == kRespLowPass; }

} // namespace

CEqCurve::CEqCurve(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The response is always computed into the widget's own m_values buffer.
    m_response.values = m_values.data();
    // The rendered picture covers the whole widget, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

CEqCurve::~CEqCurve() { unregisterObserverKeys(); }

// Every element except the input and matrix EQs has eight bands.
bool CEqCurve::eightBands() const { return element != kInputEQ && element != kMatrixEQ; }

// The gain of the last band: 4 × 8 + 10 = 42 for eight bands, 4 × 4 + 6 = 22 for four.
int CEqCurve::lastParam() const { return eightBands() ? 42 : 22; }

int CEqCurve::read(int e, int p) const
{
    // The key-select element is global and is read on channel 0.
    return m_memAPI->MAPI_getIndParam(short(e), short(p), e == kBackupKeySelect ? 0 : channel, false);
}

void CEqCurve::write(int e, int p, int value) const
{
    IMemAPI &api = *m_memAPI;
    // Every write marks all dirty flags and is posted with kPostSend.
    api.MAPI_setIndParam(short(e), short(p), e == kBackupKeySelect ? 0 : channel, value, api.MAPI_dirtyAllFlags(),
                         IMemAPI::kPostSend);
}

// --- binding ---------------------------------------------------------------------------------------

void CEqCurve::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    ++silentCounter();
    unregisterObserverKeys();
    // The input EQ also observes its high-pass on/off and frequency. The eight-band EQs observe
    // the key select that tells which half of the bands is upper.
    if (element == kInputEQ) {
        registerObserverKey(IMemAPI::observerKey(kInputHPF, kEQHPFOn, channel));
        registerObserverKey(IMemAPI::observerKey(kInputHPF, kEQHPFFreq, channel));
    } else if (element != kMatrixEQ) {
        registerObserverKey(IMemAPI::observerKey(kBackupKeySelect, kKeySelectEQUpper, 0));
    }
    for (int p = 0; p <= lastParam(); ++p)
        registerObserverKey(IMemAPI::observerKey(element, p, channel));
    --silentCounter();
}

void CEqCurve::disconnectMemAPI()
{
    if (memAPIReady() && m_connected && m_memAPI)
        unregisterObserverKeys();
    m_connected = false;
}

void CEqCurve::process(const quint8 *data, int kind, quint32)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI &api = *m_memAPI;
    const int last = lastParam();
    // For paste and copy, the data pointer carries a QDataStream; a null pointer skips the stream
    // work.
    auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data));
    switch (kind) {
    case kDefault:
        // Parameters below kEQ1Type, such as kEQType, keep their values.
        for (int p = kEQ1Type; p <= last; ++p)
            write(element, p, api.MAPI_getIndParamDefault(element, short(p), channel, false));
        break;
    case kPaste: {
        if (stream) {
            // Every record is read before anything is applied: a short stream changes nothing.
            const int count = last - kEQ1Type + 1 + (element == kInputEQ ? 2 : 0);
            std::vector<TParamInfo> records;
            for (int i = 0; i < count; ++i) {
                TParamInfoReader r(stream);
                if (stream->status() != QDataStream::Ok)
                    break;
                records.push_back(r);
            }
            if (int(records.size()) == count) {
                for (int p = kEQ1Type; p <= last; ++p) {
                    const TParamInfo &r = records[std::size_t(p - kEQ1Type)];
                    // A record is applied only when MAPI_identicalElements reports a match for its
                    // parameter; others are skipped silently.
                    if (api.MAPI_identicalElements(element, short(p), r.param) != 0)
                        write(element, p, r.value);
                }
                for (int j = 0; element == kInputEQ && j < 2; ++j) {
                    // The high-pass records follow the EQ records in the order kCopy writes them:
                    // on/off, then frequency.
                    const TParamInfo &r = records[std::size_t(last - kEQ1Type + 1 + j)];
                    if (api.MAPI_identicalElements(kInputHPF, short(j), r.param) != 0)
                        write(kInputHPF, j, r.value);
                }
            }
        }
        // Redraws even when the paste applied nothing.
        requestRedraw();
        break;
    }
    case kCopy:
        if (stream) {
            // Writes in the order kPaste reads: EQ parameters first, then the input EQ's two
            // high-pass values.
            for (int p = kEQ1Type; p <= last; ++p)
                TParamInfoWriter(*this, read(element, p), stream, short(p));
            for (int j = 0; element == kInputEQ && j < 2; ++j) {
                TParamInfo r;
                r.element = kInputHPF;
                r.channel = channel;
                r.param = std::int16_t(j);
                r.value = read(kInputHPF, j);
                TParamInfoWriter(r, stream);
            }
        }
        break;
    default: requestRedraw(); break;
    }
}

void CEqCurve::requestRedraw()
{
    // Coalesces requests: while one marshalled event is outstanding, further requests are dropped.
    // The single run then reads the parameters as they are at that moment.
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    if (!TMarshallEvent::post(new TMarshallEvent(this, &CEqCurve::ForceUpdateRecalc_bridge)))
        ForceUpdateRecalc_bridge(this); // no dispatcher: nothing would ever clear the flag
}

void CEqCurve::ForceUpdateRecalc_bridge(QObject *object)
{
    // A static bridge, so the object is checked before use; anything other than a CEqCurve is
    // ignored.
    auto *curve = qobject_cast<CEqCurve *>(object);
    if (!curve)
        return;
    curve->m_redrawPending = false;
    curve->updateErasePixmap(nullptr);
    // Paints at once instead of waiting for the scheduled update.
    curve->repaint();
}

// --- parameters to data set ------------------------------------------------------------------------

int CEqCurve::disp_SetParam4Band(T_EQ_DATASET *ds, const T_EQ_4BAND_DATASET *src, unsigned char first)
{
    // Fills four bands from first onward as peaks of the block's peak type. The first may become a
    // low shelf or high-pass, the last a high shelf or low-pass, and filter bands take the fixed Q
    // and their own on flag. Returns the bands used: 4 when an end band takes the anchor, else 5
    // with an empty anchor band. bands needs room for first + 5.
    T_EQ_BAND *b = ds->bands + first;
    for (int k = 0; k < 4; ++k) {
        b[k] = T_EQ_BAND{};
        b[k].type = src->peakType;
        b[k].gain = src->gain[k];
        b[k].freq = std::uint16_t(src->freq[k]);
        b[k].q = std::uint8_t(src->q[k]);
        b[k].tableSet = 1;
        b[k].on = 1;
        b[k].bypass = src->bypass[k] != 0 ? 1 : 0;
    }
    if (src->firstType == kTypeShelf) {
        b[0].type = kRespLowShelf;
    } else if (src->firstType == kTypeFilter) {
        b[0].type = kRespHighPass;
        b[0].q = kFilterQCode;
        b[0].on = src->firstFilterOn != 0 ? 1 : 0;
    }
    if (src->lastType == kTypeShelf) {
        b[3].type = kRespHighShelf;
    } else if (src->lastType == kTypeFilter) {
        b[3].type = kRespLowPass;
        b[3].q = kFilterQCode;
        b[3].on = src->lastFilterOn != 0 ? 1 : 0;
    }
    // The first band is checked first, so when both ends are shelves or filters only the first is
    // the anchor: a low shelf and a low-pass give b[0] the anchor and return 4.
    if (b[0].type == kRespLowShelf || b[0].type == kRespHighPass) {
        b[0].anchor = 1;
        return 4;
    }
    if (b[3].type == kRespHighShelf || b[3].type == kRespLowPass) {
        b[3].anchor = 1;
        return 4;
    }
    // The extra band keeps type kRespNone, so handles and drags skip it.
    b[4] = T_EQ_BAND{};
    b[4].on = 1;
    b[4].anchor = 1;
    return 5;
}

void CEqCurve::disp_GetParamINEQ(T_EQ_DATASET *ds, unsigned channel) const
{
    const auto read = [&](int e, int p) { return m_memAPI->MAPI_getIndParam(short(e), short(p), short(channel), false); };
    T_EQ_4BAND_DATASET block;
    // EQ type 0 gives peak type 1; any other value gives 7.
    block.peakType = read(kInputEQ, kEQType) == 0 ? 1 : 7;
    block.firstType = read(kInputEQ, kEQ1Type);
    block.lastType = read(kInputEQ, kEQ4Type);
    block.firstFilterOn = read(kInputEQ, kEQ1HPFOn);
    block.lastFilterOn = read(kInputEQ, kEQ4LPFOn);
    for (int k = 0; k < 4; ++k) {
        block.bypass[k] = read(kInputEQ, 4 * k + 7);
        block.q[k] = qOf(read(kInputEQ, 4 * k + 8));
        block.freq[k] = freqOf(read(kInputEQ, 4 * k + 9));
        block.gain[k] = gainOf(read(kInputEQ, 4 * k + 10));
    }
    *ds = T_EQ_DATASET{};
    // The high-pass goes right after the bands used, at index 4 or 5, and is counted with them.
    const int n = disp_SetParam4Band(ds, &block, 0);
    T_EQ_BAND &hpf = ds->bands[n];
    hpf = T_EQ_BAND{};
    hpf.type = kRespHighPass;
    hpf.tableSet = 1;
    hpf.freq = std::uint16_t(freqOf(read(kInputHPF, kEQHPFFreq)));
    hpf.q = kFilterQCode;
    hpf.on = read(kInputHPF, kEQHPFOn) != 0 ? 1 : 0;
    ds->count = std::uint8_t(n + 1);
    ds->absolute = 1;
    // Peak type 1 gives each band its own group. Otherwise the EQ bands share group 0 and the
    // high-pass takes group 1; for example, with n = 4, bands 0 to 3 go in group 0 and band 4 in
    // group 1.
    const bool typeOne = block.peakType == 1;
    for (int b = 0; b <= n; ++b)
        ds->bands[b].group = std::uint8_t(typeOne ? b : (b == n ? 1 : 0));
}

void CEqCurve::disp_GetParamOUTEQ(T_EQ_DATASET *ds, unsigned elementNumber, unsigned channel) const
{
    const auto read = [&](int e, int p) { return m_memAPI->MAPI_getIndParam(short(e), short(p), short(channel), false); };
    const int e = int(elementNumber);
    const std::uint8_t peakType = read(e, kEQType) == 0 ? 1 : 7;
    // Reads one four-band block with band k at 4k + bandBase onward: in the first block band k = 1
    // has bypass 11, Q 12, frequency 13 and gain 14.
    const auto blockAt = [&](int typeFirst, int typeLast, int onFirst, int onLast, int bandBase) {
        T_EQ_4BAND_DATASET block;
        block.peakType = peakType;
        block.firstType = read(e, typeFirst);
        block.lastType = read(e, typeLast);
        block.firstFilterOn = read(e, onFirst);
        block.lastFilterOn = read(e, onLast);
        for (int k = 0; k < 4; ++k) {
            block.bypass[k] = read(e, 4 * k + bandBase);
            block.q[k] = qOf(read(e, 4 * k + bandBase + 1));
            block.freq[k] = freqOf(read(e, 4 * k + bandBase + 2));
            block.gain[k] = gainOf(read(e, 4 * k + bandBase + 3));
        }
        return block;
    };
    *ds = T_EQ_DATASET{};
    const T_EQ_4BAND_DATASET first = blockAt(kEQ1Type, kEQ4Type, kEQ1HPFOn, kEQ4LPFOn, kEQ1Bypass);
    const int m1 = disp_SetParam4Band(ds, &first, 0);
    int m2 = 0;
    // The matrix EQ has a single block.
    if (e != kMatrixEQ) {
        const T_EQ_4BAND_DATASET second = blockAt(kEQ5Type, kEQ8Type, kEQ5HPFOn, kEQ8LPFOn, kEQ5Bypass);
        // The second block starts where the first ended, at index 4 or 5, behind any anchor band.
        m2 = disp_SetParam4Band(ds, &second, std::uint8_t(m1));
    }
    ds->count = std::uint8_t(m1 + m2);
    ds->absolute = 1;
    // Peak type 1 gives each band its own group; otherwise the first block is group 0 and the
    // second group 1.
    for (int b = 0; b < m1 + m2; ++b)
        ds->bands[b].group = std::uint8_t(peakType == 1 ? b : (b < m1 ? 0 : 1));
}

// --- coordinates -----------------------------------------------------------------------------------

bool CEqCurve::canDraw() const
{
    // The response is computed for width - 1 columns, which must be 1 ... kMaxColumns, and the
    // height must be at least 2.
    const int N = width() - 1;
    return N >= 1 && N <= kMaxColumns && height() >= 2;
}

int CEqCurve::FreqMemToXPos(int f) const
{
    // Scales position 0 ... 255 onto the width and never passes the x of position 254. Example:
    // width 256 gives r = 1, so 128 maps to x 128.
    const float r = float(width() - 1) / 255.0f;
    return std::clamp(int(float(f) * r), 0, int(254.0f * r));
}

int CEqCurve::XPosToFreqMem(int x) const
{
    // The inverse of FreqMemToXPos, one pixel left because the curve starts at x 1, then kept
    // within 8 ... 248. Example: width 256, x 1 gives 0, then 8.
    const float r = 255.0f / float(width() - 1);
    return std::clamp(std::clamp(int(float(x - 1) * r), 0, 254), 8, 248);
}

int CEqCurve::GainMemToYPos(int g) const
{
    // Pixels per gain unit over m_gainMin ... m_gainMax. The offset is clamped to that range and
    // measured up from the middle row.
    const float r = float(height() - 1) / float(m_gainMax - m_gainMin);
    const int v = std::clamp(int(float(g) * r), int(float(m_gainMin) * r), int(float(m_gainMax) * r));
    return height() / 2 - v;
}

int CEqCurve::YPosToGainMem(int y) const
{
    // The inverse of GainMemToYPos, clamped to the widget's gain range and to ±1800.
    const float r = float(m_gainMax - m_gainMin) / float(height() - 1);
    return std::clamp(std::clamp(int(float(height() / 2 - y) * r), m_gainMin, m_gainMax), -kMaxGain * 10,
                      kMaxGain * 10);
}

QPoint CEqCurve::handlePoint(const T_EQ_BAND &band) const
{
    // Filter bands have no gain, so their handles sit on the middle line.
    return {FreqMemToXPos(band.freq), GainMemToYPos(isFilter(band.type) ? 0 : band.gain)};
}

// --- drawing ---------------------------------------------------------------------------------------

void CEqCurve::repaintScreenPrimitive(QPainter &p)
{
    // The data set is rebuilt from memory at each rendering; without the memory API it stays
    // empty, with count 0.
    m_dataset = T_EQ_DATASET{};
    if (memAPIReady() && m_memAPI) {
        if (element == kInputEQ)
            disp_GetParamINEQ(&m_dataset, unsigned(channel));
        else
            disp_GetParamOUTEQ(&m_dataset, unsigned(element), unsigned(channel));
    }
    const int W = width();
    const int H = height();
    if (!m_pixmap.isNull())
        p.drawPixmap(0, 0, m_pixmap);
    else
        p.fillRect(0, 0, W, H, palette().color(backgroundRole()));
    m_response.count = 0;
    if (!canDraw())
        return;
    const int N = W - 1;
    m_response.count = N;
    // Fills m_values[0 ... N - 1], one value per column.
    Calc_EQGain(&m_response, &m_dataset);

    const int C = H / 2;
    // A value of 12800 rises (H - 1) / 2 pixels above the middle row.
    const float s = float(H - 1) / 25600.0f;
    const auto yOf = [&](int i) { return C - int(float(m_values[std::size_t(i)]) * s); };
    // Column i is drawn at x i + 1. The quad between the middle row and the curve is filled, then
    // the curve is drawn over it; the last column pairs with itself.
    for (int i = 0; i < N; ++i) {
        const QPoint p1(i + 1, yOf(i));
        const QPoint p2 = i + 1 < N ? QPoint(i + 2, yOf(i + 1)) : p1;
        const QPoint area[4] = {QPoint(p1.x(), C), QPoint(p2.x(), C), p2, p1};
        p.setPen(fillColour());
        p.setBrush(fillColour());
        p.drawConvexPolygon(area, 4);
        p.setPen(curveColour());
        if (p1 == p2)
            p.drawPoint(p1); // a line without length draws nothing
        else
            p.drawLine(p1, p2);
    }

    // Below 100 pixels of width, handles are left out.
    if (W < 100)
        return;
    int active = 0;
    for (int b = 0; b < m_dataset.count; ++b)
        active += m_dataset.bands[b].type != kRespNone ? 1 : 0;
    // At most 5 handles for the input EQ, 8 for eight bands and 4 for the matrix EQ.
    const int handles = element == kInputEQ ? 5 : eightBands() ? 8 : 4;
    p.setPen(curveColour());
    p.setBrush(curveColour());
    // Walking backward while counting active bands down gives each band its index in forward
    // order, the same k that mousePressEvent assigns. Bands past the handle limit get none.
    for (int b = m_dataset.count - 1; b >= 0; --b) {
        const T_EQ_BAND &band = m_dataset.bands[b];
        if (band.type == kRespNone)
            continue;
        const int k = --active;
        if (k >= handles)
            continue;
        const QPoint at = handlePoint(band);
        drawHandles(p, k, at.x(), at.y());
    }
}

void CEqCurve::drawHandles(QPainter &p, int band, int x, int y)
{
    // Without an image, a 5 × 5 ellipse is drawn with its corner at the point, in the current
    // brush colour.
    if (m_handleImage.isNull()) {
        p.save();
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(x, y, 5, 5));
        p.restore();
        return;
    }
    const int frameHeight = m_nHandleImages > 0 ? m_handleImage.height() / m_nHandleImages : 0;
    // Frames are stacked vertically; the input EQ's high-pass handle uses the last frame.
    const int frame = element == kInputEQ && band == 4 ? m_nHandleImages - 1 : band;
    if (frame < 0 || frame >= m_nHandleImages || frameHeight <= 0)
        return;
    // The frame is cut in the image's own pixels and placed by its logical height.
    const int half = int(frameHeight / m_handleImage.devicePixelRatio()) / 2;
    p.drawPixmap(x - 3, y - half, m_handleImage, 0, frame * frameHeight, m_handleImage.width(), frameHeight);
}

void CEqCurve::updateErasePixmap(const QPixmap *pixmap)
{
    m_picture = pixmap ? *pixmap
                       : NS_GraphPicture::render(*this, [this](QPainter &painter) { repaintScreenPrimitive(painter); });
    ++m_renders;
    update();
}

void CEqCurve::paintEvent(QPaintEvent *)
{
    if (NS_GraphPicture::stale(m_picture, *this))
        updateErasePixmap(nullptr);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

bool CEqCurve::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Polish) {
        // Once polished, the size is fixed at its current value and a first picture is rendered.
        setFixedSize(size());
        updateErasePixmap(nullptr);
    }
    return result;
}

void CEqCurve::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The picture and the mouse mappings must agree on the size.
    if (testAttribute(Qt::WA_WState_Polished))
        updateErasePixmap(nullptr);
}

QSize CEqCurve::sizeHint() const { return m_pixmap.isNull() ? QSize(0, 0) : m_pixmap.deviceIndependentSize().toSize(); }

// --- dragging --------------------------------------------------------------------------------------

void CEqCurve::setSelectBand(int &best, int distance, int band)
{
    // Only a strictly closer handle wins, so on a tie the earlier band keeps the selection.
    if (distance >= best)
        return;
    best = distance;
    m_selectedBand = std::int16_t(band);
    // For mix and stereo EQs, each new best band writes the key select: 1 for bands 4 ... 7, 0
    // otherwise. One press may write it several times.
    if ((element == kMixEQ || element == kStereoEQ) && memAPIReady() && m_memAPI)
        write(kBackupKeySelect, kKeySelectEQUpper, band > 3 ? 1 : 0);
}

void CEqCurve::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || (e->modifiers() & Qt::ControlModifier) || !canDraw())
        return;
    // Dragging is set even when no handle is selected; moves then do nothing.
    m_dragging = 1;
    m_selectedBand = -1;
    // The pick distance: width / 20 within 3 ... 10 pixels, measured as the larger of the x and y
    // gaps. Width 120 gives 6.
    int best = std::clamp(width() / 20, 3, 10);
    const QPoint pointer = e->position().toPoint();
    int k = 0;
    // Uses the last rendered data set, so the hit test matches the handles on screen.
    for (int b = 0; b < m_dataset.count; ++b) {
        const T_EQ_BAND &band = m_dataset.bands[b];
        if (band.type == kRespNone)
            continue;
        const QPoint at = handlePoint(band);
        setSelectBand(best, std::max(std::abs(pointer.y() - at.y()), std::abs(pointer.x() - at.x())), k++);
    }
}

void CEqCurve::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragging || m_selectedBand < 0 || !canDraw())
        return;
    const QPoint pointer = e->position().toPoint();
    // Halving and dividing by 10 undo the doubling in freqOf and the scaling in gainOf: position
    // 128 gives frequency 64.
    const int F = XPosToFreqMem(pointer.x()) / 2;
    const int G = YPosToGainMem(pointer.y()) / 10;
    if (!memAPIReady() || !m_memAPI)
        return;
    const int k = m_selectedBand;
    const auto filterType = [&](int typeParam) {
        // The middle bands have no type parameter and never count as filters; type values 2 and 3
        // do.
        const int t = typeParam >= 0 ? read(element, typeParam) : 0;
        return t == 2 || t == 3;
    };
    // A band at either end that is a filter has no gain: its drag moves the frequency only.
    if (element == kInputEQ && k == 4) {
        // The input EQ's fifth handle is the high-pass, which only has a frequency.
        write(kInputHPF, kEQHPFFreq, F);
    } else if (k <= 3) {
        const int typeParam = k == 0 ? kEQ1Type : k == 3 ? kEQ4Type : -1;
        // Band k is parameter group n = k + 1: k = 2 writes frequency 17 and gain 18.
        write(element, 4 * k + 9, F);
        if (!filterType(typeParam))
            write(element, 4 * k + 10, G);
    } else if (k <= 7 && eightBands()) {
        const int typeParam = k == 4 ? kEQ5Type : k == 7 ? kEQ8Type : -1;
        // The second block sits four parameters higher: k = 4 writes frequency 29 and gain 30.
        write(element, 4 * k + 13, F);
        if (!filterType(typeParam))
            write(element, 4 * k + 14, G);
    }
}

// The selection stays set but is ignored until the next press resets it.
void CEqCurve::mouseReleaseEvent(QMouseEvent *) { m_dragging = 0; }
