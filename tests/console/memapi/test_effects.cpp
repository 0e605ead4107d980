// Effect parameters through the effect display, effect-unit selection and recall, effect type names.
#include "apifixture.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/librarymapnames_p.h"
#include "console/procs/cfxdisplay.h"
#include "console/procs/fxtypes.h"

using namespace apitest;
namespace Lib = NS_LibMap;
namespace Fx = NS_LibMap::P_kEffect;

namespace {

// Effect type numbers given to setType. The expectations below depend on each type's layout. For
// kMonoDelay, DELAY spans two words at position 0, FB.GAIN is at position 1, main position 3 is
// empty and BPM sits at 66.
constexpr int kMonoDelay = 7;
constexpr int kEcho = 11;
constexpr int kFreeze = 41;    // START at position 5; its second word also shows at 13 as a sample count
constexpr int kReverbHall = 0; // no BPM position
constexpr int kReelTone = 57;   // its make-up sum (offset 11) is kept in memory and shown nowhere

// Builds an address from an offset past the first effect parameter. For example, param(2) gives
// kEffectParam1 + 2, which for kMonoDelay is read through display position 1.
short param(int offset)
{
    return short(Fx::kEffectParam1 + offset);
}

// The setup helpers write the effect element straight through SetIndParamCore instead of the API
// under test. Each test sets a unit's type this way first, then reads it back through the display
// or the API.
class EffectApi : public ApiFixture
{
protected:
    CElement *fx() { return element(Lib::kEffect); }
    void setType(int unit, int type) { fx()->SetIndParamCore(std::uint32_t(unit), Fx::kEffectType, type, kPreviewCurrent); }
    void setUtility(int unit, int v) { fx()->SetIndParamCore(std::uint32_t(unit), Fx::kEffectUtility, v, kPreviewCurrent); }
    // The value and the maximum shown at a display position.
    NS_Effect::FX_PRMINFO atPosition(int unit, int pos)
    {
        NS_Effect::FX_PRMINFO info;
        // Expects the low bit of GetParam's answer to be set. The info is returned either way, so
        // a failed lookup also shows up as a wrong value in the caller.
        EXPECT_EQ(console().effects()->GetParam(unit, pos, &info, NS_Effect::kReqValue | NS_Effect::kReqMax) & 1, 1);
        return info;
    }
    int shown(int unit, int pos) { return atPosition(unit, pos).value; }
    QString nameOf(short p, int unit)
    {
        NS_Effect::FX_PRMINFO info;
        if (!console().getFxParam(&info, Lib::kEffect, p, short(unit), NS_Effect::kReqName))
            return QStringLiteral("<none>");
        return QString::fromLatin1(info.name).trimmed();
    }
    // Tests read this before and after writes to tell which calls mark the document changed.
    bool documentDirty() { return console().qobject()->DSL_documentDirty(); }
    // The extension slots, as add-ons reach them.
    IMemAPIxtnd &xt() { return *api().MAPI_xtndInterface(); }
};

// ---- Addresses and display positions

struct PositionCase
{
    int type;
    int offset;    // kEffectParam1 + offset
    int position;  // the display position the address is read and written through
    // Name expected from nameOf for this address under the chosen type.
    const char *name;
};

class EffectPositions : public EffectApi, public ::testing::WithParamInterface<PositionCase>
{
};

// Writes through three paths, each with a different fraction of the maximum (max/3, max/2, max/4).
// Each read therefore proves the latest write reached the display position, not an earlier one.
TEST_P(EffectPositions, ReadAndWriteGoThroughTheRightPosition)
{
    const PositionCase c = GetParam();
    const int unit = 2;
    const short p = param(c.offset);
    setType(unit, c.type);
    EXPECT_EQ(nameOf(p, unit), c.name);

    const int max = api().MAPI_getIndParamMax(Lib::kEffect, p, unit);
    EXPECT_EQ(max, atPosition(unit, c.position).max);
    EXPECT_EQ(api().MAPI_getIndParamMin(Lib::kEffect, p, unit), 0);
    // setType writes straight to the core, which must leave the document clean. The dirty flag
    // seen after the next write then comes from MAPI_setIndParam alone.
    EXPECT_FALSE(documentDirty());
    EXPECT_EQ(api().MAPI_setIndParam(Lib::kEffect, p, unit, max / 3, 0x1FFF, IMemAPI::kPostSend), S_OK);
    EXPECT_EQ(shown(unit, c.position), max / 3);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kEffect, p, unit, false), max / 3);
    EXPECT_TRUE(documentDirty());

    EXPECT_EQ(xt().MAPI_setIndParamAndDirty(Lib::kEffect, p, unit, max / 2, 0x1FFF), S_OK);
    EXPECT_EQ(shown(unit, c.position), max / 2);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kEffect, p, unit, false), max / 2);

    // The display's own entry points answer the same.
    NS_Effect::FX_PRMINFO info;
    ASSERT_EQ(console().setFxParam(Lib::kEffect, p, unit, max / 4, 0x1FFF), 1);
    ASSERT_EQ(console().getFxParam(&info, Lib::kEffect, p, unit, NS_Effect::kReqValue), 1);
    EXPECT_EQ(info.value, max / 4);
    EXPECT_EQ(shown(unit, c.position), max / 4);
}

