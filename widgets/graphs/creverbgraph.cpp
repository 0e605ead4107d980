// CReverbGraph: parameters, reverb types and defaults, zoom and auto zoom, binding and mouse routing.
#include "widgets/graphs/creverbgraph.h"

#include "widgets/graphs/reverbknob.h"
#include "widgets/graphs/revshape.h"

#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Time span of each zoom level, ms.
constexpr int kZoomSpan[CReverbGraph::kZoomLevels] = {500, 1000, 2000, 3000, 4000, 5000, 10000, 25000, 50000};

// Defaults by revType, parameter indices 0 … 13.
constexpr float kDefaults[6][CReverbGraph::kParameterCount] = {
    {0, 26, 10, 200, 0, 43, 30, 8, 12, 51, 127, 0, 32, 64},  // Large_Hall
    {0, 17, 10, 15, 0, 47, 25, 8, 12, 51, 127, 0, 32, 64},   // Medium_Hall
    {0, 2, 9, 0, 8, 50, 19, 7, 10, 26, 127, 1, 32, 64},      // Warm_Room
    {0, 7, 8, 0, 0, 52, 23, 8, 9, 47, 127, 1, 32, 64},       // Woody_Room
    {0, 25, 10, 0, 15, 47, 15, 4, 7, 0, 127, 2, 32, 64},     // Plate_1
    {0, 25, 10, 0, 15, 47, 15, 4, 7, 0, 127, 2, 32, 64},     // Plate_2
};

// The ten knobs in creation order: knob k (from 1) is bound to effect parameter k.
struct KnobSpec
{
    // index is the shape parameter number that knob(p), setDefaults, SetParameter and
    // DrawEditMarker match on. It is not the number in the knob's address, which connectMemAPI
    // gives by creation order: the second entry has index 3 but is bound to kEffectParam2.
    long index;
    const char *image;
    QPoint start, end, text;
    int textWidth;
    bool threeFrames;
    // Range passed to setRange. Every value in kDefaults for a knob's index lies inside it; for
    // example, Large_Hall's 200 for index 3 lies inside 0 … 1250.
    float min, max;
};
// Order matters twice. knobAt returns the last hit, so where rectangles overlap a later entry
// wins, and connectMemAPI numbers the knobs' addresses in this order.
const KnobSpec kKnobs[10] = {
    {1, "ReverbTimeKnobWithAlpha.png", {36, 317}, {316, 317}, {89, 0}, 36, false, 0, 69},
    {3, "ReverbInitialDelayWithAlpha.png", {36, 331}, {316, 331}, {83, 0}, 42, false, 0, 1250},
    {7, "ReverbHiRatioWithAlpha.png", {126, 94}, {406, 94}, {61, 0}, 18, true, 1, 10},
    {8, "ReverbLowRatioWithAlpha.png", {126, 108}, {406, 108}, {73, 0}, 18, true, 1, 14},
    {2, "ReverbDiffusionWithAlpha.png", {126, 122}, {406, 122}, {71, 0}, 12, false, 0, 10},
    {6, "ReverbRoomSizeWithAlpha.png", {36, 359}, {316, 359}, {75, 0}, 12, true, 0, 31},
    {9, "ReverbDelayWithAlpha.png", {36, 345}, {316, 345}, {54, 0}, 12, false, 0, 63},
    {12, "ReverbLowFreqWithAlpha.png", {320, 294}, {410, 204}, {30, 10}, 36, false, 1, 59},
    {4, "ReverbHPFWithAlpha.png", {36, 125}, {126, 35}, {4, 10}, 36, false, 0, 52},
    {5, "ReverbLPFWithAlpha.png", {0, 90}, {90, 0}, {4, 10}, 36, false, 34, 60},
};

