// CListWidge: dragging rows to lists of the same content type and dropping them (to be filled in).
#include "widgets/controls/clistwidge.h"

#include <QtCore/QPoint>

QString CListWidge::dragFormat() const { return QStringLiteral("kalo_type:%1").arg(m_contentType); }

void CListWidge::startDrag(Qt::DropActions) { m_dragSource = nullptr; }
void CListWidge::dragEnterEvent(QDragEnterEvent *event) { QTreeWidget::dragEnterEvent(event); }
void CListWidge::dragMoveEvent(QDragMoveEvent *event) { QTreeWidget::dragMoveEvent(event); }
void CListWidge::dragLeaveEvent(QDragLeaveEvent *event) { QTreeWidget::dragLeaveEvent(event); }
void CListWidge::dropEvent(QDropEvent *event) { QTreeWidget::dropEvent(event); }

bool CListWidge::getDropConfirmatin(QWidget *, CListWidgeItem *, QList<QByteArray> &, bool) { return false; }
bool CListWidge::checkNoProtected(CListWidgeItem *, QList<QByteArray> &, bool) const { return false; }
bool CListWidge::checkDropLocation(const QWidget *, CListWidgeItem *, QList<QByteArray> &) const { return false; }
bool CListWidge::checkInsertValid(CListWidgeItem *, QList<QByteArray> &, bool) const { return false; }
void CListWidge::fillWithItems(CListWidgeItem *, QList<QByteArray> &) {}
void CListWidge::makeSpace(CListWidgeItem *, QList<QByteArray> &) {}
void CListWidge::moveItemsUp(CListWidgeItem *, CListWidgeItem *, int) {}
void CListWidge::moveItemsDown(CListWidgeItem *, CListWidgeItem *, int) {}
void CListWidge::copyElemToElem(CListWidgeItem *, CListWidgeItem *) {}
void CListWidge::UpdatePointers(CListWidgeItem *&, CListWidgeItem *, CListWidgeItem::enum_DragInsertReplace) {}
void CListWidge::doMyAutoScroll(QPoint) {}
void CListWidge::scrollTimerDone() {}
