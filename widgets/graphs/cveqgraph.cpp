// CVEQGraph: binding, drawing and pointer dragging of the vintage-equaliser response graph.
#include "widgets/graphs/cveqgraph.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"
#include "widgets/graphs/cveq.h"

#include <QtCore/QDataStream>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// The model's preset "Init", effect indices 0 … 36 (36 carries the sample rate, which
// setParameter ignores).
constexpr float kInitPreset[37] = {0,    0, 0, 2,   1, 0, 100,  1, 0,     1,     200,   1,     0,
                                   1,    400, 1, 0, 1, 800, 1,  0, 1,     1600,  2,     1,     0,
                                   3200, 0, 0, 307.4f, 10.53f, 0.029f, -1.32f, 1.84f, 0, 0, 44100};

// Curve colours: pair 0 the total, pairs 1 … 6 the bands (selected, not selected).
const QColor &curveColour(int band, bool selected)
{
    static const QColor colours[7][2] = {
        {QColor(255, 255, 255), QColor(255, 255, 255)}, {QColor(255, 0, 0), QColor(120, 9, 11)},
        {QColor(255, 152, 0), QColor(120, 78, 12)},     {QColor(255, 255, 0), QColor(108, 112, 13)},
        {QColor(0, 255, 0), QColor(6, 112, 13)},        {QColor(0, 255, 255), QColor(6, 112, 115)},
        {QColor(204, 0, 255), QColor(108, 8, 139)}};
    // A band outside 0 … 6 takes the nearest row, so -1 draws as the total and 7 as band 6.
    return colours[std::clamp(band, 0, 6)][selected ? 0 : 1];
}

const QColor kScaleColour(103, 119, 132);

// Truncation toward zero to 16 bits, saturated (a value that is not a number gives 0).
short toShort(double v)
{
    // Plus infinity saturates high and minus infinity low, while NaN fails both tests. Finite
    // values truncate, so -3.9 gives -3 and 40000.7 gives 32767.
    if (!std::isfinite(v))
        return v > 0 ? SHRT_MAX : (v < 0 ? SHRT_MIN : 0);
    return short(std::clamp(std::trunc(v), double(SHRT_MIN), double(SHRT_MAX)));
}

} // namespace

void buildVEQConverters(VEQConverterSlots &converters, const std::function<const VEQParamRow *(int)> &row,
                        const std::function<void(int, int &, int &)> &range)
{
    // Every slot is cleared first. A memory index whose effect has no row stays empty, and
    // converter() then returns null for it. Without a range callback the memory range is 0 … 0.
    for (int i = 0; i < kVEQMemoryCount; ++i) {
        converters[std::size_t(i)].reset();
        const VEQParamRow *r = row ? row(memAPI2Effect(i)) : nullptr;
        if (!r)
            continue;
        int lo = 0;
        int hi = 0;
        if (range)
            range(i, lo, hi);
        converters[std::size_t(i)] = VEQParam::createParam(r->type, lo, hi, r->effMin, r->effMax);
    }
}

CVEQGraph::CVEQGraph(QWidget *parent, const char *name) : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setPointerImgFilename(QStringLiteral("kalo_eq733_VEQPointer.png"));
    // The model must exist before ChangeHighFreq reads its rate; setDefault then loads the preset
    // into it.
    m_model = std::make_unique<CVEQ>();
    m_model->setSampleRate(44100.0);
    ChangeHighFreq();
    setDefault();
    setNumDefaultKind(0);
}

CVEQGraph::~CVEQGraph()
{
    // Waits, under the API lock, for a notification being delivered to this graph.
    unregisterObserverKeys();
    m_connected = false;
}

const VEQParam *CVEQGraph::converter(int memoryIndex) const
{
    // Indices out of range and empty slots both give null.
    if (memoryIndex < 0 || memoryIndex >= kVEQMemoryCount)
        return nullptr;
    return m_converters[std::size_t(memoryIndex)].get();
}

