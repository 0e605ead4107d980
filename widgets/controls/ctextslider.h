// CTextSlider: a value field bound to one parameter, shown as text and changed by dragging, clicks, keys, wheel or a typed number.
#pragma once

#include "widgets/controls/tboundcontrol.h"
#include "widgets/controls/trangecontrol.h"
#include "widgets/widgets_global.h"

#include "utilities/numberformat.h"

#include <QtCore/QString>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QPainter;
namespace NS_Utilities {
class CNumEdit;
}

// Shows its parameter's value as text and changes it:
// - by dragging up (more) and down (less): one step per pixelsPerStep() pixels, ten steps when
//   the range is above 126 and below 1000, a hundred when it is 1000 or more, unless Shift was
//   held at the press (then always one);
// - with clickStepping, by a click without vertical movement: one line up in the upper half, one
//   down in the lower half (the cursor shows which);
// - by keys (Home minimum, End maximum, Up and Down one line, Page Up and Down one page: bound,
//   a page is page step × 100 ms of samples at the console's sampling frequency, from the value
//   snapped to 100 ms), by the wheel (one line per notch) and, when editable, by a number typed
//   after a double-click.
//
// The text: a lookup function's when one is set; else, bound, with useTableId the memory API's
// text for tableId, without it the value divided by rangeDiv written with formatLabel (checked:
// one conversion of a double, else the default "%0.1f") followed by valueLabel taken literally
// (so a unit may hold "%"); matchLabel instead when the value equals matchValue. Unbound, the text
// stays as it was set (setValueText).
//
// Bound, every change is stored and read back (the memory may clip it); valueChanged carries the
// value the memory kept. GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CTextSlider : public QWidget, public TRangeControl, public TBoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(QString valueLabel READ valueLabel WRITE setValueLabel)
    Q_PROPERTY(int rangeDiv READ rangeDiv WRITE setRangeDiv)
    Q_PROPERTY(QString formatLabel READ formatLabel WRITE setFormatLabel)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(bool useTableId READ useTableId WRITE setUseTableId)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool clickStepping READ clickStepping WRITE setClickStepping)
    Q_PROPERTY(int matchValue READ matchValue WRITE setMatchValue)
    Q_PROPERTY(QString matchLabel READ matchLabel WRITE setMatchLabel)
    Q_PROPERTY(bool enableFocusRect READ enableFocusRect WRITE setEnableFocusRect)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)

public:
    using LookupFunc = bool (*)(QString &text, int value);

    // The default range (0 … 99, line step 1, page step 10).
    explicit CTextSlider(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    // Line step 1.
    CTextSlider(int minimum, int maximum, int pageStep, int value, QWidget *parent = nullptr,
                const char *name = nullptr);
    // Unbinds first.
    ~CTextSlider() override;

    QString namedAddress() const override { return TMemProxy::namedAddress(); }
    bool isUndoEnable() const override { return TMemProxy::isUndoEnable(); }
    int numDefaultKind() const override { return TMemProxy::numDefaultKind(); }

    using TRangeControl::value;
    bool tracking() const;
    void setLineStep(int step) { setSteps(step, pageStep()); }
    void setPageStep(int step) { setSteps(lineStep(), step); }
    QString valueLabel() const;
    int rangeDiv() const;
    QString formatLabel() const;
    int tableId() const;
    bool useTableId() const;
    bool editable() const;
    QString editFormat() const;
    bool clickStepping() const;
    // Also turns mouse tracking on or off (the cursor follows the pointer's half).
    void setClickStepping(bool on);
    int matchValue() const;
    QString matchLabel() const;
    bool enableFocusRect() const;
    bool greyOnDisable() const;
    int pixelsPerStep() const;
    // The text shown now.
    QString shownText() const { return m_text; }
    bool isDragging() const;

    void setLookupFunc(LookupFunc lookup);
    // Bound: refreshes from memory, remakes the text and repaints at once.
    void forceUpdate();
    // The text for `value` into `text` (left unchanged unbound without a lookup function).
    void stringForValue(int value, QString &text) const;
    // The value for the pointer at `point` during a drag.
    int valueFromPoint(const QPoint &point) const;

    void repaintScreenPrimitive(QPainter &painter);
    // Takes `picture` as the slider's finished look, or draws a new one when null.
    void updateErasePixmap(const QPixmap *picture = nullptr);
    // Rebuilds the look and repaints at once (`rect` is a hint only).
    virtual void repaintScreen(const QRect *rect = nullptr);

    // The cursors shown with clickStepping over the upper and the lower half.
    static QCursor upCursor();
    static QCursor downCursor();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    void setNamedAddress(const QString &text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setTableId(int id);
    void setUseTableId(bool on);
    void setEditable(bool on);
    void setEditFormat(const QString &format);
    void setMatchValue(int value);
    void setGreyOnDisable(bool on);
    virtual void setValue(int value);
    void addLine();
    void subtractLine();
    // Unbound one page step; bound see the class comment.
    void addPage();
    void subtractPage();
    // Replaces the shown text (no repaint).
    void setValueText(QString text);
    virtual void setTracking(bool on);
    void setValueLabel(const QString &label);
    void setFormatLabel(const QString &format);
    void setMatchLabel(const QString &label);
    void setRangeDiv(int divisor);
    // A typed number, bound only: with useTableId through the table, else times rangeDiv
    // (truncated); then set and stored. No undo snapshot.
    void acceptNum(double number);
    void setEnableFocusRect(bool on);

signals:
    void valueChanged(int value);
    void dialPressed();
    void dialMoved(int value);
    void dialReleased();

protected:
    void applyRange(int minimum, int maximum) override;
    void applyValue(int value, int kind, quint32 flags) override;
    void valueChange() override;
    void rangeChange() override;

    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Q_DISABLE_COPY(CTextSlider)
    struct State;
    struct Labels;

    void init();
    void pageBy(int pages);
    // The number of the text, the value divided by the range divisor (by the sampling frequency
    // when the divisor is below 1).
    double dividedValue(int value) const;

    std::unique_ptr<State> d;
    QString m_text;
    LookupFunc m_lookup = nullptr;
    std::unique_ptr<Labels> m_labels;
    QPixmap m_picture;
};
