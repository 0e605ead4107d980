// CLibTemplateListItem: the scene and library row layouts, the double-click rule and the cell rectangle; CLibTemplateMemApi.
#include "library/common/clibtemplatelistitem.h"

#include "library/common/cbaselistitemelem.h"
#include "utilities/iuserdialogs.h"
#include "widgets/controls/clistwidge.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QHeaderView>

namespace NSLibTemplate {

namespace {

// Each image list has as many entries as the names string of the cell it is given to; the protect
// cell has three names ("None;lib_protect;lib_read_only") and three images.
const QStringList kProtectImages{QStringLiteral("scne_bak_blank_big.png"), QStringLiteral("scne_bak_key.png"),
                                 QStringLiteral("scne_bak_read.png")};
const QStringList kRecallSafeImages{QStringLiteral("scne_bak_blank_big.png"), QStringLiteral("scne_bak_safe.png"),
                                    QStringLiteral("scne_bak_recall.png")};
const QStringList kTxImages{QStringLiteral("scne_bak_blank_big.png"), QStringLiteral("scene_bak_tx.png")};
const QStringList kGpiImages{QStringLiteral("scne_bak_empty.png"), QStringLiteral("scne_bak_gpi_002.png"),
                             QStringLiteral("scne_bak_gpi_003.png"), QStringLiteral("scne_bak_gpi_004.png"),
                             QStringLiteral("scne_bak_gpi_005.png")};

// The pixels of one sub-column width text ("20.0", "45?140.0"): the integer part of its first form.
int subColumnPixels(const QString &width)
{
    // Only the text before any '?' counts, and its fraction is dropped: "45?140.0" gives 45 and
    // "20.0" gives 20. A text that does not parse gives 0, and a zero-width sub-column can never
    // be hit in doubleClicked.
    return int(width.section(QLatin1Char('?'), 0, 0).trimmed().toDouble());
}

} // namespace

CLibTemplateListItem::CLibTemplateListItem(int number, CListWidge *list, IMemAPI *api, bool draggable)
    : CBaseListItem(number, list, api)
{
    // Init may still turn dragging off for one slot, whatever `draggable` says.
    setDragEnabled(draggable);
}

void CLibTemplateListItem::Init(int slot)
{
    // A slot without a library object keeps a row with no cells.
    if (!getLibInfo(slot))
        return;
    // The "%03d" format pads the slot number to three digits, so slot 7 reads 007.
    auto *id = new CItemElemId(0, *this, slot, QStringLiteral(""), QStringLiteral("%03d"));
    id->setId(slot);
    addColumn(0, id);
    addColumn(1, new CItemElemSring(1, QStringLiteral("lib_title"), *this, 16, QStringLiteral("[NO DATA!]"),
                                    QString(), QString()));
    auto *protect = new CItemElemPix(2, QStringLiteral("None;lib_protect;lib_read_only"), *this, false);
    protect->setPixFiles(kProtectImages);
    addColumn(2, protect);

    // Slot 0 of the output channel library can never be dragged, even on a draggable list.
    if (m_kind == kLibOutputChannel && slot == 0)
        setDragEnabled(false);
    // Library kinds stop at cells 0–2, which match the three columns of kLibraryColumnSizes.
    if (m_kind != kLibScene)
        return;

    auto *recallSafe = new CItemElemPixGroup(3, QStringLiteral("None;lib_recallsafeonoff"), *this,
                                             QStringLiteral("lib_recallorsafe"));
    recallSafe->setPixFiles(kRecallSafeImages);
    addColumn(3, recallSafe);
    // Each patch cell pairs a number field with a string field; input and output patches share
    // popup table 256, and HA uses 257.
    const struct
    {
        int column;
        const char *names;
        int table;
    } patches[] = {{4, "lib_in_patch_num;lib_in_patch_string", 256},
                   {5, "lib_out_patch_num;lib_out_patch_string", 256},
                   {6, "lib_ha_patch_num;lib_ha_patch_string", 257}};
    for (const auto &p : patches) {
        auto *cell = new CItemElemStringVariable(p.column, QString::fromLatin1(p.names), *this, true, QString());
        cell->setPopupTableId(p.table);
        addColumn(p.column, cell);
    }
    addColumn(7, new CItemElemSring(7, QStringLiteral("lib_comment"), *this, 32, QString(), QString(), QString()));
    addColumn(8, new CItemElemDate(8, QStringLiteral("lib_data_time"), *this));
    auto *midi = new CItemElemMidi(9, QStringLiteral("lib_midi_msg"), *this);
    midi->setPopupTableId(20);
    addColumn(9, midi);
    auto *tx = new CItemElemPix(10, QStringLiteral("None;lib_tx_on"), *this, true);
    tx->setPixFiles(kTxImages);
    addColumn(10, tx);
    // Cells 11–22 (lib_gpi_0 … lib_gpi_11) are the twelve sub-columns of the scene layout's GPI
    // column. With cells 23 and 24 after them, the scene row has 25 cells.
    for (int i = 0; i < 12; ++i) {
        auto *gpi = new CItemElemPixNo(11 + i, QStringLiteral("lib_gpi_%1").arg(i), *this);
        gpi->setPixFiles(kGpiImages);
        addColumn(11 + i, gpi);
    }
    auto *remote = new CItemElemStringNo(23, QStringLiteral("lib_remote;lib_remote_string"), *this, false,
                                         QStringLiteral(""));
    remote->setPopupTableId(258);
    addColumn(23, remote);
    auto *transport = new CItemElemStringNo(24, QStringLiteral("lib_transport;lib_transport_string"), *this, false,
                                            QStringLiteral(""));
    transport->setPopupTableId(259);
    addColumn(24, transport);
}

QRect CLibTemplateListItem::getMyItemRect(int column) const
{
    CListWidge *list = listWidge();
    if (!list || column < 0 || column >= list->columnCount())
        return QRect();
    const int width = list->columnWidth(column);
    // Starts at minus the header's scroll offset and adds the widths of all earlier columns. With
    // widths 35 and 115 and no scroll, column 2 starts at x = 150. A 55-pixel cell then spans 151
    // to 205, shifted by the viewport's position into list-widget coordinates.
    int x = -list->header()->offset();
    for (int c = 0; c < column; ++c)
        x += list->columnWidth(c);
    const QRect row = list->visualItemRect(this);
    // Wherever the column starts (also at the viewport's left edge), a column with a width has a cell.
    if (width <= 0 || !row.isValid())
        return QRect();
    return QRect(QPoint(x + 1, row.top()), QPoint(x + width, row.bottom())).translated(list->viewport()->pos());
}

bool CLibTemplateListItem::doubleClicked(int column, const QPoint &globalPos)
{
    CListWidge *list = listWidge();
    if (!list || column < 0)
        return false;
    // The check order matters: a missing cell or a row without data fails silently, and only a
    // protected or read-only row shows the error dialog.
    int target = list->getRealColumn(column, 0);
    if (!cellAt(target))
        return false;
    if (!isValid())
        return false;
    if (isReadOnly() || isProtect()) {
        NS_Utilities::userDialogs()->critical(list, QStringLiteral("Error"), QStringLiteral("Read only or Protected"));
        return false;
    }
    QRect rect = getMyItemRect(column);
    // In the scene layout only the GPI column has several sub-widths: twelve of 20 pixels. A click
    // 45 pixels right of the cell's global left edge misses [0,20) and [20,40), lands in [40,60),
    // and moves target by 2. A click past every sub-column keeps sub-column 0.
    const QStringList subs = list->getSubWidths(unsigned(column)).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (subs.size() > 1) {
        // Each sub-column covers [its start, its start + its width) on the screen.
        int left = list->mapToGlobal(rect.topLeft()).x();
        for (int i = 0; i < subs.size(); ++i) {
            const int right = left + subColumnPixels(subs.at(i));
            if (globalPos.x() >= left && globalPos.x() < right) {
                target += i;
                break;
            }
            left = right;
        }
    }
    CBaseListItemElem *cell = cellAt(target);
    // The file document hears of a change only when the cell reports one.
    if (!cell || !cell->doubleClicked(*this, *list, rect, getMemApi(), globalPos))
        return false;
    if (m_file)
        m_file->updateStatus();
    return true;
}

void CLibTemplateListItem::setBuffer(const QByteArray &buffer)
{
    // An empty buffer always passes and clears the slot. A non-empty one is dropped silently, with
    // no status update, when there is no memory API, the library info fails, or the length does
    // not fit. With a 512-byte slot, 20 bytes are refused, 24 are taken and 513 are refused.
    if (!buffer.isEmpty()) {
        IMemAPI::TLibData range;
        IMemAPI *api = getMemApi();
        if (!api || api->MAPI_getLibInfo(kind(), short(slot()), nullptr, &range, side() != 0, 0) != S_OK
            || !entryFits(buffer.size(), range.dataSize))
            return;
    }
    CBaseListItem::setBuffer(buffer);
    if (m_file)
        m_file->updateStatus();
}

QString CLibTemplateListItem::recordRefusal(const QByteArray &record) const
{
    QObject *info = getLibInfo();
    QString why;
    // Asks the library object by method name, synchronously on this thread. Without the object or
    // the method, a fixed refusal comes back, so a record is never passed unchecked. An empty
    // answer means the record is accepted.
    if (!info
        || !QMetaObject::invokeMethod(info, "lib_recordRefusal", Qt::DirectConnection, Q_RETURN_ARG(QString, why),
                                      Q_ARG(QByteArray, record)))
        return QStringLiteral("the library cannot check it");
    return why;
}

void CLibTemplateMemApi::getValues(int kind)
{
    if (!m_api || !m_list)
        return;
    m_list->setContentType(kind);
    int first = 0;
    int last = 0;
    {
        CLibTemplateListItem probe(0, nullptr, m_api, false);
        probe.setKind(kind);
        last = probe.getMaxNo(kind);
        first = probe.getMinNo(kind);
    }
    // Rows are draggable only when the list does not centre its selection (bDoCentreSel).
    const bool draggable = !m_list->bDoCentreSel();
    // When last < first, no row is made.
    for (int slot = last; slot >= first; --slot) {
        auto *row = new CLibTemplateListItem(slot, m_list, m_api, draggable);
        // Side and kind must be set before Init, which reads the kind to choose the cells.
        row->setSide(0);
        row->setKind(kind);
        row->Init(slot);
        m_list->insertItem(row);
    }
}

} // namespace NSLibTemplate