void CVEQGraph::setDefault()
{
    // The values go in ascending order, so the reset at index 1 runs before the values from index
    // 2 on overwrite it.
    for (int i = 0; i < 37; ++i)
        m_model->setParameter(i, kInitPreset[i]);
}

void CVEQGraph::setPointerImgFilename(const QString &name)
{
    m_pointerImgFilename = name;
    // drawGraph cuts this image into 12 equal rows.
    m_pointer = NS_Utilities::loadPixmap(name);
}

QSize CVEQGraph::sizeHint() const
{
    const QPixmap background = pixmap();
    return background.isNull() ? QSize(40, 30) : background.size();
}

// --- binding -------------------------------------------------------------------------------------

void CVEQGraph::InitialiseEffect(IMemAPI &api)
{
    buildVEQConverters(
        m_converters, [](int e) { return veqParamRow(e); },
        [&](int i, int &lo, int &hi) {
            // Memory index i reads the limits of parameter kFirstParam + i.
            const short p = short(kFirstParam + i);
            hi = api.MAPI_getIndParamMax(element, p, channel);
            lo = api.MAPI_getIndParamMin(element, p, channel);
        });
}

void CVEQGraph::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silent, kRefresh);
    // The API stays locked while the converters are rebuilt and the observer keys replaced. Each
    // parameter gets one key, and the old keys are unregistered first so a second connect does not
    // add them twice. UniqueConnection keeps the rate signal to a single connection.
    m_memAPI->MAPI_lock(true);
    InitialiseEffect(*m_memAPI);
    unregisterObserverKeys();
    for (short p = kFirstParam; p < kFirstParam + kVEQMemoryCount; ++p)
        registerObserverKey(IMemAPI::observerKey(element, p, channel));
    if (CSimpleNotifier *fs = m_memAPI->MAPI_fsNotifier())
        connect(fs, &CSimpleNotifier::valueChanged, this, &CVEQGraph::handle_sampleFreqChange,
                Qt::UniqueConnection);
    m_memAPI->MAPI_lock(false);
}

void CVEQGraph::disconnectMemAPI()
{
    unregisterObserverKeys();
    m_connected = false;
}

void CVEQGraph::write(short param, int value)
{
    // There is no null check here; every caller tests m_memAPI first.
    m_memAPI->MAPI_setIndParam(element, param, channel, value, m_memAPI->MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
}

void CVEQGraph::process(const quint8 *data, int kind, quint32)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // Off the main thread nothing is read or drawn; an observer event for this graph is posted
    // instead.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI &api = *m_memAPI;
    // For paste and copy, data carries a QDataStream; for a refresh it is null.
    auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data));
    switch (kind) {
    case kRefresh: {
        int fs = api.MAPI_frequency();
        // Any rate other than these four is treated as 48000.
        if (fs != 44100 && fs != 48000 && fs != 88200 && fs != 96000)
            fs = 48000;
        m_model->setSampleRate(fs);
        ChangeHighFreq();
        // Each memory value reaches the model through its converter. Without a converter the
        // effect gets 0, and memory indices with no effect index are skipped.
        for (int i = 0; i < kVEQMemoryCount; ++i) {
            const int v = api.MAPI_getIndParam(element, short(kFirstParam + i), channel, false);
            const int e = memAPI2Effect(i);
            if (e >= 0)
                m_model->setParameter(e, m_converters[std::size_t(i)] ? m_converters[std::size_t(i)]->toEffect(v) : 0.0f);
        }
        break;
    }
    case kDefault:
    case kAltDefault:
        for (short p : kBandParams)
            write(p, api.MAPI_getIndParamDefault(element, p, channel, false));
        break;
    case kPaste:
        if (!stream)
            break;
        // Records are read one per band parameter, in the same kBandParams order that kCopy writes
        // them. A record is applied only when the API calls its parameter and p identical
        // elements.
        for (short p : kBandParams) {
            TParamInfoReader record(stream);
            // A short or damaged stream stops the paste; what was read so far stays written.
            if (stream->status() != QDataStream::Ok)
                break;
            if (api.MAPI_identicalElements(element, p, record.param))
                write(p, record.value);
        }
        break;
    case kCopy:
        if (!stream)
            break;
        for (short p : kBandParams)
            TParamInfoWriter(*this, api.MAPI_getIndParam(element, p, channel, false), stream, p);
        break;
    default:
        break;
    }
    update();
}