// 32-bit truncation toward zero, then the 16-bit value the shape's setters take. A value beyond
// the 32-bit range (or not a number) saturates instead of being undefined.
short toShort(float v)
{
    // std::clamp would pass a NaN through unchanged, and converting NaN to an integer is
    // undefined, so NaN maps to 0 first.
    if (std::isnan(v))
        return 0;
    // The bounds are done in double because float cannot hold 2147483647 exactly. The short
    // conversion then keeps the low 16 bits: 70000.7 → 70000 → 4464, and −1.9 → −1.
    const double limited = std::clamp(double(v), -2147483648.0, 2147483647.0);
    return short(qint32(limited));
}

} // namespace

// Out-of-range levels are pulled to the ends, so zoomSpan(12) is 50000 and zoomSpan(−3) is 500.
int CReverbGraph::zoomSpan(int z) { return kZoomSpan[qBound(0, z, kZoomLevels - 1)]; }

float CReverbGraph::defaultValue(int t, int p)
{
    // For example, defaultValue(2, 4) is 8 (Warm_Room's index 4), and defaultValue(6, 0) is 0.
    if (t < 0 || t > 5 || p < 0 || p >= kParameterCount)
        return 0.0f;
    return kDefaults[t][p];
}

CReverbGraph::CReverbGraph(QWidget *parent, const char *name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The paint event covers the whole area with the background picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The shape must exist before anything below reaches SetParameter, CreateFreqMemoryPoints'
    // neighbours or the envelope setters.
    m_shape = std::make_unique<RevShape>();
    m_shape->SetReverbType(0);
    // Each envelope polygon holds the plane start, one point per time column (280), then the plane
    // end. That is why there are two extra points.
    for (auto &poly : m_envPoly)
        poly.assign(kEnvelopeColumns + 2, QPoint(0, 0));
    m_revTimePoints.assign(kFrequencyColumns, QPoint(0, 0));
    m_filterPoints.assign(kFrequencyColumns, QPoint(0, 0));
    // The buffers are sized to the counts handed to RevShape's Get… calls in the drawing code,
    // which write into them.
    m_envBuffer.assign(kEnvelopeColumns, 0.0f);
    m_revTimeBuffer.assign(kFrequencyColumns, 0.0f);
    m_filterBuffer.assign(kFrequencyColumns, 0.0f);
    // Entry 0 is only a starting value: setDefaults(0) below sends diffusion 10, which moves every
    // band to entry 10.
    for (int b = 0; b < 3; ++b) {
        m_lineColour[b] = lineRamp(b, 0);
        m_fillColour[b] = fillRamp(b, 0);
    }
    // The plane ends must be known before updateData places any envelope.
    CreateFreqMemoryPoints();
    // Span 50000 ms matches m_zoom's initial level 8, so the shape and the zoom agree before any
    // setZoom.
    m_shape->setEnvelopeSpan(float(zoomSpan(8)));
    m_shape->setEnvelopePointCount(kEnvelopeColumns);
    // The knobs are not stored. Each becomes a child of the graph and is found again through
    // children().
    for (const KnobSpec &k : kKnobs) {
        auto *knob = new ReverbKnob(k.index, k.start, k.end, k.text, k.textWidth, QString::fromLatin1(k.image),
                                    k.threeFrames, this);
        knob->setRange(k.min, k.max);
    }
    // Also runs AutoZoom for parameter 11, which ignores the auto-zoom switch. The zoom can
    // therefore change, and zoomUpdated can fire, during construction. m_type already equals
    // Large_Hall, so a later setReverbType(Large_Hall) does not reload.
    setDefaults(0);
    TMemProxy::setNumDefaultKind(0);
    TMemProxy::setUndoEnable(false);
}

CReverbGraph::~CReverbGraph() = default;

ReverbKnob *CReverbGraph::knob(int p) const
{
    // Linear search, first match wins; the parameters with no knob (0, 10, 11, 13) return null.
    for (QObject *child : children())
        if (auto *k = qobject_cast<ReverbKnob *>(child); k && k->index() == p)
            return k;
    return nullptr;
}

