// CListWidge: the library list view: columns from a compact layout text, commands, drag and drop, centred mode, in-place editing.
#pragma once

#include "widgets/controls/clistwidgeitem.h"
#include "widgets/widgets_global.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtWidgets/QTreeWidget>

class CListWidgeDrag;
class CMirelStyle;
class CNameEditor;
class COnOffButton;
class CPopup;
class IMemAPI;
class QTimer;

// A list of library slots: one CListWidgeItem per slot, in columns described by two texts.
//
// Column layout. strColSizes and strColTitles split at ";" into one entry per column.
// - A width entry splits at ":" into sub-columns; a sub-column is N or N?M (N pixels in normal
//   mode, M in wide mode). Its first number may carry one decimal flag digit (40.3): bit 1 centres
//   the sub-column's texts (rows and the header's lower line), bit 2 draws a divider at its right
//   edge in the rows (and, for a column's first sub-column, in the header). A column is as wide as
//   the sum of its sub-columns; a text without digits counts 0; a column without a width entry is
//   given width -1 (handedColumnWidth), which leaves the header's own width for it.
// - A title entry splits at ":" into sub-titles; a sub-title is "lower" or "upper,lower"; each line
//   may be "narrow?wide". The upper line of the first sub-title spans the column.
// - Data columns number all sub-columns across the list: getRealColumn.
// Wide mode: on while the list is more than 10 pixels wider than at its first resize.
//
// Commands (Store, Recall, Clear, ClearAll, Undo, Protect) run on the selected rows through the
// row contract; the five attached buttons follow the selection (slotSelectionChanged). Two lists
// may be paired through pPartnerList (set on both): undo and the Tab key then span both.
// Rows are dragged to lists of the same content type ("kalo_type:%2"). A cell is edited in place
// with a name editor (doEditBox) or a choice pop-up (doPopup). In centred mode (bDoCentreSel, a
// single-selection list with spacer rows) the selected row stays in the middle of the view.
//
// The list keeps sorting off, shows no root decoration and no focus rectangle, and paints every
// cell through its row's paintCell. GUI thread only.
class KALO_WIDGETS_EXPORT CListWidge : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor colTitle READ colTitle WRITE setColTitle)
    Q_PROPERTY(QColor colTitleBorder READ colTitleBorder WRITE setcolTitleBorder)
    Q_PROPERTY(QColor colNormText READ colNormText WRITE setColNormText)
    Q_PROPERTY(QColor colSelectBack READ colSelectBack WRITE setColSelectBack)
    Q_PROPERTY(QColor colSelectText READ colSelectText WRITE setColSelectText)
    Q_PROPERTY(QColor colVertLines READ colVertLines WRITE setVertLines)
    Q_PROPERTY(QColor colHoriLines READ colHoriLines WRITE setHoriLines)
    Q_PROPERTY(QString strColTitles READ strColTitles WRITE setColTitles)
    Q_PROPERTY(QColor colourTitleTxt READ colourTitleTxt WRITE setColourTitleTxt)
    Q_PROPERTY(QString strColSizes READ strColSizes WRITE setColSizes)
    Q_PROPERTY(int iLineThick READ iLineThick WRITE setLineThick)
    Q_PROPERTY(int iRowHeight READ iRowHeight WRITE setRowHeight)
    Q_PROPERTY(bool bDoCentreSel READ bDoCentreSel WRITE setDoCentreSel)

