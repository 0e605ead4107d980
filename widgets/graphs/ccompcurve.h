// CCompCurve and CGateCurve: the static transfer curves of a channel's dynamics processor and gate, and their level functions.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdint>

class QPainter;

namespace NS_DynCurve {
// The slope (1 / ratio) of each ratio value 0 ... 15; a value outside is clamped to that range.
KALO_WIDGETS_EXPORT double slopeOf(int ratio);
// The knee offset of knee setting k at level difference d for slope s.
KALO_WIDGETS_EXPORT int kneeOffset(int k, int d, double s);
} // namespace NS_DynCurve

// Output levels of the three processor families, integers in dB (any thread).
KALO_WIDGETS_EXPORT int compressorOutputLevel(int in, double s, int thr, int k);
KALO_WIDGETS_EXPORT int expanderOutputLevel(int in, double s, int thr, int k);
KALO_WIDGETS_EXPORT int companderOutputLevel(int in, double s, int thr, double b, int w, int g);
// Plots the line from (x1, y1) to (x2, y2) as single points.
KALO_WIDGETS_EXPORT void plotPointLine(QPainter &p, int x1, int y1, int x2, int y2);

// Draws output against input level (-72 ... +18 dB both ways) for the processor's type, from its
// threshold, gain, knee, ratio and type. Display only. The canvas is the palette's background
// pixmap when there is one (captured once at the first rendering). GUI thread only, except
// process, which re-posts itself from other threads.
class KALO_WIDGETS_EXPORT CCompCurve : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // The fields the curve is drawn from (tenths of a dB for threshold and gain).
    struct Fields
    {
        std::int16_t threshold = 0, thresholdMin = 0, thresholdMax = 0;
        std::int16_t gain = 0, gainMin = 0, gainMax = 0;
        std::int16_t knee = 0, kneeMin = 0, kneeMax = 0;
        std::int16_t ratio = 0, ratioMin = 0, ratioMax = 0;
        std::int16_t type = 0;
        bool operator==(const Fields &) const = default;
    };

    explicit CCompCurve(QWidget *parent = nullptr, const char *name = nullptr);
    ~CCompCurve() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;

    const Fields &fields() const { return m_f; }
    void setFields(const Fields &f) { m_f = f; }
    // The output level (dB) for input level L (dB) from the fields.
    int outputLevel(int L) const;
    // Number of renderings made (each refresh that changed a field makes one).
    int renderCount() const { return m_renders; }

    void repaintScreenPrimitive(QPainter &p);
    void updateErasePixmap(const QPixmap *pixmap);
    const QPixmap &erasePixmap() const { return m_picture; }
    QSize sizeHint() const override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CCompCurve)
    std::uint32_t keyOf(int parameter) const;

    Fields m_f;
    QPixmap m_canvas;
    QPixmap m_picture;
    int m_renders = 0;
};

// Draws the gate's transfer curve (gate: attenuation below the threshold; ducking: above it),
// one pixel per dB. Display only; every refresh redraws. GUI thread only, except process.
class KALO_WIDGETS_EXPORT CGateCurve : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)

public:
    explicit CGateCurve(QWidget *parent = nullptr, const char *name = nullptr);
    ~CGateCurve() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QPixmap pixmap() const { return m_pixmap; }

    // The gate's levels: threshold in tenths of a dB, range in whole dB, type 0 gate.
    void setLevels(int threshold, int thresholdMin, int thresholdMax, int range, int rangeMin, int rangeMax,
                   int type);
    // The output level for input level L (dB).
    int outputLevel(int L) const;
    int renderCount() const { return m_renders; }

    void repaintScreenPrimitive(QPainter &p);
    void updateErasePixmap(const QPixmap *pixmap);
    const QPixmap &erasePixmap() const { return m_picture; }
    QSize sizeHint() const override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setPixmap(const QPixmap &pixmap) { m_pixmap = pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CGateCurve)
    std::uint32_t keyOf(int parameter) const;

    std::int16_t m_threshold = 0, m_thresholdMin = 0, m_thresholdMax = 0;
    std::int16_t m_range = 0, m_rangeMin = 0, m_rangeMax = 0;
    std::int16_t m_type = 0;
    QPixmap m_pixmap;
    QPixmap m_picture;
    int m_renders = 0;
};