ReverbKnob *CReverbGraph::knobAt(const QPoint &pos) const
{
    ReverbKnob *hit = nullptr;
    // No break: the loop keeps the last knob that contains pos.
    for (QObject *child : children()) {
        auto *k = qobject_cast<ReverbKnob *>(child);
        if (!k)
            continue;
        QRect r;
        k->GetKnobRect(r);
        // An empty rectangle (no picture) is never hit.
        if (r.isValid() && r.contains(pos))
            hit = k;
    }
    return hit;
}

void CReverbGraph::setReverbType(const revType t)
{
    // Only the six types have a defaults record; anything else (an int through the property) is ignored.
    if (int(t) < Large_Hall || int(t) > Plate_2 || t == m_type)
        return;
    // Re-selecting the current type returned above, so user edits survive it.
    m_type = t;
    setDefaults(t);
    // Matches what setDefaults just wrote for index 11: the table's 0, 0, 1, 1, 2, 2 equal t / 2.
    // For example, Woody_Room (3) gives 1.
    m_shape->SetReverbType(short(int(t) / 2));
}

void CReverbGraph::setDefaults(int t)
{
    if (t < 0 || t > 5)
        return;
    for (int p = 0; p < kParameterCount; ++p) {
        const float v = kDefaults[t][p];
        // Only knob indices get initValue. The other parameters (0, 10, 11, 13) reach the shape
        // through SetParameter alone.
        if (ReverbKnob *k = knob(p))
            k->initValue(int(v));
        SetParameter(p, v);
    }
}

void CReverbGraph::SetParameter(int p, float v)
{
    // Fractions are dropped before the shape sees them, so 12.9 becomes 12.
    const short s = toShort(v);
    switch (p) {
    case 1: m_shape->SetReverbTime_param(s); break;
    case 2: m_shape->SetDiffusion(s); break;
    case 3: m_shape->SetInitialDelay_param(s); break;
    case 4: m_shape->SetHPF_param(s); break;
    case 5: m_shape->SetLPF_param(s); break;
    case 6: m_shape->SetRoomSize(s); break;
    case 7: m_shape->SetHighRatio_param(s); break;
    case 8: m_shape->SetLowRatio_param(s); break;
    case 9: m_shape->SetDecay(s); break;
    case 10: m_shape->SetMix(s); break;
    case 11: m_shape->SetReverbType(s); break;
    case 12: m_shape->SetLowFreq_param(s); break;
    default: break;
    }
    // An index outside 0 … 13 changes nothing and marks nothing. Indices 0 and 13 pass here, yet
    // the switch above ignored them.
    if (p < 0 || p >= kParameterCount)
        return;
    AutoZoom(p);
    // Diffusion sets every band's line colour to entry 10 and every fill colour to its own value,
    // limited to 0 … 10. For example, Warm_Room's 9 picks fill entry 9.
    if (p == 2) {
        const int d = qBound(0, int(s), 10);
        for (int b = 0; b < 3; ++b) {
            m_lineColour[b] = lineRamp(b, 10);
            m_fillColour[b] = fillRamp(b, d);
        }
    }
    auto in = [p](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), p) != set.end(); };
    // Each set lists the parameters the layer's curve depends on; mix (10), 0 and 13 mark no
    // layer. Index 7 marks band 2 but not bands 1 and 0, while index 8 does the reverse.
    if (in({1, 2, 3, 6, 7, 9, 11, 12}))
        markDirty(kBand2);
    if (in({1, 2, 3, 6, 8, 9, 11, 12})) {
        markDirty(kBand1);
        markDirty(kBand0);
    }
    if (in({1, 3, 6, 7, 8, 12}))
        markDirty(kReverbTime);
    if (in({4, 5})) {
        markDirty(kFilter);
        markDirty(kBand2);
        markDirty(kBand1);
        markDirty(kBand0);
    }
}

void CReverbGraph::markDirty(int layer)
{
    // update() only schedules a paint; several marks made before it arrive cost one recompute per
    // layer in updateData.
    m_dirty[layer] = true;
    update();
}

