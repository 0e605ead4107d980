// CDial and CDialTip: the rotary knob bound to one parameter, drawn from a combined image, and its value tip.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/widgets_global.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QDial>
#include <QtWidgets/QLabel>

#include <cstdint>
#include <memory>

class QPainter;

// The small label under a dial that shows its value text (numberToolTip).
class KALO_WIDGETS_EXPORT CDialTip : public QLabel
{
    Q_OBJECT

public:
    explicit CDialTip(QWidget *parent = nullptr, const char *name = nullptr);
    ~CDialTip() override;
};

// A QDial bound to one parameter (TBoundControl), drawn as one frame of its combined image: the
// frame follows the value (rows), the current image category selects the column. Turned by
// dragging around its centre (the pointer follows the angle the mouse sweeps, never by more than
// 135° at once and never past the stops at -135° and +135°), by the arrow and page keys and by
// the wheel. Its value text comes from the memory API (tableId) and goes out as
// textualValueChange or pixmapValueChange.
//
// Until the first refresh sets the parameter's range, the range is unset (rangeIsSet() false;
// the Qt range then holds the marker 0xDEADBEAF … 0x7EADBEEF): the dial shows its minimum frame
// and a drag does not turn it. Every computation over the range is made in 64 bits, and a range
// whose maximum equals its minimum shows the minimum frame.
//
// GUI thread only, except process (see TBoundControl), whose off-thread part only counts.
class KALO_WIDGETS_EXPORT CDial : public QDial, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool numberToolTip READ numberToolTip WRITE setNumberToolTip)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setdisabledImageIndex)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted)

public:
    // The marker range of a dial whose range is not set yet.
    static constexpr int kUnsetMinimum = int(0xDEADBEAFu);
    static constexpr int kUnsetMaximum = 0x7EADBEEF;

    explicit CDial(QWidget *parent = nullptr, const char *name = nullptr);
    // Unbinds first, then deletes the tip.
    ~CDial() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }
    bool disableAutoHide() const override;

    QPixmap combinedImage() const;
    int tableId() const;
    int nSubImages() const;
    int nImageCategories() const;
    QColor focusColor() const { return {}; }
    bool numberToolTip() const;
    int disabledImageIndex() const;
    bool transparent() const;
    bool inverted() const;
    bool isAltAddressMode() const;
    int currentCategory() const;
    // The dial's value tip while numberToolTip is on, else null.
    CDialTip *tip() const;

    // False until a range other than the marker range was set (by the first refresh, or by
    // setRange on an unbound dial).
    bool rangeIsSet() const;
    // The row of the combined image for the current value: with N rows and disabled row d, the
    // value rows are N − 1 rows when d ≥ 0 (else N), starting at row 1 when d is 0 (else row 0);
    // the minimum shows the first of them (the last when inverted). -1 when there are no value rows.
    int currentIndex() const;
    // Draws the current frame with `painter` (the disabled look when disabled).
    void repaintScreenPrimitive(QPainter &painter);
    // Schedules a repaint (of `rect`, or of the whole dial).
    void repaintScreen(const QRect *rect = nullptr);

    // Bound: writes the dial's value and answers the value the memory kept. Unbound: the dial's value.
    virtual int changeMemApiValue();
    // Bound only. Emits memoryAPIValueChange, the value text (textualValueChange, or
    // pixmapValueChange for image tables; the tip follows) and altAddressMode, then repaints.
    // With `write` and not silent it first stores the dial's value (changeMemApiValue). While the
    // dial's signals are blocked (during an assignment) the emission is posted to the GUI thread
    // and runs once the signals are free again (it is dropped if they are still blocked then).
    void emitValueChanges(bool write);
    // emitValueChanges on the GUI thread; nothing elsewhere.
    void triggerEmitValueChanged(bool write);

    QSize sizeHint() const override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setInverted(bool inverted);
    // One line (page) step up or down; for table -7 a step of 100 ms of samples at the console's
    // sampling frequency (nothing unbound).
    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();
    void handle_changeAltNamedValue(int);
    void setCombinedImage(const QPixmap &image);
    void setTableId(int id);
    void setnSubImages(int count);
    // Stored modulo 8.
    void setnImageCategories(int count);
    void setFocusColor(const QColor &) {}
    void setNumberToolTip(bool on);
    void changeAltAddressMode(bool on);
    void setDisableAutoHide(bool disable);
    void setdisabledImageIndex(int row);
    void setTransparent(bool transparent);
    // A typed number: converted through the table, an undo snapshot taken, then set and stored.
    void acceptNum(double number);
    void setfxValueTransform(bool on);
    // Selects column `column` when it lies in 0 … nImageCategories − 1.
    void setCurrentImage(int column);

signals:
    void altAddressMode(bool atMinimum);
    void memoryAPIValueChange(int value);
    void textualValueChange(const QString &text);
    void pixmapValueChange(const QPixmap &pixmap);
    void dialPressed();
    void dialMoved(int value);
    void dialReleased();

protected:
    bool refreshOnConnect() const override { return true; }
    void applyRange(int minimum, int maximum) override;
    void applyValue(int value, int kind, quint32 flags) override;
    void alertedOffGuiThread(int kind, quint32 flags) override;

    bool event(QEvent *event) override;
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Private;

    void polishDial();
    void updateMask();
    void valueChange();
    void emitValueChangesNow(bool write, bool deferred);
    static void deferredEmit(QObject *target);
    void stepBy(int steps);
    void setClampedValue(std::int64_t value);
    void mousePressMoveStart(const QPointF &global);
    bool mousePressEventInternal(QMouseEvent *event);
    void mouseMoveEventInternal(QMouseEvent *event);
    double mousePressMoveTrace(const QPointF &global);
    void setValueFromAngle();

    std::unique_ptr<Private> d;
};