// Offsets 0 and 1 of kMonoDelay both land on position 0 because DELAY takes two words. kFreeze's
// offset 6 is shown at position 13 rather than 6.
INSTANTIATE_TEST_SUITE_P(
    Types, EffectPositions,
    ::testing::Values(PositionCase{kMonoDelay, 0, 0, "DELAY"},     // first word of a two-word value
                      PositionCase{kMonoDelay, 1, 0, "DELAY"},     // its second word: same position
                      PositionCase{kMonoDelay, 2, 1, "FB.GAIN"},
                      PositionCase{kFreeze, 5, 5, "START"},         // primary position
                      PositionCase{kFreeze, 6, 13, "[SAMPLE]"}));   // the value's second position

// Offset 11 of kReelTone has no display position, so getFxParam answers 0 and leaves info.value at
// 77. The MAPI reads still answer from the element's own value, minimum, maximum and default. Both
// write paths are refused (-108 and 0), and the stored 5 stays.
TEST_F(EffectApi, AddressWithoutPositionIsTheElementsOwn)
{
    const int unit = 1;
    const short p = param(11);
    setType(unit, kReelTone);
    // Written to the core directly, so reading back 5 can only come from the element itself.
    fx()->SetIndParamCore(unit, std::uint32_t(p), 5, kPreviewCurrent);
    NS_Effect::FX_PRMINFO info;
    info.value = 77;
    ASSERT_EQ(console().getFxParam(&info, Lib::kEffect, p, unit, NS_Effect::kReqValue), 0);
    EXPECT_EQ(info.value, 77);

    EXPECT_EQ(api().MAPI_getIndParam(Lib::kEffect, p, unit, false), 5);
    EXPECT_EQ(api().MAPI_getIndParamMin(Lib::kEffect, p, unit), 0);
    EXPECT_EQ(api().MAPI_getIndParamMax(Lib::kEffect, p, unit), fx()->GetIndParamMax(std::uint32_t(p), unit));
    EXPECT_EQ(api().MAPI_getIndParamDefault(Lib::kEffect, p, unit, false), fx()->GetIndParamDefault(std::uint32_t(p)));
    EXPECT_EQ(xt().MAPI_setIndParamAndDirty(Lib::kEffect, p, unit, 6, 0x1FFF), -108);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kEffect, p, unit, false), 5);
    EXPECT_EQ(console().setFxParam(Lib::kEffect, p, unit, 6, 0x1FFF), 0);
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kEffect, p, unit, false), 5);
}

struct BadAddress
{
    int element;
    int param;
    int unit;
};

class EffectBadAddresses : public EffectApi, public ::testing::WithParamInterface<BadAddress>
{
};

TEST_P(EffectBadAddresses, FindNoPosition)
{
    const BadAddress c = GetParam();
    // Every unit from 0 to 7 gets a real type. A failure can then only come from the bad element,
    // parameter or unit in the case, not from an empty unit.
    for (int u = 0; u < 8; ++u)
        setType(u, kMonoDelay);
    NS_Effect::FX_PRMINFO info;
    EXPECT_EQ(console().getFxParam(&info, short(c.element), short(c.param), short(c.unit), NS_Effect::kReqValue), 0);
    EXPECT_EQ(console().setFxParam(short(c.element), short(c.param), short(c.unit), 5, 0x1FFF), 0);
}

