// The composite send strip: child addresses, layers, the switch zone, dragging, fixed bars and replaced children.
#include "controlfixture.h"

#include "widgets/controls/ccompositeaux.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

// Every bar image has this size. The layout test can then expect children of exactly 100 × 6, and
// the drag test can turn a pixel offset into a fraction of the width: 50 pixels is half the range.
constexpr int kBarWidth = 100;
constexpr int kBarHeight = 6;

// Each image gets one solid colour, so a single pixel of the off-screen picture tells which of the
// composite's images was drawn there.
QPixmap barImage(const QColor &colour)
{
    QPixmap p(kBarWidth, kBarHeight);
    p.fill(colour);
    return p;
}

// Shared setup for the composite tests. build only configures the strip; no child is shown
// connected or placed until bindAndLayout has run.
class CompositeAux : public ControlFixture
{
protected:
    // Eight sends of input channel 3 to mixes 1 … 8, layers of 40 pixels below a 10-pixel header.
    void build(CCompositeAux &c, int children = 8)
    {
        c.resize(140, 200);
        c.setAddrMode(CCompositeAux::eInputs);
        c.setNumChildren(children);
        c.setThumbImage(barImage(Qt::green));
        c.setOffPostFader(barImage(Qt::darkGray));
        c.setOffPreFader(barImage(Qt::gray));
        c.setOnPreFader(barImage(Qt::blue));
        c.setHeaderHeight(10);
        // Three layers of 40 pixels under the 10-pixel header. The collapse test's expected height
        // of 90 is the header plus two of these layers.
        c.setLayerList(QStringLiteral("40;40;40"));
        // For each child, %1 is filled with its 1-based mix number, giving kMix1Level up to
        // kMix8Level for eight children.
        c.setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
    }
    void bindAndLayout(CCompositeAux &c)
    {
        // Assigning strip channel 3 binds each child to its send on that channel. ylayout then
        // places the bars, and the click and drag tests aim at the geometry it sets.
        ASSERT_EQ(api().MAPI_assignServer(&c, 3), S_OK);
        c.ylayout();
    }
    // Each mix takes three consecutive parameters: the on/off switch, the pre/post-fader position,
    // then the level. Mix 1 is kMix1Level and mix 2 is kMix1Level + 3; the switch sits 2 below the
    // level and the position 1 below.
    short levelParam(int mix) { return short(Lib::P_kInputToMix::kMix1Level + 3 * (mix - 1)); }
    // Reads back the stored level of mix `mix` on channel 3, so a test can check what a click or
    // drag actually wrote.
    int level(int mix) { return value(Lib::kInputToMix, levelParam(mix), 3); }
    // The on/off switch of the same send, two parameters below its level.
    int onOff(int mix) { return value(Lib::kInputToMix, short(levelParam(mix) - 2), 3); }
};

} // namespace

// Besides the per-child addresses, each child must carry default kind 2 and undo. After binding,
// each must report the send element, its own level parameter and channel 3.
TEST_F(CompositeAux, TheTemplateGivesEveryChildItsSend)
{
    CCompositeAux c;
    build(c);
    const QList<CAuxChild *> bars = c.auxChildren();
    ASSERT_EQ(bars.size(), 8);
    EXPECT_EQ(bars[0]->namedAddress(), QStringLiteral("FEkInputToMix/kMix1Level"));
    EXPECT_EQ(bars[7]->namedAddress(), QStringLiteral("FEkInputToMix/kMix8Level"));
    EXPECT_EQ(c.namedAddress(), QStringLiteral("FEkInputToMix/kMix1Level"));
    EXPECT_EQ(bars[0]->numDefaultKind(), 2);
    EXPECT_TRUE(bars[0]->isUndoEnable());

    bindAndLayout(c);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(bars[i]->isConnected()) << i;
        EXPECT_EQ(bars[i]->element, Lib::kInputToMix);
        EXPECT_EQ(bars[i]->param, levelParam(i + 1));
        EXPECT_EQ(bars[i]->channel, 3);
    }
    EXPECT_FALSE(c.isHidden());
}

