// CListWidge: editing a cell in place with the name editor or the choice pop-up (to be filled in).
#include "widgets/controls/clistwidge.h"

void CListWidge::doubleClickedSlot(QTreeWidgetItem *, const QPoint &, int) {}
void CListWidge::doEditBox(CListWidgeItem *, int, QString &, QRect &, int) {}
void CListWidge::editDoneUpd() {}
void CListWidge::editDoneCan() {}
void CListWidge::doPopup(CListWidgeItem *, int, int, QRect &, int, IMemAPI *, int, QSize) {}
void CListWidge::popupDoneUpd() {}
