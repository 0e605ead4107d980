// CVEQGraph: the vintage-equaliser response graph bound to one effect unit, with draggable band pointers.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/graphs/veqparam.h"
#include "widgets/widgets_global.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

#include <array>
#include <functional>
#include <memory>

class CVEQ;
class QPainter;

// One converter slot per memory index 0 … 25; a slot is empty when no converter could be made
// for its index, and the others keep their places.
using VEQConverterSlots = std::array<std::unique_ptr<VEQParam>, kVEQMemoryCount>;

// Fills `converters` for every memory index i: the row of effect index memAPI2Effect(i) (from `row`),
// the memory range of i (from `range`), and VEQParam::createParam of both. An index whose row is
// missing or whose kind makes no converter leaves its own slot empty and shifts no other.
KALO_WIDGETS_EXPORT void buildVEQConverters(VEQConverterSlots &converters,
                                            const std::function<const VEQParamRow *(int effectIndex)> &row,
                                            const std::function<void(int memoryIndex, int &min, int &max)> &range);

// The response graph of the six-band vintage equaliser of one effect unit. It is bound by the
// named address of the effect element ("FEkEffect"); the memory API's assignment gives it the unit
// as channel. It mirrors the unit's parameters 11 … 36 into a private equaliser model through one
// converter per memory index, draws the total and per-band responses and one pointer per band
// that is switched on, and writes drags of a pointer to the console at once (frequency across,
// level up and down); what it shows changes only through memory notifications.
//
// Threads: GUI thread only, except process, which the memory API's worker may call while it holds
// the API lock; it then only posts one refresh to the GUI thread. The memory API must outlive the
// graph; the destructor unregisters first thing.
class KALO_WIDGETS_EXPORT CVEQGraph : public QLabel, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QString pointerImgFilename READ pointerImgFilename WRITE setPointerImgFilename)

public:
    // Console parameter of memory index 0 (kEffectParam1) and the first parameter after the
    // watched ones that doDefault still resets (kEffectParam27).
    static constexpr short kFirstParam = 11;
    static constexpr short kDefaultEndParam = 37;
    // The band frequency and level parameters in the order of copy, paste and defaults.
    static constexpr std::array<short, 12> kBandParams = {12, 13, 16, 17, 20, 21, 24, 25, 28, 29, 32, 33};
    static constexpr std::array<short, 6> kFreqParams = {12, 16, 20, 24, 28, 32};

    explicit CVEQGraph(QWidget *parent = nullptr, const char *name = nullptr);
    ~CVEQGraph() override;

    // Builds the converters and registers the 26 observer keys (again: a repeated connect
    // registers no key twice), and follows the sampling rate. Reads no values. Nothing without a
    // memory API or a ready address.
    void connectMemAPI() override;
    // Unregisters every key connectMemAPI registered; then not connected.
    void disconnectMemAPI() override;
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    QString pointerImgFilename() const { return m_pointerImgFilename; }

    QSize sizeHint() const override;

    // Level axis (dB) and frequency axis (Hz) as drawn now.
    double topLevel() const { return m_top; }
    double bottomLevel() const { return m_bottom; }
    double lowestFrequency() const { return m_lowFreq; }
    double highestFrequency() const { return m_highFreq; }
    QRect graphRect() const { return m_graph; }
    int selectedBand() const { return m_selectedBand; }
    const CVEQ &model() const { return *m_model; }
    // The converter of memory index i, or null (none made, or i outside 0 … 25).
    const VEQParam *converter(int memoryIndex) const;

    // The texts of the level scale, top to bottom, and of the labelled frequency ticks, left to right.
    QStringList levelLabels() const;
    QStringList frequencyLabels() const;

    // Pixel columns and rows of the axes (results truncated toward zero to 16 bits).
    static short FreqToBin(double f, double low, double high, short n);
    static double BinToFreq(short x, double low, double high, short n);
    static short LevToBin(double l, double top, double bottom, short n);
    static double BinToLev(short y, double top, double bottom, short n);

    // Model parameter (effect index) of a band's frequency, level and Q; -1 for other bands.
    static int GetFreqTag(short band);
    static int GetLevTag(short band);
    static int GetQTag(short band);

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setPointerImgFilename(const QString &name);
    // Cut-filter bands to off, every shelf and peaking level to the middle of its memory range.
    void doFlat();
    // Parameters 11 … 37 to their defaults.
    void doDefault();
    // Refreshes, then writes each band frequency away and back so that the console receives it
    // again although its value ends unchanged. The argument is not used.
    void handle_sampleFreqChange(int newVal);
    void doZoomIn();
    void doZoomOut();
    // Band-1 and band-6 type controls: a type of 0 or 1 (cut filter) pins the pointer to 0 dB.
    void setG1Status(int type);
    void setG6Status(int type);

signals:
    // Declared for the window's connections; never emitted.
    void setEq1SelDisabled(bool disable);
    void setEq6SelDisabled(bool disable);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void ZoomIn();
    void ZoomOut();
    void ShiftUp();
    void ShiftDown();
    void ChangeHighFreq();
    void SetVolatileData(long index, float value);
    void GetVolatileData(long &index, float &value) const;
    // Writes the pending change through its converter, limited to the parameter's memory range.
    void valueChanged();
    void SearchPoint(const QPoint &pos, short band);

private:
    struct Hit
    {
        int freqIndex = -1;
        float freq = 0.0f;
        int levIndex = -1;
        float lev = 0.0f;
        int qIndex = -1;
        float q = 0.0f;
    };

    void setDefault();
    void InitialiseEffect(IMemAPI &api);
    void write(short param, int value);
    QString levelLabel(int i) const;
    void drawVerticalScale(QPainter *p, const QRect &r);
    void drawHorizontalScale(QPainter *p, const QRect &r);
    void drawGraph(QPainter *p, const QRect &r);
    template <typename Fn>
    void forEachFrequencyTick(Fn fn) const;

    VEQConverterSlots m_converters;
    QString m_pointerImgFilename;
    QRect m_graph{28, 21, 474, 140};
    double m_lowFreq = 20.0;
    double m_highFreq = 20000.0;
    double m_top = 18.0;
    double m_bottom = -18.0;
    quint16 m_selectedBand = 0;
    std::unique_ptr<CVEQ> m_model;
    int m_band1Level = 1;
    int m_band6Level = 1;
    QPixmap m_pointer;
    long m_pendingIndex = -1;
    float m_pendingValue = 0.0f;
    Hit m_hit;
    int m_levelDrag = 0;
    int m_dragging = 0;
    QPoint m_pressPos;
    float m_startFreq = 0.0f;
    float m_startLev = 0.0f;
    float m_startQ = 0.0f;
};
