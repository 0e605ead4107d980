// CListWidge: the store, recall, clear, undo and protect commands and the command buttons (to be filled in).
#include "widgets/controls/clistwidge.h"

#include "widgets/controls/conoffbutton.h"

void CListWidge::setStore(COnOffButton *button) { m_btnStore = button; }
void CListWidge::setRecall(COnOffButton *button) { m_btnRecall = button; }
void CListWidge::setClear(COnOffButton *button) { m_btnClear = button; }
void CListWidge::setUndo(COnOffButton *button) { m_btnUndo = button; }
void CListWidge::setProtect(COnOffButton *button) { m_btnProtect = button; }

void CListWidge::slotSelectionChanged() {}
void CListWidge::disableAllButtons() {}
bool CListWidge::isUndoAvailable(bool) { return false; }
void CListWidge::Store() {}
void CListWidge::Recall() {}
void CListWidge::Clear() {}
void CListWidge::ClearAll() {}
void CListWidge::Undo(bool) {}
void CListWidge::Protect() {}
void CListWidge::goClearAllUndo(bool) {}
