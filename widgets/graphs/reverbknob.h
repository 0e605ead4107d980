// ReverbKnob: one draggable handle of the reverb graph, bound to one effect parameter of the graph's effect unit.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QPixmap>

class CReverbGraph;
class QMouseEvent;
class QPainter;
class QWidget;
class RevShape;

// Not a widget: a child object of its CReverbGraph, which draws it, hit-tests it and hands it the mouse
// events of a drag. Values are kept in model units (those of RevShape's parameters); the console's memory
// values are converted on the way in (process) and out (setValue). Every value that arrives from the
// console is passed on to the graph (CReverbGraph::SetParameter). GUI thread only, except process, which
// the memory API's worker may call: it then only posts a refresh (TBoundControl).
class KALO_WIDGETS_EXPORT ReverbKnob : public QObject, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // `image` is the picture's name after "kalo_revb_" (NS_Utilities::loadPixmap); a missing picture
    // leaves an empty rectangle (the knob then draws only its text and is never hit).
    ReverbKnob(long index, const QPoint &pathStart, const QPoint &pathEnd, const QPoint &textPosition,
               int textWidth, const QString &image, bool threeFrames, QWidget *parent);
    ~ReverbKnob() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // Registers the observer and reads the parameter's memory range (used by the conversions).
    void connectMemAPI() override;

    // The knob's value range in model units (set by the graph after construction).
    void setRange(float minimum, float maximum);
    float rangeMinimum() const { return m_min; }
    float rangeMaximum() const { return m_max; }
    long index() const { return m_index; }
    int currentValue() const { return m_value; }
    bool isPressed() const { return m_pressed != 0; }
    int memoryMinimum() const { return m_memMin; }
    int memoryMaximum() const { return m_memMax; }

    // Stores v as the current value and hands it to the graph (SetParameter).
    void initValue(int v);
    // The knob's rectangle in graph pixels: right = left + frame width, bottom = top + frame height;
    // empty (placed by the model) without a picture, empty at (0, 0) without a graph.
    void GetKnobRect(QRect &r) const;
    QRect knobRect() const;
    // Height of the value text's box.
    static constexpr int kTextHeight = 9;
    // The value text's box, relative to the knob's top-left corner.
    QRect textRect() const;
    // Draws the knob and its value text (in the painter's font, made smaller where the text would
    // not fit its box) with the painter at its top-left corner.
    void DrawPrimitive(QPainter *painter);
    void mousePressEvent(QMouseEvent *e);
    void mouseMoveEvent(QMouseEvent *e);
    void mouseReleaseEvent(QMouseEvent *e);
    // Milliseconds on the time axis and hertz on the frequency axis for a knob top-left position.
    float Pos2Sec(const QPoint &p) const;
    float Pos2Freq(const QPoint &p) const;
    // −1 without a graph; 0 for the initial-delay knob (always edited on the 500 ms scale); else the
    // graph's zoom level.
    int getZoom() const;
    CReverbGraph *getParent() const;
    RevShape *getCurrentShape() const;
    // The ratio and room-size knobs are disabled while the right end of the visible span already
    // gives their parameter's lowest value.
    bool IsEnabled() const;

    // Conversions between memory and model values for the knob with graph parameter `index`, model
    // range min … max and memory range memMin … memMax. An empty memory or model range maps to the
    // model minimum (memory → model) or the memory minimum (model → memory).
    static float memoryToModel(long index, float v, float min, float max, int memMin, int memMax);
    static int modelToMemory(long index, float v, float min, float max, int memMin, int memMax);

    // Zoom level saved while an initial-delay knob is pressed, −1 when none (shared by all knobs).
    static int savedZoom() { return m_sSavedZoom; }

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &t) override { TMemProxy::setNamedAddress(t); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Writes a model value to the console (only enabled, bound and not silent); the graph learns the
    // value from the notification that comes back.
    void setValue(float v);

protected:
    QWidget *boundWidget() override { return nullptr; }
    void applyValue(int value, int kind, quint32 flags) override;

private:
    static int m_sSavedZoom;

    QPixmap m_image;
    int m_frameState = 0;
    int m_pressed = 0;
    bool m_threeFrames = false;
    QPoint m_start;
    QPoint m_end;
    long m_index = 0;
    QPoint m_textPos;
    int m_textWidth = 0;
    int m_value = 0;
    float m_min = 0;
    float m_max = 0;
    int m_memMin = 0;
    int m_memMax = 0;
    QPoint m_pressPos;
    QRect m_pressRect;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
};
