// Helpers of the slider, text slider, frame display and name editor tests: direct binding, wheel notches, paint counts.
#pragma once

#include "controlfixture.h"

#include "widgets/controls/tboundcontrol.h"

#include <QtCore/QObject>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>

namespace controltest {

// Binds `control` to (element, param, channel) as an assignment would, and refreshes it.
inline void bindDirectly(TBoundControl &control, IMemAPI &api, short e, short p, short c)
{
    control.setMemAPI(&api);
    control.setMemAPIaddress(e, p, c);
    control.setConnected(true);
    control.connectMemAPI();
    control.process(nullptr, TMemProxyBasic::kRefresh, 1);
}

// One wheel event of `delta` (120 is one notch away from the user) at `at` in the widget.
inline bool wheel(QWidget *widget, int delta, QPoint at = {2, 2})
{
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace controltest

namespace controltest {

// A fixture whose window holds the bound controls: they go before the memory API does.
class WindowFixture : public ControlFixture
{
protected:
    void TearDown() override
    {
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        ControlFixture::TearDown();
    }

    QWidget window;
};

} // namespace controltest
