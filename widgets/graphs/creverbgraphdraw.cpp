// CReverbGraph drawing: box geometry, envelope, reverb-time and filter layers, knobs and edit markers.
#include "widgets/graphs/axisconv.h"
#include "widgets/graphs/creverbgraph.h"
#include "widgets/graphs/reverbknob.h"
#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/revshape.h"

#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include <algorithm>

namespace {

// Front face: x 39 (time 0) … 319, y 209 (0 dB) … 293 (−60 dB); 90 depth steps of (+1, −1).
constexpr int kLeft = 39;
// kRight is kLeft + kTimeWidth (39 + 280), and kLevelHeight is kFloor − kTop (293 − 209). kDepth
// equals kFrequencyColumns.
constexpr int kRight = 319;
constexpr int kTop = 209;
constexpr int kFloor = 293;
constexpr int kDepth = 90;
constexpr int kTimeWidth = 280;
constexpr int kLevelHeight = 84;

// Indexed [band][entry][red, green, blue]; entry 10 is the brightest blue in each band.
constexpr int kLineRamp[3][11][3] = {
    {{0, 0, 91}, {0, 0, 107}, {0, 0, 124}, {0, 0, 140}, {0, 0, 157}, {0, 0, 173}, {0, 0, 189}, {0, 0, 206},
     {0, 0, 222}, {0, 0, 239}, {0, 0, 255}},
    {{0, 34, 91}, {0, 47, 107}, {0, 61, 124}, {0, 74, 140}, {0, 88, 157}, {0, 101, 173}, {0, 115, 189},
     {0, 129, 206}, {0, 142, 222}, {0, 156, 239}, {0, 139, 255}},
    {{0, 51, 91}, {0, 71, 107}, {0, 92, 124}, {0, 112, 140}, {0, 133, 157}, {0, 153, 173}, {0, 173, 189},
     {0, 194, 206}, {0, 214, 222}, {0, 235, 239}, {0, 204, 255}},
};
constexpr int kFillRamp[3][11][3] = {
    {{7, 29, 43}, {7, 27, 57}, {7, 25, 70}, {7, 23, 83}, {7, 21, 96}, {6, 19, 110}, {6, 18, 123}, {6, 16, 136},
     {6, 14, 149}, {6, 12, 163}, {6, 10, 176}},
    // Entry 6 has blue 132, unlike the other two ramps.
    {{7, 29, 43}, {7, 36, 57}, {7, 43, 70}, {7, 50, 83}, {7, 57, 96}, {6, 64, 110}, {6, 71, 132}, {6, 78, 136},
     {6, 85, 149}, {6, 92, 163}, {6, 99, 176}},
    {{7, 29, 43}, {7, 40, 57}, {7, 51, 70}, {7, 63, 83}, {7, 74, 96}, {6, 85, 110}, {6, 96, 123}, {6, 108, 136},
     {6, 119, 149}, {6, 130, 163}, {6, 141, 176}},
};

QColor rampColour(const int (&ramp)[3][11][3], int band, int entry)
{
    // Both indices are limited, so rampColour(kLineRamp, 5, −1) gives band 2, entry 0: (0, 51,
    // 91).
    const int *c = ramp[qBound(0, band, 2)][qBound(0, entry, 10)];
    return QColor(c[0], c[1], c[2]);
}

// Level in dB (−60 … 0) to a y above `base`, single precision, truncated.
int levelY(int base, float v)
{
    v = std::clamp(v, -60.0f, 0.0f);
    // For example, −30 dB on base 293 gives 293 − int(30 / 60 × 84) = 251. 0 dB on kFloor gives
    // kTop (209), and anything at or below −60 dB gives base.
    return base - int((v + 60.0f) / 60.0f * float(kLevelHeight));
}

} // namespace

QColor CReverbGraph::lineRamp(int band, int entry) { return rampColour(kLineRamp, band, entry); }
QColor CReverbGraph::fillRamp(int band, int entry) { return rampColour(kFillRamp, band, entry); }

