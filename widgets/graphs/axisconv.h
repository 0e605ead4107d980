// AxisConv: the affine map from a source rectangle onto a slanted axis of the reverb graph's picture.
#pragma once

#include "widgets/widgets_global.h"

// A plain record of ten floats. Each setter leaves one cross coefficient as it was (SetAxisY keeps cx,
// SetAxisX keeps cy); the record starts all zero, so a fresh converter has both cross terms at zero.
// Not thread-safe; a converter belongs to the code that drew it.
struct KALO_WIDGETS_EXPORT AxisConv
{
    float dx = 0; // source x span Δx
    float x0 = 0; // source x origin
    float dy = 0; // source y span Δy
    float y0 = 0; // source y origin
    float ax = 0; // destination x per unit of normalised source x
    float bx = 0; // destination x origin
    float ay = 0; // destination y per unit of normalised source y
    float by = 0; // destination y origin
    float cy = 0; // destination y per unit of normalised source x
    float cx = 0; // destination x per unit of normalised source y

    // Source x drives the destination along (dx0, dy0) → (dx1, dy1); source y adds k per unit of
    // normalised height to the destination y.
    void SetAxisY(float sx0, float sy0, float sx1, float sy1, float dx0, float dy0, float dx1, float dy1,
                  float k);
    // Source y drives the destination along the line; source x adds k per unit to the destination x.
    void SetAxisX(float sx0, float sy0, float sx1, float sy1, float dx0, float dy0, float dx1, float dy1,
                  float k);

    // Maps a point in place, truncating toward zero (saturated to the range of long). A zero source span
    // counts as no travel along that axis. Null pointers are ignored.
    void GetPoint(long *x, long *y) const;
    // The same without truncation.
    void GetPoint(float *x, float *y) const;
};
