// Helpers of the library list tests: an in-memory row that counts the list's calls, and list building.
#pragma once

#include "widgets/controls/clistwidge.h"
#include "widgets/controls/clistwidgeitem.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <functional>
#include <vector>

namespace listtest {

// How often the list called each operation of a row.
struct RowCalls
{
    int store = 0;
    int recall = 0;
    int clear = 0;
    int undo = 0;
    int protect = 0;
    int goClearUndo = 0;
    int getBuffer = 0;
    int setBuffer = 0;
    int setValText = 0;
    int setValChoice = 0;
    int doubleClicked = 0;
    int getText = 0;
    int getPixmap = 0;
};

// A slot kept in memory. Store fills the slot (valid, buffer "slot <n>"), Clear empties it,
// setBuffer replaces it; each of them (and setVal) leaves one undo step that Undo takes back.
// The answers of Store and Recall can be set to make them fail.
class TestRow : public CListWidgeItem
{
public:
    TestRow(int number, CListWidge *list) : CListWidgeItem(number, list), slot(number) {}

    // What the row shows and holds.
    int slot;
    QMap<int, QString> texts;     // data column -> text
    QMap<int, QPixmap> pictures;  // data column -> picture; such a column is drawn as picture
    QPixmap selectedPicture;      // given instead of pictures[...] while selected, when not null
    bool valid = false;
    bool protect = false;
    bool readOnly = false;
    bool bufferFails = false;     // getBuffer answers false even for a valid slot
    QByteArray buffer;
    IMemAPI *memApi = nullptr;
    QString libName = QStringLiteral("TestLib");
    QString storeAnswer;          // non-empty: Store fails with this text
    QString recallAnswer;         // non-empty: Recall fails with this text
    std::function<bool(int, const QPoint &)> onDoubleClick;

    // What the list did to it.
    mutable RowCalls calls;
    int lastColumn = -1;
    QString lastText;
    int lastValue = -1;
    int lastExtra = -1;
    bool lastPictureSelected = false;

    int compare(QTreeWidgetItem *other, int, bool ascending) const override
    {
        const CListWidgeItem *row = asRow(other);
        const int diff = row ? getItemNo() - row->getItemNo() : 0;
        return ascending ? diff : -diff;
    }
    int getItemNo() const override { return slot; }
    void setItemNo(int number) override { slot = number; }
    QString getText(int column, int) const override
    {
        ++calls.getText;
        return texts.value(column);
    }
    QPixmap getPixmap(int column, bool selected) const override
    {
        ++calls.getPixmap;
        const_cast<TestRow *>(this)->lastPictureSelected = selected;
        if (selected && !selectedPicture.isNull())
            return selectedPicture;
        return pictures.value(column);
    }
    bool getBuffer(QByteArray &out) const override
    {
        ++calls.getBuffer;
        if (!valid || bufferFails)
            return false;
        out = buffer;
        return true;
    }
    void setBuffer(const QByteArray &in) override
    {
        ++calls.setBuffer;
        keepUndo();
        buffer = in;
        valid = true;
    }
    bool isText(int column, int) const override { return !pictures.contains(column); }
    void setVal(int column, int value, int extra) override
    {
        ++calls.setValChoice;
        keepUndo();
        lastColumn = column;
        lastValue = value;
        lastExtra = extra;
    }
    void setVal(int column, const QString &text) override
    {
        ++calls.setValText;
        keepUndo();
        lastColumn = column;
        lastText = text;
        texts.insert(column, text);
    }
    QString Store() override
    {
        ++calls.store;
        if (!storeAnswer.isEmpty())
            return storeAnswer;
        keepUndo();
        valid = true;
        buffer = QByteArray("slot ") + QByteArray::number(slot);
        return QString();
    }
    QString Recall() override
    {
        ++calls.recall;
        return recallAnswer;
    }
    QString Clear() override
    {
        ++calls.clear;
        keepUndo();
        valid = false;
        buffer.clear();
        return QString();
    }
    void Undo() override
    {
        ++calls.undo;
        if (!m_hasUndo)
            return;
        valid = m_undoValid;
        buffer = m_undoBuffer;
        m_hasUndo = false;
    }
    QString Protect() override
    {
        ++calls.protect;
        protect = !protect;
        return QString();
    }
    bool isReadOnly() const override { return readOnly; }
    bool isProtect() const override { return protect; }
    bool isValid() const override { return valid; }
    bool hasUndo() const override { return m_hasUndo; }
    IMemAPI *getMemApi() const override { return memApi; }
    void goClearUndo() override
    {
        ++calls.goClearUndo;
        m_hasUndo = false;
    }
    QString getMyLibName() const override { return libName; }
    bool doubleClicked(int column, const QPoint &globalPos) override
    {
        ++calls.doubleClicked;
        lastColumn = column;
        return onDoubleClick ? onDoubleClick(column, globalPos) : CListWidgeItem::doubleClicked(column, globalPos);
    }

    // Makes the slot hold data without leaving an undo step.
    void fill(const QByteArray &data)
    {
        valid = true;
        buffer = data;
    }

private:
    void keepUndo()
    {
        m_hasUndo = true;
        m_undoValid = valid;
        m_undoBuffer = buffer;
    }

    bool m_hasUndo = false;
    bool m_undoValid = false;
    QByteArray m_undoBuffer;
};

// Rows numbered first .. first + count - 1, shown in that order: each new row goes in front, so
// they are made from the last number down, as the library editors do. Every row is handed to
// insertItem.
inline std::vector<TestRow *> addRows(CListWidge &list, int count, int first = 1)
{
    std::vector<TestRow *> rows(std::size_t(count > 0 ? count : 0));
    for (int k = count - 1; k >= 0; --k) {
        auto *row = new TestRow(first + k, &list);
        list.insertItem(row);
        rows[std::size_t(k)] = row;
    }
    return rows;
}

// A spacer row (above the slot rows: number -1, below: 10000), not selectable, handed to insertItem.
inline TestRow *addSpacer(CListWidge &list, bool above)
{
    auto *row = new TestRow(above ? CListWidgeItem::kSpacerAbove : CListWidgeItem::kSpacerBelow, &list);
    row->bDummy = true;
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
    list.insertItem(row);
    return row;
}

// A centred-mode layout: spacersEach spacers, then the slot rows 1 .. slotCount, then spacersEach more.
// Made bottom-up like addRows, so that they show in this order.
struct CentredRows
{
    std::vector<TestRow *> above;
    std::vector<TestRow *> slotRows;
    std::vector<TestRow *> below;
};

inline CentredRows addCentredRows(CListWidge &list, int slotCount, int spacersEach)
{
    CentredRows made;
    for (int k = 0; k < spacersEach; ++k)
        made.below.insert(made.below.begin(), addSpacer(list, false));
    made.slotRows = addRows(list, slotCount, 1);
    for (int k = 0; k < spacersEach; ++k)
        made.above.insert(made.above.begin(), addSpacer(list, true));
    return made;
}

} // namespace listtest
