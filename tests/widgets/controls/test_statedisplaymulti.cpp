// The multi-lamp display: which bit each lamp shows, the sign bit for bit numbers of 32 and more, lamp groups, refreshes and sharing.
#include "controlfixture.h"

#include "widgets/controls/cstatedisplaymulti.h"
#include "widgets/controls/tcacheserver.h"

#include <QtCore/QBuffer>

#include <set>
#include <vector>

using namespace controltest;

namespace {

// Own parameter and four extras, all on the display's input channel.
const char *const kOwnAddress = "FEkInputDCA/kDCAAssign"; // 8 bits
const char *const kExtras =
    "FEkInputMute/kMuteAssign;40FEkInputPhase/kPhase;40FEkInputOn/kChannelOn;40FEkInputAttenuator/kAtt";
constexpr short kChannel = 7;
// Width of every lamp image and so of the display; litLamps samples column 1, which lies inside it
// for any lit or dark band.
constexpr int kWidth = 6;
const QColor kLit(Qt::green);
const QColor kDark(Qt::black);

// Lit and dark images differ only in colour, so one sampled pixel per band tells whether a lamp is
// on.
QPixmap filled(int height, const QColor &colour)
{
    QPixmap pixmap(kWidth, height);
    pixmap.fill(colour);
    return pixmap;
}

class CacheWindow : public QWidget, public TCacheServer
{
};

// Shared helpers: build a display on the test channel, bind its window, set each of the five
// parameters and read back which lamps are drawn lit.
class Lamps : public ControlFixture
{
protected:
    // A display of `total` lamps, `band` pixels each, bound to the test channel.
    CStateDisplayMulti *makeDisplay(QWidget &window, int total, int band, int imageHeight = 0)
    {
        auto *display = new CStateDisplayMulti(&window, "lamps");
        // Both images are one column of bands stacked top to bottom; a zero imageHeight means
        // total times band, e.g. 18 lamps of 4 pixels give 72 rows.
        display->setImgOnList(filled(imageHeight ? imageHeight : total * band, kLit));
        display->setImgOffList(filled(imageHeight ? imageHeight : total * band, kDark));
        display->setTtlNumber(total);
        display->setNamedAddress(QString::fromLatin1(kOwnAddress));
        // The extras string sets the four extra slots in order mute, phase, on, attenuator, so the
        // tests call them extras 0 to 3.
        display->setXtraInfo(QString::fromLatin1(kExtras));
        return display;
    }
    void bind(QWidget &window)
    {
        // Assigning the window to kChannel is what lets the display read its parameters, so tests
        // call bind only after makeDisplay has configured the display.
        ASSERT_EQ(api().MAPI_assignServer(&window, kChannel), S_OK);
        window.show();
    }
    void setOwn(int v) { ASSERT_EQ(set(Lib::kInputDCA, Lib::P_kInputDCA::kDCAAssign, kChannel, v), S_OK); }
    void setMute(int v) { ASSERT_EQ(set(Lib::kInputMute, Lib::P_kInputMute::kMuteAssign, kChannel, v), S_OK); }
    void setPhase(int v) { ASSERT_EQ(set(Lib::kInputPhase, Lib::P_kInputPhase::kPhase, kChannel, v), S_OK); }
    void setOn(int v) { ASSERT_EQ(set(Lib::kInputOn, Lib::P_kInputOn::kChannelOn, kChannel, v), S_OK); }
    void setAtt(int v) { ASSERT_EQ(set(Lib::kInputAttenuator, Lib::P_kInputAttenuator::kAtt, kChannel, v), S_OK); }
    // The lamps lit on the widget's drawn face, read in the middle of each band.
    static std::set<int> litLamps(CStateDisplayMulti &display, int total, int band)
    {
        // Each lamp is sampled at the middle row of its band, e.g. with band 4, lamp 15 is read at
        // row 62.
        const QImage face = display.grab().toImage();
        std::set<int> lit;
        for (int i = 0; i < total; ++i)
            if (face.pixelColor(1, i * band + band / 2) == kLit)
                lit.insert(i);
        return lit;
    }
};

// --- which bit each lamp shows ----------------------------------------------------------------------

struct LampCase
{
    const char *name;
    int total;
    // Raw values written to the own parameter and the four extras before the display is built.
    int own, mute, phase, on, att;
    // Indexes of the lamps expected lit; converted to a set, so order does not matter.
    std::vector<int> lit;
};

// Lets gtest print a case by its name alone in failure messages.
void PrintTo(const LampCase &c, std::ostream *os) { *os << c.name; }

class LampBits : public Lamps, public ::testing::WithParamInterface<LampCase>
{
};

TEST_P(LampBits, LitLampsFollowTheirBits)
{
    const LampCase &c = GetParam();
    constexpr int band = 4;
    setOwn(c.own);
    setMute(c.mute);
    setPhase(c.phase);
    setOn(c.on);
    setAtt(c.att);
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, c.total, band);
    bind(window);
    // The widget takes the image width and stacks one band per lamp.
    EXPECT_EQ(display->size(), QSize(kWidth, c.total * band));
    EXPECT_EQ(litLamps(*display, c.total, band), std::set<int>(c.lit.begin(), c.lit.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LampBits,
    ::testing::Values(
        // 18 lamps start at bit 0: own 0x05 → 0 and 2, extra 0 0x80 → 15, extras 1 and 2 → 16, 17.
        LampCase{"Eighteen", 18, 0x05, 0x80, 1, 1, 0, {0, 2, 15, 16, 17}},
        LampCase{"EighteenDark", 18, 0, 0, 0, 0, 0, {}},
        // Any other count starts at bit 6: own 0xC0 → 0, 1; extra 0 bits 0 … 3 → 2 … 5.
        LampCase{"TwelveFromBit6", 12, 0xC0, 0x0F, 0, 0, 0, {0, 1, 2, 3, 4, 5}},
        LampCase{"TwelveLowOwnBitsUnseen", 12, 0x3F, 0x00, 1, 1, 0, {10, 11}}),
    [](const auto &info) { return std::string(info.param.name); });

// Lamps 12 … 59 of a 60-lamp display show bits 0 … 47 of extra 3: from lamp 44 on, its sign bit.
struct SignCase
{
    const char *name;
    const char *extras;
    short element;
    short param;
    int value;
    // Chosen from the stored value, not from the written one, which the assertions below check.
    bool negative; // the value kept in memory is negative (else odd and positive)
};

void PrintTo(const SignCase &c, std::ostream *os) { *os << c.name; }

class LampSignBit : public Lamps, public ::testing::WithParamInterface<SignCase>
{
};

TEST_P(LampSignBit, BitNumbersFrom32ShowTheSignBit)
{
    const SignCase &c = GetParam();
    constexpr int band = 2;
    constexpr int total = 60;
    setOn(0);
    ASSERT_EQ(set(c.element, c.param, kChannel, c.value), S_OK);
    // Expected lamps are computed from the value as stored, because the stored value may differ
    // from the one written.
    const int kept = value(c.element, c.param, kChannel);
    // The cases only tell the sign bit from a shift by the count modulo 32 with such values.
    if (c.negative)
        ASSERT_TRUE(kept < 0 && (kept & 1) == 0) << kept;
    else
        ASSERT_TRUE(kept > 0 && (kept & 1) == 1) << kept;
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, total, band);
    display->setXtraInfo(QString::fromLatin1(c.extras));
    bind(window);
    std::set<int> expected;
    for (int lamp = 12; lamp < total; ++lamp) {
        // Lamp 12 of a display starting at bit 6 is global bit 18, the first bit of extra 3 after
        // the 8 own, 8 mute, 1 phase and 1 on bits; lamp 44 thus maps to bit 32.
        const int bit = lamp + 6 - 18;
        // Below bit 32 the lamp shows the shifted bit; from 32 on it shows only whether the stored
        // value is negative.
        if (bit < 32 ? ((kept >> bit) & 1) != 0 : kept < 0)
            expected.insert(lamp);
    }
    EXPECT_EQ(litLamps(*display, total, band), expected);
    // Lamp 44 is the first lamp at bit 32, so it is lit exactly when the stored value is negative.
    EXPECT_EQ(expected.count(44), c.negative ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LampSignBit,
    ::testing::Values(SignCase{"NegativeValueLightsEveryLampFromBit32",
                               "FEkInputMute/kMuteAssign;40FEkInputPhase/kPhase;40FEkInputOn/kChannelOn;"
                               "40FEkInputAttenuator/kAtt",
                               Lib::kInputAttenuator, Lib::P_kInputAttenuator::kAtt, -260, true},
                      SignCase{"OddPositiveValueLightsNoneFromBit32",
                               "FEkInputMute/kMuteAssign;40FEkInputPhase/kPhase;40FEkInputOn/kChannelOn;"
                               "40FEkInputDelay/kDelayTime",
                               Lib::kInputDelay, Lib::P_kInputDelay::kDelayTime, 101, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LampBit, BitNumbersFrom32GiveTheSignBit)
{
    // 5 is binary 101, so bits 0 and 2 are set and bit 1 is clear.
    EXPECT_EQ(CStateDisplayMulti::bitOf(5, 0), 1);
    EXPECT_EQ(CStateDisplayMulti::bitOf(5, 1), 0);
    EXPECT_EQ(CStateDisplayMulti::bitOf(5, 2), 1);
    EXPECT_EQ(CStateDisplayMulti::bitOf(-259, 31), 1);
    EXPECT_EQ(CStateDisplayMulti::bitOf(-259, 32), 1);
    EXPECT_EQ(CStateDisplayMulti::bitOf(-259, 1946), 1);
    EXPECT_EQ(CStateDisplayMulti::bitOf(101, 32), 0); // 101 >> (32 mod 32) would say 1
    EXPECT_EQ(CStateDisplayMulti::bitOf(101, 64), 0);
    // A negative bit number yields 0 even for a value with every bit set.
    EXPECT_EQ(CStateDisplayMulti::bitOf(-1, -1), 0);
}

TEST_F(Lamps, ExtrasThatDoNotExistAndPositionsBeyondTheTableAreDark)
{
    setOwn(0xFF);
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, 12, 4);
    display->setXtraInfo(QString()); // no extras
    bind(window);
    // Own 0xFF still lights only lamps 0 and 1, since a display of 12 lamps starts at bit 6.
    EXPECT_EQ(litLamps(*display, 12, 4), (std::set<int>{0, 1}));
    short e = 0, p = 0;
    int bit = 0;
    // One lamp past kLastBitPosition for a display starting at bit 6 has no source.
    EXPECT_FALSE(display->lampSource(CStateDisplayMulti::kLastBitPosition - 6 + 1, &e, &p, &bit));
    // With no extras, lamp 2 would map to extra 0, which is absent, so lampSource reports false.
    EXPECT_FALSE(display->lampSource(2, &e, &p, &bit)); // extra 0 does not exist
}

// --- groups -----------------------------------------------------------------------------------------

struct GroupCase
{
    const char *name;
    const char *groups;
    const char *starts;
    // Top row of each lamp's 10-row band on the 80-row face.
    std::vector<int> tops; // of lamps 0 … 5
};

void PrintTo(const GroupCase &c, std::ostream *os) { *os << c.name; }

class LampGroups : public Lamps, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(LampGroups, LampsFollowTheirPredecessorUnlessTheyStartAGroup)
{
    const GroupCase &c = GetParam();
    setOwn(0xC0); // lamps 0, 1
    setMute(0x0F); // lamps 2 … 5: all six lit
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, 6, 10, 80);
    // Each lamp is 10 rows tall, while the face stays 80 rows, leaving room for gaps between
    // groups.
    display->setImageHeight(10);
    display->setItemGroups(QString::fromLatin1(c.groups));
    // Groups lists the lamps that start a group and starts their top rows; other lamps sit
    // directly below their predecessor, e.g. groups 0;4 with starts 0;50 put lamps 0 to 3 at 0 to
    // 30 and lamps 4 and 5 at 50 and 60.
    display->setItemStarts(QString::fromLatin1(c.starts));
    bind(window);
    std::set<int> litRows;
    for (int top : c.tops)
        for (int y = top; y < top + 10; ++y)
            litRows.insert(y);
    const QImage face = display->grab().toImage();
    // Every row is checked, so the rows in a gap, such as 40 to 49, must also be dark.
    for (int y = 0; y < 80; ++y)
        EXPECT_EQ(face.pixelColor(1, y) == kLit, litRows.count(y) == 1) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LampGroups,
    ::testing::Values(GroupCase{"GroupAt4StartsAt50", "0;4", "0;50", {0, 10, 20, 30, 50, 60}},
                      GroupCase{"DifferentCountsMakeNoGroups", "4", "0;50", {0, 10, 20, 30, 40, 50}},
                      GroupCase{"EmptyPartsDropped", ";0;;4;", "0;;50", {0, 10, 20, 30, 50, 60}},
                      GroupCase{"ALampGivenTwiceKeepsItsFirstHeight", "0;2;2", "0;40;5", {0, 10, 40, 50, 60, 70}},
                      GroupCase{"NonNumericPartsCountAs0", "x;3", "7;45", {7, 17, 27, 45, 55, 65}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- refreshes --------------------------------------------------------------------------------------

TEST_F(Lamps, AChangeOfAnyOfItsParametersReachesTheDisplay)
{
    // On is cleared so that lamp 17 starts dark.
    setOn(0);
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, 18, 4);
    bind(window);
    EXPECT_TRUE(litLamps(*display, 18, 4).empty());
    setMute(0x80); // extra 0: its observer was registered on the display's channel
    // The test polls until the change reaches the drawn face rather than checking it once.
    ASSERT_TRUE(waitFor([&] { return litLamps(*display, 18, 4) == std::set<int>{15}; }));
    setOn(1);
    ASSERT_TRUE(waitFor([&] { return litLamps(*display, 18, 4) == std::set<int>{15, 17}; }));
    setOwn(0x01);
    ASSERT_TRUE(waitFor([&] { return litLamps(*display, 18, 4) == std::set<int>{0, 15, 17}; }));
}

TEST_F(Lamps, ACopyChangesNothingAndWritesNothing)
{
    setOn(0);
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, 18, 4);
    bind(window);
    // A quiet change: no observer hears of it.
    api().MAPI_setIndParam(Lib::kInputDCA, Lib::P_kInputDCA::kDCAAssign, kChannel, 0x04, 0, IMemAPI::kPostNone);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    // A copy is given a pointer to the stream; the buffer stays empty and the face is not redrawn.
    display->process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_TRUE(litLamps(*display, 18, 4).empty());
    display->process(nullptr, TMemProxyBasic::kRefresh, 0);
    // Only a refresh re-reads the quiet value: 0x04 is bit 2, hence lamp 2.
    EXPECT_EQ(litLamps(*display, 18, 4), std::set<int>{2});
    // The default kind only shows again: nothing is ever written.
    display->process(nullptr, TMemProxyBasic::kDefault, 0);
    EXPECT_EQ(value(Lib::kInputDCA, Lib::P_kInputDCA::kDCAAssign, kChannel), 0x04);
}

TEST_F(Lamps, ImagesOfDifferentSizesLeaveTheFaceAsItWas)
{
    setOwn(0x01);
    QWidget window;
    CStateDisplayMulti *display = makeDisplay(window, 18, 4);
    bind(window);
    const QImage before = display->face().toImage();
    // The lit image is now one row taller than the dark one, so the refresh below must not change
    // the face even though own gains bit 1.
    display->setImgOnList(filled(18 * 4 + 1, kLit));
    setOwn(0x03);
    display->process(nullptr, TMemProxyBasic::kRefresh, 0);
    EXPECT_EQ(display->face().toImage(), before);
}

// --- sharing ----------------------------------------------------------------------------------------

TEST_F(Lamps, DisplaysOfOneNameInACachedWindowShareTheFirstRecord)
{
    // A window that is also a cache server lets displays of the same name share one record.
    CacheWindow window;
    CStateDisplayMulti *first = makeDisplay(window, 18, 4);
    auto *second = new CStateDisplayMulti(&window, "lamps"); // nothing set: takes the first's record
    second->setNamedAddress(QString::fromLatin1(kOwnAddress));
    first->ensurePolished();
    // Polishing is what makes the second display adopt the first one's record, including its total
    // of 18 lamps.
    second->ensurePolished();
    EXPECT_TRUE(second->isRecordShared());
    EXPECT_EQ(&first->record(), &second->record());
    EXPECT_EQ(second->getTtlNumber(), 18);
    setOwn(0x01);
    setOn(0);
    bind(window);
    second->process(nullptr, TMemProxyBasic::kRefresh, 0);
    // Own 0x01 lights lamp 0 and on 0 keeps lamp 17 dark, as set through the shared record.
    EXPECT_EQ(litLamps(*second, 18, 4), std::set<int>{0});
}

} // namespace