float CReverbGraph::GetParameter(int p) const
{
    const RevShape &s = *m_shape;
    // Index 13 returns 0 here although the defaults table holds 64 for it.
    switch (p) {
    case 1: return s.reverbTime();
    case 2: return s.diffusion();
    case 3: return s.initialDelay();
    case 4: return s.hpf();
    case 5: return s.lpf();
    case 6: return s.roomSize();
    case 7: return s.highRatio();
    case 8: return s.lowRatio();
    case 9: return s.decay();
    case 10: return s.mix();
    case 11: return s.reverbType();
    case 12: return s.lowFreq();
    default: return 0.0f;
    }
}

void CReverbGraph::setZoom(int z)
{
    // Compared before limiting: setZoom(12) at level 8 still emits (and recomputes).
    if (z == m_zoom)
        return;
    // Limited after the comparison, so m_zoom itself always stays in 0 … 8.
    m_zoom = qBound(0, z, kZoomLevels - 1);
    m_shape->setEnvelopeSpan(float(zoomSpan(m_zoom)));
    emit zoomUpdated(m_zoom);
    // Every layer is marked: the new span rescales both the envelopes and the reverb-time curve's
    // x positions.
    m_dirty.fill(true);
    update();
}

void CReverbGraph::AutoZoom(int p)
{
    // Parameter 11 (type) refits even with auto zoom off, but a drag in progress blocks every
    // refit.
    if (!(m_autoZoom || p == 11) || !m_zoomAllowed)
        return;
    // −1 is m_editParam's value when no parameter is being edited.
    if (p != -1 && p != 1 && p != 6 && p != 11)
        return;
    const double t = m_shape->currentLine().GetReverbTimeEditNob();
    int level = kZoomLevels - 1;
    // Picks the first level whose span, less 5 %, exceeds the reverb time. For t = 1800: 475, 950
    // and 1900 give level 2 (2000). A time of 47500 or more stays at level 8.
    for (int i = 0; i < kZoomLevels; ++i) {
        if (t < double(kZoomSpan[i]) * 0.95) {
            level = i;
            break;
        }
    }
    setZoom(level);
}

TMemProxy *CReverbGraph::realMemoryProxy(QMouseEvent *event)
{
    if (!event)
        return nullptr;
    // Mouse events resolve to the knob under the cursor, or null over the bare picture, never to
    // the graph itself.
    return knobAt(event->position().toPoint());
}

void CReverbGraph::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // k counts only ReverbKnob children, in creation order, so kKnobs' first entry gets
    // kEffectParam1. Every knob shares the graph's channel.
    int k = 0;
    for (QObject *child : children()) {
        auto *knob = qobject_cast<ReverbKnob *>(child);
        if (!knob)
            continue;
        ++k;
        knob->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam%1").arg(k));
        m_memAPI->MAPI_assignServerChannel(knob, channel);
    }
    update();
}

void CReverbGraph::mousePressEvent(QMouseEvent *e)
{
    // Cleared first, so a press with another button also drops any earlier grab.
    m_grabbed = nullptr;
    if (e->button() != Qt::LeftButton)
        return;
    m_grabbed = knobAt(e->position().toPoint());
    // Only a drag holds the zoom: a press beside every knob has no release that would free it.
    if (m_grabbed) {
        m_zoomAllowed = false;
        // The same event is passed on, so the knob receives positions in graph coordinates.
        m_grabbed->mousePressEvent(e);
    }
}

void CReverbGraph::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_grabbed)
        return;
    m_zoomAllowed = false;
    m_grabbed->mouseMoveEvent(e);
}

void CReverbGraph::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_grabbed) {
        // The zoom is freed before AutoZoom, so the refit happens once, at the end of the drag,
        // for the parameter set with setEditedParameter.
        m_zoomAllowed = true;
        m_grabbed->mouseReleaseEvent(e);
        AutoZoom(m_editParam);
    }
    m_grabbed = nullptr;
}

void CReverbGraph::setBackgroundPixmap(const QPixmap &pixmap)
{
    m_background = pixmap;
    update();
}
