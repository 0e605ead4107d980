// The off-screen pictures the meters and curves cache: the widget's logical size at its device-pixel ratio.
#pragma once

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace NS_GraphPicture {

// An empty picture of the widget's logical size (at least 1 × 1) at the widget's device-pixel
// ratio, filled with its background colour. Drawn at (0, 0) it covers the widget exactly and keeps
// every device pixel of a high-density screen. GUI thread only.
inline QPixmap blank(const QWidget &w)
{
    const qreal ratio = w.devicePixelRatioF();
    QPixmap picture(w.size().expandedTo(QSize(1, 1)) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(w.palette().color(w.backgroundRole()));
    return picture;
}

// Renders `draw` (in the widget's logical coordinates) into blank(w).
template <class Draw>
QPixmap render(const QWidget &w, Draw draw)
{
    QPixmap picture = blank(w);
    QPainter painter(&picture);
    draw(painter);
    painter.end();
    return picture;
}

// True when `picture` was drawn for another device-pixel ratio than the widget has now (its window
// moved to a screen of another density): the widget draws it again before showing it.
inline bool stale(const QPixmap &picture, const QWidget &w)
{
    return !picture.isNull() && picture.devicePixelRatio() != w.devicePixelRatioF();
}

} // namespace NS_GraphPicture
