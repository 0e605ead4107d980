// The grid bound to the console memory API: bit-mask, value and patch grids, the veto, undo steps and coalesced repaints.
#include "controlfixture.h"

#include "memapi/csimplenotifier.h"
#include "widgets/controls/cgrid.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

// A 9 × 9 ball: a red 5 × 5 square on white, so that its heuristic mask keeps the square.
QPixmap ballImage()
{
    QImage image(9, 9, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 2; y < 7; ++y)
        for (int x = 2; x < 7; ++x)
            image.setPixelColor(x, y, Qt::red);
    return QPixmap::fromImage(image);
}

QPoint cellCentre(const CGrid &g, int column, int row)
{
    return QPoint((g.cellLeft(column) + g.cellRight(column)) / 2, (g.cellTop(row) + g.cellBottom(row)) / 2);
}

void clickCell(CGrid &g, int column, int row) { QTest::mouseClick(&g, Qt::LeftButton, {}, cellCentre(g, column, row)); }

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

class GridBinding : public ControlFixture
{
protected:
    // A grid of `channels` columns and `fields` rows bound to `address` at strip channel 0.
    void bind(CGrid &g, const char *address, int channels, int fields)
    {
        g.setVerCount(channels);
        g.setHorCount(fields);
        g.setBallImg(ballImage());
        g.setNamedAddress(QString::fromLatin1(address));
        ASSERT_EQ(api().MAPI_assignServer(&g, 0), S_OK);
        ASSERT_TRUE(g.isConnected());
    }
    int dca(int channel) { return value(Lib::kInputDCA, Lib::P_kInputDCA::kDCAAssign, short(channel)); }
    void setDca(int channel, int v) { ASSERT_EQ(set(Lib::kInputDCA, Lib::P_kInputDCA::kDCAAssign, short(channel), v), S_OK); }
    int slotOut(int field) { return value(Lib::kPatchOutSlotOutSrc, short(Lib::P_kPatchOutSlotOutSrc::kSlotOut1 + field), 0); }

    // A patch grid of 48 channels and 16 fields (one parameter per field), offset 1 and from
    // channel 36 the alternate offset 152.
    void bindPatchGrid(CGrid &g)
    {
        bind(g, "00kPatchOutSlotOutSrc/kSlotOut1", 48, 16);
        for (int f = 0; f < 16; ++f)
            g.appendAddress(Lib::kPatchOutSlotOutSrc, short(Lib::P_kPatchOutSlotOutSrc::kSlotOut1 + f), 0, 1, 152);
        g.setAltChannelThreshold(36);
    }
};

} // namespace

TEST_F(GridBinding, BitMaskCellsToggleTheirBitWithOneUndoStepEach)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.setGroupIndexStart(7);
    g.show();
    QSignalSpy updated(&g, &CGrid::patchUpdated);
    const qsizetype undoBefore = undoCount();

    clickCell(g, 2, 0); // channel 2, field 0: bit 6
    EXPECT_EQ(dca(2), 1 << 6);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.first(), QList<QVariant>({0, 2, true}));
    EXPECT_EQ(undoCount(), undoBefore + 1);
    const QList<TParamInfo> records = newestUndoRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].element, Lib::kInputDCA);
    EXPECT_EQ(records[0].channel, 2);
    EXPECT_EQ(records[0].value, 0);
    EXPECT_TRUE(g.valueAt(0, 2));
    EXPECT_EQ(g.grab().toImage().pixelColor(cellCentre(g, 2, 0)), QColor(Qt::red));
    EXPECT_EQ(g.grab().toImage().pixelColor(cellCentre(g, 3, 0)), QColor(Qt::white));

    // Keys: the cursor to (2, 0) and Space switches the bit off again.
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Right);
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(dca(2), 0);
    EXPECT_EQ(updated.last(), QList<QVariant>({0, 2, false}));
    EXPECT_EQ(undoCount(), undoBefore + 2);
}

TEST_F(GridBinding, APressAndReleaseOnDifferentCellsChangesNothing)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.show();
    QTest::mousePress(&g, Qt::LeftButton, {}, cellCentre(g, 1, 1));
    QTest::mouseRelease(&g, Qt::LeftButton, {}, cellCentre(g, 2, 1));
    QTest::mouseClick(&g, Qt::RightButton, {}, cellCentre(g, 1, 1));
    EXPECT_EQ(dca(1), 0);
    EXPECT_EQ(dca(2), 0);
}

