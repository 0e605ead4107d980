// CSlider: the widget library's linear slider base — handle position, drag, keys, wheel and the slider signals.
#pragma once

#include "widgets/controls/trangecontrol.h"
#include "widgets/widgets_global.h"

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

class QStyleOptionSlider;

// A QWidget with a TRangeControl that maps its value to a handle position along the slider,
// drags the handle, steps with keys and the wheel, and emits the slider signals plus
// alternativeDisplayBegin/End around a press, so that a label can show the value while the
// slider is held. Abstract: a subclass gives the flip transformation and the display table id,
// and may replace the handle rectangle, the sizes and the position and value conversions (as
// CFader does to draw from images and to follow the console's fader law).
//
// Mouse: a press on the handle drags it; a middle-button press elsewhere moves the handle's
// centre to the press point and drags from there; a left press beside the handle does not page.
// Keys: Left/Down one line down, Up/Right one line up (when the style does not take arrow keys
// in any direction, Left/Right act only on horizontal and Up/Down only on vertical sliders),
// Page Up/Down one page, Home the maximum and End the minimum (the reverse with horDir).
// Wheel: one notch moves by the larger of line and page step, downward for a notch away from
// the user unless horDir is set.
//
// GUI thread only.
class KALO_WIDGETS_EXPORT CSlider : public QWidget, public TRangeControl
{
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int lineStep READ lineStep WRITE setLineStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(bool tracking READ tracking WRITE setTracking)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(TickSetting tickmarks READ tickmarks WRITE setTickmarks)
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval)
    Q_PROPERTY(bool horDir READ horDir WRITE setHorDir)

public:
    // Holds any int, so a property written from outside cannot make an invalid value; setTickmarks
    // ignores other values.
    enum TickSetting : int { NoMarks = 0, Above = 1, Left = Above, Below = 2, Right = Below, Both = 3 };
    Q_ENUM(TickSetting)

    // Line step 1; click focus; expanding along the slider and fixed across it.
    CSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation,
            QWidget *parent = nullptr, const char *name = nullptr);
    ~CSlider() override;

    using TRangeControl::value;
    bool tracking() const { return m_tracking; }
    Qt::Orientation orientation() const { return m_orientation; }
    TickSetting tickmarks() const { return m_tickmarks; }
    int tickInterval() const { return m_tickInterval; }
    bool horDir() const { return m_horDir; }
    void setHorDir(bool on) { m_horDir = on; }
    void setLineStep(int step) { setSteps(step, pageStep()); }
    void setPageStep(int step) { setSteps(lineStep(), step); }

    // The pixel offset of the handle along the slider, and the value it stands for.
    int handlePosition() const { return m_handlePosition; }
    int handleValue() const { return m_handleValue; }
    // True while a drag (press on the handle or middle-button jump) is in progress.
    bool isDragging() const { return m_state == kDragging; }

    virtual void setOrientation(Qt::Orientation orientation);
    virtual void setTracking(bool on);
    // The handle's rectangle in widget coordinates.
    virtual QRect sliderRect() const;
    virtual void setTickmarks(TickSetting setting);
    // Negative intervals are stored as 0.
    virtual void setTickInterval(int interval);
    // The value mirrored within [minimum, maximum] where the slider's value axis is reversed.
    virtual int applyFlipedTransformation(int value, int minimum, int maximum) const = 0;
    // The handle's extent along and across the slider.
    virtual int getSlideLength() const;
    virtual int getSlideThickness() const;
    // The pixels the handle can travel: the widget's extent along the slider minus the handle's.
    virtual int available() const;
    virtual int tableId() const = 0;
    virtual int positionFromValue(int value) const;
    virtual int valueFromPosition(int position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    virtual void setValue(int value);
    void addStep();
    void subtractStep();
    void addLine();
    void subtractLine();

signals:
    void valueChanged(int value);
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();

protected:
    // When the value differs from the handle value, moves the handle to it; always emits
    // valueChanged.
    void valueChange() override;
    // Moves the handle to the value's position in the new range.
    void rangeChange() override;

    // Clamps `position` to 0 … available() and moves the handle there (see the press handling).
    void moveSlider(int position);
    // Puts the handle at `position` and repaints the old and the new handle areas.
    void reallyMoveSlider(int position);
    // Ends a drag: the value of the handle position is set and sliderReleased emitted.
    void resetState();
    // The coordinate along the slider.
    int goodPart(const QPoint &point) const;
    void initStyleOption(QStyleOptionSlider *option) const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    enum State { kIdle = 0, kDragging = 1 };
    int m_state = kIdle;

private:
    Q_DISABLE_COPY(CSlider)

    int m_startValue = 0;
    int m_handlePosition = 0;
    int m_handleValue = 0;
    int m_clickOffset = 0;
    bool m_tracking = true;
    int m_tickOffset = 0;
    TickSetting m_tickmarks = NoMarks;
    int m_tickInterval = 0;
    bool m_horDir = false;
    Qt::Orientation m_orientation = Qt::Vertical;
};