void CVEQGraph::handle_sampleFreqChange(int)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // The refresh first sets the model's rate, axis and values; each frequency parameter is then
    // written away and back.
    process(nullptr, kRefresh, 0);
    IMemAPI &api = *m_memAPI;
    for (short p : kFreqParams) {
        const int v = api.MAPI_getIndParam(element, p, channel, false);
        const int lo = api.MAPI_getIndParamMin(element, p, channel);
        const int hi = api.MAPI_getIndParamMax(element, p, channel);
        // Away and back, so the console receives the value again; away stays inside the range
        // (a write of the current value alone changes nothing and sends nothing).
        const int away = v - 1 >= lo ? v - 1 : v + 1;
        // For example, a v at lo moves to lo + 1, while a range of a single value has nowhere to
        // go and is skipped.
        if (away < lo || away > hi)
            continue;
        write(p, away);
        write(p, v);
    }
    update();
}

void CVEQGraph::doFlat()
{
    if (!m_memAPI || !memAPIReady() || !m_model)
        return;
    IMemAPI &api = *m_memAPI;
    // The band types as the model has them: memory indices 0 and 20 through their converters.
    const auto typeOf = [&](int memoryIndex) {
        const VEQParam *c = converter(memoryIndex);
        const int v = api.MAPI_getIndParam(element, short(kFirstParam + memoryIndex), channel, false);
        return c ? c->toEffect(v) : 0.0f;
    };
    // Types 0 and 1 are the model's pass filters; for those, 0 is written to parameter 14 or 34.
    if (typeOf(0) <= 1.0f)
        write(14, 0);
    if (typeOf(20) <= 1.0f)
        write(34, 0);
    // Levels sit at memory indices 2, 6, … 22. Each one with a linear converter gets the middle of
    // its memory range, truncated (0 … 255 gives 127), written to parameter 13 + 4b.
    for (int b = 0; b < 6; ++b) {
        const auto *level = dynamic_cast<const LinearVEQParam *>(converter(4 * b + 2));
        if (!level)
            continue;
        const float middle = float(level->memMax() - level->memMin()) * 0.5f + float(level->memMin());
        write(short(13 + 4 * b), int(std::trunc(middle)));
    }
    update();
}

void CVEQGraph::doDefault()
{
    if (!m_memAPI || !memAPIReady() || !m_model)
        return;
    // This writes every parameter from kFirstParam through kDefaultEndParam inclusive, not only
    // the band ones.
    for (short p = kFirstParam; p <= kDefaultEndParam; ++p)
        write(p, m_memAPI->MAPI_getIndParamDefault(element, p, channel, false));
    update();
}

// Types above 1 are shelves with a level. For types 0 and 1 the pointer sits at 0 dB and cannot be
// dragged up or down.
void CVEQGraph::setG1Status(int type) { m_band1Level = type > 1 ? 1 : 0; }
void CVEQGraph::setG6Status(int type) { m_band6Level = type > 1 ? 1 : 0; }

// --- axes ----------------------------------------------------------------------------------------

void CVEQGraph::doZoomIn()
{
    ZoomIn();
    update();
}

void CVEQGraph::doZoomOut()
{
    ZoomOut();
    update();
}

void CVEQGraph::ZoomIn()
{
    // Halves both ends, scaling about 0 dB, while the new span stays above 2 dB: ±12 becomes ±6,
    // but a 4 dB span stays as it is.
    if ((m_top - m_bottom) * 0.5 > 2.0) {
        m_top *= 0.5;
        m_bottom *= 0.5;
    }
}

