// PaintRecorder: a paint device whose engine keeps the texts and pictures drawn on it and draws nothing.
#include "paintrecorder.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cmath>
#include <limits>

namespace looktest {
namespace {

// Takes every feature, so that the painter hands over texts and pictures with their transform
// instead of turning them into paths.
class RecordingEngine : public QPaintEngine
{
public:
    // The record is held by reference and must outlive the engine. The device size is in device
    // pixels.
    explicit RecordingEngine(PaintRecord &record, QSizeF deviceSize)
        : QPaintEngine(AllFeatures), m_record(record), m_deviceSize(deviceSize)
    {
    }

    // The device is kept for the font metrics in drawTextItem.
    bool begin(QPaintDevice *device) override
    {
        m_device = device;
        return true;
    }
    bool end() override { return true; }
    // State changes are ignored. The transform and clip are read from painter() when a text or
    // picture arrives.
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return User; }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    // Shapes are dropped. The using-declarations keep the base overloads that these overrides
    // would otherwise hide.
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        // Only the target is mapped to device pixels; the source stays in the picture's own
        // pixels.
        m_record.pictures.append({toDevice(r), sr, QSizeF(pm.size()), pm.devicePixelRatio(), false});
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        m_record.pictures.append({toDevice(r), sr, QSizeF(image.size()), image.devicePixelRatio(), false});
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &) override
    {
        // The tile offset is not kept, so the whole pixmap is recorded as the source.
        m_record.pictures.append(
            {toDevice(r), QRectF(QPointF(), QSizeF(pm.size())), QSizeF(pm.size()), pm.devicePixelRatio(), true});
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QString text = item.text();
        // Items of whitespace alone have no ink worth checking.
        if (text.trimmed().isEmpty())
            return;
        // The metrics are taken on the device, so its DPI sets the glyph sizes.
        const QFontMetricsF metrics(item.font(), m_device);
        // The rectangle is relative to the baseline origin, so it is moved to p below.
        QRectF ink = metrics.tightBoundingRect(text);
        if (ink.isEmpty())
            return;
        ink.translate(p);
        // The space starts as the whole device and narrows to the clip. The clip stays null when
        // the painter does not clip.
        QRectF space(QPointF(), m_deviceSize);
        QRectF clip;
        if (painter()->hasClipping()) {
            clip = toDevice(painter()->clipBoundingRect());
            space &= clip;
        }
        m_record.texts.append({text, item.font(), toDevice(ink), space, clip});
    }

private:
    // The device transform includes the ratio's scale, so logical rectangles come out in device
    // pixels.
    QRectF toDevice(const QRectF &logical) const { return painter()->deviceTransform().mapRect(logical); }

    PaintRecord &m_record;
    QSizeF m_deviceSize;
    QPaintDevice *m_device = nullptr;
};

// A device of the widget's size at `ratio`, with the screen's logical resolution so that fonts
// come out at the size the widget shows them.
class RecordingDevice : public QPaintDevice
{
public:
    // A 100×40 widget at ratio 2 gives the engine a 200×80 device.
    RecordingDevice(QSize size, qreal ratio, PaintRecord &record)
        : m_size(size), m_ratio(ratio), m_engine(record, QSizeF(size) * ratio)
    {
    }
    ~RecordingDevice() override
    {
        // A painter still open on this device would reach the engine that goes with it.
        Q_ASSERT(!paintingActive());
    }
    // paintEngine is const, yet the engine writes to the record, hence the cast.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&m_engine); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // 96 DPI is used when there is no screen.
        const int dpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
        const int dpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
        switch (metric) {
        case PdmWidth:
            return qRound(m_size.width() * m_ratio);
        case PdmHeight:
            return qRound(m_size.height() * m_ratio);
        case PdmWidthMM:
            // 200 device pixels at 96 DPI give 200 × 25.4 / 96 ≈ 52.9, rounded to 53 mm.
            return qRound(m_size.width() * m_ratio * 25.4 / dpiX);
        case PdmHeightMM:
            return qRound(m_size.height() * m_ratio * 25.4 / dpiY);
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY;
        case PdmDevicePixelRatio:
            // The integer ratio is rounded, so 1.5 answers 2. The scaled metric keeps the
            // fraction.
            return qRound(m_ratio);
        case PdmDevicePixelRatioScaled:
            return qRound(m_ratio * devicePixelRatioFScale());
        }
        // Any other metric answers 0.
        return 0;
    }

private:
    QSize m_size;
    qreal m_ratio;
    RecordingEngine m_engine;
};

} // namespace

PaintRecord recordPainting(QWidget *widget, qreal ratio)
{
    PaintRecord record;
    // An empty widget is not rendered and yields an empty record.
    if (widget->width() < 1 || widget->height() < 1)
        return record;
    RecordingDevice device(widget->size(), ratio, record);
    // Without DrawChildren, only the widget itself is painted. Rendering finishes before the
    // device is destroyed at return, as its destructor asserts.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return record;
}

} // namespace looktest