public:
    // The preferences the list reads through a row's memory API.
    static constexpr int kPrefStoreConfirm = 6;
    static constexpr int kPrefRecallConfirm = 7;

    explicit CListWidge(QWidget *parent = nullptr, const char *name = nullptr);
    ~CListWidge() override;

    // --- Owner-written fields ---
    // Recall is enabled only on a list that allows it (false for a list showing a library file).
    bool bRecallAllowed = false;
    // The paired list, set by the owner on both lists of a pair; not owned. Guarded: the list
    // that stays after its partner is deleted reads null.
    QPointer<CListWidge> pPartnerList;

    // --- Properties ---
    QColor colTitle() const { return m_colTitle; }
    QColor colTitleBorder() const { return m_colTitleBorder; }
    QColor colNormText() const { return m_colNormText; }
    QColor colSelectBack() const { return m_colSelectBack; }
    QColor colSelectText() const { return m_colSelectText; }
    QColor colVertLines() const { return m_colVertLines; }
    QColor colHoriLines() const { return m_colHoriLines; }
    QString strColTitles() const { return m_strColTitles; }
    QColor colourTitleTxt() const { return m_colourTitleTxt; }
    QString strColSizes() const { return m_strColSizes; }
    int iLineThick() const { return m_iLineThick; }
    int iRowHeight() const { return m_iRowHeight; }
    bool bDoCentreSel() const { return m_bDoCentreSel; }

    // --- Rows ---
    // Gives row the list's line colours and thickness, wide mode, row height, normal colours (with
    // the viewport's background) and selection colours; puts it in front of the rows when it is not in the list
    // yet (a row already in the list stays where it is).
    void insertItem(CListWidgeItem *row);
    CListWidgeItem *rowAt(int index) const; // top-level row index, null past the end
    int rowCount() const { return topLevelItemCount(); }
    // The shown row below / above row (hidden rows are skipped); null at the end.
    CListWidgeItem *rowBelow(const QTreeWidgetItem *row) const;
    CListWidgeItem *rowAbove(const QTreeWidgetItem *row) const;
    // The selected rows in list order.
    QList<CListWidgeItem *> selectedRows() const;
    // The selected row of a single-selection list; null in any other selection mode.
    QTreeWidgetItem *selectedItem() const;
    // The row's top in contents coordinates (as if the list were not scrolled); -1 when not shown.
    int itemPos(const QTreeWidgetItem *row) const;
    int contentsY() const;     // vertical scroll position in pixels
    int visibleHeight() const; // the viewport's height
    // Scrolls the contents by dy pixels (positive: the contents move up, later rows come in).
    void scrollBy(int dx, int dy);
    void goSetNormColours();
    void goSetSelectColours();

    // --- Columns ---
    QString getSubWidths(unsigned int column) const; // the width entry kept for column, or empty
    bool getSubinfo(unsigned int column, int mask, int sub) const;
    bool ColumnDivide(int column) const;
    bool TitleCentred(int column, int sub) const;
    int getTitleWidth(unsigned int column) const; // the leading integer of the width entry
    void setMyColumn(unsigned int column, const QStringList &titles, const QStringList &sizes);
    // Sets the column's width from its width text (store: keep the text for column).
    void setOurWidth(unsigned int column, const QString &widthText, bool store);
    void setupColumnTitles();
    // The width last handed to the column: the sum of its sub-columns, or -1 without a width entry.
    int handedColumnWidth(int column) const;

    // --- Preferences ---
    // Preference id read through row's memory API; false when it cannot be read.
    bool getPreference(int id, CListWidgeItem *row) const;

    // --- Commands and buttons (attach: keep the button, disable it; not owned) ---
    void setStore(COnOffButton *button);
    void setRecall(COnOffButton *button);
    void setClear(COnOffButton *button);
    void setUndo(COnOffButton *button);
    void setProtect(COnOffButton *button);
    void disableAllButtons();
    bool isUndoAvailable(bool withPartner);
    void Store();
    void Recall();
    void Clear();
    void ClearAll();
    void Undo(bool withPartner);
    void Protect();
    void goClearAllUndo(bool withPartner);
    // Asks text in a modal question box titled "Confirmation" with Yes and No (No the default and
    // the Escape answer) through NS_Utilities::userDialogs(); true on Yes. The box runs the event
    // loop: the list and its rows may be gone when it returns (watch them with guards).
    bool askConfirmation(const QString &text);

    // --- Drag and drop ---
    int contentType() const { return m_contentType; }
    // The drag format of this list's content type: "kalo_type:<content type>".
    QString dragFormat() const;
    // The list's identity in its drag data: a drop recognises rows dragged from this very list by
    // it and finds them again by their slot numbers. Unique per list object.
    QUuid identity() const { return m_identity; }
    // True when `identity` is that of a list of this process that still exists: drops are taken
    // only from such lists (a drag from another program names none).
    static bool isListOfThisProcess(const QUuid &identity);
    // The drag data of the selected rows (made for startDrag, which hands it to QDrag) and, in
    // action, the drag's action (copy when a dragged row is read-only, else move). Sets the drag
    // source row. Null, with the drag source forgotten, when no drag may start.
    CListWidgeDrag *makeDragData(Qt::DropAction *action);
    bool getDropConfirmatin(QWidget *source, CListWidgeItem *target, QList<QByteArray> &records, bool replace);
    bool checkNoProtected(CListWidgeItem *target, QList<QByteArray> &records, bool replace) const;
    bool checkDropLocation(const QWidget *source, CListWidgeItem *target, QList<QByteArray> &records) const;
    bool checkInsertValid(CListWidgeItem *target, QList<QByteArray> &records, bool replace) const;
    void fillWithItems(CListWidgeItem *start, QList<QByteArray> &records);
    void makeSpace(CListWidgeItem *after, QList<QByteArray> &records);
    void moveItemsUp(CListWidgeItem *first, CListWidgeItem *last, int n);
    void moveItemsDown(CListWidgeItem *last, CListWidgeItem *stop, int n);
    void copyElemToElem(CListWidgeItem *from, CListWidgeItem *to);
    void UpdatePointers(CListWidgeItem *&slot, CListWidgeItem *row, CListWidgeItem::enum_DragInsertReplace mark);
    void doMyAutoScroll(QPoint position);
    CListWidgeItem *dragSourceRow() const { return m_dragSource; }
    CListWidgeItem *dropTargetRow() const { return m_dropTarget; }
    CListWidgeItem *dropNeighbourRow() const { return m_dropNeighbour; }
    bool isAutoScrollingUp() const { return m_autoScrollUp != 0; }
    bool isAutoScrollingDown() const { return m_autoScrollDown != 0; }

    // --- Centred mode and keyboard ---
    void setupCentreScroll();
    void scrollToNextNotDummy(QTreeWidgetItem *row);
    void scrollABit(QTreeWidgetItem *row);
    void scrollByItems(int n);
    // A scrolling request (scroll bar, paging, making a row visible) to contents position (x, y).
    void setContentsPos(int x, int y);
    bool doKeyHome();
    bool doKeyEnd();
    bool doPageUp();
    bool doPageDown();
    bool checkMoveUp();
    bool checkMoveDown();
    // Selects row alone (after clearing the selection unless single mode), makes it current and
    // the anchor, scrolls it into view; nothing for null.
    void selectOnly(QTreeWidgetItem *row);

    // --- In-place editing ---
    // rect in the list widget's coordinates (the editors are children of the list).
    void doEditBox(CListWidgeItem *row, int column, QString &text, QRect &rect, int maxLength);
    void doPopup(CListWidgeItem *row, int column, int current, QRect &rect, int tableId, IMemAPI *api, int extra,
                 QSize labelSize);
    bool isBusy() const { return m_busy != 0; }
    CNameEditor *editBox() const { return m_editBox; }
    CPopup *choicePopup() const { return m_popup; }
    CListWidgeItem *editedRow() const { return m_editedRow; }
    int editedColumn() const { return m_editedColumn; }

    // The list's header style; owned by the list.
    CMirelStyle *headerStyle() const { return m_style; }