void CVEQGraph::ZoomOut()
{
    // Doubles while the new span stays below 200 dB: a 96 dB span becomes 192, but a 100 dB span
    // stays.
    if (2.0 * (m_top - m_bottom) < 200.0) {
        m_top *= 2.0;
        m_bottom *= 2.0;
    }
}

void CVEQGraph::ShiftUp()
{
    // One eighth of the span is one grid division, 3 dB for a 24 dB span; the shift is allowed
    // only while the top is above 0 dB.
    if (m_top > 0.0) {
        const double d = (m_top - m_bottom) * 0.125;
        m_top -= d;
        m_bottom -= d;
    }
}

void CVEQGraph::ShiftDown()
{
    // The mirror of ShiftUp, allowed only while the bottom is below 0 dB.
    if (m_bottom < 0.0) {
        const double d = (m_top - m_bottom) * 0.125;
        m_top += d;
        m_bottom += d;
    }
}

// Rates of 88.2 and 96 kHz get a 40 kHz axis; lower rates get 20 kHz.
void CVEQGraph::ChangeHighFreq() { m_highFreq = m_model->sampleRate() >= 88200.0 ? 40000.0 : 20000.0; }

void CVEQGraph::SetVolatileData(long index, float value)
{
    // This is the effect index and value that valueChanged sends next; -1 means none.
    m_pendingIndex = index;
    m_pendingValue = value;
}

void CVEQGraph::GetVolatileData(long &index, float &value) const
{
    index = m_pendingIndex;
    value = m_pendingValue;
}

void CVEQGraph::valueChanged()
{
    if (!m_memAPI || !memAPIReady())
        return;
    long e = -1;
    float x = 0.0f;
    GetVolatileData(e, x);
    const int m = effect2MemAPI(int(e));
    const VEQParam *c = converter(m);
    if (!c)
        return;
    // The result is clamped only when min ≤ max, since std::clamp requires lo not above hi.
    int v = c->toMem(x);
    // A drag may run past either end of the axis: the console gets the nearest value it holds.
    if (c->memMin() <= c->memMax())
        v = std::clamp(v, c->memMin(), c->memMax());
    write(short(kFirstParam + m), v);
}

short CVEQGraph::FreqToBin(double f, double low, double high, short n)
{
    // Log position over n bins. With 20 … 20000 Hz (three decades) and n = 600, 200 Hz is one
    // decade up, so 1 / (3 / 600) = 200.
    return toShort(std::log10(f / low) / ((std::log(high / low) / std::log(10.0)) / n));
}

double CVEQGraph::BinToFreq(short x, double low, double high, short n)
{
    // The inverse: bin 400 of that axis is 20 · 10² = 2000 Hz.
    return low * std::pow(10.0, ((std::log(high / low) / std::log(10.0)) / n) * x);
}

short CVEQGraph::LevToBin(double l, double top, double bottom, short n)
{
    // Top maps to 0 and bottom to n. With +12 … -12 dB and n = 240, 0 dB is bin 120; levels past
    // either end give bins outside 0 … n.
    return toShort(n * (top - l) / (top - bottom));
}

double CVEQGraph::BinToLev(short y, double top, double bottom, short n)
{
    return top - (top - bottom) * (double(y) / n);
}

int CVEQGraph::GetFreqTag(short band)
{
    // Effect indices follow setParameter's map: band 1's frequency is 6, band 2's is 7 + 3.
    static constexpr int tags[6] = {6, 10, 14, 18, 22, 26};
    return band >= 1 && band <= 6 ? tags[band - 1] : -1;
}

int CVEQGraph::GetLevTag(short band)
{
    static constexpr int tags[6] = {5, 8, 12, 16, 20, 25};
    return band >= 1 && band <= 6 ? tags[band - 1] : -1;
}

int CVEQGraph::GetQTag(short band)
{
    // Bands 1 and 6 have no Q, so they give -1.
    static constexpr int tags[6] = {-1, 9, 13, 17, 21, -1};
    return band >= 1 && band <= 6 ? tags[band - 1] : -1;
}

