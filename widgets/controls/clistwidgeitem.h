// CListWidgeItem: the abstract row of the library list CListWidge: colours, grid lines, drop mark and cell painting.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QTreeWidgetItem>

class CListWidge;
class IMemAPI;
class QBrush;
class QPainter;
class QPalette;
class QPoint;
class QRect;

// One row of a CListWidge: a library slot, or a spacer row that a list in centred mode shows above
// (number -1) or below (number 10000) the slot rows. The row keeps its colours, grid-line settings,
// wide and spacer flags and drop mark, and paints its cells from the list's column layout;
// what it shows and what its slot operations do come from a subclass.
//
// A new row goes in front of the rows already in its list (rows created in descending number order
// show in ascending order). The owner then hands it to CListWidge::insertItem, which gives it the
// list's colours, line colours and row height. The list owns its rows (deleted with it); the row
// does not own its list. GUI thread only.
class KALO_WIDGETS_EXPORT CListWidgeItem : public QTreeWidgetItem
{
public:
    // The item type every row reports (QTreeWidgetItem::type()); asRow relies on it.
    static constexpr int RowType = QTreeWidgetItem::UserType + 0x4C57;

    // The mark a row shows while a drag is over its list. 2 is not used.
    enum enum_DragInsertReplace {
        eDragNone = 0,
        eDragReplace = 1,    // the drop replaces this row and the ones below it
        eDragInsertPrev = 3, // the drop goes in above this row
        eDragInsertPost = 4, // the drop goes in below this row
    };

    // The numbers spacer rows report from getItemNo.
    static constexpr int kSpacerAbove = -1;
    static constexpr int kSpacerBelow = 10000;

    // Makes a row, not draggable, and puts it in front of the rows of list (none: a free row).
    CListWidgeItem(int number, CListWidge *list);
    // Copies list, the six colours, line thickness, wide and spacer flags; neither the number nor
    // the drop mark (none). Placed in front of other's siblings (its parent item, or its list).
    explicit CListWidgeItem(const CListWidgeItem *other);
    ~CListWidgeItem() override;
    // Copies what the copying constructor copies; keeps this row's number and drop mark.
    CListWidgeItem &operator=(const CListWidgeItem &other);

    // The row behind a tree item of a CListWidge; null for anything else.
    static CListWidgeItem *asRow(QTreeWidgetItem *item);
    static const CListWidgeItem *asRow(const QTreeWidgetItem *item);

    // Rows keep no sort order of their own: the list never sorts. Subclasses order by getItemNo().
    virtual int compare(QTreeWidgetItem *other, int column, bool ascending) const = 0;
    // Paints one cell with the painter's origin at the cell's top-left corner; width is the
    // column's width. The palette and alignment are not used.
    virtual void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment);
    // Draws nothing: the list shows no focus rectangle.
    virtual void paintFocus(QPainter *painter, const QPalette &palette, const QRect &rect);
    // The row's height in pixels; the list gives every row its row height.
    virtual void setHeight(int height);
    int height() const { return m_height; }

    // The row contract: what the list calls. Results are documented at CListWidge's operations.
    virtual int getItemNo() const = 0;          // slot number ("#%03d"); -1 / 10000 for spacers
    virtual void setItemNo(int number) = 0;     // the list never calls it
    virtual QString getText(int column, int sub) const = 0;        // column: a data column
    virtual QPixmap getPixmap(int column, bool selected) const = 0;
    virtual bool getBuffer(QByteArray &buffer) const = 0;          // false: no stored data
    virtual void setBuffer(const QByteArray &buffer) = 0;          // replaces the slot's data
    virtual bool isText(int column, int sub) const = 0;            // false: drawn as picture
    virtual void setVal(int column, int value, int extra) = 0;     // a choice of the pop-up
    virtual void setVal(int column, const QString &text) = 0;      // a text of the edit box
    virtual QString Store() = 0;   // empty on success, else the message to show
    virtual QString Recall() = 0;  // same
    virtual QString Clear() = 0;   // same (never shown)
    virtual void Undo() = 0;
    virtual QString Protect() = 0; // switches protection over; message never shown
    virtual bool isReadOnly() const = 0;
    virtual bool isProtect() const = 0;
    virtual bool isValid() const = 0; // the slot holds data
    virtual bool hasUndo() const = 0;
    virtual IMemAPI *getMemApi() const = 0; // whose preferences the list reads; may be null
    virtual void goClearUndo() = 0;
    virtual QString getMyLibName() const = 0;
    // A double click on column (globalPos in screen coordinates); true asks the list to repaint
    // the row. This version does nothing and answers false.
    virtual bool doubleClicked(int column, const QPoint &globalPos);
    // Checks a record dropped onto this row before the list stores it with setBuffer. An empty
    // answer accepts it; any other text refuses the whole drop (nothing is stored) and is shown to
    // the user. Records of empty slots are not checked. This version accepts every record.
    virtual QString checkDroppedBuffer(const QByteArray &record) const
    {
        Q_UNUSED(record);
        return QString();
    }

    void setNorm(const QColor &text, const QColor &background);
    void setSelectedCol(const QColor &text, const QColor &background);
    // The caller repaints the row.
    void setDragLocation(enum_DragInsertReplace mark);
    enum_DragInsertReplace dragLocation() const { return m_dropMark; }

    CListWidge *listWidge() const { return m_list; }
    int number() const { return m_number; }
    QColor normalTextColour() const { return m_normText; }
    QColor normalBackground() const { return m_normBack; }
    QColor selectedTextColour() const { return m_selText; }
    QColor selectedBackground() const { return m_selBack; }
    bool isSpacer() const { return bDummy; }
    bool isWide() const { return bWide; }

    // Whether the row may be dragged (Qt's ItemIsDragEnabled flag); off until the owner allows it.
    void setDragEnabled(bool on);
    bool dragEnabled() const { return flags().testFlag(Qt::ItemIsDragEnabled); }

    // Schedules a repaint of the row's area in its list (none: nothing).
    void repaint();

    // Qt's data roles: the size hint carries the row height.
    QVariant data(int column, int role) const override;

    // Written directly by the list: grid-line colours and thickness, wide mode.
    QColor colHoriLines{Qt::black};
    QColor colVertLines{Qt::black};
    int iLineThick = 1;
    bool bWide = false;
    // Written directly by the owner right after construction: this is a spacer row.
    bool bDummy = false;

protected:
    void drawMyBackground(QPainter &painter, const QBrush &brush, const QRect &rect);
    // The grid lines of one sub-column from x1 to x2; widthSpec is its width text read as a number.
    void drawMySurround(double widthSpec, QPainter &painter, int x1, int y1, int x2, int y2);
    void AddReplaceGraphic(QPainter *painter, int left, int top, int right, int bottom);
    void AddInsertPrevGraphic(int column, QPainter *painter, int x, int y, int right, int height);
    void AddInsertPostGraphic(int column, QPainter *painter, int x, int y, int right, int height);

private:
    CListWidge *m_list = nullptr;
    int m_number = 0;
    QColor m_normText{Qt::white};
    QColor m_normBack{19, 21, 72};
    QColor m_selText{Qt::black};
    QColor m_selBack{Qt::white};
    enum_DragInsertReplace m_dropMark = eDragNone;
    int m_height = 24;
};
