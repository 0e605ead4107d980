// TModalDialogObserver: the active modal widget and its rejection.
#include "utilities/tmodaldialogobserver.h"

#include "utilities/utilities.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

TModalDialogObserver::TModalDialogObserver(QObject *parent)
    : QObject(parent)
{
}

TModalDialogObserver::~TModalDialogObserver() = default;

bool TModalDialogObserver::moreProcessingNeeded() const
{
    return qobject_cast<QApplication *>(QCoreApplication::instance())
           && QApplication::activeModalWidget() != nullptr;
}

void TModalDialogObserver::cancelAllDialogs()
{
    if (!NS_Utilities::mainThreadRunning() || !moreProcessingNeeded())
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal->metaObject()->indexOfSlot("reject()") < 0)
        return;
    // The widget is the timer's context: a dialog that goes first drops the call.
    QTimer::singleShot(0, modal, [modal] { QMetaObject::invokeMethod(modal, "reject"); });
}
