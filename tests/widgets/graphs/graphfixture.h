// Helpers of the meter and curve tests: the console memory API made offline, paint counting and pixel reading.
#pragma once

#include "../../console/memapi/apifixture.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/mirelimemapiqobject.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

namespace graphtest {

namespace Lib = NS_LibMap;

class GraphFixture : public apitest::ApiFixture
{
protected:
    void SetUp() override
    {
        apitest::ApiFixture::SetUp();
        m_port.api = m_api;
        associate();
    }
    int value(short e, short p, short c) { return api().MAPI_getIndParam(e, p, c, false); }
    HRes set(short e, short p, short c, int v)
    {
        return api().MAPI_setIndParam(e, p, c, v, api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone);
    }
    void goOnline() { console().qobject()->incomingMidiData(); }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Runs the event loop until nothing is left to do: posted events, marshalled calls and the paints
// they schedule.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The rows (vertical) or columns (horizontal) of a picture whose pixel in the middle line is `colour`.
inline QList<int> linesOf(const QImage &image, QColor colour, bool vertical)
{
    QList<int> lines;
    const int n = vertical ? image.height() : image.width();
    for (int i = 0; i < n; ++i) {
        const QPoint at = vertical ? QPoint(image.width() / 2, i) : QPoint(i, image.height() / 2);
        if (image.pixelColor(at) == colour)
            lines.append(i);
    }
    return lines;
}

inline QPixmap solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

} // namespace graphtest
