// TRangeControl: the range, the steps and the pixel mapping in wide arithmetic.
#include "widgets/controls/trangecontrol.h"

#include <algorithm>
#include <cstdint>

TRangeControl::TRangeControl() = default;

TRangeControl::TRangeControl(int minimum, int maximum, int lineStep, int pageStep, int value)
    : m_minimum(minimum), m_maximum(std::max(minimum, maximum)), m_lineStep(lineStep), m_pageStep(pageStep)
{
    // Both values start clamped and equal, so construction reports no change.
    m_value = m_prevValue = bound(value);
}

TRangeControl::~TRangeControl() = default;

int TRangeControl::bound(long long value) const
{
    // The wide parameter takes sums such as value plus step that overflow int. Clamping to two int
    // limits always fits back into int.
    return int(std::clamp<long long>(value, m_minimum, m_maximum));
}

void TRangeControl::directSetValue(int value)
{
    // prevValue moves even when the value stays, so after setValue with the same value prevValue
    // equals value.
    m_prevValue = m_value;
    m_value = bound(value);
}

void TRangeControl::setValue(int value)
{
    directSetValue(value);
    // The comparison is made after clamping: setting 150 on 0…99 while the value is 99 calls no
    // hook.
    if (m_prevValue != m_value)
        valueChange();
}

// Widening before adding keeps value plus step from overflowing int before bound clamps it.
void TRangeControl::addLine() { setValue(bound(static_cast<long long>(m_value) + m_lineStep)); }
void TRangeControl::subtractLine() { setValue(bound(static_cast<long long>(m_value) - m_lineStep)); }
void TRangeControl::addPage() { setValue(bound(static_cast<long long>(m_value) + m_pageStep)); }
void TRangeControl::subtractPage() { setValue(bound(static_cast<long long>(m_value) - m_pageStep)); }

void TRangeControl::setRange(int minimum, int maximum)
{
    maximum = std::max(minimum, maximum);
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    // Computed before rangeChange, so the hook sees the new range with the old value still in
    // place.
    const int kept = bound(m_value);
    rangeChange();
    // For example, range 0…99 with value 80 and setRange(0, 50) gives rangeChange with value 80,
    // then value 50, prevValue 80 and valueChange.
    if (kept != m_value) {
        m_prevValue = m_value;
        m_value = kept;
        valueChange();
    }
}

void TRangeControl::setSteps(int lineStep, int pageStep)
{
    if (lineStep == m_lineStep && pageStep == m_pageStep)
        return;
    m_lineStep = lineStep;
    m_pageStep = pageStep;
    stepChange();
}

int TRangeControl::positionFromValue(int value, int span) const
{
    // An empty range maps to 0, so the division below never divides by zero.
    if (span <= 0 || value < m_minimum || m_maximum <= m_minimum)
        return 0;
    if (value > m_maximum)
        return span;
    // (p · span) / range + ½ with p and range below 2^32 and span below 2^31: 128-bit products.
    const auto range = static_cast<unsigned __int128>(std::int64_t(m_maximum) - m_minimum);
    const auto p = static_cast<unsigned __int128>(std::int64_t(value) - m_minimum);
    // Adding range before dividing by 2·range rounds halves up. For example, 0…99, value 50, span
    // 200 gives 20099/198 = 101.
    return int((2 * p * unsigned(span) + range) / (2 * range));
}

int TRangeControl::valueFromPosition(int position, int span) const
{
    if (span <= 0 || position <= 0)
        return m_minimum;
    if (position >= span)
        return m_maximum;
    const auto range = static_cast<unsigned __int128>(std::int64_t(m_maximum) - m_minimum);
    const auto twoSpans = 2 * static_cast<unsigned __int128>(unsigned(span));
    // For example, 0…99, position 101, span 200 gives (20198)/400 = 50, which maps back to 101.
    const auto offset = (2 * static_cast<unsigned __int128>(unsigned(position)) * range + unsigned(span)) / twoSpans;
    // The offset never exceeds range, so the sum lies in minimum … maximum and fits int.
    return int(std::int64_t(m_minimum) + std::int64_t(offset));
}

// The hooks do nothing here; derived controls override them to react.
void TRangeControl::valueChange() {}
void TRangeControl::rangeChange() {}
void TRangeControl::stepChange() {}
