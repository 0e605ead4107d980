// TRangeControl: a value within a range with line and page steps, and its mapping to pixel positions.
#pragma once

#include "widgets/widgets_global.h"

// The range part of the slider and the text slider: minimum, maximum, line step, page step and
// a value kept within the range. A control derives from its Qt base first and from this second,
// and hears of changes through valueChange() and rangeChange().
//
// Every computation over the range is made in 64 bits or more: forms give ranges up to the whole
// int span (the unset marker 0xDEADBEAF … 0x7EADBEEF spans more than 2^31), and a step beyond
// the range ends at its limit. Not thread-safe; the controls use it on the GUI thread only.
class KALO_WIDGETS_EXPORT TRangeControl
{
public:
    // 0 … 99, line step 1, page step 10, value 0.
    TRangeControl();
    // A maximum below the minimum is taken as the minimum; the value is kept within the range.
    TRangeControl(int minimum, int maximum, int lineStep, int pageStep, int value);
    virtual ~TRangeControl();

    int value() const { return m_value; }
    // The value before the last change.
    int prevValue() const { return m_prevValue; }
    int minValue() const { return m_minimum; }
    int maxValue() const { return m_maximum; }
    int lineStep() const { return m_lineStep; }
    int pageStep() const { return m_pageStep; }

    // Takes `value` within the range; valueChange() when it changed.
    void setValue(int value);
    // Adds or subtracts one line or page step (clamped at the range's ends).
    void addLine();
    void subtractLine();
    void addPage();
    void subtractPage();
    // A maximum below the minimum is taken as the minimum. When the range changed:
    // rangeChange(), then, when the value had to move into the new range, valueChange().
    void setRange(int minimum, int maximum);
    void setMinValue(int minimum) { setRange(minimum, m_maximum); }
    void setMaxValue(int maximum) { setRange(m_minimum, maximum); }
    // Stores both steps; stepChange() when either changed.
    void setSteps(int lineStep, int pageStep);

    // `value` limited to the range.
    int bound(long long value) const;

    // The pixel position 0 … span of `value` (rounded to the nearest pixel): 0 below the range
    // or for an empty range or span, span above it.
    int positionFromValue(int value, int span) const;
    // The value of pixel position `position` on a span of `span` pixels (rounded to the nearest
    // value): the minimum at or before 0 (and for an empty span), the maximum at or beyond span.
    int valueFromPosition(int position, int span) const;

protected:
    // Sets the value without calling valueChange(); prevValue() becomes the old value.
    void directSetValue(int value);

    virtual void valueChange();
    virtual void rangeChange();
    virtual void stepChange();

private:
    int m_minimum = 0;
    int m_maximum = 99;
    int m_lineStep = 1;
    int m_pageStep = 10;
    int m_value = 0;
    int m_prevValue = 0;
};