// --- drawing -------------------------------------------------------------------------------------

QString CVEQGraph::levelLabel(int i) const
{
    // Nine labels at eighths from top to bottom. Inside a ±10 dB window they show one decimal (top
    // 6, label 1 is 4.5, "+4.5"); otherwise they round away from zero, so -5.5 gives -6. Values
    // this close to 0 read "0dB".
    const double level = BinToLev(short(i), m_top, m_bottom, 8);
    if (m_bottom > -10.0 && m_top < 10.0) {
        if (level <= -0.05)
            return QString::asprintf("%2.1f", level);
        if (level < 0.05)
            return QStringLiteral("0dB");
        return QString::asprintf("+%2.1f", level);
    }
    if (level <= -0.5)
        return QString::asprintf("%d", int(std::trunc(level - 0.5)));
    if (level < 0.5)
        return QStringLiteral("0dB");
    return QString::asprintf("+%d", int(std::trunc(level + 0.5)));
}

QStringList CVEQGraph::levelLabels() const
{
    QStringList labels;
    for (int i = 0; i <= 8; ++i)
        labels.append(levelLabel(i));
    return labels;
}

// Calls fn(x, labelled, text) for every tick of the frequency axis, x in 0 … inner width.
template <typename Fn>
void CVEQGraph::forEachFrequencyTick(Fn fn) const
{
    // w is the inner width. The first step is the power of ten nearest in log to the low end: 20
    // Hz gives 1.30, plus 0.5, truncated to 1, so step 10. Ticks then run 20, 30 … 100, 200 … up
    // to the high end. A tick is labelled at 1, 2, 5 or 10 steps, or at the end.
    const short w = short(m_graph.right() - m_graph.left() - 1);
    int f = int(std::trunc(m_lowFreq + 0.5));
    int step = int(std::trunc(std::pow(10.0, std::trunc(std::log10(double(f)) + 0.5)) + 0.5));
    const int end = int(std::trunc(m_highFreq + 0.5));
    while (f <= end && step > 0) {
        const int x = std::clamp<int>(FreqToBin(f, m_lowFreq, m_highFreq, w), 0, w);
        const int q = f / step;
        const bool labelled = q == 1 || q == 2 || q == 5 || q == 10 || f == end;
        fn(x, labelled, f <= 999 ? QString::asprintf("%d", f) : QString::asprintf("%dk", f / 1000));
        // Once f reaches ten steps the step grows tenfold, so 100 is still labelled as q = 10
        // before the step becomes 100.
        if (f >= 10 * step)
            step *= 10;
        f += step;
    }
}

QStringList CVEQGraph::frequencyLabels() const
{
    QStringList labels;
    forEachFrequencyTick([&](int, bool labelled, const QString &text) {
        if (labelled)
            labels.append(text);
    });
    return labels;
}

void CVEQGraph::paintEvent(QPaintEvent *)
{
    // Drawn in order: background, outline, scales, then curves, so the curves sit on top.
    QPainter p(this);
    const QPixmap background = pixmap();
    if (!background.isNull())
        p.drawPixmap(0, 0, background);
    else
        p.fillRect(rect(), palette().color(backgroundRole()));
    p.setFont(QFont(QStringLiteral("Arial"), 7, QFont::Light, false));
    p.setPen(QPen(kScaleColour, 1, Qt::SolidLine));
    // Outline on the rectangle's edge pixels, left … right and top … bottom.
    p.drawRect(m_graph.left(), m_graph.top(), m_graph.right() - m_graph.left(), m_graph.bottom() - m_graph.top());
    drawVerticalScale(&p, m_graph);
    drawHorizontalScale(&p, m_graph);
    drawGraph(&p, m_graph);
}