// Units 8, 300 and -1 fall outside the eight units set up. Element 0, element -114 and parameter
// -1 are not effect addresses.
INSTANTIATE_TEST_SUITE_P(Validation, EffectBadAddresses,
                         ::testing::Values(BadAddress{0, Fx::kEffectParam1, 0}, BadAddress{-114, Fx::kEffectParam1, 0},
                                           BadAddress{Lib::kEffect, -1, 0}, BadAddress{Lib::kEffect, Fx::kEffectParam1, -1},
                                           BadAddress{Lib::kEffect, Fx::kEffectParam1, 8},
                                           BadAddress{Lib::kEffect, Fx::kEffectParam1, 300}));

TEST_F(EffectApi, HiddenPositions)
{
    setType(0, kMonoDelay);
    EXPECT_FALSE(console().isHiddenFxParam(0, 0));
    // Position 3 of kMonoDelay has no parameter, so it is hidden. BPM at 66 shows only for types
    // that have one, and kReverbHall does not. Units 8 and -1 are hidden whatever the position.
    EXPECT_TRUE(console().isHiddenFxParam(0, 3));  // an empty main position
    EXPECT_FALSE(console().isHiddenFxParam(0, 66)); // BPM
    setType(0, kReverbHall);
    EXPECT_TRUE(console().isHiddenFxParam(0, 66));
    EXPECT_TRUE(console().isHiddenFxParam(8, 0));
    EXPECT_TRUE(console().isHiddenFxParam(-1, 0));
}

// ---- Parameter names by display position

struct NameCase
{
    int type;
    int position;
    // The HRes the call must return.
    HRes result;
    int relation;     // 9: untouched
    // The position expected after the call. On success it is the parameter's offset from
    // kEffectParam1 (13 becomes 6 for kFreeze), except BPM, which keeps 66.
    int positionOut;
    int param;        // -1: element and param untouched
    // The value the call is expected to leave in its shown out-parameter.
    bool shown;
    const char *name;
};

class EffectParamNames : public EffectApi, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(EffectParamNames, Answer)
{
    const NameCase c = GetParam();
    const int unit = 5;
    setType(unit, c.type);
    // Every out-parameter starts at a sentinel: relation 9, name "old", element and p -7, and
    // shown the opposite of the expected value. Each check then shows whether the call wrote that
    // output.
    int relation = 9;
    int position = c.position;
    QString name = QStringLiteral("old");
    short element = -7;
    short p = -7;
    bool shown = !c.shown;
    EXPECT_EQ(xt().MAPI_getParamName(relation, position, name, element, p, unit, &shown), c.result);
    EXPECT_EQ(relation, c.relation);
    EXPECT_EQ(position, c.positionOut);
    EXPECT_EQ(name, QString::fromLatin1(c.name));
    EXPECT_EQ(shown, c.shown);
    if (c.param < 0) {
        EXPECT_EQ(element, -7);
        EXPECT_EQ(p, -7);
    } else {
        EXPECT_EQ(element, Lib::kEffect);
        EXPECT_EQ(p, c.param);
    }
}

// Relation is 1 on the first position of a two-word value, -1 on its second position (kFreeze 13)
// and 0 otherwise. Position 0x101 resolves like position 1 but comes back not shown. On failure
// the name is emptied, and an empty main position comes back as 255.
INSTANTIATE_TEST_SUITE_P(
    Positions, EffectParamNames,
    ::testing::Values(
        NameCase{kMonoDelay, 0, S_OK, 1, 0, Fx::kEffectParam1, true, "DELAY"}, // shows this and the next word
        NameCase{kMonoDelay, 1, S_OK, 0, 2, Fx::kEffectParam1 + 2, true, "FB.GAIN"},
        NameCase{kFreeze, 5, S_OK, 1, 5, Fx::kEffectParam1 + 5, true, "START"},
        NameCase{kFreeze, 13, S_OK, -1, 6, Fx::kEffectParam1 + 6, true, "[SAMPLE]"},
        NameCase{kMonoDelay, 66, S_OK, 0, 66, Fx::kEffectBPM, true, "BPM"},
        NameCase{kMonoDelay, 0x100 + 1, S_OK, 0, 2, Fx::kEffectParam1 + 2, false, "FB.GAIN"}, // low 8 bits name it
        NameCase{kMonoDelay, 3, E_FAIL, 9, 255, -1, false, ""},   // an empty main position
        NameCase{kMonoDelay, 90, E_FAIL, 9, 90, -1, false, ""},   // unknown above 63: the position stays
        NameCase{kReverbHall, 66, E_FAIL, 9, 66, -1, false, ""}));