TEST_F(GridBinding, DisabledCellsIgnoreClicksKeysAndTheColumnSet)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.setDisabledRects(QStringLiteral("(0,0,1,1);(3,2,1,1)"));
    g.show();
    clickCell(g, 0, 0);
    QTest::keyClick(&g, Qt::Key_Space); // the cursor is on (0, 0)
    EXPECT_EQ(dca(0), 0);

    const qsizetype undoBefore = undoCount();
    g.setAllChannelsForField(2, true);
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(dca(ch), ch == 3 ? 0 : 1 << 2) << ch;
    // One undo step for the whole row, without the disabled cell.
    EXPECT_EQ(undoCount(), undoBefore + 1);
    EXPECT_EQ(newestUndoRecords().size(), 7);
    // Painted off although the bit would be read on: the disabled cell shows no ball.
    setDca(3, 1 << 2);
    EXPECT_NE(g.grab().toImage().pixelColor(cellCentre(g, 3, 2)), QColor(Qt::red));

    g.setAllChannelsForField(2, false);
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(dca(ch), ch == 3 ? 1 << 2 : 0) << ch;
}

TEST_F(GridBinding, AVetoLeavesTheParameterAndTheUndoListAsTheyWere)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.show();
    QSignalSpy updated(&g, &CGrid::patchUpdated);
    int asked = 0;
    QObject::connect(&g, &CGrid::aboutToChangeValue, [&](CGrid *grid, int channel, int field, int newValue) {
        ++asked;
        EXPECT_EQ(grid, &g);
        EXPECT_EQ(channel, 4);
        EXPECT_EQ(field, 1);
        EXPECT_EQ(newValue, 2);
        grid->setChangeOperationCancelled(true);
    });
    const qsizetype undoBefore = undoCount();
    clickCell(g, 4, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dca(4), 0);
    EXPECT_EQ(undoCount(), undoBefore);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_FALSE(g.changeOperationCancelled());
}

TEST_F(GridBinding, ClearAllWritesZeroEverywhereWithoutAnUndoStep)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    for (int ch = 0; ch < 8; ++ch)
        setDca(ch, 0x5A);
    QSignalSpy updated(&g, &CGrid::patchUpdated);
    const qsizetype undoBefore = undoCount();
    g.clearAll();
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(dca(ch), 0);
    EXPECT_EQ(undoCount(), undoBefore);
    EXPECT_EQ(updated.count(), 64);
}

TEST_F(GridBinding, TheBitOrderExchangesBitsForItsChannels)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.setBitOrder(QStringLiteral("0,3:1,0"));
    g.connectionChange(0, 2, false); // channel 2, field 0: bit 1
    g.connectionChange(0, 5, false); // channel 5 is in no block: bit 0
    EXPECT_EQ(dca(2), 2);
    EXPECT_EQ(dca(5), 1);
    EXPECT_TRUE(g.valueAt(0, 2));
    EXPECT_FALSE(g.valueAt(1, 2));
}

TEST_F(GridBinding, ValueGridWritesTheFieldValuePlusOneThenZero)
{
    CGrid g;
    g.setValueAsBitMask(false);
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.show();
    clickCell(g, 1, 3);
    EXPECT_EQ(dca(1), 4);
    EXPECT_TRUE(g.valueAt(3, 1));
    clickCell(g, 1, 5); // another field of the same channel: the first one goes off
    EXPECT_EQ(dca(1), 6);
    EXPECT_FALSE(g.valueAt(3, 1));
    clickCell(g, 1, 5);
    EXPECT_EQ(dca(1), 0);
    EXPECT_EQ(g.getValue(1), 0);
}

TEST_F(GridBinding, ThePatchGridWritesTheChannelPlusItsOffset)
{
    CGrid g;
    bindPatchGrid(g);
    g.show();
    clickCell(g, 40, 0); // at or above the threshold: alternate offset 152
    EXPECT_EQ(slotOut(0), 192);
    EXPECT_TRUE(g.valueAt(0, 40));
    clickCell(g, 5, 2);
    EXPECT_EQ(slotOut(2), 6);
    EXPECT_EQ(g.getValue(2), 5);
    clickCell(g, 5, 2); // the selected cell again clears the patch
    EXPECT_EQ(slotOut(2), 0);
}

TEST_F(GridBinding, SwappedChannelsAreWrittenAndReadAsTheirPartners)
{
    CGrid g;
    bindPatchGrid(g);
    g.swapChannels(39, 192, 40, 191);
    g.show();
    clickCell(g, 39, 1);
    EXPECT_EQ(slotOut(1), 40 + 152);
    EXPECT_TRUE(g.valueAt(1, 39));
    EXPECT_FALSE(g.valueAt(1, 40));
    // A stored 192 reads as 191 before the offset (field index 1 lies below the threshold) is taken.
    EXPECT_EQ(g.getValue(1), 191 - 1);
}