void CVEQGraph::drawVerticalScale(QPainter *p, const QRect &r)
{
    // Nine ticks at eighths of the inner height, clamped inside it, each labelled to its left.
    const int h = r.bottom() - r.top() - 1;
    const int x0 = r.left() + 1;
    for (int i = 0; i <= 8; ++i) {
        const int offset = std::clamp(int(std::trunc(h * 0.125 * i)), 0, h);
        const int y = r.top() + 1 + offset;
        p->drawLine(x0 - 3, y, x0, y);
        p->drawText(QRect(QPoint(x0 - 27, y - 5), QPoint(x0 - 8, y + 4)), Qt::AlignRight | Qt::AlignVCenter,
                    levelLabel(i));
    }
}

void CVEQGraph::drawHorizontalScale(QPainter *p, const QRect &r)
{
    const int x0 = r.left() + 1;
    const int yb = r.bottom();
    forEachFrequencyTick([&](int x, bool labelled, const QString &text) {
        // Labelled ticks are 4 px long; the others are 2 px.
        p->drawLine(x0 + x, yb, x0 + x, yb + (labelled ? 4 : 2));
        if (labelled)
            p->drawText(QRect(QPoint(x0 + x - 10, yb + 6), QPoint(x0 + x + 9, yb + 15)), Qt::AlignHCenter | Qt::AlignVCenter,
                        text);
    });
}

void CVEQGraph::drawGraph(QPainter *p, const QRect &r)
{
    const short w = short(r.right() - r.left());
    const short h = short(r.bottom() - r.top());
    p->save();
    p->setClipRect(r);
    // Clipped to the graph, with the origin at its inner corner; the 0 dB line is drawn first.
    p->translate(r.left() + 1, r.top() + 1);
    const short y0 = LevToBin(0.0, m_top, m_bottom, h);
    p->drawLine(0, y0, w, y0);

    QPen pen = p->pen();
    const auto curve = [&](int band, const QColor &colour) {
        // Band 0 reads -1 here, so the total curve is never skipped.
        if (m_model->GetEqSwValue(short(band)) == 0)
            return;
        pen.setColor(colour);
        p->setPen(pen);
        QPolygon line(w);
        for (short x = 0; x < w; ++x)
            line[x] = QPoint(x, LevToBin(m_model->filterPower(BinToFreq(x, m_lowFreq, m_highFreq, w), short(band)),
                                         m_top, m_bottom, h));
        p->drawPolyline(line);
    };
    // Unselected curves go from band 6 down to the total; the selected band is drawn last so it
    // stays on top.
    for (int k = 6; k >= 0; --k)
        if (k == 0 || k != m_selectedBand)
            curve(k, curveColour(k, false));
    if (m_selectedBand >= 1 && m_selectedBand <= 6)
        curve(m_selectedBand, curveColour(m_selectedBand, true));

    for (short band = 1; band <= 6; ++band) {
        if (m_model->GetEqSwValue(band) <= 0)
            continue;
        // A pass-type band 1 or 6 is pinned at 0 dB, as in mousePressEvent.
        const bool pinned = (band == 1 && m_band1Level == 0) || (band == 6 && m_band6Level == 0);
        const double level = pinned ? 0.0 : m_model->GetEqLevValue(band);
        const int x = FreqToBin(m_model->GetEqFreqValue(band), m_lowFreq, m_highFreq, w);
        const int y = LevToBin(level, m_top, m_bottom, h);
        const bool selected = band == m_selectedBand;
        const int fh = m_pointer.height() / 12;
        if (fh > 0) {
            // Rows 0 … 5 are the bands and rows 6 … 11 their selected look: band 3 selected with
            // 10 px rows starts at row 20 + 60 = 80.
            const int row = fh * (band - 1) + (selected ? fh * 6 : 0);
            p->drawPixmap(x - m_pointer.width() / 2, y - fh / 2, m_pointer, 0, row, m_pointer.width(), fh);
        } else {
            // No pointer image: a ring in the band's colour marks the pointer.
            pen.setColor(curveColour(band, selected));
            p->setPen(pen);
            p->drawEllipse(QPoint(x, y), 4, 4);
        }
    }
    p->restore();
}

