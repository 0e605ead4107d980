// Value texts, text lists and typed-in numbers through the console memory API, with the variants the
// mixer memory selects, and the texts and images of effect parameter values.
#include "apifixture.h"

#include "console/engine/librarymapnames_p.h"
#include "console/procs/cfxdisplay.h"
#include "console/procs/fxpositions.h"

#include <QtGui/QPixmap>

#include <climits>
#include <limits>

using namespace apitest;
namespace Lib = NS_LibMap;
namespace Fx = NS_LibMap::P_kEffect;

namespace {

// The same code point the value tables' replaceInfinity writes; single texts from the display API
// show infinity with it.
const QChar kInfinity(0x20AC);

class ValueTexts : public ApiFixture
{
protected:
    // Writes the sampling-frequency index into the backup element with kPreviewCurrent, then reads
    // it back through the API, so the following text queries see the new rate. Index 0-3 picks the
    // time-table variant.
    void setFs(int index)
    {
        element(Lib::kBackupCurrentFs)
            ->SetIndParamCore(0, Lib::P_kBackupCurrentFs::kCurrentFs, index, kPreviewCurrent);
        ASSERT_EQ(api().MAPI_getIndParam(Lib::kBackupCurrentFs, Lib::P_kBackupCurrentFs::kCurrentFs, 0, false), index);
    }
    void setPairMode(int on)
    {
        // The same write and read-back for pair mode, which picks the pairing variant (1) or the
        // plain one (0).
        element(Lib::kSetupPairMode)->SetIndParamCore(0, Lib::P_kSetupPairMode::kPairMode, on, kPreviewCurrent);
        ASSERT_EQ(api().MAPI_getIndParam(Lib::kSetupPairMode, Lib::P_kSetupPairMode::kPairMode, 0, false), on);
    }
    // The text of a value of an ordinary (non-effect) parameter.
    QString shown(int tableId, int value, HRes *status = nullptr)
    {
        // Preset, so that a call which leaves the text alone shows "<untouched>" rather than an
        // empty string.
        QString text = QStringLiteral("<untouched>");
        // Unit 0, no image and the input fader as element keep the call on the table path rather
        // than the effect path.
        const HRes r = api().MAPI_getDisplayStringForValue(0, tableId, &text, nullptr, value, 0, Lib::kInputFader, 0);
        if (status)
            *status = r;
        return text;
    }
};

// ---- Texts of values

struct ShownCase
{
    int id;
    int value;
    QString text;
    // status is the expected HRes. null says whether the text must be a null QString, which an
    // equality check alone cannot tell from an empty one.
    HRes status;
    bool null; // the text past a table's end is a null text
};

void PrintTo(const ShownCase &c, std::ostream *os) { *os << "id " << c.id << " value " << c.value; }

QString withInfinity(const char *before, const char *after)
{
    // Builds an expected text with the infinity sign between two Latin-1 parts.
    return QString::fromLatin1(before) + kInfinity + QString::fromLatin1(after);
}

class ShownTexts : public ValueTexts, public ::testing::WithParamInterface<ShownCase>
{
};

TEST_P(ShownTexts, AreTheTablesTextsWithInfinityShownAsItsSign)
{
    const ShownCase c = GetParam();
    HRes status = 0;
    const QString text = shown(c.id, c.value, &status);
    EXPECT_EQ(text, c.text);
    // Checked on its own because a null QString and an empty one compare equal.
    EXPECT_EQ(text.isNull(), c.null);
    EXPECT_EQ(status, c.status);
}

// Values past either end of table 3, including -1 and 1024, give a null text with S_OK, while
// entry 45 of table 9 is an empty but non-null text. Unlike the raw tables, texts given through
// this call have "Inf" replaced by the sign, as entry 0 of table 3 and entry 15 of table 6 show.
INSTANTIATE_TEST_SUITE_P(
    Values, ShownTexts,
    ::testing::Values(ShownCase{3, 0, withInfinity("-", "dB"), S_OK, false},
                      ShownCase{3, 1023, QStringLiteral("10.00dB"), S_OK, false},
                      ShownCase{3, 1024, QString(), S_OK, true}, ShownCase{3, -1, QString(), S_OK, true},
                      ShownCase{3, INT_MIN, QString(), S_OK, true}, ShownCase{3, INT_MAX, QString(), S_OK, true},
                      ShownCase{6, 15, withInfinity("", ":1"), S_OK, false},
                      ShownCase{31, 1, withInfinity("-", "dB"), S_OK, false},
                      ShownCase{9, 45, QStringLiteral(""), S_OK, false},
                      ShownCase{-9, -70, withInfinity("-", "dB"), S_OK, false},
                      ShownCase{-9, -12, QStringLiteral("-12dB"), S_OK, false},
                      ShownCase{-8, 0, QStringLiteral("0dB"), S_OK, false},
                      ShownCase{-8, 35, QStringLiteral("+3dB"), S_OK, false},
                      ShownCase{-8, -35, QStringLiteral("-3dB"), S_OK, false},
                      ShownCase{-3, 10, QStringLiteral("+0dB"), S_OK, false},
                      ShownCase{-3, 12, QStringLiteral("-2dB"), S_OK, false},
                      ShownCase{-6, 125, QStringLiteral("1.25ms"), S_OK, false},
                      ShownCase{-4, -123, QStringLiteral("-12.3dB"), S_OK, false},
                      // Ids without a table show the number and say so.
                      ShownCase{11, 5, QStringLiteral("5"), E_INVALIDARG, false},
                      ShownCase{-11, -7, QStringLiteral("-7"), E_INVALIDARG, false},
                      ShownCase{4096, 3, QStringLiteral("3"), E_INVALIDARG, false}));

TEST_F(ValueTexts, WithoutATextPointerNothingIsWritten)
{
    // Without a text pointer the call still answers S_OK: for a table id, for id 11 (which gives
    // E_INVALIDARG when a text is asked for) and for a direct format id.
    EXPECT_EQ(api().MAPI_getDisplayStringForValue(0, 3, nullptr, nullptr, 5, 0, Lib::kInputFader, 0), S_OK);
    EXPECT_EQ(api().MAPI_getDisplayStringForValue(0, 11, nullptr, nullptr, 5, 0, Lib::kInputFader, 0), S_OK);
    EXPECT_EQ(api().MAPI_getDisplayStringForValue(0, -8, nullptr, nullptr, 5, 0, Lib::kInputFader, 0), S_OK);
}

// ---- Variants chosen by the mixer memory

TEST_F(ValueTexts, SamplingFrequencyChoosesTheTimeTableVariant)
{
    struct Case
    {
        int fs;
        const char *lastShort;
        const char *firstLong;
    };
    // fs 0 to 3 read the variants at rising rates, so the last short time shrinks from "2.13 s" to
    // "980ms" and the first long time from 6ms to 3ms.
    for (const Case &c : {Case{0, "2.13 s", "6ms"}, Case{1, "1.96 s", "5ms"}, Case{2, "1.07 s", "3ms"},
                          Case{3, "980ms", "3ms"}}) {
        setFs(c.fs);
        EXPECT_EQ(shown(4, 215), QString::fromLatin1(c.lastShort)) << c.fs;
        EXPECT_EQ(shown(5, 0), QString::fromLatin1(c.firstLong)) << c.fs;
        QStringList list;
        // The text list follows the same variant as single texts and keeps all 216 entries at
        // every rate.
        ASSERT_EQ(api().MAPI_stringList(4, &list), S_OK);
        ASSERT_EQ(list.size(), 216);
        EXPECT_EQ(list.last(), QString::fromLatin1(c.lastShort)) << c.fs;
    }
    // Tables without variants are the same at every rate.
    setFs(3);
    // Table 3 has no variants, so entry 1023 reads the same at fs 3 as at any other rate.
    EXPECT_EQ(shown(3, 1023), QStringLiteral("10.00dB"));
}

TEST_F(ValueTexts, PairModeChoosesThePairingVariant)
{
    setFs(3); // the sampling frequency plays no part in the pairing tables
    setPairMode(1);
    // With pairing on, entry 1 of table 23 is channel 25 and entry 2 is channel 2, as in the raw
    // pairing variant.
    EXPECT_EQ(shown(23, 1), QStringLiteral("CH 25"));
    EXPECT_EQ(shown(23, 2), QStringLiteral("CH 2"));
    EXPECT_EQ(shown(16, 26), QStringLiteral("INS CH25"));
    EXPECT_EQ(shown(15, 2), QStringLiteral("AD2")); // ports are never reordered
    QStringList list;
    ASSERT_EQ(api().MAPI_stringList(23, &list), S_OK);
    ASSERT_EQ(list.size(), 100);
    EXPECT_EQ(list.at(1), QStringLiteral("CH 25"));

    // Turning pairing off brings back the plain variant for both single texts and lists.
    setPairMode(0);
    EXPECT_EQ(shown(23, 1), QStringLiteral("CH 2"));
    EXPECT_EQ(shown(16, 26), QStringLiteral("INS CH2"));
    ASSERT_EQ(api().MAPI_stringList(23, &list), S_OK);
    EXPECT_EQ(list.at(1), QStringLiteral("CH 2"));
}

// ---- Text lists

TEST_F(ValueTexts, StringListHoldsEveryTextOfTheTable)
{
    // Preset with a stale entry, so the size checks show the list is replaced, not appended to.
    QStringList list{QStringLiteral("stale")};
    ASSERT_EQ(api().MAPI_stringList(20, &list), S_OK);
    ASSERT_EQ(list.size(), 260);
    EXPECT_EQ(list.first(), QStringLiteral("00"));
    EXPECT_EQ(list.last(), QStringLiteral("END"));

    ASSERT_EQ(api().MAPI_stringList(9, &list), S_OK);
    ASSERT_EQ(list.size(), 48); // the seven empty texts included
    EXPECT_EQ(list.at(40), QStringLiteral("0.10"));
    EXPECT_TRUE(list.at(47).isEmpty());

    // The table's own texts: no infinity sign in a list.
    ASSERT_EQ(api().MAPI_stringList(3, &list), S_OK);
    EXPECT_EQ(list.first(), QStringLiteral("-InfdB"));
}

TEST_F(ValueTexts, StringListRefusesANullListAndIdsWithoutATable)
{
    EXPECT_EQ(api().MAPI_stringList(20, nullptr), E_INVALIDARG);
    QStringList list{QStringLiteral("stale")};
    // A refused id also empties the list, so no stale entry is left behind.
    EXPECT_EQ(api().MAPI_stringList(11, &list), E_INVALIDARG);
    EXPECT_TRUE(list.isEmpty());
    // Direct format ids have no text list.
    EXPECT_EQ(api().MAPI_stringList(-8, &list), E_INVALIDARG);
}

// ---- Typed-in numbers through the API

TEST_F(ValueTexts, TypedInNumbersGiveTheirValues)
{
    struct Case
    {
        int id;
        float number;
        int value;
    };
    // MAPI_getIndFloatParam is expected to match valueForNumber with selector 0: INT_MIN for NaN
    // where no float table exists, and the entry nearest 0 where one does.
    for (const Case &c : {Case{10, 1010.0f, 72}, Case{10, 1030.0f, 73}, Case{9, 0.93f, 21}, Case{3, -200.0f, 0},
                          Case{3, 20.0f, 1023}, Case{-6, 1.25f, 125}, Case{-4, -12.3f, -123}, Case{-3, 12.0f, -2},
                          Case{11, std::numeric_limits<float>::quiet_NaN(), INT_MIN},
                          Case{3, std::numeric_limits<float>::quiet_NaN(), 823},
                          Case{30, std::numeric_limits<float>::quiet_NaN(), 37}})
        EXPECT_EQ(api().MAPI_getIndFloatParam(c.id, c.number, 0), c.value) << c.id << " " << c.number;
}

// ---- Effect parameter values

constexpr int kModDelay = 9;  // offset 10 a delay note, offset 11 a modulation note
constexpr int kComp418 = 50;  // offset 5 a ratio whose top entry is infinity
constexpr int kFreeze = 41;   // offset 5 shown at position 5 and, as a sample count, at 13
constexpr int kMonoDelay = 7; // its tempo at position 66

short fxParam(int offset)
{
    // Effect parameter codes run on from kEffectParam1. The sum is narrowed to short because the
    // API takes the code as a short.
    return short(Fx::kEffectParam1 + offset);
}

class EffectValueTexts : public ValueTexts
{
protected:
    // The effect element; the first argument of its SetIndParamCore selects the unit.
    CElement *fx() { return element(Lib::kEffect); }
    void setType(int unit, int type)
    {
        fx()->SetIndParamCore(std::uint32_t(unit), Fx::kEffectType, type, kPreviewCurrent);
    }
    void setParam(int unit, short p, int v) { fx()->SetIndParamCore(std::uint32_t(unit), p, v, kPreviewCurrent); }
    HRes effectText(int unit, short p, int value, QString *text, QPixmap *image = nullptr, int tableId = 0)
    {
        // Passes the unit first and the parameter code last. Table id 4096 asks for the second
        // display position of the address, and any other id for the first.
        return api().MAPI_getDisplayStringForValue(short(unit), tableId, text, image, value, 0, Lib::kEffect, p);
    }
};

TEST_F(EffectValueTexts, NoteValuesAreShownAsImagesOfTheirBank)
{
    const int unit = 3;
    setType(unit, kModDelay);
    struct Case
    {
        int offset;
        int value;
        const char *name;
    };
    // The three digits of the file name are the value itself for a delay note (offset 10) and the
    // value plus 100 for a modulation note (offset 11). So 5 gives 005 and 105, and 0 gives 100.
    for (const Case &c : {Case{11, 5, "kalo_105.png"}, Case{10, 5, "kalo_005.png"}, Case{11, 0, "kalo_100.png"},
                          Case{10, 14, "kalo_014.png"}}) {
        QString text;
        QPixmap image;
        EXPECT_EQ(effectText(unit, fxParam(c.offset), c.value, &text, &image), S_OK);
        EXPECT_EQ(text, QString::fromLatin1(c.name)) << c.offset << " " << c.value;
        // Without an image pointer only the name is given.
        EXPECT_EQ(effectText(unit, fxParam(c.offset), c.value, &text), S_OK);
        EXPECT_EQ(text, QString::fromLatin1(c.name));
    }
}

TEST_F(EffectValueTexts, InfinityCodeOfTheEffectDisplayIsShownAsItsSign)
{
    const int unit = 1;
    setType(unit, kComp418);
    // The parameter is stored with the same value before its text is asked for.
    setParam(unit, fxParam(5), 15);
    QString text;
    EXPECT_EQ(effectText(unit, fxParam(5), 15, &text), S_OK);
    EXPECT_EQ(text, withInfinity("", ":1"));
    // The display's raw infinity code 0x10 must not remain in the text.
    EXPECT_FALSE(text.contains(QChar(0x10)));

    setParam(unit, fxParam(5), 5);
    EXPECT_EQ(effectText(unit, fxParam(5), 5, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("2:1")); // the display's text with its white space simplified
}

TEST_F(EffectValueTexts, TableId4096AsksForTheAddresssSecondPosition)
{
    const int unit = 2;
    setType(unit, kFreeze);
    setParam(unit, fxParam(5), 3);
    // The display's own texts at the two positions that show the address.
    auto displayed = [&](int position) {
        NS_Effect::FX_PRMINFO info;
        // Bit 0 of GetParam's result must be set for a filled answer; the text is simplified the
        // same way the API simplifies it.
        EXPECT_EQ(console().effects()->GetParam(unit, position, &info, NS_Effect::kReqData) & 1, 1);
        return QString::fromLatin1(info.data).simplified();
    };
    const QString first = displayed(5);
    const QString second = displayed(13);
    // The two positions must show different texts, or the checks below could not tell which
    // position was read.
    ASSERT_NE(first, second);
    QString text;
    EXPECT_EQ(effectText(unit, fxParam(5), 3, &text), S_OK);
    EXPECT_EQ(text, first);
    EXPECT_EQ(effectText(unit, fxParam(5), 3, &text, nullptr, 4096), S_OK);
    EXPECT_EQ(text, second);
}

TEST_F(EffectValueTexts, TempoIsShownWithItsUnit)
{
    const int unit = 4;
    setType(unit, kMonoDelay);
    setParam(unit, Fx::kEffectBPM, 120);
    NS_Effect::FX_PRMINFO info;
    // Position 66 holds the tempo for this effect type.
    ASSERT_EQ(console().effects()->GetParam(unit, 66, &info, NS_Effect::kReqData) & 1, 1);
    QString text;
    EXPECT_EQ(effectText(unit, Fx::kEffectBPM, 120, &text), S_OK);
    // The API text is the display's tempo text with " BPM" appended.
    EXPECT_EQ(text, QString::fromLatin1(info.data).simplified() + QStringLiteral(" BPM"));
    EXPECT_TRUE(text.contains(QLatin1String("120"))) << text.toStdString();
}

TEST_F(EffectValueTexts, AddressesWithoutADisplayPositionGiveANullText)
{
    setType(0, kModDelay);
    QString text = QStringLiteral("stale");
    // A unit outside 0-7 has no effect type.
    EXPECT_EQ(effectText(9, fxParam(11), 5, &text), S_OK);
    EXPECT_TRUE(text.isNull());
    text = QStringLiteral("stale");
    EXPECT_EQ(effectText(-1, fxParam(11), 5, &text), S_OK);
    EXPECT_TRUE(text.isNull());
    // A parameter past the type's parameters.
    text = QStringLiteral("stale");
    EXPECT_EQ(effectText(0, fxParam(31), 5, &text), S_OK);
    EXPECT_TRUE(text.isNull());
    // No text pointer: answered without a crash.
    EXPECT_EQ(effectText(0, fxParam(11), 5, nullptr), S_OK);
}

TEST_F(EffectValueTexts, EffectValueTextOfAPositionWithoutAParameterIsTheInfinitySign)
{
    setType(0, kModDelay);
    QString text;
    // Unit outside 0-7 and a position the display does not serve.
    EXPECT_EQ(console().getDisplayStringForEffectValue(12, 0, &text, nullptr, 0), S_OK);
    EXPECT_EQ(text, QString(kInfinity));
    EXPECT_EQ(console().getDisplayStringForEffectValue(0, 200, &text, nullptr, 0), S_OK);
    EXPECT_EQ(text, QString(kInfinity));
    // Without a text pointer the same call still returns S_OK.
    EXPECT_EQ(console().getDisplayStringForEffectValue(0, 200, nullptr, nullptr, 0), S_OK);
}

} // namespace
