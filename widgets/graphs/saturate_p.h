// Float-to-integer conversions that never leave the target range: what the graph maths use wherever a
// computed value (possibly infinite or not a number) becomes an index, a parameter value or a pixel.
#pragma once

#include <cmath>
#include <limits>

namespace Saturate {

// Truncates v toward zero and limits the result to lo … hi. Not a number gives lo; ±infinity gives
// the nearer limit. Safe for every input, unlike a plain cast (undefined outside the integer range).
inline int truncLimited(double v, int lo, int hi)
{
    if (std::isnan(v))
        return lo;
    const double t = std::trunc(v);
    if (t <= lo)
        return lo;
    if (t >= hi)
        return hi;
    return static_cast<int>(t);
}

// Truncation toward zero over the whole int range (saturating).
inline int truncInt(double v)
{
    return truncLimited(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// C's "(short)" of a float as the display texts use it: truncation toward zero, saturated to 16 bits.
inline short truncShort(double v)
{
    return static_cast<short>(truncLimited(v, std::numeric_limits<short>::min(),
                                           std::numeric_limits<short>::max()));
}

// Truncation toward zero for a value computed in single precision from a whole number: a value within
// 0.001 of a whole number is that number (float noise, such as 11.99999 for 12), anything else is
// truncated. Saturated to the int range; not a number gives `nanValue`.
inline int truncAbsorbingNoise(double v, int nanValue)
{
    if (std::isnan(v))
        return nanValue;
    const double whole = std::round(v);
    return truncInt(std::fabs(v - whole) < 1e-3 ? whole : v);
}

// v limited to lo … hi; not a number gives lo.
inline float limited(float v, float lo, float hi)
{
    if (std::isnan(v) || v < lo)
        return lo;
    return v > hi ? hi : v;
}

} // namespace Saturate
