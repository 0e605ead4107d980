// CBaseListItem: a library list row that reaches its slot only through the slot's library-information object.
#pragma once

#include "memapi/imemapi.h"
#include "widgets/controls/clistwidgeitem.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>

class CListWidge;
class QObject;

namespace NSLibTemplate {

class CBaseListItemElem;

// Library kinds, as the memory API numbers them.
enum ELibKind : int {
    kLibScene = 0,
    kLibInputPatch = 1,
    kLibOutputPatch = 2,
    kLibInputChannel = 3,
    kLibOutputChannel = 4,
    kLibInputEq = 5,
    kLibOutputEq = 6,
    kLibGate = 7,
    kLibComp = 8,
    kLibGeq = 9,
    kLibEffect = 10,
    kLibHeadAmp = 11,
};

// "Scene Memory", "Input Patch Library", …; empty for a kind outside 0–11.
QString libraryName(int kind);

// The answer of Store and Recall when the row has no library-information object.
inline constexpr const char *kNotAvailable = "Not available.";

// One slot of one library, console side (side 0) or file side (side 1), as a row of a CListWidge.
// The row keeps no slot data: every operation and every repaint looks the slot's
// library-information object up again (MAPI_getLibInfo) and reads or writes its Qt properties by
// name. The object is borrowed from the memory API (one per kind, slot and side, shared by every
// row that shows that slot); a reset of the memory API may delete it, so the row only holds it
// guarded. The row owns its cells (one per real column) and deletes them.
//
// The creator sets kind and side right after construction, then calls Init(slot). GUI thread only.
class CBaseListItem : public CListWidgeItem
{
public:
    CBaseListItem(int number, CListWidge *list, IMemAPI *api);
    ~CBaseListItem() override;
    Q_DISABLE_COPY(CBaseListItem)

    // Orders rows by getItemNo(); 0 for a row of another kind. Column and direction play no part.
    int compare(QTreeWidgetItem *other, int column, bool ascending) const override;

    // A spacer row answers its list number, any other row its column-0 number cell (-1 without).
    int getItemNo() const override;
    // Renumbers the column-0 number cell (nothing without one).
    void setItemNo(int number) override;
    QString getText(int column, int sub) const override;
    QPixmap getPixmap(int column, bool selected) const override;
    // False and buffer untouched without an object or when "lib_buffer" reads null.
    bool getBuffer(QByteArray &buffer) const override;
    void setBuffer(const QByteArray &buffer) override;
    bool isText(int column, int sub) const override;
    void setVal(int column, int value, int index) override;
    void setVal(int column, const QString &text) override;
    // Empty on success, else the memory API's reason; kNotAvailable without an object.
    QString Store() override;
    QString Recall() override;
    // Always a null string.
    QString Clear() override;
    void Undo() override;
    // Switches "lib_protect" over; always a null string.
    QString Protect() override;
    // From the column-2 image cell: read-only is its state 2, protected its state 1 (a read-only
    // slot that is also protected reads read-only only). False without that cell.
    bool isReadOnly() const override;
    bool isProtect() const override;
    bool isValid() const override;
    bool hasUndo() const override;
    IMemAPI *getMemApi() const override { return m_api; }
    void goClearUndo() override;
    QString getMyLibName() const override { return libraryName(m_kind); }

    // Builds the row's cells for `slot`.
    virtual void Init(int slot) = 0;
    // Range of the library: look `slot` up, then its highest, lowest and highest read-only slot;
    // 0 when no object came back. They make `slot` the row's slot (creators use a temporary row).
    virtual int getMaxNo(int slot) const;
    virtual int getMinNo(int slot) const;
    int getMaxReadOnly(int slot) const;

    // The slot's object as the memory API hands it out now; null when the row names no slot or
    // kind, or the memory API refuses the lookup.
    QObject *getLibInfo() const;
    // Makes `slot` the row's slot (-1 also drops the object held), then looks it up.
    QObject *getLibInfo(int slot) const;
    // A property of the object: null without object or property.
    QVariant libProperty(const char *name) const;
    // Writes a property; false without object or when the object refuses.
    bool setLibProperty(const char *name, const QVariant &value) const;

    // Stores `cell` (owned) under the real column `column`; a cell already there is deleted.
    void addColumn(int column, CBaseListItemElem *cell);
    CBaseListItemElem *cellAt(int column) const { return m_cells.value(column); }
    int cellCount() const { return int(m_cells.size()); }

    // Asks the row's list to repaint.
    void updateScreen();

    void setKind(int kind) { m_kind = kind; }
    int kind() const { return m_kind; }
    void setSide(int side) { m_side = side; }
    int side() const { return m_side; }
    int slot() const { return m_slot; }

protected:
    IMemAPI *m_api = nullptr;
    mutable int m_slot = -1;
    QMap<int, CBaseListItemElem *> m_cells;
    int m_side = 0;
    int m_kind = -1;
    mutable QPointer<QObject> m_libInfo;
    mutable IMemAPI::TLibData m_range;
    QPixmap m_defaultPixmap;
    QString m_defaultText;
};

} // namespace NSLibTemplate
