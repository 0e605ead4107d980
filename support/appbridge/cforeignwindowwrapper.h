// CForeignWindowWrapper: the Qt main window in which the editor's page lives inside the host's container widget.
#pragma once

#include "appbridge/qtzpxserver_global.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

class QMenu;

// The host hands the page a container widget; the wrapper is placed inside it as an ordinary
// child and moves to whichever container the host hands over next. Key presses are never
// consumed here, so they travel on to the host; aboutToHide is emitted before every hide.
//
// Lock: one recursive lock per wrapper, held by the constructor and mySetParent so that one
// re-homing is not interleaved with another. Both run on the GUI thread (host calls that arrive
// elsewhere are marshalled first).
//
// Ownership: the shell owns the wrapper. A container deletes its children, so the host moves
// the page out (mySetParent(nullptr, …)) before it deletes the container.
class KALO_QTZPXSERVER_EXPORT CForeignWindowWrapper : public QMainWindow
{
    Q_OBJECT

public:
    // A parentless, frameless main window moved into `container` (see mySetParent). A null
    // position or size counts as 0.
    CForeignWindowWrapper(QWidget *container, const QPoint *position, const QSize *size);
    ~CForeignWindowWrapper() override;

    // Moves the wrapper into `container` with the geometry (position, size), raised and shown.
    // With null it leaves its container and is hidden. Nothing happens when `container` is the
    // current one, the wrapper itself or one of its descendants. The bool is kept for callers
    // and not interpreted.
    void mySetParent(QWidget *container, const QPoint *position, const QSize *size, bool = true);

    // The container the wrapper currently lives in; null when none (or when it was deleted).
    QWidget *nativeWindow() const;

    // No dock menu on a right click.
    QMenu *createPopupMenu() override;

    // Emits aboutToHide before hiding.
    void setVisible(bool visible) override;

signals:
    void aboutToHide();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Q_DISABLE_COPY(CForeignWindowWrapper)

    QPointer<QWidget> m_container;
    QRecursiveMutex m_lock;
    bool m_rehoming = false; // inside mySetParent's reparenting
};
