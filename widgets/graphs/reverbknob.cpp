// ReverbKnob: conversion between memory and model values, placement on the picture, drags and drawing.
#include "widgets/graphs/reverbknob.h"

#include "widgets/controls/displaytext.h"
#include "widgets/graphs/creverbgraph.h"
#include "widgets/graphs/reverbutils.h"
#include "widgets/graphs/revshape.h"

#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtGui/QBitmap>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

// Shared by every knob: -1 means no zoom is saved. Pressing the index-3 knob stores the graph's
// zoom, and the release restores it and sets -1 again.
int ReverbKnob::m_sSavedZoom = -1;

namespace {

// Truncation toward zero that saturates instead of being undefined for huge values or NaN.
int truncated(float v)
{
    if (std::isnan(v))
        return 0;
    // The clamp is done in double because float cannot hold 2147483647 exactly; 3e9 gives
    // 2147483647 and -2.7 gives -2.
    return int(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

} // namespace

ReverbKnob::ReverbKnob(long index, const QPoint &pathStart, const QPoint &pathEnd, const QPoint &textPosition,
                       int textWidth, const QString &image, bool threeFrames, QWidget *parent)
    : QObject(parent), m_threeFrames(threeFrames), m_start(pathStart), m_end(pathEnd), m_index(index),
      m_textPos(textPosition), m_textWidth(textWidth)
{
    m_image = NS_Utilities::loadPixmap(QStringLiteral("kalo_revb_%1").arg(image));
    if (!m_image.isNull()) {
        // The hit rectangle takes the picture's width and half its height.
        m_frameWidth = m_image.width();
        m_frameHeight = m_image.height() / 2;
        if (!m_image.hasAlphaChannel()) {
            // A picture without alpha gets a mask built from its corner colour, so that colour is
            // drawn transparent.
            const QBitmap mask = m_image.createHeuristicMask(true);
            if (!mask.isNull())
                m_image.setMask(mask);
        }
    }
}

// The knob leaves its memory binding before it is destroyed.
ReverbKnob::~ReverbKnob() { unbindControl(); }

void ReverbKnob::setRange(float minimum, float maximum)
{
    m_min = minimum;
    m_max = maximum;
}

CReverbGraph *ReverbKnob::getParent() const { return qobject_cast<CReverbGraph *>(parent()); }

RevShape *ReverbKnob::getCurrentShape() const
{
    CReverbGraph *g = getParent();
    return g ? g->shape() : nullptr;
}

int ReverbKnob::getZoom() const
{
    CReverbGraph *g = getParent();
    if (!g)
        return -1;
    // The index-3 knob always maps on zoom level 0, matching the graph being switched to zoom 0
    // while it is dragged; -1 means there is no graph.
    return m_index == 3 ? 0 : g->zoomLevel();
}

float ReverbKnob::memoryToModel(long index, float v, float min, float max, int memMin, int memMax)
{
    switch (index) {
    case 3: {
        // An empty memory range has no scale: the knob's minimum stands for every value.
        if (memMax == memMin)
            return min;
        // Example: memory range 0 ... 100 onto 0 ... 500, a memory value of 20 gives 100. The
        // other indices only shift by a fixed offset, and modelToMemory undoes each mapping.
        return min + (v - float(memMin)) / float(memMax - memMin) * (max - min);
    }
    case 5: return v + 34.0f;
    case 7:
    case 8:
    case 12: return v + 1.0f;
    default: return v;
    }
}

int ReverbKnob::modelToMemory(long index, float v, float min, float max, int memMin, int memMax)
{
    switch (index) {
    case 3:
        if (max == min)
            return memMin;
        // The result is truncated, not rounded, so a model value just below a memory step maps to
        // the step beneath it.
        return truncated(float(memMin) + (v - min) / (max - min) * float(memMax - memMin));
    case 5: return truncated(v - 34.0f);
    case 7:
    case 8:
    case 12: return truncated(v - 1.0f);
    default: return truncated(v);
    }
}

void ReverbKnob::initValue(int v)
{
    m_value = v;
    if (CReverbGraph *g = getParent())
        g->SetParameter(int(m_index), float(v));
}

void ReverbKnob::connectMemAPI()
{
    if (!isBound())
        return;
    TBoundControl::connectMemAPI();
    // The memory range is read only after connecting; the index-3 scale in both conversions
    // depends on it.
    m_memMax = m_memAPI->MAPI_getIndParamMax(element, param, channel);
    m_memMin = m_memAPI->MAPI_getIndParamMin(element, param, channel);
}

void ReverbKnob::process(const quint8 *data, int kind, quint32 flags)
{
    // Both default kinds write the ordinary default.
    processBinding(data, kind == kAltDefault ? int(kDefault) : kind, flags);
}

void ReverbKnob::applyValue(int value, int kind, quint32)
{
    if (kind != kRefresh) {
        // Default and paste: the memory value goes to memory as it is (the refresh that follows
        // brings it back here). A copy is silent and writes nothing.
        writeValue(value);
        return;
    }
    const float v = memoryToModel(m_index, float(value), m_min, m_max, m_memMin, m_memMax);
    CReverbGraph *g = getParent();
    // m_value holds the truncated model value, so a refresh that does not change it skips
    // SetParameter on the graph.
    if (g && truncated(v) != m_value) {
        m_value = truncated(v);
        g->SetParameter(int(m_index), v);
    }
}

void ReverbKnob::setValue(float v)
{
    // Writes are dropped while the knob is disabled, unbound or silenced.
    if (!IsEnabled() || !isBound() || silentCount() != 0)
        return;
    writeValue(modelToMemory(m_index, v, m_min, m_max, m_memMin, m_memMax));
}

void ReverbKnob::GetKnobRect(QRect &r) const
{
    r = QRect();
    CReverbGraph *g = getParent();
    RevShape *shape = g ? g->shape() : nullptr;
    if (!g || !shape)
        return;
    const RevLine &line = shape->currentLine();
    // The zoom level's span is the time that the full travel from m_start.x() to m_end.x() stands
    // for.
    const float span = float(CReverbGraph::zoomSpan(g->zoomLevel()));
    int left = m_start.x();
    int top = m_start.y();
    auto timeLeft = [this](float value, float hi) {
        value = std::clamp(value, 0.0f, hi);
        // The value is clamped to 0 ... hi before mapping and the position again afterwards, so
        // the knob never leaves its path.
        return std::clamp(ReverbUtils::Float2Pos(value, 0, hi, m_start.x(), m_end.x()), m_start.x(), m_end.x());
    };
    switch (m_index) {
    case 1: left = timeLeft(line.GetReverbTimeEditNob(), span); break;
    case 3: left = timeLeft(line.GetInitialDelayEditNob(), 500.0f); break;
    case 6: left = timeLeft(line.GetIRoomSizeEditNob(), span); break;
    case 7: left = timeLeft(line.GetHighRatioNob(), span); break;
    case 8: left = timeLeft(line.GetLowRatioNob(), span); break;
    case 9: left = timeLeft(shape->GetDecayEditNob(), span); break;
    case 4:
    case 5:
    case 12: {
        float f = m_index == 4   ? ReverbUtils::ConvHLIBtoDisp_HPF(float(m_value))
                  : m_index == 5 ? ReverbUtils::ConvHLIBtoDisp_LPF(float(m_value))
                                 : ReverbUtils::ConvHLIBtoDisp_LowFreq(float(m_value));
        // Frequency knobs move diagonally: x and y both take the log position of f between 20 and
        // 20000 Hz, so about 632 Hz sits halfway along the path.
        f = std::clamp(f, 20.0f, 20000.0f);
        left = std::clamp(ReverbUtils::Log2Pos(f, 20, 20000, m_start.x(), m_end.x()), m_start.x(), m_end.x());
        top = std::clamp(ReverbUtils::Log2Pos(f, 20, 20000, m_start.y(), m_end.y()), m_end.y(), m_start.y());
        break;
    }
    default: {
        // Other knobs place the model value's fraction of the range linearly along the path; an
        // empty range puts them at m_start.
        const float q = m_max == m_min ? 0.0f : (g->GetParameter(int(m_index)) - m_min) / (m_max - m_min);
        left = std::clamp(truncated(float(m_end.x() - m_start.x()) * q + float(m_start.x())), m_start.x(), m_end.x());
        top = std::clamp(truncated(float(m_end.y() - m_start.y()) * q + float(m_start.y())), m_end.y(), m_start.y());
        break;
    }
    }
    // Without a picture the rectangle is empty (never hit) but still places the text.
    if (m_image.isNull())
        r = QRect(left, top, 0, 0);
    else
        r.setCoords(left, top, left + m_frameWidth, top + m_frameHeight);
}

QRect ReverbKnob::knobRect() const
{
    QRect r;
    GetKnobRect(r);
    return r;
}

float ReverbKnob::Pos2Sec(const QPoint &q) const
{
    const int z = getZoom();
    if (z < 0)
        return 0.0f;
    // Inverse of the time placement: the x offset from m_start maps linearly onto 0 ... span of
    // the knob's zoom.
    return ReverbUtils::Pos2Float(q.x() - m_start.x(), 0, float(CReverbGraph::zoomSpan(z)), 0, m_end.x() - m_start.x());
}

float ReverbKnob::Pos2Freq(const QPoint &q) const
{
    // Horizontal travel and upward vertical travel are averaged, so a diagonal drag reads as
    // distance along the path. With start (0, 100), end (100, 0) and point (50, 50), a = 50 of w =
    // 100 gives about 632 Hz.
    const int a = ((q.x() - m_start.x()) + (m_start.y() - q.y())) / 2;
    const int w = ((m_end.x() - m_start.x()) + (m_start.y() - m_end.y())) / 2;
    return ReverbUtils::Pos2Log(a, 20, 20000, 0, w);
}

void ReverbKnob::mousePressEvent(QMouseEvent *e)
{
    m_pressed = 1;
    m_pressPos = e->position().toPoint();
    // Drags are measured from the pointer position and knob rectangle saved here; frame 1 is the
    // pressed picture.
    GetKnobRect(m_pressRect);
    m_frameState = 1;
    if (CReverbGraph *g = getParent()) {
        g->setEditedParameter(int(m_index));
        g->update();
        if (m_index == 3) {
            m_sSavedZoom = g->zoomLevel();
            g->setZoom(0);
        }
    }
}

void ReverbKnob::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return;
    // The knob's top-left at the press plus the pointer's displacement, so the knob follows the
    // pointer without jumping to where it was grabbed.
    const QPoint q = m_pressRect.topLeft() + (e->position().toPoint() - m_pressPos);
    RevShape *shape = getCurrentShape();
    if (!shape)
        return;
    const float sec = Pos2Sec(q);
    const float freq = Pos2Freq(q);
    const RevLine &line = shape->currentLine();
    float v = 0;
    switch (m_index) {
    case 1: v = line.GetReverbTimeParam(sec); break;
    case 3: v = line.GetInitialDelayParam(sec); break;
    case 6: v = line.GetRoomSizeParam(sec); break;
    case 7: v = line.GetHighRatioParam(sec); break;
    case 8: v = line.GetLowRatioParam(sec); break;
    case 9: v = line.GetDecayParam(sec); break;
    case 4: v = ReverbUtils::ConvDisptoHLIB_HPF(freq); break;
    case 5: v = ReverbUtils::ConvDisptoHLIB_LPF(freq); break;
    case 12: v = ReverbUtils::ConvDisptoHLIB_LowFreq(freq); break;
    default: {
        const int travel = m_end.x() - m_start.x();
        // The fraction of travel from m_start, with 3 pixels added, scales the range; a path with
        // no travel gives m_min.
        v = travel == 0 ? m_min : float((q.x() - m_start.x()) + 3) / float(travel) * (m_max - m_min);
        break;
    }
    }
    v = std::clamp(v, m_min, m_max);
    // The value is compared with m_value, the truncated model value, so small moves within one
    // step write nothing.
    if (v != float(m_value))
        setValue(v);
}

void ReverbKnob::mouseReleaseEvent(QMouseEvent *)
{
    m_frameState = 0;
    m_pressed = 0;
    if (CReverbGraph *g = getParent()) {
        g->setEditedParameter(-1);
        g->update();
        // A zoom is saved only by an index-3 press; it is reset before setZoom is called.
        if (m_sSavedZoom >= 0) {
            const int z = m_sSavedZoom;
            m_sSavedZoom = -1;
            g->setZoom(z);
        }
    }
}

bool ReverbKnob::IsEnabled() const
{
    const int z = getZoom();
    RevShape *shape = getCurrentShape();
    // Without a graph or shape every knob counts as enabled. The ratio knobs need a ratio above 1
    // and the room-size knob a positive size.
    if (z < 0 || !shape)
        return true;
    const float span = float(CReverbGraph::zoomSpan(z));
    const RevLine &line = shape->currentLine();
    switch (m_index) {
    case 7: return line.GetHighRatioParam_Float(span) > 1.0f;
    case 8: return line.GetLowRatioParam_Float(span) > 1.0f;
    case 6: return line.GetRoomSizeParam_Float(span) > 0.0f;
    default: return true;
    }
}

void ReverbKnob::DrawPrimitive(QPainter *painter)
{
    const bool enabled = IsEnabled();
    if (!m_image.isNull()) {
        // Frames are stacked vertically: 0 normal, 1 pressed, 2 disabled. Each is drawn one pixel
        // shorter than its slot.
        const int h = m_image.height() / (m_threeFrames ? 3 : 2);
        const int frame = enabled ? m_frameState : 2;
        const int top = frame * h;
        // A disabled two-frame knob has no frame 2: nothing is drawn.
        if (top + h <= m_image.height())
            painter->drawPixmap(0, 0, m_image, 0, top, m_image.width(), h - 1);
    }
    // White by default, the marker colour while pressed, grey when disabled, but the grey applies
    // only to a knob that has a picture.
    QColor colour(255, 255, 255);
    if (m_pressed)
        colour = CReverbGraph::markerColour();
    if (!m_image.isNull() && !enabled)
        colour = QColor(106, 116, 121);
    painter->setPen(QPen(colour, 0));
    QString text = QStringLiteral("None");
    if (m_memAPI) {
        QString shown;
        const float model = getParent() ? getParent()->GetParameter(int(m_index)) : 0.0f;
        // The memory API formats the truncated model value; without an API the text stays "None".
        m_memAPI->MAPI_getDisplayStringForValue(short(channel + offset), 0, &shown, nullptr, truncated(model), 0,
                                                element, param);
        text = shown.trimmed();
    }
    // The text has nine pixels: a stand-in font taller than that is drawn smaller, not cut off.
    const QFont font = painter->font();
    painter->setFont(NS_Widgets::fittedFont(font, text, m_textWidth, kTextHeight));
    painter->drawText(textRect(), Qt::AlignHCenter | Qt::AlignTop, text);
    // The painter's previous font is restored so later drawing is unaffected by the fitted font.
    painter->setFont(font);
}

QRect ReverbKnob::textRect() const { return {m_textPos.x(), m_textPos.y(), m_textWidth, kTextHeight}; }
