// CGEQCurve: band shapes from the peaking shape, summing with saturation, bars, default/copy/paste of the 31 gains.
#include "widgets/graphs/cgeqcurve.h"

#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"
#include "widgets/graphs/eqresponse.h"

#include <QtCore/QDataStream>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The grid's 271 points run from 20 Hz to 20 kHz, 27.09 points per octave (band b ≥ 1 at point
// 9b − 1, about a third of an octave apart).
const double kPointsPerOctave = (CGEQCurve::kPoints - 1) / std::log2(1000.0);
// Q class c (0 for the largest gains ... 7 for the smallest) shapes its bands with the Q of code
// 80 − 2c, the codes the 31-band response gives the same gains: 10 for class 0 down to 4.5 for 7.
double qOfClass(int c) { return NS_EQResponse::qOfCode(80 - 2 * c); }

// Built once, on first use, as 8 Q classes × 24 one-dB gain steps, 192 rows in all. Row c·24 + s
// holds a peaking band of s + 1 dB at the Q of class c, in 1/512 dB, for the centre point and the
// 270 points on one side of it.
const std::vector<std::vector<std::int16_t>> &shapes()
{
    static const std::vector<std::vector<std::int16_t>> rows = [] {
        std::vector<std::vector<std::int16_t>> r;
        for (int c = 0; c < 8; ++c) {
            for (int s = 0; s < 24; ++s) {
                std::vector<std::int16_t> v(CGEQCurve::kPoints);
                for (int i = 0; i < CGEQCurve::kPoints; ++i) {
                    const int distance = CGEQCurve::kPoints - 1 - i;
                    // Entry i lies 270 − i points from the centre, which is the last entry, so w
                    // is the frequency ratio for that distance. For example, i = 243 is 27 points,
                    // about an octave, below the centre, which gives w ≈ 0.5.
                    const double w = std::pow(2.0, -distance / kPointsPerOctave);
                    const double db = NS_EQResponse::peakingDb(s + 1, qOfClass(c), w);
                    // The clamp keeps the rounded value inside int16_t; the largest step, 24 dB,
                    // is 12288.
                    v[std::size_t(i)] = std::int16_t(std::clamp(std::lround(db * 512.0), -32768L, 32767L));
                }
                // The centre is set to exactly s + 1 dB (12288 for s = 23), whatever peakingDb
                // rounds to there.
                v.back() = std::int16_t((s + 1) * 512);
                int start = 0;
                // Leading zero points are dropped. The loop stops at the centre, so every row
                // keeps at least one value.
                while (start < CGEQCurve::kPoints - 1 && v[std::size_t(start)] == 0)
                    ++start;
                // The header is 0, then the index of the first kept point; the kept values follow,
                // with the centre last.
                std::vector<std::int16_t> row{0, std::int16_t(start)};
                row.insert(row.end(), v.begin() + start, v.end());
                r.push_back(std::move(row));
            }
        }
        return r;
    }();
    return rows;
}

} // namespace

CGEQCurve::CGEQCurve(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Qt then repaints only the newly exposed area when the widget grows.
    setAttribute(Qt::WA_StaticContents);
    setNumDefaultKind(0);
    setUndoEnable(false);
}

CGEQCurve::~CGEQCurve() { unregisterObserverKeys(); }

// A larger |gain| (in tenths of a dB) gives a smaller class and so a higher Q: 50 → 5, −120 → 3,
// 200 → 0, and anything within ±10 → 7.
int CGEQCurve::qClass(int gain)
{
    const int g = std::abs(gain);
    return g <= 10 ? 7 : g <= 35 ? 6 : g <= 60 ? 5 : g <= 85 ? 4 : g <= 160 ? 3 : g <= 170 ? 2 : g <= 180 ? 1 : 0;
}

const std::int16_t *CGEQCurve::shapeRow(int index)
{
    const auto &rows = shapes();
    // Indexes outside the 192 rows give null, which addGains skips.
    return index >= 0 && index < int(rows.size()) ? rows[std::size_t(index)].data() : nullptr;
}

void CGEQCurve::addGains(std::array<std::int16_t, kPoints + 1> &response, const int *gains, int high, int low)
{
    for (int b = 0; b < kBands; ++b) {
        // The gain is truncated to int16_t before use; a band whose gain is zero adds nothing.
        const int g = std::int16_t(gains[b]);
        if (g == 0)
            continue;
        const int sigma = g > 0 ? 1 : -1;
        // Whole dB minus one picks the gain step: 55 (5.5 dB) → 5 → step 4, the 5 dB shape; 5 → 0
        // stays at step 0, the 1 dB shape.
        int s = std::abs(g) / 10;
        if (s > 0)
            --s;
        s = std::min(s, 23); // gain steps end at 24 dB
        const std::int16_t *row = shapeRow(qClass(g) * 24 + s);
        if (!row)
            continue;
        // hw is the count of kept values, centre included. v[hw − 1] is the centre and v[hw − 1 −
        // j] is the point j away from it.
        const int hw = kPoints - row[1];
        const std::int16_t *v = row + 2;
        // Band 0 is centred at point 0 and band b ≥ 1 at point 9b − 1, so band 30 sits at point
        // 269.
        const int c = b == 0 ? 0 : 9 * b - 1;
        const auto add = [&](int point, int value) {
            // Each addition is clamped at once, so the sum saturates band by band and the result
            // can depend on band order.
            response[std::size_t(point)] = std::int16_t(std::clamp(response[std::size_t(point)] + value, low, high));
        };
        // The left side is mirrored from the same values without the centre and stops at point 0.
        // The right loop adds the centre and stops at point 270, so response entry 271 is never
        // written here.
        for (int j = 1; j <= std::min(c, hw - 1); ++j)
            add(c - j, sigma * v[hw - 1 - j]);
        for (int j = 0; j < std::min(kPoints - c, hw); ++j)
            add(c + j, sigma * v[hw - 1 - j]);
    }
}

