/*
 * The event list: each event row shows its number, its trigger time, the scene it recalls and that
 * scene's title. The trigger and scene cells each own a relay that holds a notifier on a named
 * address for the row's item number, and the relay hands every new value to its cell's dataUpdate,
 * which formats the text and repaints. The scene cell also makes the row load the library
 * information of the recalled scene, so the title cell reads that scene's title. The model inserts
 * spacer rows, then the event rows, then, after a short timer, more spacer rows and the notifiers
 * that select the current event and mark the valid events in use.
 */
#include "library/common/ceventlistlistitem.h"

#include "memapi/csimplenotifier.h"
#include "memapi/imemapi.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QTimer>

namespace NSLibTemplate {

// Both top bits set means manual. Only the top bit set means the low 31 bits count tenths of a
// second, so low bits 30 give "3.0SEC" after the sign. Otherwise the four bytes, high to low, give
// two-digit fields: 0x01020304 gives "01:02:03.04".
QString triggerText(std::uint32_t word)
{
    if ((word & 0xC0000000u) == 0xC0000000u)
        return QStringLiteral("[MANUAL]");
    if (word & 0x80000000u)
        return QStringLiteral("%1 %2SEC").arg(QChar(0x20AC)).arg(double(word & 0x7FFFFFFFu) / 10.0, 0, 'f', 1);
    return QString::asprintf("%02d:%02d:%02d.%02d", int((word >> 24) & 0xFF), int((word >> 16) & 0xFF),
                             int((word >> 8) & 0xFF), int(word & 0xFF));
}

// --- event cells -------------------------------------------------------------------------------------

CItemElemNonLib::CItemElemNonLib(int column, CBaseListItem &row, const QString &namedAddress)
    : CBaseListItemElem(column, namedAddress, row)
{
    // The cell owns the relay and deletes it in its destructor.
    m_relay = new CItemElemNonLibTR(*this, row, namedAddress);
}

CItemElemNonLib::~CItemElemNonLib()
{
    delete m_relay;
}

bool CItemElemNonLib::getMemVal(QString &text)
{
    // This always answers true, so a cell that is not in use shows empty text even when a value
    // has arrived.
    text = m_inUse ? m_text : QString();
    return true;
}

void CItemElemNonLibTrigger::dataUpdate(int value)
{
    m_text = triggerText(std::uint32_t(value));
    m_row.updateScreen();
}

void CItemElemNonLibId::dataUpdate(int value)
{
    // A value of 0 means no scene: the text is empty and the row gets -1. A value of 5 shows "004"
    // and loads scene 4.
    m_text = value != 0 ? QString::asprintf("%03d", value - 1) : QString();
    static_cast<CEventListListItem &>(m_row).dataUpdate(value - 1);
}

CItemElemNonLibTR::CItemElemNonLibTR(CBaseListItemElem &cell, CBaseListItem &row, const QString &namedAddress)
    : m_cell(cell), m_row(row), m_namedAddress(namedAddress)
{
    // Without an API no notifier exists, so the cell is never updated.
    if (IMemAPI *api = row.getMemApi())
        m_notifier = CSimpleNotifier::Create(*api, this, namedAddress, row.getItemNo(), SLOT(slotTimeUpdate(int)),
                                             new CSimpleNotifier());
}

CItemElemNonLibTR::~CItemElemNonLibTR()
{
    delete m_notifier;
}

void CItemElemNonLibTR::slotTimeUpdate(int value)
{
    m_cell.dataUpdate(value);
}

// --- rows --------------------------------------------------------------------------------------------

CEventListListItem::CEventListListItem(int number, CListWidge *list, IMemAPI *api)
    : CBaseListItem(number, list, api)
{
    setKind(0);
    // Spacer rows are dummies that cannot be selected.
    if (number == kSpacerAbove || number == kSpacerBelow) {
        bDummy = true;
        setFlags(flags() & ~Qt::ItemIsSelectable);
    }
}

QPixmap CEventListListItem::getPixmap(int column, bool selected) const
{
    CBaseListItemElem *cell = cellAt(column);
    // A missing cell or a text cell gives a null pixmap.
    return cell && !cell->isText(0) ? cell->getPixmap(selected) : QPixmap();
}

void CEventListListItem::Init(int event)
{
    m_event = event;
    const auto add = [this](CBaseListItemElem *cell) {
        // Cells start out not in use and show nothing until the row marks them in use.
        cell->setInUse(false);
        addColumn(cell->column(), cell);
        return cell;
    };
    add(new CItemElemId(0, *this, event, QString(), QStringLiteral("%03d")));
    add(new CItemElemNonLibTrigger(1, *this, QStringLiteral("FEkSetupTCEvent/kTCEventTime")));
    m_sceneCell = add(new CItemElemNonLibId(2, *this, QStringLiteral("FEkSetupTCEvent/kTCEventSceneNumber")));
    add(new CItemElemSring(3, QStringLiteral("lib_title"), *this, 0, QString(), QString()));
}

void CEventListListItem::dataUpdate(int scene)
{
    if (isSpacer())
        return;
    getLibInfo(scene);
    // The scene and title cells are shown only while the row is in use and a scene is recalled. A
    // row that is not in use keeps their state unless the scene is -1.
    const bool shown = m_inUse && scene != -1;
    if (m_inUse || scene == -1) {
        if (CBaseListItemElem *cell = cellAt(2))
            cell->setInUse(shown);
        if (CBaseListItemElem *cell = cellAt(3))
            cell->setInUse(shown);
    }
    updateScreen();
}

void CEventListListItem::setInUse(bool inUse)
{
    // The cells change only when the state differs, but the row is always repainted.
    if (inUse != m_inUse) {
        m_inUse = inUse;
        for (int column = 0; column < 4; ++column)
            if (CBaseListItemElem *cell = cellAt(column))
                cell->setInUse(inUse);
    }
    updateScreen();
}

// --- model -------------------------------------------------------------------------------------------

void CEventListMemMemApi::getValues(int)
{
    if (!m_api || !m_list)
        return;
    {
        // This temporary row has no list and only supplies the range of event numbers.
        CEventListListItem probe(0, nullptr, m_api);
        m_highest = probe.getMaxNo(0);
        m_lowest = probe.getMinNo(0);
    }
    for (int i = 0; i < kSpacerRows; ++i)
        m_list->insertItem(new CEventListListItem(CEventListListItem::kSpacerBelow, m_list, m_api));
    // Every event gets a row when the console has a scene library: an event's title follows the
    // scene it recalls, not the scene entry of its own number (the scene library holds fewer
    // entries than there are events).
    QObject *info = nullptr;
    // Without a scene library, the list keeps only the spacer rows.
    if (m_api->MAPI_getLibInfo(0, 0, &info, nullptr, false, 0) != S_OK)
        return;
    for (int n = m_highest; n >= m_lowest; --n) {
        auto *row = new CEventListListItem(n, m_list, m_api);
        row->Init(n);
        m_list->insertItem(row);
    }
    // The timer defers this step until control returns to the event loop.
    QTimer::singleShot(5, this, &CEventListMemMemApi::bringTopItemIntoView);
}

void CEventListMemMemApi::bringTopItemIntoView()
{
    if (!m_list || m_list->rowCount() == 0)
        return;
    // The height of a shown row: a hidden or empty first row gives none, and then no spacer row
    // stays visible.
    int rowHeight = 0;
    for (int i = 0; i < m_list->rowCount() && rowHeight <= 0; ++i) {
        CListWidgeItem *row = m_list->rowAt(i);
        if (row && !row->isHidden())
            rowHeight = m_list->visualItemRect(row).height();
    }
    // For example, a visible height of 200 with 20-pixel rows fits 10 rows, so the first 5 spacers
    // above stay shown and the rest are hidden.
    const int half = rowHeight > 0 ? (m_list->visibleHeight() / rowHeight) / 2 : 0;
    for (int i = 0; i < kSpacerRows; ++i) {
        auto *spacer = new CEventListListItem(CEventListListItem::kSpacerAbove, m_list, m_api);
        m_list->insertItem(spacer);
        spacer->setHidden(i >= half);
    }
    // These notifiers are created only after all rows exist, so every selection and in-use mark
    // finds its row.
    m_current = CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kSetupTCEventSetting/kTCEventNow"), 0,
                                        SLOT(slotCurrItem(int)), new CSimpleNotifier(this));
    m_valid = CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kSetupTCEventSetting/kTCEventNumValid"), 0,
                                      SLOT(slotValidStartItem(int)), new CSimpleNotifier(this));
}

void CEventListMemMemApi::slotCurrItem(int currentEvent)
{
    if (!m_list)
        return;
    m_list->clearSelection();
    for (int i = 0; i < m_list->rowCount(); ++i) {
        CListWidgeItem *row = m_list->rowAt(i);
        // Only the first visible, non-spacer row with the current event's number is selected. If
        // no row matches, nothing stays selected.
        if (row && !row->isHidden() && !row->isSpacer() && row->getItemNo() == currentEvent) {
            row->setSelected(true);
            break;
        }
    }
}

void CEventListMemMemApi::slotValidStartItem(int validCount)
{
    if (!m_list)
        return;
    for (int i = 0; i < m_list->rowCount(); ++i) {
        auto *row = static_cast<CEventListListItem *>(m_list->rowAt(i));
        if (!row || row->isHidden())
            continue;
        // A negative count takes every row out of use. A count of 3 keeps rows numbered 0 to 2 in
        // use.
        row->setInUse(validCount >= 0 && row->getItemNo() < validCount);
        row->repaint();
    }
}

} // namespace NSLibTemplate