// In matrix mode %1 takes the zero-based child index written with two digits, so child 0 gets
// 00kMixToMatrixLevel… and child 7 gets 07…. The composite reports its first child's address as
// its own.
TEST_F(CompositeAux, MatrixModeGivesTheChildrenHexadecimalChannelCodes)
{
    CCompositeAux c;
    c.setAddrMode(CCompositeAux::eMatrix);
    c.setNumChildren(8);
    c.setNamedAddress(QStringLiteral("%1kMixToMatrixLevel/@kToMatrix1Level"));
    const QList<CAuxChild *> bars = c.auxChildren();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bars[i]->namedAddress(), QStringLiteral("0%1kMixToMatrixLevel/@kToMatrix1Level").arg(i)) << i;
    EXPECT_EQ(c.namedAddress(), bars[0]->namedAddress());
}

// Visibility follows the last child's connection: the strip hides on channel 70, where no send
// exists, and shows again when rebound to 3. A composite with no address stays visible after
// binding.
TEST_F(CompositeAux, ACompositeWhoseLastChildDidNotConnectIsHidden)
{
    CCompositeAux c;
    c.setAddrMode(CCompositeAux::eInputs);
    c.setNumChildren(4);
    c.setNamedAddress(QStringLiteral("FEkInputToMix/kMix%1Level"));
    c.show();
    // Strip channel 70 lies beyond the 64 input channels: no child connects.
    ASSERT_EQ(api().MAPI_assignServer(&c, 70), S_OK);
    EXPECT_FALSE(c.auxChildren().last()->isConnected());
    EXPECT_TRUE(c.isHidden());
    ASSERT_EQ(api().MAPI_assignServer(&c, 3), S_OK);
    EXPECT_FALSE(c.isHidden());

    CCompositeAux unnamed;
    unnamed.setNumChildren(2);
    unnamed.show();
    ASSERT_EQ(api().MAPI_assignServer(&unnamed, 3), S_OK);
    EXPECT_FALSE(unnamed.isHidden());
}

// Mask 0x05 hides bars 4 to 7 and leaves the strip 90 pixels high. The first call must emit
// layerChanged eight times, each carrying the mask; setting the same mask again must emit nothing
// more.
TEST_F(CompositeAux, CollapsedLayersHideTheirChildrenAndShrinkTheStrip)
{
    CCompositeAux c;
    build(c);
    QSignalSpy changed(&c, &CCompositeAux::layerChanged);
    c.setLayerCollapsed(0x05);
    const QList<CAuxChild *> bars = c.auxChildren();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bars[i]->isHidden(), i >= 4) << i;
    EXPECT_EQ(c.height(), 10 + 40 + 40);
    ASSERT_EQ(changed.count(), 8);
    EXPECT_EQ(changed.first().first().value<quint8>(), 0x05);
    c.setLayerCollapsed(0x05);
    EXPECT_EQ(changed.count(), 8);
}

// Each setHeaderList call appends its gaps, while the property itself reads back empty, so setting
// "4;6" twice yields four gaps. A single layer entry of 30 does not count as layering; once "20"
// is added, it does.
TEST_F(CompositeAux, HeaderAndLayerListsAppendAndReadBackEmpty)
{
    CCompositeAux c;
    c.setHeaderList(QStringLiteral("4;6"));
    EXPECT_EQ(c.headerList(), QString());
    EXPECT_EQ(c.headerGaps(), QVector<int>({4, 6}));
    c.setHeaderList(QStringLiteral("4;6"));
    EXPECT_EQ(c.headerGaps(), QVector<int>({4, 6, 4, 6}));
    c.setLayerList(QStringLiteral("30"));
    EXPECT_FALSE(c.hasLayering());
    c.setLayerList(QStringLiteral("20"));
    EXPECT_TRUE(c.hasLayering());
}

// Bars start at x 10 and at y 10 + 4, the header plus the first gap, and then follow every 8
// pixels. Bar 3 is at 14 + 24 = 38, and the second gap of 6 pushes bar 4 to 14 + 32 + 6 = 52.
TEST_F(CompositeAux, TheLayoutStacksTheBarsBelowTheHeaderGaps)
{
    CCompositeAux c;
    build(c);
    c.setHeaderList(QStringLiteral("4;6"));
    c.ylayout();
    const QList<CAuxChild *> bars = c.auxChildren();
    EXPECT_EQ(bars[0]->geometry(), QRect(10, 10 + 4, kBarWidth, kBarHeight));
    EXPECT_EQ(bars[3]->geometry().top(), 14 + 3 * 8);
    EXPECT_EQ(bars[4]->geometry().top(), 14 + 4 * 8 + 6);
}

