// CForeignWindowWrapper: placing the page's main window inside the host's container widget.
#include "appbridge/cforeignwindowwrapper.h"

#include <QtGui/QKeyEvent>

CForeignWindowWrapper::CForeignWindowWrapper(QWidget *container, const QPoint *position,
                                             const QSize *size)
    : QMainWindow(nullptr, Qt::FramelessWindowHint)
{
    QMutexLocker locker(&m_lock);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_NoSystemBackground);
    mySetParent(container, position, size, true);
    setAcceptDrops(false);
    setAcceptDrops(true);
}

CForeignWindowWrapper::~CForeignWindowWrapper() = default;

QWidget *CForeignWindowWrapper::nativeWindow() const
{
    return m_container.data();
}

void CForeignWindowWrapper::mySetParent(QWidget *container, const QPoint *position,
                                        const QSize *size, bool)
{
    QMutexLocker locker(&m_lock);
    // A container inside the wrapper itself would make the wrapper its own ancestor.
    if (container == m_container.data() || container == this || isAncestorOf(container))
        return;

    m_container = container;
    if (!container) {
        hide();
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        return;
    }
    // As an ordinary child of the container (no window flags), the wrapper is part of the
    // host's window and receives its input through it. Qt hides a widget it reparents; that
    // is no hide of the page.
    m_rehoming = true;
    setParent(container, Qt::Widget);
    m_rehoming = false;
    const QPoint at = position ? *position : QPoint(0, 0);
    const QSize extent = size ? *size : QSize(0, 0);
    setGeometry(QRect(at, extent));
    raise();
    show();
}

QMenu *CForeignWindowWrapper::createPopupMenu()
{
    return nullptr;
}

void CForeignWindowWrapper::setVisible(bool visible)
{
    if (!visible && !isHidden() && !m_rehoming)
        emit aboutToHide();
    QMainWindow::setVisible(visible);
}

void CForeignWindowWrapper::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
