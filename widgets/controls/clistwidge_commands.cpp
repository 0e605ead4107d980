// CListWidge: the store, recall, clear, clear-all, undo and protect commands and the five command buttons.
#include "widgets/controls/clistwidge.h"

#include "utilities/iuserdialogs.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtWidgets/QProgressDialog>

// Every question and error box and the progress dialog are modal and run the event loop, so the
// list, the dialog or a row may be gone when one of them returns. The commands watch the list
// and the dialog through guards and hold the rows they work on as persistent indexes, which a
// removed row invalidates; a command never touches anything after its list is gone.

namespace {

// The progress dialog of Store and Clear: modal, above the window that asks, a title bar and a dialog
// border but no system menu, cancelled with "Stop". It shows itself only when the command runs
// long (QProgressDialog's minimum duration).
QProgressDialog *makeProgressDialog(QWidget *asking, int total)
{
    auto *dialog = new QProgressDialog(QString(), QStringLiteral("Stop"), 0, total, asking->window(),
                                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setModal(true);
    return dialog;
}

// "%s #%03d" of a confirmation: the library's name and the slot number in three digits. One
// substitution pass, so that a "%2" in the name stays as it is.
QString slotText(const CListWidgeItem *row)
{
    return QStringLiteral("%1 #%2").arg(row->getMyLibName(),
                                         QStringLiteral("%1").arg(row->getItemNo(), 3, 10, QLatin1Char('0')));
}

void attach(QPointer<COnOffButton> &field, COnOffButton *button)
{
    field = button;
    if (button)
        button->setEnabled(false);
}

void showButton(COnOffButton *button, bool enabled, bool on)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    button->setChecked(on);
}

} // namespace

void CListWidge::setStore(COnOffButton *button) { attach(m_btnStore, button); }
void CListWidge::setRecall(COnOffButton *button) { attach(m_btnRecall, button); }
void CListWidge::setClear(COnOffButton *button) { attach(m_btnClear, button); }
void CListWidge::setUndo(COnOffButton *button) { attach(m_btnUndo, button); }
void CListWidge::setProtect(COnOffButton *button) { attach(m_btnProtect, button); }

bool CListWidge::askConfirmation(const QString &text)
{
    return NS_Utilities::userDialogs()->question(this, QStringLiteral("Confirmation"), text,
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                                 QMessageBox::No)
        == QMessageBox::Yes;
}

// --- Buttons ---

void CListWidge::slotSelectionChanged()
{
    if (m_busy) {
        disableAllButtons();
        return;
    }
    if (m_bDoCentreSel)
        return;

    int selected = 0;
    int readOnly = 0;
    int protect = 0;
    int valid = 0;
    for (const CListWidgeItem *row : selectedRows()) {
        ++selected;
        readOnly += row->isReadOnly() ? 1 : 0;
        protect += row->isProtect() ? 1 : 0;
        valid += row->isValid() ? 1 : 0;
    }

    showButton(m_btnStore, selected > 0 && readOnly == 0 && protect == 0, false);
    showButton(m_btnRecall, valid == 1 && bRecallAllowed, true);
    showButton(m_btnClear, readOnly == 0 && protect == 0 && valid > 0, false);
    showButton(m_btnUndo, isUndoAvailable(true), false);
    showButton(m_btnProtect, valid > readOnly, protect == valid && valid == selected);
}

void CListWidge::disableAllButtons()
{
    for (COnOffButton *button : {m_btnStore.data(), m_btnRecall.data(), m_btnClear.data(), m_btnUndo.data(),
                                 m_btnProtect.data()})
        if (button)
            button->setEnabled(false);
}

// --- Undo ---

bool CListWidge::isUndoAvailable(bool withPartner)
{
    if (withPartner && pPartnerList && pPartnerList->isUndoAvailable(false))
        return true;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const CListWidgeItem *row = CListWidgeItem::asRow(topLevelItem(i));
        if (row && !row->isHidden() && row->hasUndo())
            return true;
    }
    return false;
}

void CListWidge::goClearAllUndo(bool withPartner)
{
    if (withPartner && pPartnerList)
        pPartnerList->goClearAllUndo(false);
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (CListWidgeItem *row = CListWidgeItem::asRow(topLevelItem(i)))
            row->goClearUndo();
}

void CListWidge::Undo(bool withPartner)
{
    if (withPartner && pPartnerList)
        pPartnerList->Undo(false);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        CListWidgeItem *row = CListWidgeItem::asRow(topLevelItem(i));
        if (row && !row->isHidden())
            row->Undo();
    }
    viewport()->update();
    if (withPartner)
        slotSelectionChanged();
}

// --- Store, recall, clear ---

QList<QPersistentModelIndex> CListWidge::selectedRowIndexes() const
{
    QList<QPersistentModelIndex> rows;
    for (CListWidgeItem *row : selectedRows())
        rows.append(QPersistentModelIndex(indexFromItem(row)));
    return rows;
}

