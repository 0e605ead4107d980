// CEqCurve: the response of a channel equaliser drawn from its parameters, with handles that drag a band's frequency and gain.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/graphs/eqresponse.h"
#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>

class QPainter;

// Bound to the equaliser element of one channel (input, matrix, mix or stereo; for input channels
// the separate high-pass filter too). Every redraw reads the parameters, converts them into a
// T_EQ_DATASET and draws Calc_EQGain's response as a filled curve over the background pixmap,
// with one handle per active band when the widget is at least 100 pixels wide. A left press near a
// handle selects its band; moves while the button is held write the band's frequency and gain.
// Default, copy and paste apply to the whole equaliser. Refresh notifications are coalesced: any
// number of them before the event loop runs gives one redraw.
// GUI thread only, except process, which re-posts itself from other threads.
class KALO_WIDGETS_EXPORT CEqCurve : public QWidget, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QPixmap handleImage READ handleImage WRITE setHandleImage)
    Q_PROPERTY(int nHandleImages READ nHandleImages WRITE setnHandleImages)

public:
    // One 4-band block as read from the memory: gain in hundredths of a dB, freq a position on the
    // 0 ... 254 scale, q a Q code, type parameters 0 peaking, 1 shelf, 2 filter.
    struct T_EQ_4BAND_DATASET
    {
        std::uint8_t peakType = 1; // 1 series (type I), 7 parallel (type II)
        int firstType = 0;
        int lastType = 0;
        int firstFilterOn = 0;
        int lastFilterOn = 0;
        int gain[4] = {};
        int freq[4] = {};
        int q[4] = {};
        int bypass[4] = {};
    };

    // Columns the response holds: a widget wider than kMaxColumns + 1 draws only its background.
    static constexpr int kMaxColumns = NS_EQResponse::kMaxColumns;

    explicit CEqCurve(QWidget *parent = nullptr, const char *name = nullptr);
    ~CEqCurve() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    // Registers the element's parameters (and the input's high-pass filter, or the key-select
    // bank of the 8-band equalisers). Does not redraw.
    void connectMemAPI() override;
    void disconnectMemAPI() override;
    QSize sizeHint() const override;

    QPixmap pixmap() const { return m_pixmap; }
    QPixmap handleImage() const { return m_handleImage; }
    int nHandleImages() const { return m_nHandleImages; }

    // Coordinate mappings for the widget's current size (frequency positions 0 ... 254, gains in
    // hundredths of a dB). Only meaningful while canDraw() holds.
    int FreqMemToXPos(int f) const;
    int XPosToFreqMem(int x) const;
    int GainMemToYPos(int g) const;
    int YPosToGainMem(int y) const;
    // True when the size allows a curve: 2 ... kMaxColumns + 1 columns and at least 2 rows.
    bool canDraw() const;

    // Writes band records first ... first + 3 from `src`, and a fifth, anchoring record when
    // neither end band is a shelf or filter; returns the number of records written (4 or 5).
    static int disp_SetParam4Band(T_EQ_DATASET *ds, const T_EQ_4BAND_DATASET *src, unsigned char first);
    // Fill `ds` from the input equaliser (and its high-pass filter) or from another equaliser of
    // `channel`. Only with a memory API bound.
    void disp_GetParamINEQ(T_EQ_DATASET *ds, unsigned channel) const;
    void disp_GetParamOUTEQ(T_EQ_DATASET *ds, unsigned element, unsigned channel) const;

    // Draws background, curve and handles from the memory's current values.
    void repaintScreenPrimitive(QPainter &p);
    // With a pixmap: shows it. With null: renders the curve anew into the shown picture.
    void updateErasePixmap(const QPixmap *pixmap);
    const QPixmap &erasePixmap() const { return m_picture; }
    // Runs a queued redraw (target of the marshalled call; ignores anything but a CEqCurve).
    static void ForceUpdateRecalc_bridge(QObject *object);

    // What the last redraw used and the state of a drag.
    const T_EQ_DATASET &dataset() const { return m_dataset; }
    const T_EQ_GAIN_BUFFER &response() const { return m_response; }
    int renderCount() const { return m_renders; }
    bool redrawPending() const { return m_redrawPending; }
    int selectedBand() const { return m_selectedBand; }
    bool isDragging() const { return m_dragging != 0; }

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setPixmap(const QPixmap &pixmap) { m_pixmap = pixmap; }
    void setHandleImage(const QPixmap &image) { m_handleImage = image; }
    void setnHandleImages(int n) { m_nHandleImages = n; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Q_DISABLE_COPY(CEqCurve)
    // The last parameter of the element's equaliser block (22 for 4 bands, 42 for 8).
    int lastParam() const;
    bool eightBands() const;
    void requestRedraw();
    void drawHandles(QPainter &p, int band, int x, int y);
    void setSelectBand(int &best, int distance, int band);
    // The handle of an active record: its point and whether the band has one.
    QPoint handlePoint(const T_EQ_BAND &band) const;
    int read(int e, int p) const;
    void write(int e, int p, int value) const;

    int m_dragging = 0;
    std::int16_t m_selectedBand = -1;
    int m_gainMin = -2500;
    int m_gainMax = 2500;
    std::array<std::int32_t, kMaxColumns> m_values{};
    T_EQ_GAIN_BUFFER m_response{nullptr, 0, 0, 254};
    T_EQ_DATASET m_dataset{};
    bool m_redrawPending = false;
    QPixmap m_pixmap;
    QPixmap m_handleImage;
    int m_nHandleImages = 1;
    QPixmap m_picture;
    int m_renders = 0;
};
