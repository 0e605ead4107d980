// CReverbGraph: the interactive pseudo-3D picture of one reverb effect unit with its ten draggable knobs.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtCore/QPoint>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>
#include <vector>

class QMouseEvent;
class QPainter;
class ReverbKnob;
class RevShape;

// Owns the reverb shape (RevShape) that turns the twelve reverb parameters into curves, and ten
// ReverbKnob children that edit the unit's effect parameters on the picture. The graph itself reads
// and writes no parameter: its named address only lends its channel (the effect unit) to the knobs.
// Parameter indices 1 … 12 are RevShape's parameters (0 and 13 exist only in the defaults table).
// Values are model units (those of RevShape), not memory units. GUI thread only.
class KALO_WIDGETS_EXPORT CReverbGraph : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(revType reverbType READ reverbType WRITE setReverbType)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // Holds any int, so a property written from outside cannot make an invalid value; setReverbType
    // ignores anything but the six.
    enum revType : int { Large_Hall = 0, Medium_Hall = 1, Warm_Room = 2, Woody_Room = 3, Plate_1 = 4, Plate_2 = 5 };
    Q_ENUM(revType)

    static constexpr int kZoomLevels = 9;
    static constexpr int kEnvelopeColumns = 280;  // n: one per pixel of the time axis
    static constexpr int kFrequencyColumns = 90;  // m: one per depth step
    static constexpr int kParameterCount = 14;    // indices 0 … 13

    explicit CReverbGraph(QWidget *parent = nullptr, const char *name = nullptr);
    ~CReverbGraph() override;

    // Time span of the time axis at zoom level z (limited to 0 … 8), in ms.
    static int zoomSpan(int z);
    // The defaults table's value of parameter p (0 … 13) for type t (0 … 5); 0 outside.
    static float defaultValue(int t, int p);

    revType reverbType() const { return m_type; }
    // Loads the defaults of every parameter (through the knobs where one has the index).
    void setDefaults(int t);
    // The entry for every parameter value: applies it to the shape, refits the zoom, marks layers.
    void SetParameter(int p, float v);
    // The value the shape holds for index p; 0 outside 1 … 12.
    float GetParameter(int p) const;
    // Fits the zoom to the reverb time (see the source for the conditions).
    void AutoZoom(int p);

    int zoomLevel() const { return m_zoom; }
    bool autoZoom() const { return m_autoZoom; }
    bool zoomAllowed() const { return m_zoomAllowed; }
    int editedParameter() const { return m_editParam; }
    void setEditedParameter(int p) { m_editParam = p; }
    RevShape *shape() const { return m_shape.get(); }
    // The first child knob with parameter index p, or null.
    ReverbKnob *knob(int p) const;
    // The knob whose rectangle holds `pos` (edges included); the last in child order wins.
    ReverbKnob *knobAt(const QPoint &pos) const;

    // The picture the graph paints over (the window supplies it); without one only the background
    // colour is painted and nothing is recomputed.
    void setBackgroundPixmap(const QPixmap &pixmap);
    const QPixmap &backgroundPixmap() const { return m_background; }

    // Drawing state, for the window and tests.
    QColor lineColour(int band) const { return m_lineColour[qBound(0, band, 2)]; }
    QColor fillColour(int band) const { return m_fillColour[qBound(0, band, 2)]; }
    bool recomputePending(int layer) const { return m_dirty[qBound(0, layer, 4)]; }
    const std::vector<QPoint> &envelopePolygon(int band) const { return m_envPoly[qBound(0, band, 2)]; }
    const std::vector<QPoint> &reverbTimePoints() const { return m_revTimePoints; }
    const std::vector<QPoint> &filterPoints() const { return m_filterPoints; }
    QPoint planeStart(int band) const { return m_planeEnds[qBound(0, band, 2)].first; }
    QPoint planeEnd(int band) const { return m_planeEnds[qBound(0, band, 2)].second; }
    // Colour ramps: line ramps 0 … 2 and fill ramps 0 … 2 by band, entries 0 … 10 (both limited).
    static QColor lineRamp(int band, int entry);
    static QColor fillRamp(int band, int entry);
    static QColor markerColour() { return QColor(204, 255, 0); }
    static QColor curveColour() { return QColor(255, 0, 255); }

    TMemProxy *realMemoryProxy(QMouseEvent *event) override;
    void connectMemAPI() override;
    void disconnectMemAPI() override { TMemProxy::disconnectMemAPI(); }
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // Recomputes the layers whose flag is set (band 2, 1, 0, reverb-time curve, filter curve).
    void updateData();

public slots:
    void setZoom(int z);
    // A type outside the six revType values is ignored.
    void setReverbType(const CReverbGraph::revType t);
    void setAutoZoom(bool on) { m_autoZoom = on; }
    void process(const quint8 *, int, quint32) override {}
    void setNamedAddress(const QString &t) override { TMemProxy::setNamedAddress(t); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

signals:
    void zoomUpdated(int level);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    enum Layer { kBand0 = 0, kBand1 = 1, kBand2 = 2, kReverbTime = 3, kFilter = 4 };
    void markDirty(int layer);
    void CreateFreqMemoryPoints();
    void UpdateEnvelopePoints(int band, const QPoint &start, const QPoint &end);
    void UpdateReverbTimePoints();
    void UpdateFilterPoints();
    void UpdateEnvelopePolyOffscreen(QPainter *p, int band, const QPoint &start, const QPoint &end);
    void UpdateEnvelopeLineOffscreen(QPainter *p, int band, const QPoint &start, const QPoint &end);
    void UpdateReverbTimeOffscreen(QPainter *p);
    void UpdateFilterOffscreen(QPainter *p);
    void drawKnobs(QPainter *p, const QPixmap *unused);
    void DrawEditMarker(QPainter *p);

    std::unique_ptr<RevShape> m_shape;
    int m_editParam = -1;
    int m_zoom = 8;
    std::array<std::pair<QPoint, QPoint>, 3> m_planeEnds;
    std::array<std::vector<QPoint>, 3> m_envPoly;
    std::vector<QPoint> m_revTimePoints;
    std::vector<QPoint> m_filterPoints;
    std::vector<float> m_envBuffer;
    std::vector<float> m_revTimeBuffer;
    std::vector<float> m_filterBuffer;
    std::array<bool, 5> m_dirty{};
    std::array<QColor, 3> m_lineColour;
    std::array<QColor, 3> m_fillColour;
    revType m_type = Large_Hall;
    ReverbKnob *m_grabbed = nullptr;
    bool m_autoZoom = false;
    bool m_zoomAllowed = true;
    QPixmap m_background;
};