TEST_F(EffectApi, ParamNameOfAUnitOutsideTheRackFails)
{
    int relation = 9;
    int position = 0;
    QString name;
    short element = -7;
    short p = -7;
    bool shown = true;
    // Unit 8 fails even before a type is looked up. shown and the name are cleared, but element is
    // left alone.
    EXPECT_EQ(xt().MAPI_getParamName(relation, position, name, element, p, 8, &shown), E_FAIL);
    EXPECT_EQ(element, -7);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(name.isEmpty());
}

// ---- Unit selection and recall

struct SelectCase
{
    int asked;
    int selected;
};

class EffectUnitSelection : public EffectApi, public ::testing::WithParamInterface<SelectCase>
{
};

TEST_P(EffectUnitSelection, IsClamped)
{
    // Selects a different unit first, so the checked selection cannot be left over from before.
    EXPECT_EQ(xt().MAPI_setCurrentEffectUnit(GetParam().asked == 0 ? 5 : 0), S_OK); // start elsewhere
    EXPECT_EQ(xt().MAPI_setCurrentEffectUnit(GetParam().asked), S_OK);
    HRes err = 5;
    // Requests are clamped into 0..7: -3 gives 0 and 9 gives 7. err starts at 5 to prove the call
    // writes S_OK.
    EXPECT_EQ(xt().MAPI_selectedEffectUnit(&err), GetParam().selected);
    EXPECT_EQ(err, S_OK);
    // The same selection reads back as the kKeySelectEff parameter of the key-select element.
    EXPECT_EQ(api().MAPI_getIndParam(Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectEff, 0, false),
              GetParam().selected);
    EXPECT_FALSE(documentDirty()); // the selection is not part of the document
}

INSTANTIATE_TEST_SUITE_P(Units, EffectUnitSelection,
                         ::testing::Values(SelectCase{-3, 0}, SelectCase{0, 0}, SelectCase{4, 4}, SelectCase{7, 7},
                                           SelectCase{9, 7}));


TEST_F(EffectApi, RecallClampsTheUnit)
{
    CLibraryBase *library = console().mixer()->GetLibrary(10);
    ASSERT_NE(library, nullptr);
    setType(7, kEcho);
    // Stores unit 7 while it holds kEcho into library entry 60. The unit is then changed to
    // kMonoDelay, so the recall's effect is visible.
    ASSERT_EQ(library->Store(0, 7, 60, 0x1FFF), 0);
    setType(7, kMonoDelay);
    // Unit 9 is clamped to 7, the unit the entry was stored from.
    EXPECT_EQ(xt().MAPI_recallEffect(60, 9), S_OK);
    EXPECT_EQ(console().effectType(7), kEcho);
}

TEST_F(EffectApi, RecallIntoTheSelectedUnit)
{
    CLibraryBase *library = console().mixer()->GetLibrary(10);
    ASSERT_NE(library, nullptr);
    setType(3, kEcho);
    ASSERT_EQ(library->Store(0, 3, 60, 0x1FFF), 0);
    setType(3, kMonoDelay);
    setType(0, kMonoDelay);
    ASSERT_EQ(xt().MAPI_setCurrentEffectUnit(3), S_OK);
    // Unit -1 recalls into the selected unit, 3. Unit 0 keeping kMonoDelay shows no other unit was
    // touched.
    EXPECT_EQ(xt().MAPI_recallEffect(60, -1), S_OK);
    EXPECT_EQ(console().effectType(3), kEcho);
    EXPECT_EQ(console().effectType(0), kMonoDelay);
}

TEST_F(EffectApi, FailedRecallsReportFailure)
{
    setType(2, kMonoDelay);
    // Entry 61 was never stored. 0x10001 would wrap to entry 1 if cut to 16 bits, and -2 is out of
    // range. Every failure must leave unit 2's type unchanged.
    EXPECT_EQ(xt().MAPI_recallEffect(61, 2), E_FAIL);        // an empty entry
    EXPECT_EQ(xt().MAPI_recallEffect(0x10000 + 1, 2), E_FAIL); // would wrap onto a preset
    EXPECT_EQ(xt().MAPI_recallEffect(-2, 2), E_FAIL);
    EXPECT_EQ(console().effectType(2), kMonoDelay);
}

// ---- Effect type names

