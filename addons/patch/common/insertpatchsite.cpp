// The insert patch windows' grids: construction, binding, confirmations, row highlight and ganged scrolling.
#include "insertpatchsite.h"

#include "cpatcheditor.h"
#include "gridpatchconfirmation.h"

#include "memapi/csimplenotifier.h"
#include "widgets/controls/cgrid.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace NSPatch {

namespace {
constexpr int kFirstGeqInput = 80;
constexpr int kLastGeqInput = 91;
constexpr int kMonitorRows = 36; // output side: rows from 36 on are the monitor outputs

// Left-grid columns: 0–63 are slot outputs (16 a slot), 64–79 are effect inputs (2 a unit), 80–91
// are GEQ inputs and 92–97 are two-track outputs. Together they make the 98 columns of
// kLeftColumns.
constexpr DestinationBlock kDestinations[] = {{0, 64, Destination::SlotOutput},
                                              {64, 16, Destination::EffectInput},
                                              {kFirstGeqInput, 12, Destination::GeqInput},
                                              {92, 6, Destination::TwoTrackOutput}};
} // namespace

InsertPatchSite::InsertPatchSite(QWidget *window, QFrame *patchSite, const char *name, const InsertPatchSide &side)
    : QObject(window), m_window(window), m_side(side)
{
    // The row header is built first so the left editor can take it as its row header layout. m_api
    // is still null at this point.
    PatchRowHeader *rowHeader = side.input
        ? static_cast<PatchRowHeader *>(new inputPatchRowHeader(patchSite, side.rows, side.firstRowY, m_api))
        : new outputPatchRowHeader(patchSite, side.rows, side.firstRowY, m_api);
    connect(rowHeader, &PatchRowHeader::widgetCreated, this, &InsertPatchSite::onRowHeaderCreate);

    const QString ball = QStringLiteral("kalo_ptch_bal_blue.png");
    const CPatchEditor::Images left{QStringLiteral("kalo_ptch_bak_direct_corner.png"),
                                    QString::fromLatin1(side.leftColumnHeader), QString::fromLatin1(side.rowHeader),
                                    ball};
    // The left grid starts on a placeholder named address; postInitialize later fills its real
    // address table. The row pattern "2224" repeats as line heights 2, 2, 2, 4, 2, 2, 2, 4, …, and
    // the empty column pattern sets no widths.
    leftEditor = new CPatchEditor(patchSite, name, QStringLiteral("FEkPatchInInput/kPatchIn"), side.rows, kLeftColumns,
                                  left, QStringLiteral("2224"), QString(), rowHeader, nullptr);
    // A keyboard move scrolls the new cell into view in the editor that owns the moved grid.
    auto follow = [](CPatchEditor *editor) { return [editor](int x, int y) { editor->ensureCellVisible(x, y); }; };
    if (CGrid *grid = leftEditor->grid) {
        // Its vertical position follows the right grid's scroll bar.
        leftEditor->scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(grid, &CGrid::cursorMoved, this, &InsertPatchSite::cursorMoved);
        connect(grid, &CGrid::kbCursorMoved, this, follow(leftEditor));
        connect(grid, &CGrid::aboutToChangeValue, this, &InsertPatchSite::confirmPatchInsertOutput);
        window->setFocusProxy(grid);
    }

    const CPatchEditor::Images right{QString(), QString::fromLatin1(side.rightColumnHeader), QString(), ball};
    // The right editor has no corner or row header of its own: it shares the left editor's rows
    // through the ganged scrolling.
    rightEditor = new CPatchEditor(patchSite, name, QString::fromLatin1(side.rightAddress), side.rows, kRightColumns,
                                   right, QStringLiteral("2224"), QString(), nullptr, nullptr);
    // Both editors exist at this point. Nothing is ganged when either scroll area is null, as with
    // a null patch site.
    gangScrollViews(leftEditor->scrollView, rightEditor->scrollView);
    if (CGrid *grid = rightEditor->grid) {
        connect(grid, &CGrid::cursorMoved, this, &InsertPatchSite::cursorMoved);
        connect(grid, &CGrid::kbCursorMoved, this, follow(rightEditor));
        connect(grid, &CGrid::aboutToChangeValue, this, &InsertPatchSite::confirmPatchInsertInput);
        // Only the input side clears the row highlight when the right grid's cursor leaves it.
        if (side.input)
            connect(grid, &CGrid::cursorOff, this, &InsertPatchSite::clearSelectedHeader);
    }
}

