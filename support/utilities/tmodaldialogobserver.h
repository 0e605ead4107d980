// TModalDialogObserver: tells the shell whether a modal dialog is open and closes it on request.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QObject>

// The shell uses the pair at teardown: cancelAllDialogs, let events run, ask
// moreProcessingNeeded again. GUI thread only.
class KALO_UTILITIES_EXPORT TModalDialogObserver : public QObject
{
    Q_OBJECT

public:
    explicit TModalDialogObserver(QObject *parent = nullptr);
    ~TModalDialogObserver() override;

    // True when a Qt application exists and a modal widget is active.
    bool moreProcessingNeeded() const;

public slots:
    // Asks the active modal widget to reject itself (its reject() slot) when the event loop
    // next runs; does nothing without one, off the GUI thread, or when it has no reject().
    void cancelAllDialogs();

private:
    Q_DISABLE_COPY(TModalDialogObserver)
};
