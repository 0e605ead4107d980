// Drawing of one frame of a manifest image, in the generator's one palette.
#pragma once

#include "imagemanifest.h"

class QPainter;
class QRectF;

namespace NS_Images {

// Draws frame (column, row) of `entry` into `frame` (logical pixels; the painter's device carries
// the device-pixel ratio). The painter is clipped to the frame by the caller.
void drawFrame(QPainter &painter, const ImageEntry &entry, int column, int row, const QRectF &frame);

} // namespace NS_Images
