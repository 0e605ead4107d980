// PaintRecorder: what one widget's own paint event draws, as texts and pictures in device pixels, at a device-pixel ratio.
#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>

class QWidget;

namespace looktest {

// One text item as drawn: its text and font, the ink of its glyphs, the space it could show in
// (the widget's rectangle within the painter's clip at the time) and the painter's clip alone (null
// when the painter did not clip), all in device pixels.
struct DrawnText
{
    QString text;
    QFont font;
    QRectF ink;
    QRectF space;
    QRectF clip;
};

// One picture as drawn: the target in device pixels, the source rectangle in the picture's pixels,
// the picture's own size in pixels and its device-pixel ratio.
struct DrawnPicture
{
    QRectF target;
    QRectF source;
    QSizeF pixels;
    qreal ratio = 1.0;
    bool tiled = false;
};

struct PaintRecord
{
    QList<DrawnText> texts;
    QList<DrawnPicture> pictures;
};

// Renders `widget` alone (its background, not its children) onto a recording device of ratio
// `ratio` and answers what it drew. GUI thread.
PaintRecord recordPainting(QWidget *widget, qreal ratio);

} // namespace looktest
