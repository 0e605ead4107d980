// AxisConv: setters and point mapping.
#include "widgets/graphs/axisconv.h"

#include <cmath>
#include <limits>

namespace {

long truncLong(float v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(double(v));
    // Both limits are exactly representable as doubles of the truncated value's magnitude class.
    if (t <= double(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    if (t >= double(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    return static_cast<long>(t);
}

} // namespace

void AxisConv::SetAxisY(float sx0, float sy0, float sx1, float sy1, float dx0, float dy0, float dx1,
                        float dy1, float k)
{
    dx = sx1 - sx0;
    x0 = sx0;
    dy = sy1 - sy0;
    y0 = sy0;
    // SetAxisY puts the destination line's x run into ax and its y run into cy, so normalised
    // source x moves the point along the line, while k becomes ay. Example: line (0, 50) to (100,
    // 10), k = 20, u = 0.5, v = 0 gives x = 50, y = 50 + 0.5 × -40 = 30.
    ax = dx1 - dx0;
    bx = dx0;
    cy = dy1 - dy0;
    by = dy0;
    ay = k;
}

void AxisConv::SetAxisX(float sx0, float sy0, float sx1, float sy1, float dx0, float dy0, float dx1,
                        float dy1, float k)
{
    dx = sx1 - sx0;
    x0 = sx0;
    dy = sy1 - sy0;
    y0 = sy0;
    // The mirror of SetAxisY: normalised source y drives the line through cx and ay, and k becomes
    // ax.
    cx = dx1 - dx0;
    bx = dx0;
    ay = dy1 - dy0;
    by = dy0;
    ax = k;
}

void AxisConv::GetPoint(float *x, float *y) const
{
    if (!x || !y)
        return;
    const float u = dx != 0.0f ? (*x - x0) / dx : 0.0f;
    const float v = dy != 0.0f ? (*y - y0) / dy : 0.0f;
    *x = u * ax + v * cx + bx;
    *y = v * ay + u * cy + by;
}

void AxisConv::GetPoint(long *x, long *y) const
{
    if (!x || !y)
        return;
    // Longs above 2^24 in magnitude lose precision in the float round trip.
    float fx = float(*x);
    float fy = float(*y);
    GetPoint(&fx, &fy);
    *x = truncLong(fx);
    *y = truncLong(fy);
}