TEST_F(EffectApi, UnitNamesClampTheUnit)
{
    setType(7, kEcho);
    // Utility is switched on so the unit name shows the type. With it off, the same unit reports
    // "Not Work !! ".
    setUtility(7, 1);
    setType(0, kMonoDelay);
    setUtility(0, 1);
    QString name;
    // Unit names are padded to 12 characters. Unit 9 clamps to 7 and -3 clamps to 0.
    EXPECT_EQ(xt().MAPI_effectTypeName(9, &name), S_OK);
    EXPECT_EQ(name, "ECHO        ");
    EXPECT_EQ(xt().MAPI_effectTypeName(-3, &name), S_OK);
    EXPECT_EQ(name, "MONO DELAY  ");
    setUtility(0, 0);
    EXPECT_EQ(xt().MAPI_effectTypeName(0, &name), S_OK);
    EXPECT_EQ(name, "Not Work !! ");
    // A null name pointer still succeeds.
    EXPECT_EQ(xt().MAPI_effectTypeName(0, static_cast<QString *>(nullptr)), S_OK);
}

TEST_F(EffectApi, TypeNamesAndInputOutputTexts)
{
    QString text;
    EXPECT_EQ(xt().MAPI_effectTypeName(&text, kMonoDelay), S_OK);
    // Type names come back padded to 16 characters, unlike the 12-character unit names.
    EXPECT_EQ(text, "MONO DELAY      "); // trailing blanks kept
    // Type 62 lies past the known types. It still returns S_OK, but with empty text.
    EXPECT_EQ(xt().MAPI_effectTypeName(&text, 62), S_OK);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(xt().MAPI_effectIOtype(&text, 0), S_OK);
    EXPECT_EQ(text, "1IN/2OUT");
    EXPECT_EQ(xt().MAPI_effectIOtype(&text, 62), S_OK);
    EXPECT_TRUE(text.isEmpty());
    // Only the IO lookup rejects a null text pointer.
    EXPECT_EQ(xt().MAPI_effectIOtype(nullptr, 0), E_FAIL);
}

TEST_F(EffectApi, TypeNameToIndex)
{
    int index = 0;
    HRes status = 5;
    EXPECT_EQ(xt().MAPI_fxTypeName2Index("ECHO", &index, &status), kEcho);
    // On a match, index receives the type's set field from fx_type().
    EXPECT_EQ(index, NS_Effect::fx_type()[kEcho].set);
    EXPECT_EQ(status, S_OK);
    // Text after the padded type name is ignored.
    EXPECT_EQ(xt().MAPI_fxTypeName2Index("MONO DELAY      and more", &index, &status), kMonoDelay);
    index = 33;
    // An unknown name returns -1 and leaves index as it was.
    EXPECT_EQ(xt().MAPI_fxTypeName2Index("NO SUCH TYPE", &index, &status), -1);
    EXPECT_EQ(index, 33);
    // The index and status outputs may both be null.
    EXPECT_EQ(xt().MAPI_fxTypeName2Index("ECHO", nullptr, nullptr), kEcho);
}

struct ListCase
{
    int type;
    int position;
};

class EffectTypeList : public EffectApi, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(EffectTypeList, PositionOfAType)
{
    int index = GetParam().type;
    HRes status = 5;
    // With a null name, index is used both ways: a type number in, its list position out. Types up
    // to 42 keep their number, while higher ones are reordered (49 gives 43, 61 gives 44). Types
    // 44, 50, -1 and 62 all give 54.
    EXPECT_EQ(xt().MAPI_fxTypeName2Index(nullptr, &index, &status), GetParam().position);
    EXPECT_EQ(index, GetParam().position);
    EXPECT_EQ(status, S_OK);
}

INSTANTIATE_TEST_SUITE_P(Types, EffectTypeList,
                         ::testing::Values(ListCase{0, 0}, ListCase{42, 42}, ListCase{49, 43}, ListCase{61, 44},
                                           ListCase{58, 45}, ListCase{52, 48}, ListCase{57, 53}, ListCase{44, 54},
                                           ListCase{50, 54}, ListCase{-1, 54}, ListCase{62, 54}));

TEST_F(EffectApi, TypeListWithoutIndexLooksUpTypeZero)
{
    // With neither a name nor an index, the lookup answers as for type 0.
    EXPECT_EQ(xt().MAPI_fxTypeName2Index(nullptr, nullptr, nullptr), 0);
}

} // namespace