// Five pixels left of the first bar lies the switch zone. A click there turns mix 1 on, from 0 to
// 1, as exactly one undo step. That step's single record keeps the old value 0 of the switch on
// channel 3, and the level is left alone.
TEST_F(CompositeAux, AClickInTheSwitchZoneSwitchesTheSendWithOneUndoStep)
{
    CCompositeAux c;
    build(c);
    c.show();
    bindAndLayout(c);
    ASSERT_EQ(onOff(1), 0);
    const QRect bar = c.auxChildren()[0]->geometry();
    const qsizetype undoBefore = undoCount();
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(bar.left() - 5, bar.top() + 2));
    EXPECT_EQ(onOff(1), 1);
    EXPECT_EQ(undoCount(), undoBefore + 1);
    const QList<TParamInfo> records = newestUndoRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].param, levelParam(1) - 2);
    EXPECT_EQ(records[0].channel, 3);
    EXPECT_EQ(records[0].value, 0);
    EXPECT_EQ(level(1), 0); // the level is not touched

    // Released outside the zone: nothing changes.
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(bar.left() - 5, bar.top() + 2));
    // The release lands 58 pixels below the press, outside the zone, so the switch keeps 1 and no
    // undo step is added.
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(bar.left() - 5, bar.top() + 60));
    EXPECT_EQ(onOff(1), 1);
    EXPECT_EQ(undoCount(), undoBefore + 1);
}

// The press at half the bar's width already sets mix 2 to int(0.5 × max); dragging to a quarter
// then gives int(0.25 × max). One begin/end pair brackets the whole drag, and the last text must
// match the memory API's display string for the final level.
TEST_F(CompositeAux, DraggingABarSetsItsLevelAndShowsItsText)
{
    CCompositeAux c;
    build(c);
    c.show();
    bindAndLayout(c);
    QSignalSpy begin(&c, &CCompositeAux::alternativeDisplayBegin);
    QSignalSpy end(&c, &CCompositeAux::alternativeDisplayEnd);
    QSignalSpy text(&c, &CCompositeAux::textualValueChange);
    const QRect bar = c.auxChildren()[1]->geometry();
    const int max = maximum(Lib::kInputToMix, levelParam(2), 3);
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(bar.left() + kBarWidth / 2, bar.top() + 2));
    EXPECT_EQ(level(2), int((50.0f / kBarWidth) * max));
    QTest::mouseMove(&c, QPoint(bar.left() + kBarWidth / 4, bar.top() + 2));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(bar.left() + kBarWidth / 4, bar.top() + 2));
    EXPECT_EQ(level(2), int((25.0f / kBarWidth) * max));
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(end.count(), 1);
    ASSERT_GE(text.count(), 1);
    QString expected;
    api().MAPI_getDisplayStringForValue(3, 5, &expected, nullptr, level(2), 0, Lib::kInputToMix, levelParam(2));
    EXPECT_EQ(text.last().first().toString(), expected);
}

// After send 2 is turned on and pre-fader, the selector state reads 3. Fixing the bar drops it to
// 2 and shows kFixedLevel, while the stored level stays 0. A press and release on the bar must
// still write nothing.
TEST_F(CompositeAux, AFixedBarShows823WritesNothingAndReadsPostFader)
{
    CCompositeAux c;
    build(c);
    c.show();
    bindAndLayout(c);
    // Send 2 on and pre-fader.
    ASSERT_EQ(set(Lib::kInputToMix, short(levelParam(2) - 2), 3, 1), S_OK);
    ASSERT_EQ(set(Lib::kInputToMix, short(levelParam(2) - 1), 3, 1), S_OK);
    CAuxChild *bar = c.auxChildren()[1];
    bar->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(bar->getSelectorState(), 3);
    c.setFixed(true, 1);
    EXPECT_TRUE(bar->isFixed());
    EXPECT_EQ(bar->value(), CAuxChild::kFixedLevel);
    EXPECT_EQ(bar->getSelectorState(), 2);
    EXPECT_EQ(level(2), 0);
    const QRect r = bar->geometry();
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(r.left() + 10, r.top() + 2));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(r.left() + 10, r.top() + 2));
    EXPECT_EQ(level(2), 0);
    EXPECT_EQ(bar->value(), CAuxChild::kFixedLevel);
}