void CGEQCurve::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    ++silentCounter();
    unregisterObserverKeys();
    // This registers 33 keys, param − 1 … param + 31: the 31 gains plus the position on each side
    // of them. The silent counter is raised only around the re-registration and restored
    // afterwards.
    for (int k = -1; k <= kBands; ++k)
        registerObserverKey(IMemAPI::observerKey(element, param + k, channel));
    --silentCounter();
}

void CGEQCurve::disconnectMemAPI()
{
    // Keys are dropped only while connected; m_connected is cleared in every case.
    if (memAPIReady() && m_connected && m_memAPI)
        unregisterObserverKeys();
    m_connected = false;
}

void CGEQCurve::process(const quint8 *data, int kind, quint32)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // Off the main thread the call is re-posted through the memory API and nothing else is done
    // here.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    IMemAPI &api = *m_memAPI;
    const auto write = [&](int p, int value) {
        api.MAPI_setIndParam(element, short(p), channel, value, api.MAPI_dirtyAllFlags(), IMemAPI::kPostSend);
    };
    // Only the 31 gains: the address's last position lies beyond the element's last gain.
    switch (kind) {
    case kDefault:
        for (int k = 0; k < kBands; ++k)
            write(param + k, api.MAPI_getIndParamDefault(element, short(param + k), channel, false));
        update();
        break;
    case kPaste:
        // For paste, data carries a QDataStream pointer; a null one skips the stream work.
        if (auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data))) {
            // Every record is read before anything is applied: a short stream changes nothing.
            std::vector<TParamInfo> records;
            for (int k = 0; k < kBands; ++k) {
                TParamInfoReader r(stream);
                if (stream->status() != QDataStream::Ok)
                    break;
                records.push_back(r);
            }
            if (int(records.size()) == kBands)
                for (int k = 0; k < kBands; ++k)
                    if (api.MAPI_identicalElements(element, short(k), short(records[std::size_t(k)].param)) != 0)
                        write(param + k, records[std::size_t(k)].value);
        }
        // A repaint follows even when nothing was applied.
        update();
        break;
    case kCopy:
        if (auto *stream = reinterpret_cast<QDataStream *>(const_cast<quint8 *>(data)))
            for (int k = 0; k < kBands; ++k)
                TParamInfoWriter(*this, api.MAPI_getIndParam(element, short(param + k), channel, false), stream, short(k));
        break;
    default: update(); break;
    }
}

void CGEQCurve::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    const QBrush background = palette().brush(backgroundRole());
    if (!background.texture().isNull())
        p.drawPixmap(0, 0, background.texture());
    else
        p.fillRect(0, 0, W, H, palette().color(backgroundRole()));
    m_response.fill(0);
    const bool bound = memAPIReady() && m_memAPI;
    // Parameter 3 of the element selects the limits. Above 2, the sum runs from −40 dB to 0
    // (−20480 … 0 in 1/512 dB); otherwise it runs ±20 dB (±10240). With no memory bound, the type
    // and all gains are 0, so no bars are drawn.
    const auto type = std::uint16_t(bound ? m_memAPI->MAPI_getIndParam(element, 3, channel, false) : 0);
    const int high = type > 2 ? 0 : 10240;
    const int low = type > 2 ? -20480 : -10240;
    int gains[kBands] = {};
    for (int b = 0; bound && b < kBands; ++b)
        gains[b] = std::int16_t(m_memAPI->MAPI_getIndParam(element, short(param + b), channel, false));
    addGains(m_response, gains, high, low);
    p.setPen(palette().color(foregroundRole()));
    for (int x = 1; x <= W - 2; ++x) {
        // Columns 1 … W − 2 sample the grid; with W = 100, column x = 50 reads point 271·49/100 =
        // 132.
        const int v = m_response[std::size_t((kPoints * (x - 1)) / W)];
        const double a = std::abs(v) / 512.0;
        // Under the ±20 dB limits, 20 dB spans half the height above or below the middle. Under
        // the −40 … 0 limits, 40 dB spans the full height, and cuts are drawn down from the top
        // edge.
        const int h = type <= 2 ? int(a * (H / 2) / 20.0) : int(a * H / 40.0);
        if (h <= 0)
            continue;
        if (v > 0)
            p.drawLine(x, H / 2 - h, x, H / 2 - 1);
        else if (type <= 2)
            p.drawLine(x, H / 2 + 1, x, H / 2 + h);
        else
            p.drawLine(x, 0, x, h - 1);
    }
}

QSize CGEQCurve::sizeHint() const
{
    const QPixmap texture = palette().brush(backgroundRole()).texture();
    // The size is the background texture's when there is one, else 40 × 30.
    return texture.isNull() ? QSize(40, 30) : texture.deviceIndependentSize().toSize();
}
