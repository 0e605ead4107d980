// CListWidge: editing a cell in place with the name editor or the choice pop-up, made once and reused.
#include "widgets/controls/clistwidge.h"

#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/cpopup.h"

#include "memapi/imemapi.h"

#include <QtGui/QFont>

namespace {

// The host's font of the choice pop-up (substituted by a free font, see widgetfonts).
constexpr const char *kPopupFont = "Orvanta Dot Font 1";
constexpr int kPopupFontPoints = 8;
// The choice pop-up's grid opens this far below the top of the edited cell.
constexpr int kPopupDrop = 10;
constexpr int kPopupColumns = 10;

} // namespace

void CListWidge::doubleClickedSlot(QTreeWidgetItem *item, const QPoint &globalPos, int column)
{
    CListWidgeItem *row = CListWidgeItem::asRow(item);
    if (column < 0 || !row)
        return;
    disableAllButtons();
    if (row->doubleClicked(column, globalPos))
        row->repaint();
    // While the edit box or the pop-up the row opened is up the list is busy: the buttons stay off.
    slotSelectionChanged();
}

// --- the edit box ----------------------------------------------------------------------------------------

void CListWidge::doEditBox(CListWidgeItem *row, int column, QString &text, QRect &rect, int maxLength)
{
    if (!m_editBox) {
        m_editBox = new CNameEditor(this, "Edit");
        QPalette palette = m_editBox->palette();
        palette.setColor(QPalette::Base, m_colSelectBack);
        m_editBox->setPalette(palette);
        connect(m_editBox, &CNameEditor::acceptEdit, this, &CListWidge::editDoneUpd);
        connect(m_editBox, &CNameEditor::abortEdit, this, &CListWidge::editDoneCan);
        // Scrolling the list commits the edit: the box does not move with the rows.
        connect(this, &CListWidge::contentsMoving, this, &CListWidge::editDoneUpd);
    }
    m_editBox->setGeometry(rect);
    m_editBox->resize(rect.width() - 1, rect.height() - 1);
    m_editBox->setMaxLength(maxLength);
    m_editBox->setText(text);
    m_editBox->selectAll();
    m_editBox->setFrame(false);
    m_editBox->show();
    m_editBox->setFocus();
    m_busy = 1;
    m_editedRow = row;
    m_editedColumn = column;
    m_editFinished = 0;
}

void CListWidge::editDoneUpd()
{
    // Only the first end of an edit counts (acceptance followed by a scroll, a second scroll).
    if (m_editFinished != 0 || !m_editBox || !m_editBox->isVisible())
        return;
    m_busy = 0;
    m_editFinished = 1;
    CListWidgeItem *row = m_editedRow;
    if (row) {
        goClearAllUndo(true);
        row->setVal(m_editedColumn, m_editBox->text());
    }
    setFocus();
    m_editBox->hide();
    if (CListWidgeItem *edited = m_editedRow) // still in the list after setVal
        edited->repaint();
    slotSelectionChanged();
}

void CListWidge::editDoneCan()
{
    if (!m_editBox)
        return;
    m_editFinished = 1;
    m_busy = 0;
    setFocus();
    m_editBox->hide();
    slotSelectionChanged();
}

// --- the choice pop-up ---------------------------------------------------------------------------------------

void CListWidge::doPopup(CListWidgeItem *row, int column, int current, QRect &rect, int tableId, IMemAPI *api,
                         int extra, QSize labelSize)
{
    if (!api)
        return;
    if (!m_popup) {
        m_popup = new CPopup(this, "popup");
        QFont font(QString::fromLatin1(kPopupFont));
        font.setPointSize(kPopupFontPoints);
        m_popup->setFont(font);
        connect(m_popup, &CPopup::closePopup, this, &CListWidge::popupDoneUpd);
        m_popup->setColumnsCount(kPopupColumns);
        m_popup->hide();
    }
    // The pop-up is not bound to an address: it only reads the string list through this API.
    m_popup->setMemAPI(api);
    QStringList entries;
    api->MAPI_stringList(tableId, &entries);
    // All entries in one group.
    m_popup->setGroupOverride(QString::number(entries.size()));
    m_popup->setGeometry(QRect(rect.left(), rect.top() + kPopupDrop, 0, 0));
    m_popup->setSelectText(current, true);
    m_popup->setTableId(tableId);
    m_popup->show();
    m_popup->setFocus();
    m_popup->setLabelSize(labelSize);
    m_popup->dynamicPopup();
    m_popup->show();
    m_popup->repaint();
    m_busy = 1;
    m_editedRow = row;
    m_editedColumn = column;
    m_popupExtra = extra;
}

void CListWidge::popupDoneUpd()
{
    m_busy = 0;
    if (!m_popup)
        return;
    if (CListWidgeItem *row = m_editedRow)
        row->setVal(m_editedColumn, m_popup->currentSelection(), m_popupExtra);
    m_popup->hide();
    setFocus();
    if (CListWidgeItem *row = m_editedRow) // still in the list after setVal
        row->setSelected(true);
    viewport()->update();
}