// Send 1 is on and post-fader at its maximum, so the bar is drawn with the thumb image and a pixel
// 5 in from its left edge is green.
TEST_F(CompositeAux, TheBarsAreDrawnIntoTheOffscreenPicture)
{
    CCompositeAux c;
    build(c);
    c.show();
    bindAndLayout(c);
    ASSERT_EQ(set(Lib::kInputToMix, levelParam(1) - 2, 3, 1), S_OK); // on, post-fader: thumbImage
    CAuxChild *bar = c.auxChildren()[0];
    bar->process(nullptr, TMemProxyBasic::kRefresh, 0);
    bar->SetValue(maximum(Lib::kInputToMix, levelParam(1), 3));
    c.forceAnUpdate();
    const QImage picture = c.picture().toImage();
    EXPECT_EQ(picture.pixelColor(bar->geometry().left() + 5, bar->geometry().top() + 2), QColor(Qt::green));
}

// A send at its lowest level draws no bar, but its thumb rests at the bar's start in the colour of
// its position: a pre-fader send reads differently from a post-fader one.
TEST_F(CompositeAux, AtTheLowestLevelTheThumbShowsPreOrPostFader)
{
    CCompositeAux c;
    build(c);
    // The thumb nails are 3 pixels wide: white for post-fader and yellow for pre-fader. The pixel
    // 1 in reads the thumb, and the one 10 in must show no white bar at the lowest level.
    QPixmap post(3, kBarHeight), pre(3, kBarHeight);
    post.fill(Qt::white);
    pre.fill(Qt::yellow);
    c.setThumbNailPostImage(post);
    c.setThumbNailPreImage(pre);
    c.show();
    bindAndLayout(c);
    CAuxChild *bar = c.auxChildren()[0];
    ASSERT_EQ(level(1), 0);
    const QPoint thumbAt = bar->geometry().topLeft() + QPoint(1, 2);
    const QPoint beyond = bar->geometry().topLeft() + QPoint(10, 2);
    bar->process(nullptr, TMemProxyBasic::kRefresh, 0);
    c.forceAnUpdate();
    EXPECT_EQ(c.picture().toImage().pixelColor(thumbAt), QColor(Qt::white));
    EXPECT_NE(c.picture().toImage().pixelColor(beyond), QColor(Qt::white)); // no bar beyond the thumb
    // Setting the position parameter to 1 makes the send pre-fader; after the refresh, the same
    // thumb pixel turns yellow.
    ASSERT_EQ(set(Lib::kInputToMix, levelParam(1) - 1, 3, 1), S_OK); // pre-fader
    bar->process(nullptr, TMemProxyBasic::kRefresh, 0);
    c.forceAnUpdate();
    EXPECT_EQ(c.picture().toImage().pixelColor(thumbAt), QColor(Qt::yellow));
}

// Children replaced by a new count are deleted: none of them is left behind.
TEST_F(CompositeAux, ANewChildCountDeletesTheChildrenItReplaces)
{
    // A QPointer turns null when its child is deleted. After shrinking from 8 to 2 children, every
    // old pointer must be null, so both remaining children are newly made. A negative count leaves
    // no children.
    CCompositeAux c;
    c.setNumChildren(8);
    QList<QPointer<CAuxChild>> old;
    for (CAuxChild *child : c.auxChildren())
        old.append(child);
    c.setNumChildren(2);
    EXPECT_EQ(c.auxChildren().size(), 2);
    EXPECT_EQ(c.numChildren(), 2);
    for (const QPointer<CAuxChild> &child : old)
        EXPECT_TRUE(child.isNull());
    c.setNumChildren(-4);
    EXPECT_EQ(c.auxChildren().size(), 0);
}