public slots:
    void scrollTimerDone();
    void editDoneUpd();
    void editDoneCan();
    void popupDoneUpd();
    void setColTitle(const QColor &colour);
    void setcolTitleBorder(const QColor &colour);
    void setColNormText(const QColor &colour);
    void setColSelectBack(const QColor &colour);
    void setColSelectText(const QColor &colour);
    void setVertLines(const QColor &colour);
    void setHoriLines(const QColor &colour);
    void setColSizes(const QString &sizes);
    void setColTitles(const QString &titles);
    void setColourTitleTxt(const QColor &colour);
    void setLineThick(const int thickness);
    void setRowHeight(const int height);
    // Updates the command buttons from the selection.
    void slotSelectionChanged();
    // Centred mode: the selection moved to row (same as scrollToNextNotDummy).
    void slotSelectionChanged(QTreeWidgetItem *row);
    void slotContentsMoving(int x, int y);
    void setDoCentreSel(const bool on);
    void doubleClickedSlot(QTreeWidgetItem *row, const QPoint &globalPos, int column);
    void clickedSlot(QTreeWidgetItem *row);
    // One header line: lower selects the lower line of sub-column sub, else the upper line.
    QString getColumnText(const int column, const int sub, const bool lower) const;
    bool getExpanded() const { return m_wide; } // the wide mode
    int getRealColumn(const int column, const int sub);
    // Stores the content type. The first call also lets drags over the list's header reach the
    // drag handlers (auto-scroll while the pointer rests just above the rows).
    void setContentType(const int type);

