// CBaseListItem: slot operations, cells and numbering of a library list row.
#include "library/common/cbaselistitem.h"

#include "library/common/cbaselistitemelem.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QObject>
#include <QtWidgets/QWidget>

#include <iterator>

namespace NSLibTemplate {

QString libraryName(int kind)
{
    static const char *const names[] = {
        "Scene Memory",          "Input Patch Library",  "Output Patch Library", "Input Channel Library",
        "Output Channel Library", "Input EQ Library",     "Output EQ Library",    "Gate Library",
        "Comp Library",          "GEQ Library",          "Effect Library",       "HA Library",
    };
    // The check keeps the index within the twelve names, the same range as ELibKind 0–11.
    if (kind < 0 || kind >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[kind]);
}

CBaseListItem::CBaseListItem(int number, CListWidge *list, IMemAPI *api)
    : CListWidgeItem(number, list), m_api(api)
{
}

CBaseListItem::~CBaseListItem()
{
    // The row owns its cells, and addColumn already deletes any cell it replaces, so every cell
    // still stored is deleted here.
    qDeleteAll(m_cells);
}

int CBaseListItem::compare(QTreeWidgetItem *other, int, bool) const
{
    // asRow maps the other tree item to its list row. A row that is not a CBaseListItem compares
    // as equal.
    const auto *row = dynamic_cast<const CBaseListItem *>(CListWidgeItem::asRow(other));
    if (!row)
        return 0;
    const int mine = getItemNo();
    const int theirs = row->getItemNo();
    // Only the item numbers decide the order. For example, 5 against 12 gives -1, whatever column
    // or direction the caller asks for.
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

int CBaseListItem::getItemNo() const
{
    // A spacer row has no number cell, so it sorts by its position in the list.
    if (bDummy)
        return number();
    if (const auto *id = dynamic_cast<const CItemElemId *>(cellAt(0)))
        return id->getId();
    return -1;
}

void CBaseListItem::setItemNo(int number)
{
    if (auto *id = dynamic_cast<CItemElemId *>(cellAt(0)))
        id->setId(number);
}

QObject *CBaseListItem::getLibInfo() const
{
    // With no slot, kind or memory API, no lookup is made. The last held object is returned, which
    // reads null if it was dropped or deleted.
    if (m_slot == -1 || m_kind == -1 || !m_api)
        return m_libInfo;
    QObject *object = nullptr;
    // The lookup runs on every call, and a nonzero answer counts as a refusal and clears the held
    // object. The same call refreshes m_range, which the range queries read; a nonzero side asks
    // for the file side.
    if (m_api->MAPI_getLibInfo(m_kind, short(m_slot), &object, &m_range, m_side != 0, 0) != 0)
        object = nullptr;
    m_libInfo = object;
    return m_libInfo;
}

QObject *CBaseListItem::getLibInfo(int slot) const
{
    // m_slot is mutable, so this const call moves the row to `slot` for good, not only for this
    // one lookup.
    m_slot = slot;
    if (slot == -1)
        m_libInfo = nullptr;
    return getLibInfo();
}

QVariant CBaseListItem::libProperty(const char *name) const
{
    QObject *info = getLibInfo();
    return info ? info->property(name) : QVariant();
}

bool CBaseListItem::setLibProperty(const char *name, const QVariant &value) const
{
    QObject *info = getLibInfo();
    return info && info->setProperty(name, value);
}

int CBaseListItem::getMaxNo(int slot) const
{
    // m_range is read only when this lookup returned an object, because after a refusal it may
    // still hold another slot's range.
    return getLibInfo(slot) ? m_range.last : 0;
}

int CBaseListItem::getMinNo(int slot) const
{
    return getLibInfo(slot) ? m_range.first : 0;
}

int CBaseListItem::getMaxReadOnly(int slot) const
{
    return getLibInfo(slot) ? m_range.readOnlyLast : 0;
}

// --- slot operations ---------------------------------------------------------------------------

QString CBaseListItem::Store()
{
    if (!getLibInfo())
        return QString::fromLatin1(kNotAvailable);
    // Writing the trigger property starts the store, and the error property read back afterwards
    // is empty on success.
    setLibProperty("lib_store", 1);
    return libProperty("lib_recallstoreerr").toString();
}

QString CBaseListItem::Recall()
{
    if (!getLibInfo())
        return QString::fromLatin1(kNotAvailable);
    setLibProperty("lib_recall_lib", 1);
    return libProperty("lib_recallstoreerr").toString();
}

QString CBaseListItem::Clear()
{
    // No object check is needed here, because setLibProperty already does nothing without an
    // object.
    setLibProperty("lib_clear", 1);
    return QString();
}

void CBaseListItem::Undo()
{
    setLibProperty("lib_undo", 1);
}

void CBaseListItem::goClearUndo()
{
    setLibProperty("lib_clear_undo", 1);
}

QString CBaseListItem::Protect()
{
    if (getLibInfo())
        setLibProperty("lib_protect", libProperty("lib_protect").toBool() ? 0 : 1);
    return QString();
}

bool CBaseListItem::isValid() const
{
    return libProperty("lib_valid").toBool();
}

bool CBaseListItem::hasUndo() const
{
    return libProperty("lib_has_undo").toBool();
}

bool CBaseListItem::getBuffer(QByteArray &buffer) const
{
    const QVariant value = libProperty("lib_buffer");
    // With no object, libProperty gives an invalid QVariant, so this case also returns false and
    // leaves the buffer untouched.
    if (!value.isValid() || value.isNull())
        return false;
    buffer = value.toByteArray();
    return true;
}

void CBaseListItem::setBuffer(const QByteArray &buffer)
{
    setLibProperty("lib_buffer", buffer);
}

bool CBaseListItem::isReadOnly() const
{
    // Column 2 is the row's status image cell, and its image state decides both read-only and
    // protected.
    auto *pix = dynamic_cast<CItemElemPix *>(cellAt(2));
    return pix && pix->isReadOnly();
}

bool CBaseListItem::isProtect() const
{
    auto *pix = dynamic_cast<CItemElemPix *>(cellAt(2));
    return pix && pix->isProtected();
}

// --- cells -------------------------------------------------------------------------------------

void CBaseListItem::addColumn(int column, CBaseListItemElem *cell)
{
    CBaseListItemElem *old = m_cells.value(column);
    // Adding the cell already stored returns early, so it is not deleted while still in the map.
    // An empty column reads null, and deleting null does nothing.
    if (old == cell)
        return;
    delete old;
    m_cells.insert(column, cell);
}

QString CBaseListItem::getText(int column, int sub) const
{
    CBaseListItemElem *cell = cellAt(column);
    // Whether the cell holds text is asked for sub-item 0 only, while the text itself is taken for
    // `sub`. A cell without text falls back to m_defaultText.
    if (cell && cell->isText(0))
        return cell->getText(sub);
    return m_defaultText;
}

bool CBaseListItem::isText(int column, int sub) const
{
    CBaseListItemElem *cell = cellAt(column);
    return cell && cell->isText(sub);
}

QPixmap CBaseListItem::getPixmap(int column, bool selected) const
{
    CBaseListItemElem *cell = cellAt(column);
    return cell ? cell->getPixmap(selected) : m_defaultPixmap;
}

void CBaseListItem::setVal(int column, int value, int index)
{
    if (CBaseListItemElem *cell = cellAt(column))
        cell->setVal(value, index);
}

void CBaseListItem::setVal(int column, const QString &text)
{
    if (CBaseListItemElem *cell = cellAt(column))
        cell->setVal(text);
}

void CBaseListItem::updateScreen()
{
    // Nothing is drawn when the row is in no list. Otherwise the whole viewport repaints, because
    // the row caches nothing that could be updated piece by piece.
    if (CListWidge *list = listWidge())
        list->viewport()->update();
}

} // namespace NSLibTemplate