void CReverbGraph::CreateFreqMemoryPoints()
{
    static const float kFreq[10] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    int x[10];
    // Each frequency is mapped by ReverbUtils::Log2Pos onto the depth axis, x 39 … 129.
    for (int k = 0; k < 10; ++k)
        x[k] = ReverbUtils::Log2Pos(kFreq[k], 20, 20000, kLeft, kLeft + kDepth);
    // Bands 0, 1 and 2 sit at the 100 Hz, 1 kHz and 10 kHz entries.
    const int entries[3] = {2, 5, 8};
    for (int b = 0; b < 3; ++b) {
        const int xk = x[entries[b]];
        const int d = xk - kLeft;
        // The plane is pushed back d pixels along the (+1, −1) depth diagonal. If xk were 69, then
        // d is 30, and the plane would run from (69, 263) to (349, 263).
        m_planeEnds[b] = {QPoint(xk, kFloor - d), QPoint(xk + kTimeWidth, kFloor - d)};
    }
}

void CReverbGraph::updateData()
{
    // Each flag is cleared only after its layer is rebuilt; a layer whose flag is clear keeps its
    // old points.
    for (int b = 2; b >= 0; --b) {
        if (m_dirty[b]) {
            UpdateEnvelopePoints(b, m_planeEnds[b].first, m_planeEnds[b].second);
            m_dirty[b] = false;
        }
    }
    if (m_dirty[kReverbTime]) {
        UpdateReverbTimePoints();
        m_dirty[kReverbTime] = false;
    }
    if (m_dirty[kFilter]) {
        UpdateFilterPoints();
        m_dirty[kFilter] = false;
    }
}

void CReverbGraph::UpdateEnvelopePoints(int band, const QPoint &start, const QPoint &end)
{
    if (!m_shape)
        return;
    band = qBound(0, band, 2);
    m_shape->GetEnvelopeLine(long(band), m_envBuffer.data(), long(m_envBuffer.size()));
    std::vector<QPoint> &poly = m_envPoly[band];
    poly[0] = start;
    for (int i = 0; i < kEnvelopeColumns; ++i)
        poly[i + 1] = QPoint(start.x() + i, std::min(levelY(start.y(), m_envBuffer[i]), start.y()));
    // Starting and ending on the plane ends closes the polygon along the plane floor.
    poly[kEnvelopeColumns + 1] = end;
}

void CReverbGraph::UpdateReverbTimePoints()
{
    if (!m_shape)
        return;
    m_shape->GetReverbTimeCurve(m_revTimeBuffer.data(), kFrequencyColumns);
    // The x positions depend on the zoom span, so a zoom change must rebuild this layer (setZoom
    // marks it).
    const float span = float(zoomSpan(m_zoom));
    AxisConv conv;
    conv.SetAxisX(39, 293, 319, 203, 39, 293, 129, 203, 280);
    for (int i = 0; i < kFrequencyColumns; ++i) {
        // Time to x on the front face: 1000 at span 2000 gives 1000 / 2000 × 280 + 39 = 179.
        const float fx = m_revTimeBuffer[i] / span * float(kTimeWidth) + float(kLeft);
        // Limited before the conversion to int: a huge or negative time lands on the axis ends.
        long x = long(std::clamp(fx, float(kLeft), float(kRight)));
        // One row per frequency column, stepping up from the floor: y 293 − i.
        long y = kFloor - i;
        // x and y are passed by pointer, and what GetPoint leaves in them is what gets stored.
        conv.GetPoint(&x, &y);
        m_revTimePoints[i] = QPoint(int(x), int(y));
    }
}