CListWidgeItem *CListWidge::rowOfIndex(const QPersistentModelIndex &index) const
{
    return index.isValid() ? CListWidgeItem::asRow(itemFromIndex(index)) : nullptr;
}

void CListWidge::showRowResult(const QPersistentModelIndex &index, const QString &message, const QString &caption)
{
    if (message.isEmpty()) {
        if (CListWidgeItem *row = rowOfIndex(index))
            row->repaint();
        slotSelectionChanged();
    } else {
        NS_Utilities::userDialogs()->critical(this, caption, message);
    }
}

void CListWidge::Store()
{
    const QList<QPersistentModelIndex> rows = selectedRowIndexes();
    const int count = int(rows.size());
    const int total = count + 1;

    goClearAllUndo(true);

    const QPointer<CListWidge> self(this);
    const QPointer<QProgressDialog> dialog(makeProgressDialog(this, total));
    setUpdatesEnabled(false);
    bool asked = false;
    int position = 0;
    for (const QPersistentModelIndex &index : rows) {
        if (!self || !dialog || dialog->wasCanceled())
            break;
        ++position;
        CListWidgeItem *row = rowOfIndex(index);
        if (!row)
            continue;

        bool proceed = true;
        if (getPreference(kPrefStoreConfirm, row)) {
            if (!asked)
                setUpdatesEnabled(true);
            asked = true;
            proceed = askConfirmation(QStringLiteral("Store to %1?").arg(slotText(row)));
            if (!self)
                break;
            row = rowOfIndex(index);
        }
        if (!proceed || !row)
            continue;

        if (dialog && !asked && count > 1) {
            dialog->setLabelText(QStringLiteral("Storing library slot #%1").arg(row->getItemNo()));
            dialog->setValue(position);
            if (!self)
                break;
            if (!(row = rowOfIndex(index)))
                continue;
        }
        const QString message = row->Store();
        if (!self)
            break;
        showRowResult(index, message, QStringLiteral("Error"));
    }

    if (dialog) {
        dialog->setValue(total);
        delete dialog.data();
    }
    if (self) {
        if (!asked) {
            setUpdatesEnabled(true);
            viewport()->update();
        }
        setFocus();
    }
}

void CListWidge::Recall()
{
    goClearAllUndo(true);
    const QList<CListWidgeItem *> selected = selectedRows();
    if (selected.isEmpty())
        return;
    const QPersistentModelIndex index(indexFromItem(selected.first()));
    const QPointer<CListWidge> self(this);

    CListWidgeItem *row = selected.first();
    if (getPreference(kPrefRecallConfirm, row)) {
        if (!askConfirmation(QStringLiteral("Recall from %1?").arg(slotText(row))))
            return;
        if (!self || !(row = rowOfIndex(index)))
            return;
    }
    const QString message = row->Recall();
    if (!self)
        return;
    showRowResult(index, message, QStringLiteral("KALO"));
}

void CListWidge::Clear()
{
    const QList<QPersistentModelIndex> rows = selectedRowIndexes();
    const int count = int(rows.size());
    const int total = count + 1;
    const QPointer<CListWidge> self(this);

    // Asked whatever the preferences say.
    if (askConfirmation(QStringLiteral("Are you sure you want to clear selection?")) && self) {
        goClearAllUndo(true);
        const QPointer<QProgressDialog> dialog(makeProgressDialog(this, total));
        int position = 0;
        for (const QPersistentModelIndex &index : rows) {
            if (!self || !dialog || dialog->wasCanceled())
                break;
            ++position;
            CListWidgeItem *row = rowOfIndex(index);
            if (!row)
                continue;
            if (count > 1) {
                dialog->setLabelText(QStringLiteral("Clearing library slot #%1").arg(row->getItemNo()));
                dialog->setValue(position);
                if (!self)
                    break;
                if (!(row = rowOfIndex(index)))
                    continue;
            }
            if (row->isValid() && !row->isProtect()) {
                row->Clear(); // its text is not shown
                if (!self)
                    break;
                if ((row = rowOfIndex(index)))
                    row->repaint();
                slotSelectionChanged();
            }
        }
        if (dialog) {
            if (count > 1)
                dialog->setValue(total);
            delete dialog.data();
        }
    }
    if (self)
        setFocus();
}

void CListWidge::ClearAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        CListWidgeItem *row = CListWidgeItem::asRow(topLevelItem(i));
        if (row && !row->isHidden() && row->isValid() && !row->isProtect())
            row->Clear(); // its text is not shown
    }
}

// --- Protect ---

void CListWidge::Protect()
{
    const QList<CListWidgeItem *> selected = selectedRows();
    int protectedRows = 0;
    for (const CListWidgeItem *row : selected)
        protectedRows += row->isProtect() ? 1 : 0;
    // Any protected row in the selection: unprotect those; none: protect them all.
    for (CListWidgeItem *row : selected) {
        if (row->isProtect() == (protectedRows > 0)) {
            row->Protect(); // its text is not shown
            row->repaint();
            slotSelectionChanged();
        }
    }
}