// --- pointer dragging ----------------------------------------------------------------------------

void CVEQGraph::SearchPoint(const QPoint &pos, short band)
{
    // Distances use the width and height plus one, a slightly different scale from drawGraph. With
    // no hit yet, the first switched-on band is taken, since best is d + 1. Later bands win only
    // when strictly nearer, so ties keep the lower band.
    if (m_model->GetEqSwValue(band) == 0)
        return;
    const float freq = float(m_model->GetEqFreqValue(band));
    const float lev = float(m_model->GetEqLevValue(band));
    const float q = float(m_model->GetEqQValue(band));
    const short w1 = short(m_graph.right() - m_graph.left() + 1);
    const short h1 = short(m_graph.bottom() - m_graph.top() + 1);
    const auto distance = [&](float f, float l) {
        const double dx = (pos.x() - m_graph.left()) - FreqToBin(f, m_lowFreq, m_highFreq, w1);
        const double dy = (pos.y() - m_graph.top()) - LevToBin(l, m_top, m_bottom, h1);
        // Saturated by toShort, so a huge distance cannot wrap.
        return toShort(std::sqrt(dx * dx + dy * dy));
    };
    const short d = distance(freq, lev);
    const int best = m_hit.freqIndex < 0 ? d + 1 : distance(m_hit.freq, m_hit.lev);
    if (d < best) {
        m_hit = {GetFreqTag(band), freq, GetLevTag(band), lev, GetQTag(band), q};
        m_selectedBand = quint16(band);
    }
}

void CVEQGraph::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_graph.contains(pos))
        return;
    m_dragging = 1;
    m_pressPos = pos;
    // Clears the pending value and the hit, so every press searches all six bands afresh.
    SetVolatileData(-1, 0.0f);
    m_hit = Hit();
    m_selectedBand = 0;
    for (short band = 1; band <= 6; ++band)
        SearchPoint(pos, band);
    if (m_hit.freqIndex < 0)
        return;
    // Level dragging is off for a pinned band, matching drawGraph.
    m_levelDrag = ((m_selectedBand == 1 && m_band1Level == 0) || (m_selectedBand == 6 && m_band6Level == 0)) ? 0 : 1;
    SetVolatileData(m_hit.freqIndex, m_hit.freq);
    m_startFreq = m_hit.freq;
    m_startLev = m_hit.lev;
    m_startQ = m_hit.q;
    // Repaints at once only when the press is strictly inside the graph, not on its edge.
    if (m_graph.contains(pos, true))
        repaint();
}

void CVEQGraph::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint pos = event->position().toPoint();
    const short w1 = short(m_graph.right() - m_graph.left() + 1);
    const short h1 = short(m_graph.bottom() - m_graph.top() + 1);
    // Offsets are taken from the press point and the start values, not added up per move, so
    // rounding does not drift. Moving 10 px down gives bin + 10, a lower level. The level goes
    // first, then the frequency, each sent at once.
    if (m_levelDrag) {
        const int dy = pos.y() - m_pressPos.y();
        m_hit.lev = float(BinToLev(short(LevToBin(m_startLev, m_top, m_bottom, h1) + dy), m_top, m_bottom, h1));
        SetVolatileData(m_hit.levIndex, m_hit.lev);
        valueChanged();
    }
    const int dx = pos.x() - m_pressPos.x();
    m_hit.freq = float(BinToFreq(short(FreqToBin(m_startFreq, m_lowFreq, m_highFreq, w1) + dx), m_lowFreq, m_highFreq, w1));
    SetVolatileData(m_hit.freqIndex, m_hit.freq);
    valueChanged();
}

void CVEQGraph::mouseReleaseEvent(QMouseEvent *)
{
    // Clears the selection and the pending value, then repaints; the last values were already sent
    // during the move.
    m_selectedBand = 0;
    m_dragging = 0;
    SetVolatileData(-1, 0.0f);
    update();
}