void CReverbGraph::UpdateFilterPoints()
{
    if (!m_shape)
        return;
    m_shape->GetFilterCurve(m_filterBuffer.data(), kFrequencyColumns);
    AxisConv conv;
    conv.SetAxisY(39, 293, 129, 209, 39, 293, 129, 203, -84);
    for (int i = 0; i < kFrequencyColumns; ++i) {
        long x = kLeft + i;
        // The level is placed on the floor and kept between kTop and kFloor before the conversion.
        long y = std::clamp(levelY(kFloor, m_filterBuffer[i]), kTop, kFloor);
        conv.GetPoint(&x, &y);
        m_filterPoints[i] = QPoint(int(x), int(y));
    }
}

void CReverbGraph::UpdateEnvelopePolyOffscreen(QPainter *p, int band, const QPoint &, const QPoint &)
{
    band = qBound(0, band, 2);
    // The pen uses the fill colour, so the polygon has no visible outline of its own; the edges
    // come from UpdateEnvelopeLineOffscreen.
    p->setPen(QPen(m_fillColour[band], 0));
    p->setBrush(m_fillColour[band]);
    const std::vector<QPoint> &poly = m_envPoly[band];
    p->drawPolygon(poly.data(), int(poly.size()), Qt::OddEvenFill);
}

void CReverbGraph::UpdateEnvelopeLineOffscreen(QPainter *p, int band, const QPoint &start, const QPoint &)
{
    band = qBound(0, band, 2);
    const std::vector<QPoint> &poly = m_envPoly[band];
    p->setPen(QPen(m_lineColour[band], 0));
    p->drawPolyline(poly.data(), int(poly.size()));
    // Closes the outline from the plane end back to the plane start along the floor.
    p->drawLine(poly.back(), poly.front());
    p->setPen(QPen(fillRamp(band, 10), 0));
    for (int k = 1; k <= kEnvelopeColumns; ++k) {
        const int x = poly[k].x();
        // Hatch lines go on every third pixel column, offset by band (band 0 on x % 3 == 0, and so
        // on), so the three bands' hatches interleave.
        if (x % 3 == band)
            p->drawLine(x, start.y(), x, poly[k].y());
    }
}

void CReverbGraph::UpdateReverbTimeOffscreen(QPainter *p)
{
    p->setPen(QPen(curveColour(), 0));
    p->drawPolyline(m_revTimePoints.data(), int(m_revTimePoints.size()));
}

void CReverbGraph::UpdateFilterOffscreen(QPainter *p)
{
    p->setPen(QPen(curveColour(), 0));
    p->drawPolyline(m_filterPoints.data(), int(m_filterPoints.size()));
}

void CReverbGraph::drawKnobs(QPainter *p, const QPixmap *)
{
    for (QObject *child : children()) {
        auto *k = qobject_cast<ReverbKnob *>(child);
        if (!k)
            continue;
        QRect r;
        k->GetKnobRect(r);
        // Knobs draw in their own coordinates; resetTransform also clears any other transform on
        // the painter.
        p->translate(r.left(), r.top());
        k->DrawPrimitive(p);
        p->resetTransform();
    }
}