signals:
    // The selection changed; row is the selected row of a single-selection list, else null.
    void selectionChanged(QTreeWidgetItem *row);
    // A click released over row (null: over no row).
    void clicked(QTreeWidgetItem *row);
    // A double click on row at globalPos; column -1 beyond the last column.
    void doubleClicked(QTreeWidgetItem *row, const QPoint &globalPos, int column);
    // The contents are about to move to (x, y) in contents coordinates.
    void contentsMoving(int x, int y);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void scrollContentsBy(int dx, int dy) override;
    // Every cell through its row's paintCell; no focus rectangle, no branches.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Rows leaving the list (deleted or taken) are forgotten by every field that points at rows.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    Q_DISABLE_COPY(CListWidge)

    // Centred mode: shows half a view of spacers above and below, hides the others.
    void adjustSpacers();
    void forgetRow(QTreeWidgetItem *row);
    // The commands hold their rows by index across question boxes (which run the event loop)
    // and find them again after each: null for a row that has left the list meanwhile.
    QList<QPersistentModelIndex> selectedRowIndexes() const;
    CListWidgeItem *rowOfIndex(const QPersistentModelIndex &index) const;
    // After a row's Store or Recall: an empty message repaints the row (when still there) and
    // updates the buttons; any other is shown in a critical box under `caption`.
    void showRowResult(const QPersistentModelIndex &index, const QString &message, const QString &caption);

    int m_refWidth = 0;
    CMirelStyle *m_style = nullptr;
    QColor m_colTitle{197, 198, 254};
    QColor m_colTitleBorder{0, 0, 0};
    QColor m_colNormText{184, 208, 254};
    QColor m_colSelectBack{184, 208, 254};
    QColor m_colSelectText{17, 22, 38};
    QColor m_colVertLines{0, 0, 0};
    QColor m_colHoriLines{35, 43, 102};
    QString m_strColSizes;
    QString m_strColTitles;
    QColor m_colourTitleTxt{255, 255, 255};
    int m_iLineThick = 1;
    int m_iRowHeight = 24;
    int m_selfScrolling = 0;
    bool m_bDoCentreSel = false;
    QMap<unsigned int, QString> m_widthTexts;
    QList<int> m_realColumnOffsets;
    QList<int> m_handedWidths;
    CListWidgeItem *m_dropTarget = nullptr;
    CListWidgeItem *m_dropNeighbour = nullptr;
    CNameEditor *m_editBox = nullptr;
    int m_editFinished = 1;
    CPopup *m_popup = nullptr;
    CListWidgeItem *m_editedRow = nullptr;
    int m_editedColumn = 0;
    int m_popupExtra = 0;
    int m_busy = 0;
    QPointer<COnOffButton> m_btnStore;
    QPointer<COnOffButton> m_btnRecall;
    QPointer<COnOffButton> m_btnClear;
    QPointer<COnOffButton> m_btnUndo;
    QPointer<COnOffButton> m_btnProtect;
    bool m_wide = false;
    QList<QTreeWidgetItem *> m_savedSelection;
    CListWidgeItem *m_dragSource = nullptr;
    int m_contentType = -1;
    QUuid m_identity = QUuid::createUuid();
    QObject *m_dragRelay = nullptr; // child of the list; made by the first setContentType
    int m_autoScrollUp = 0;
    int m_autoScrollDown = 0;
    QTimer *m_autoScrollTimer = nullptr;
    // Skips the contents move of a refused scrolling request and of the scroll bar's return.
    bool m_refusingScroll = false;

    friend class CListWidgeItem;
};