void InsertPatchSite::gangScrollViews(QScrollArea *first, QScrollArea *second)
{
    if (!first || !second)
        return;
    // Setting the other bar to the same value ends the exchange: the second call finds it equal.
    auto follow = [](QScrollArea *other) {
        return [other](int y) {
            // Example: the first bar moves to 40, which sets the second to 40. Its valueChanged
            // then finds the first already at 40 and stops.
            if (other->verticalScrollBar()->value() != y)
                other->verticalScrollBar()->setValue(y);
        };
    };
    connect(first->verticalScrollBar(), &QScrollBar::valueChanged, this, follow(second));
    connect(second->verticalScrollBar(), &QScrollBar::valueChanged, this, follow(first));
}

void InsertPatchSite::resolveSymbols()
{
    translateSymbolsOnce(m_api, m_side.symbols);
}

void InsertPatchSite::postInitialize(IMemAPI *api)
{
    // A repeated call with the same api returns here, so no notifier is created twice.
    if (api == m_api)
        return;
    m_api = api;
    // m_api is stored before these checks, so a null api clears the held one.
    if (!api || !leftEditor->grid)
        return;
    // Symbols are translated before fillAddressTable, which appends nothing while any row is
    // unresolved.
    resolveSymbols();
    leftEditor->postInitialise(api, m_side.input);
    if (m_side.input)
        CSimpleNotifier::Create(*api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                SLOT(onVerticalPairModeChange(int)));
    api->MAPI_assignServer(m_window, 0);
    // The table is filled only once: it appends, so a second fill would add duplicate entries.
    if (!m_tableResolved)
        m_tableResolved = fillAddressTable(leftEditor->grid, m_side.symbols, m_side.blocks, 4, kLeftColumns);
    if (CGrid *grid = rightEditor->grid) {
        const auto watch = [&](const char *address, int channels) {
            for (int i = 0; i < channels; ++i)
                CSimpleNotifier::Create(*api, grid, QString::asprintf("%02X", i) + QLatin1String(address), i,
                                        SLOT(update()));
        };
        if (m_side.input) {
            watch("kPatchInInsertInput/kPatchIn", 64);
        } else {
            // The output side watches 36 channel insert returns and 3 monitor ones, the same split
            // insertReturnSource uses.
            watch("kPatchOutInsertInput/kPatchIn", kMonitorRows);
            watch("kPatchMonitorInsertInput/kPatchIn", 3);
        }
    }
}

void InsertPatchSite::onRowHeaderCreate(QWidget *widget)
{
    if (widget)
        m_rows.append(widget);
}

// Both grids share one row per channel, so either grid's cursor moves the same row highlight.
void InsertPatchSite::cursorMoved(int, int row) { m_rows.moveTo(row, m_side.rest); }

void InsertPatchSite::clearSelectedHeader() { m_rows.clear(m_side.rest); }

void InsertPatchSite::onVerticalPairModeChange(int mode)
{
    // A mode of 1 passes true; any other mode passes false.
    m_rows.updateChannelLabels(m_api, mode == 1);
}

int InsertPatchSite::insertReturnSource(int row) const
{
    // Example on the output side: row 37 reads the monitor element at channel 37 − 36 = 1.
    if (m_side.input)
        return m_api->MAPI_getIndParam(kPatchInInsertInput, 0, short(row), false);
    if (row < kMonitorRows)
        return m_api->MAPI_getIndParam(kPatchOutInsertInput, 0, short(row), false);
    return m_api->MAPI_getIndParam(kPatchMonitorInsertInput, 0, short(row - kMonitorRows), false);
}

void InsertPatchSite::confirmPatchInsertOutput(CGrid *grid, int row, int column, int newValue)
{
    const bool geqInput = column >= kFirstGeqInput && column <= kLastGeqInput;
    // The busy source is read only for a non-zero patch to a GEQ input with an api present.
    // Otherwise it is 0, and only the base rules decide whether to ask.
    const int busy = m_api && geqInput && newValue != 0 ? insertReturnSource(row) : 0;
    // The confirmation is built for this click and dropped on return.
    InsertSendConfirmation confirmation(m_api, m_side.firstInsertPoint, busy);
    confirmDestinationChange(grid, m_tableResolved, m_api, this, confirmation, kDestinations, row, column, newValue,
                             false);
}

void InsertPatchSite::confirmPatchInsertInput(CGrid *grid, int row, int, int newValue)
{
    // Without an api the change goes ahead unasked. There is no table check here, because the
    // right grid is bound straight to its named address.
    if (!grid || !m_api)
        return;
    InsertReturnConfirmation confirmation(m_api, m_side.firstInsertPoint);
    const QPointer<QObject> self(this);
    const QPointer<CGrid> guardedGrid(grid);
    // The right grid holds one value per row, so it is read by row here, not by column.
    const int answer = confirmation.ask(row, grid->getValue(row, false), newValue);
    // As in confirmDestinationChange, only a grid that still exists, owned by a site that still
    // exists, is told the answer.
    if (self && guardedGrid)
        guardedGrid->setChangeOperationCancelled(answer != 0);
}

} // namespace NSPatch