void CReverbGraph::DrawEditMarker(QPainter *p)
{
    if (m_editParam == -1)
        return;
    ReverbKnob *k = nullptr;
    for (QObject *child : children())
        if (auto *c = qobject_cast<ReverbKnob *>(child); c && c->index() == m_editParam && c->IsEnabled()) {
            k = c;
            break;
        }
    if (!k)
        return;
    QRect r;
    k->GetKnobRect(r);
    p->setPen(QPen(markerColour(), 0));
    // The squares keep the painter's current brush (the last polygon's fill).
    auto square = [p](int left, int top) { p->drawRect(left, top, 4, 4); };
    // A column derived from the knob position is brought into the curve it indexes.
    auto env = [this](int b, int c) { return m_envPoly[b][std::clamp(c, 0, kEnvelopeColumns + 1)]; };
    auto freqCol = [](int c) { return std::clamp(c, 0, kFrequencyColumns - 1); };
    switch (m_editParam) {
    case 1:
    case 3:
    case 9: {
        // Knobs 1, 3 and 9 start their travel at x 36 (kKnobs), so this is the knob's column on
        // the time axis.
        const int c = r.left() - 36;
        const int X = kLeft + c;
        p->drawLine(X, r.top(), X, kFloor);
        // Follows the floor's depth diagonal from the front face to the back.
        p->drawLine(X, kFloor, X + kDepth, kFloor - kDepth);
        for (int b = 0; b < 3; ++b) {
            const QPoint s = m_planeEnds[b].first;
            p->drawLine(s.x() + c, s.y(), s.x() + c, env(b, c).y() + 2);
            square(s.x() + c - 2, env(b, c).y() - 2);
        }
        break;
    }
    case 4: {
        const int c = r.left() - 36;
        const int X = kLeft + c;
        // The HPF knob also starts at x 36; its column picks the filter curve point, limited to
        // the 90 columns.
        const QPoint f = m_filterPoints[freqCol(c)];
        p->drawLine(X, r.bottom(), X, f.y() - 2);
        square(X - 2, f.y() - 2);
        break;
    }
    case 5: {
        const int c = r.right() - 44;
        const int X = kLeft + c;
        // The LPF marker works from the knob's right edge and reads the filter point one column to
        // the left.
        const QPoint f = m_filterPoints[freqCol(c - 1)];
        p->drawLine(X, r.bottom(), X, f.y() - 2);
        square(X - 2, f.y() - 2);
        break;
    }
    case 6: {
        const int X = kLeft + r.left() - 36;
        // Outlines the left face of the box, from the knob down to the floor, back along the
        // depth, and up.
        const QPoint outline[] = {{X, r.top()}, {X, kFloor}, {X + kDepth, kFloor - kDepth}, {X + kDepth, 119},
                                  {X, kTop}, {X, r.top()}};
        p->drawPolyline(outline, 6);
        break;
    }
    case 7: {
        // Knobs 7 and 8 start at x 126, and 129 is kLeft + kDepth, the back edge of the floor.
        const int X = 129 + r.left() - 126;
        p->drawLine(X, r.bottom(), X, 201);
        square(X - 2, 201);
        break;
    }
    case 8: {
        const int X = 129 + r.left() - 126;
        p->drawLine(X, r.bottom(), X, 203);
        p->drawLine(X, 203, X - kDepth, kFloor);
        square(X - 92, 291);
        break;
    }
    case 12: {
        // Knob 12 starts at x 320, so c ≥ 1, and reverb-time row c − 1 is the one at y 294 − c
        // before conversion.
        const int c = r.left() - 319;
        const QPoint rt = m_revTimePoints[freqCol(c - 1)];
        p->drawLine(r.left(), r.top(), r.left(), 294 - c);
        p->drawLine(r.left(), 294 - c, rt.x() + 3, 294 - c);
        square(rt.x() - 1, 292 - c);
        break;
    }
    default:
        break;
    }
}

void CReverbGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Without a picture nothing is recomputed: the dirty flags stay set until a background
    // arrives.
    if (m_background.isNull()) {
        p.fillRect(rect(), palette().color(backgroundRole()));
        return;
    }
    updateData();
    p.drawPixmap(0, 0, m_background);
    // Bands are drawn from 2 down to 0, so band 0's fill and lines end up on top.
    for (int b = 2; b >= 0; --b)
        UpdateEnvelopePolyOffscreen(&p, b, m_planeEnds[b].first, m_planeEnds[b].second);
    for (int b = 2; b >= 0; --b)
        UpdateEnvelopeLineOffscreen(&p, b, m_planeEnds[b].first, m_planeEnds[b].second);
    UpdateReverbTimeOffscreen(&p);
    UpdateFilterOffscreen(&p);
    drawKnobs(&p, nullptr);
    // Drawn last, so the marker sits over the knobs and the curves.
    DrawEditMarker(&p);
}