// The undo step of a change is pushed only once the write succeeded: a refused write (here an
// address the console does not have) leaves the undo list as it was and reports no change.
TEST_F(GridBinding, ARefusedWritePushesNoUndoStep)
{
    CGrid g;
    bindPatchGrid(g);
    g.appendAddress(900, 0, 0, 1, 0); // field value 16: an element beyond the map
    g.setHorCount(17);
    QSignalSpy updated(&g, &CGrid::patchUpdated);
    const qsizetype undoBefore = undoCount();
    g.connectionChange(16, 3, true);
    EXPECT_EQ(undoCount(), undoBefore);
    EXPECT_EQ(updated.count(), 0);
    // A write that succeeds still pushes its step.
    g.connectionChange(0, 3, true);
    EXPECT_EQ(undoCount(), undoBefore + 1);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(GridBinding, FieldThirtyOneTogglesTheTopBitOfAFullWord)
{
    CGrid g;
    bind(g, "00kDCAName/kNameShort", 8, 32);
    const std::uint32_t before = std::uint32_t(value(Lib::kDCAName, Lib::P_kDCAName::kNameShort, 1));
    ASSERT_EQ(before & 0x80000000u, 0u);
    g.connectionChange(31, 1, true);
    EXPECT_EQ(std::uint32_t(value(Lib::kDCAName, Lib::P_kDCAName::kNameShort, 1)), before | 0x80000000u);
    EXPECT_TRUE(g.valueAt(31, 1));
    g.setAllChannelsForField(31, false);
    EXPECT_EQ(std::uint32_t(value(Lib::kDCAName, Lib::P_kDCAName::kNameShort, 1)), before);
}

TEST_F(GridBinding, CopyAndPasteGoThroughTheCellsRecord)
{
    CGrid g;
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    setDca(6, 0x21);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        g.copyParameters(out, (2u << 16) | 6u);
    }
    ASSERT_EQ(bytes.size(), TParamInfo::kStreamSize);
    setDca(6, 0);
    QDataStream in(bytes);
    g.process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    EXPECT_EQ(dca(6), 0x21);
    // A cut-short record is dropped.
    setDca(6, 0);
    QDataStream shortIn(bytes.left(5));
    g.process(reinterpret_cast<const quint8 *>(&shortIn), TMemProxyBasic::kPaste, 0);
    EXPECT_EQ(dca(6), 0);
}

TEST_F(GridBinding, ThirtyNotificationsGiveOneRepaint)
{
    CGrid g;
    g.setAutoUpdates(true);
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    const QList<CSimpleNotifier *> notifiers = g.findChildren<CSimpleNotifier *>();
    ASSERT_EQ(notifiers.size(), 8);
    for (CSimpleNotifier *n : notifiers)
        EXPECT_TRUE(n->isConnected());
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    PaintCounter paints;
    g.installEventFilter(&paints);
    // Let the notifiers' first reports settle.
    ASSERT_TRUE(waitFor([&] { return g.pendingAutoUpdates() == 0; }));
    QCoreApplication::processEvents();
    const int settled = paints.count;

    // Thirty changes of channels 1 … 7 (channel 0 is the grid's own observed address) reported
    // by their notifiers before the event loop runs again.
    for (int i = 0; i < 30; ++i) {
        const int ch = 1 + i % 7;
        setDca(ch, i + 1);
        notifiers[ch]->process(nullptr, TMemProxyBasic::kRefresh, 0);
    }
    EXPECT_EQ(paints.count, settled);
    EXPECT_EQ(g.pendingAutoUpdates(), 30);
    ASSERT_TRUE(waitFor([&] { return g.pendingAutoUpdates() == 0; }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, settled + 1);
    g.removeEventFilter(&paints);
}

TEST_F(GridBinding, ANotifierReportFromTheWorkerRepaintsTheGrid)
{
    CGrid g;
    g.setAutoUpdates(true);
    bind(g, "00kInputDCA/kDCAAssign", 8, 8);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ASSERT_TRUE(waitFor([&] { return g.pendingAutoUpdates() == 0; }));
    QCoreApplication::processEvents();
    PaintCounter paints;
    g.installEventFilter(&paints);
    const int before = paints.count;
    setDca(5, 1);
    ASSERT_TRUE(waitFor([&] { return paints.count > before; }));
    g.removeEventFilter(&paints);
    EXPECT_TRUE(g.valueAt(0, 5));
}
