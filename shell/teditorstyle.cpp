// TEditorStyle: the application style the editor's windows and dialogs are drawn with.
#include "shell/teditorstyle.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

void TEditorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element != PE_FrameGroupBox || !option || !painter) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The frame starts below the title (or a little below the top without one), as the platform's.
    constexpr int kTopMargin = 3;
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    const int top = box && !box->isCheckable() && box->title().isEmpty()
                        ? kTopMargin
                        : qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height())
                              + kTopMargin;
    const QRectF frame = QRectF(option->rect.adjusted(0, top, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(option->palette.window().color().darker(140), 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(frame, 2.0, 2.0);
    painter->restore();
}

void TEditorStyle::install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || qobject_cast<TEditorStyle *>(QApplication::style()))
        return;
    // A fresh copy of the platform style as the base: the application owns the one it has now.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new TEditorStyle(base));
}
