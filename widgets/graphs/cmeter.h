// CMeter and its ten level tables: the bar-graph level and gain-reduction meter fed by the console's meter data.
#pragma once

#include "memapi/tmemproxy.h"
#include "widgets/controls/tdoublebuffer.h"
#include "widgets/widgets_global.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <atomic>
#include <cstdint>
#include <span>

class QPainter;

// One row of a level table: a console meter code and the pixel offset of the row (the sum of the
// widths of all earlier rows). Rows rise by level; the last row has level 65535 and its offset is
// the length of the whole bar.
struct TMeterMapping
{
    std::uint16_t level;
    std::uint16_t segment;
};

// A level table: its rows and their number.
struct TMeterTable
{
    const TMeterMapping *rows;
    int count;
};

// A bar meter of one console meter value. The window gives it a meter image (the fully lit bar,
// which also fixes the widget's size and orientation), a background image (the unlit bar), a
// kind (which level table, level or gain reduction) and a named address of a meter point. While
// connected, the console memory API delivers the meter value through process; the meter looks the
// level word up in its table and lights that many pixels of the meter image, plus a held peak.
//
// The tables are constant data, already in offsets; every meter of the process shares them.
//
// Threads: process may run on any thread. Off the GUI thread it only stores the level index, the
// pending peak index and the last peak word (atomics) and posts one refresh (MAPI_postObserverEvent,
// at most one in flight). Everything else — drawing, the displayed indices' changes, resetMeter,
// valueChange, the properties — runs on the GUI thread.
class KALO_WIDGETS_EXPORT CMeter : public TDoubleBuffer<QWidget>, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QPixmap meterImage READ meterImage WRITE setMeterImage)
    Q_PROPERTY(QPixmap meterBgndImage READ meterBgndImage WRITE setMeterBgndImage)
    Q_PROPERTY(EMeterSelector meterSelector READ meterSelector WRITE setMeterSelector)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool peakHoldEnabled READ peakHoldEnabled WRITE setPeakHoldEnabled)

public:
    // Kinds above 100 are gain-reduction kinds (the bar grows from the far end as the reduction
    // grows). The two _Offset kinds keep the table the meter had. The type holds any int, so a
    // property written from outside cannot make an invalid value; setMeterSelector ignores other kinds.
    enum EMeterSelector : int {
        eMtr_Normal_Offset = 0,
        eMtr_Normal = 1,
        eMtr_Sigma = 2,
        eMtr_Layer = 3,
        eMtr_SelCh = 4,
        eMtr_CompOut = 5,
        eMtr_Normal_Eff = 6,
        eMtr_GR_Offset = 100,
        eMtr_GR = 101,
        eMtr_CompGR = 102,
        eMtr_GR_SelCh = 103,
        eMtr_GR_Eff = 104,
    };
    Q_ENUM(EMeterSelector)

    explicit CMeter(QWidget *parent = nullptr, const char *name = nullptr);
    // Cancels the meter data when connected.
    ~CMeter() override;

    // The level table of a kind (empty for the _Offset kinds and unknown values). Any thread.
    static std::span<const TMeterMapping> levelTable(EMeterSelector kind);
    static const TMeterTable *levelTableRef(EMeterSelector kind);
    static bool isGainReduction(EMeterSelector kind) { return int(kind) > 100 || kind == eMtr_GR_Offset; }

    QPixmap meterImage() const { return m_meterImage; }
    QPixmap meterBgndImage() const { return m_bgndImage; }
    EMeterSelector meterSelector() const { return m_kind; }
    bool peakHoldEnabled() const { return m_peakHold.load(std::memory_order_relaxed); }
    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    // When ready, bound and connected: asks for the meter data and follows the online signal;
    // then, when ready and bound, resets the meter.
    void connectMemAPI() override;
    // When ready, bound and connected: cancels the meter data and the online signal; then not
    // connected in every case.
    void disconnectMemAPI() override;

    // Row index of a level word in the selected table: the number of rows but the last whose level
    // is not above it. Any thread.
    int meterLevelIndex(unsigned short level) const;
    // The usable length of the bar in widget pixels: the height when vertical (and for the sigma
    // lamp, lit from its top edge), else the width.
    int available() const;
    bool isVertical() const { return m_vertical; }
    // The level row and peak row last drawn (GUI thread).
    int displayedLevelIndex() const { return m_displayed.load(std::memory_order_relaxed); }
    int displayedPeakIndex() const { return m_displayedPeak.load(std::memory_order_relaxed); }
    double scale() const { return m_scale; }
    bool isScaled() const { return m_scaled; }

    // Renders the meter as it is now into `p` (GUI thread).
    void repaintScreenPrimitive(QPainter &p);
    // Installs `pixmap` as the widget's picture, or with null renders repaintScreenPrimitive into
    // a picture of the widget's size first.
    void updateErasePixmap(const QPixmap *pixmap);

public slots:
    // The meter callback: operation 0 only; data (when given) is level high, level low, peak high,
    // peak low, 7 bits each.
    void process(const quint8 *data, int operation, quint32 extra) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool on) override { TMemProxy::setUndoEnable(on); }
    void setPeakHoldEnabled(bool on);
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setMeterImage(const QPixmap &image);
    void setMeterBgndImage(const QPixmap &image);
    void setMeterSelector(CMeter::EMeterSelector kind);
    // GUI thread: empty bar (level kinds) or rest position (gain-reduction kinds), no peak.
    virtual void resetMeter();
    // An offline console resets the meter; going online only records the state.
    virtual void onlineChange(bool online);

protected:
    // GUI thread: renders the picture and schedules a repaint.
    virtual void valueChange();
    // Shows the picture, drawn first when there is none yet or it was made for another size or
    // device-pixel ratio.
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DISABLE_COPY(CMeter)
    void setupMeterTable();
    // GUI thread: makes `index` the displayed level row; valueChange when it changed.
    void setDisplayed(int index);
    bool isGrKind() const { return isGainReduction(m_kind); }

    std::atomic<std::uint16_t> m_lastPeak{0};
    std::atomic<int> m_levelIndex{0};
    std::atomic<int> m_pendingPeak{0};
    std::atomic<int> m_displayedPeak{0};
    std::atomic<int> m_displayed{0};
    bool m_vertical = true;
    EMeterSelector m_kind = eMtr_Normal;
    QPixmap m_meterImage;
    QPixmap m_bgndImage;
    double m_scale = 1.0;
    bool m_scaled = false;
    bool m_repaintPending = true;
    std::atomic<bool> m_peakHold{true};
    bool m_online = false;
    // Set on the GUI thread, read by process on any thread; rows and count travel together.
    std::atomic<const TMeterTable *> m_table{nullptr};
};
