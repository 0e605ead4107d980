// The map's ranges and defaults as other layers use them, the initial fill and default records that follow, and writes beyond a procedure's own limit.
#include "test_library_fixture.h"

#include "console/engine/memorymap.h"

#include <cstring>
#include <ostream>
#include <vector>

using namespace libtest;

namespace {

// Result of find: element stays -1 when no element carries the name, and param stays -1 when the
// element is found but none of its parameters is.
struct Address
{
    int element = -1;
    int param = -1;
};

// Element and parameter numbers from the map's own names.
Address find(const char *element, const char *param)
{
    Address a;
    // Elements are searched in order, and the first whose name matches ends the search either way.
    // A parameter is only looked up in that element, and a missing one returns {e, -1} instead of
    // going on to later elements.
    for (int e = 0; e < NS_MemoryMap::kElementCount; ++e) {
        if (std::strcmp(NS_MemoryMap::elementName(e), element) != 0)
            continue;
        const char *const *names = NS_MemoryMap::parameterNames(e);
        // The parameter name list ends at a null pointer, which is what stops this loop.
        for (int p = 0; names[p]; ++p)
            if (std::strcmp(names[p], param) == 0)
                return {e, p};
        return {e, -1};
    }
    return a;
}

// The descriptor of an element's parameter, found through gElementDesc.
const ParamDesc &descriptor(int element, int param)
{
    // gElementDesc is read as back-to-back variable-length records starting at word 1. Each has
    // three header words and then one word per parameter, the count being the low 16 bits of its
    // third word. Skipping an element therefore advances by 3 + count: with counts 5 and 2,
    // element 2 starts at 1 + 8 + 5 = 14. The parameter's word sits at w + 3 + param, and its low
    // 16 bits index gParamDesc. Element and parameter must be in range; nothing here checks them.
    std::uint32_t w = 1;
    for (int e = 0; e < element; ++e)
        w += 3 + (gElementDesc[w + 2] & 0xFFFF);
    return gParamDesc[gElementDesc[w + 3 + param] & 0xFFFF];
}

// Default expected of every name word in the table below.
constexpr std::int32_t kBlanks = 0x20202020;
constexpr std::int32_t kU32Max = -1; // 0xFFFFFFFF as the descriptor holds it

// The one per-channel default record a parameter is expected to have; first stays -1 for
// parameters that must have none.
struct ChannelRun
{
    int first = -1, last = -1;
    std::int32_t value = 0;
};

// One row of the table: kind is the descriptor's type code, using the constants defined just
// before the table, followed by the range and default the descriptor must hold.
struct Expected
{
    const char *element;
    const char *param;
    std::uint8_t kind;
    std::int32_t minimum, maximum, defaultValue;
    ChannelRun run = {};
};

// Lets gtest show a failing row as element/parameter instead of raw bytes.
void PrintTo(const Expected &e, std::ostream *os)
{
    *os << e.element << "/" << e.param;
}

class MapValues : public ::testing::TestWithParam<Expected>
{
};

// Looks the parameter up by name and compares its descriptor field by field. It then scans the
// whole default record table for records naming the same element and parameter, checking each
// against the expected run.
TEST_P(MapValues, RangeDefaultAndWidthHold)
{
    const Expected x = GetParam();
    const Address a = find(x.element, x.param);
    // Stops before descriptor(), which would otherwise index with -1.
    ASSERT_GE(a.param, 0) << "no such parameter";
    const ParamDesc &pd = descriptor(a.element, a.param);
    EXPECT_EQ(pd.kind, x.kind);
    EXPECT_EQ(pd.minimum, x.minimum);
    EXPECT_EQ(pd.maximum, x.maximum);
    EXPECT_EQ(pd.defaultValue, x.defaultValue);
    // Counting matches makes both a missing record and a duplicate one fail the final check, even
    // when every record found has the right values.
    int runs = 0;
    for (std::uint32_t i = 0; i < gChannelDefaultCount; ++i) {
        const ChannelDefault &d = gChannelDefaults[i];
        if (d.element != a.element || d.param != a.param)
            continue;
        ++runs;
        EXPECT_EQ(d.firstChannel, x.run.first);
        EXPECT_EQ(d.lastChannel, x.run.last);
        EXPECT_EQ(d.value, x.run.value);
    }
    EXPECT_EQ(runs, x.run.first < 0 ? 0 : 1);
}

// Type codes as the descriptors hold them; S8 and S16 differ from U8 and U16 only in the 0x80 bit.
constexpr std::uint8_t Bit = 0x00, U8 = 0x01, U16 = 0x02, U32 = 0x04, S8 = 0x81, S16 = 0x82;

// Each row becomes its own test case, named through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Stated, MapValues,
    ::testing::Values(
        // Band types: 0 peaking, 1 shelf, 2 filter (the high- and low-pass buttons write 2).
        Expected{"kInputEQ", "kEQ1Type", U8, 0, 2, 0}, Expected{"kInputEQ", "kEQ4Type", U8, 0, 2, 0},
        Expected{"kMixEQ", "kEQ1Type", U8, 0, 2, 0}, Expected{"kMixEQ", "kEQ4Type", U8, 0, 2, 0},
        Expected{"kMixEQ", "kEQ5Type", U8, 0, 2, 0}, Expected{"kMixEQ", "kEQ8Type", U8, 0, 2, 0},
        Expected{"kMatrixEQ", "kEQ1Type", U8, 0, 2, 0}, Expected{"kMatrixEQ", "kEQ4Type", U8, 0, 2, 0},
        Expected{"kStereoEQ", "kEQ1Type", U8, 0, 2, 0}, Expected{"kStereoEQ", "kEQ8Type", U8, 0, 2, 0},
        // Knee 0-5 for types 0 and 1, width 0-89 for types 2 and 3: the map holds the wider.
        Expected{"kInputComp", "kCompKnee", U8, 0, 89, 2}, Expected{"kMixComp", "kCompKnee", U8, 0, 89, 2},
        Expected{"kMatrixComp", "kCompKnee", U8, 0, 89, 2}, Expected{"kStereoComp", "kCompKnee", U8, 0, 89, 2},
        // Limit type 3 cuts down to -24.0 dB.
        Expected{"kGEQ", "kGEQGain1", S16, -240, 150, 0}, Expected{"kGEQ", "kGEQGain31", S16, -240, 150, 0},
        // "HPF;LPF;BPF"; pre, post and post-on.
        Expected{"kInputGate", "kInputFilterType", U8, 0, 2, 0},
        Expected{"kMixToMatrixPre", "kToMatrixPre", U8, 0, 2, 0},
        Expected{"kStereoToMatrixPre", "kToMatrixPre", U8, 0, 2, 0},
        // Key-in sources: six fixed entries, then eight channels (inputs) or twelve (outputs).
        Expected{"kInputGate", "kGateKeyIn", U8, 0, 13, 0}, Expected{"kInputComp", "kCompKeyIn", U8, 0, 13, 0},
        Expected{"kMixComp", "kCompKeyIn", U8, 0, 17, 0}, Expected{"kMatrixComp", "kCompKeyIn", U8, 0, 17, 0},
        Expected{"kStereoComp", "kCompKeyIn", U8, 0, 17, 0},
        // Value table 30: 48 texts, entry 37 "0dB".
        Expected{"kInputMS", "kSGain", U8, 0, 47, 37},
        // Engine connection: 2 is "connected".
        Expected{"kRKXSetup", "kRKXConnect", U8, 0, 2, 0},
        // Stereo inputs and effect returns start paired.
        Expected{"kInputPair", "kPair", Bit, 0, 1, 0, {48, 63, 1}},
        // Wide enough that the exception and related procedures see what they refuse.
        Expected{"kEffect", "kEffectType", U8, 0, 255, 0},
        Expected{"kBackupKeySelect", "kKeySelectSelCh", U8, 0, 255, 0},
        // Choices where the texts are silent or disagree.
        Expected{"kBackupEffect", "kEffectVUAdjust", U8, 0, 20, 0},
        Expected{"kInputSurround", "kSurroundWidth", S8, -63, 63, 63},
        Expected{"kInputSurround", "kSurroundDepth", S8, -63, 63, 63},
        Expected{"kRKXComponent", "kRKXName1", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXComponent", "kRKXName12", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXDisplayName", "kRKXSceneLastName1", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXDisplayName", "kRKXSceneNowName8", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXDisplayName", "kRKXComponentNowName12", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXMonSetup", "kRKXMonLastCatgName1", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXMonSetup", "kRKXMonLastPointName6", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXMonListName", "kRKXMonListCatgName1", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXMonListName", "kRKXMonListPointName6", U32, 0, kU32Max, kBlanks},
        Expected{"kRKXComponent", "kRKXID", U32, 0, kU32Max, 0},
        Expected{"kBackupSurrParam", "kGrab", U8, 0, 2, 0},
        Expected{"kSetupGPIOutput", "kGPIFaderMode", U8, 0, 3, 0},
        Expected{"kBackupEffect", "kEffectGRSelect", U8, 0, 3, 0},
        Expected{"kBackupSolo", "kSoloGlobal", U8, 0, 3, 0},
        Expected{"kSetupMonitor", "kMonitorStereoA", U8, 0, 1, 0},
        Expected{"kSetupMonitor", "kMonitorStereoB", U8, 0, 1, 0},
        Expected{"kSetupMonitor", "kMonitorStereoLCR", U8, 0, 1, 0},
        Expected{"kInputFadeTime", "kFadeTime", U16, 0, 6000, 0}, Expected{"kMixFadeTime", "kFadeTime", U16, 0, 6000, 0},
        Expected{"kMatrixFadeTime", "kFadeTime", U16, 0, 6000, 0},
        Expected{"kStereoFadeTime", "kFadeTime", U16, 0, 6000, 0}, Expected{"kDCAFadeTime", "kFadeTime", U16, 0, 6000, 0},
        Expected{"kInputEQ", "kEQ1F", U8, 0, 127, 72}, Expected{"kMixEQ", "kEQ8F", U8, 0, 127, 72},
        // Descriptors shared anew keep their values.
        Expected{"kBackupKeySelect", "kKeySelectStereoIn1", U8, 0, 1, 0},
        Expected{"kBackupKeySelect", "kKeySelectFxRtn4", U8, 0, 1, 0},
        Expected{"kBackupKeySelect", "kKeySelectStereoB", U8, 0, 1, 0},
        Expected{"kBackupKeySelect", "kKeySelectSelRmt1", U8, 0, 1, 0}));

// --- The initial fill and the default records against the map ------------------------------------

std::int32_t mapDefault(int element, int param, int ch)
{
    // The first default record covering the channel wins, and a channel no record covers falls
    // back to the descriptor's default. For kInputPair/kPair, channel 50 lies in the run 48-63 and
    // gives 1, while channel 10 gives the descriptor's 0.
    for (std::uint32_t i = 0; i < gChannelDefaultCount; ++i) {
        const ChannelDefault &d = gChannelDefaults[i];
        if (d.element == element && d.param == param && ch >= d.firstChannel && ch <= d.lastChannel)
            return d.value;
    }
    return descriptor(element, param).defaultValue;
}

using MapDefaults = LibraryFixture;

// Every default record must name an element that exists, end below that element's channel count,
// and carry a value inside the core range of its parameter.
TEST_F(MapDefaults, ChannelRunsLieInsideTheirElementAndRange)
{
    // Guards the loop below, which would otherwise pass on an empty table.
    ASSERT_GT(gChannelDefaultCount, 0u);
    for (std::uint32_t i = 0; i < gChannelDefaultCount; ++i) {
        const ChannelDefault &d = gChannelDefaults[i];
        CElement *e = el(d.element);
        ASSERT_NE(e, nullptr);
        EXPECT_LT(d.lastChannel, e->GetNumChannels()) << d.element;
        EXPECT_GE(d.value, e->GetIndParamMinCore(d.param));
        EXPECT_LE(d.value, e->GetIndParamMaxCore(d.param));
    }
}

// Compares the value read for every parameter and channel of every element with storage against
// mapDefault. Each record's run and each descriptor default is thus checked at every channel.
TEST_F(MapDefaults, InitialFillHoldsEveryDefault)
{
    for (std::uint32_t n = 0; n < std::uint32_t(NS_MemoryMap::kElementCount); ++n) {
        CElement *e = el(n);
        // Elements without storage have nothing to read and are skipped.
        if (!e->HasStorage())
            continue;
        for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
            for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch)
                ASSERT_EQ(e->GetIndParam(ch, p, true, kPreviewCurrent), mapDefault(int(n), int(p), int(ch)))
                    << NS_MemoryMap::elementName(int(n)) << " param " << p << " channel " << ch;
    }
}

// Same check against scene record 0, limited to elements that both have storage and are scene
// parameters.
TEST_F(MapDefaults, InitialSceneRecordHoldsEveryDefault)
{
    for (std::uint32_t n = 0; n < std::uint32_t(NS_MemoryMap::kElementCount); ++n) {
        CElement *e = el(n);
        if (!e->HasStorage() || !e->IsSceneParam())
            continue;
        for (std::uint32_t p = 0; p < e->GetNumParams(); ++p)
            for (std::uint32_t ch = 0; ch < e->GetNumChannels(); ++ch) {
                // A sentinel, so an extract that reports success without writing v fails the
                // compare, unless a default happens to be this value.
                std::int32_t v = -12345;
                ASSERT_EQ(scenes().ExtractIndParam(0, n, p, ch, &v), 0) << n << "/" << p << "/" << ch;
                ASSERT_EQ(v, mapDefault(int(n), int(p), int(ch)))
                    << NS_MemoryMap::elementName(int(n)) << " param " << p << " channel " << ch;
            }
    }
}

// Checks the pairing run from three sides: the live value, scene 0, and the per-channel default
// read. All must give 1 for channels 48-63 and 0 below.
TEST_F(MapDefaults, StereoInputsAndEffectReturnsStartPaired)
{
    CElement *pair = el(NS_LibMap::kInputPair);
    const std::uint32_t p = NS_LibMap::P_kInputPair::kPair;
    // The ends of the unpaired range 0-47, the ends of the paired range 48-63, and 55 and 56
    // inside it.
    for (std::uint32_t ch : {0u, 47u, 48u, 55u, 56u, 63u}) {
        const std::int32_t paired = ch >= 48 ? 1 : 0;
        EXPECT_EQ(pair->GetIndParam(ch, p, true, kPreviewCurrent), paired) << "initial fill, channel " << ch;
        std::int32_t v = -1;
        ASSERT_EQ(scenes().ExtractIndParam(0, NS_LibMap::kInputPair, p, ch, &v), 0);
        EXPECT_EQ(v, paired) << "scene 0, channel " << ch;
        EXPECT_EQ(pair->GetIndParamDefault(ch, p), paired) << "default read, channel " << ch;
    }
    // The default read without a channel still returns the descriptor's 0; the run only shows in
    // per-channel reads.
    EXPECT_EQ(pair->GetIndParamDefault(p), 0) << "the descriptor default is unchanged";
}

// --- Values beyond a procedure's own limit reach the procedure -------------------------------------

struct Seen
{
    std::vector<std::int32_t> effectTypes, selectedChannels;
};
Seen s_seen;

// Stand-ins with the stated limits: effect types above 61 are refused with -12, and the selected
// channel is refused (nothing written) above strip channel 99.
std::int32_t effectTypeStandIn(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Recorded before the limit check, so refused values are seen too.
    s_seen.effectTypes.push_back(r->value);
    return r->value > 61 ? NS_Engine::kProcEffectType : 0;
}
std::int32_t keySelectStandIn(CElement **, ElemParamRec *r, std::uint32_t)
{
    // Other parameters of the element also reach this procedure but are not recorded.
    if (r->param == NS_LibMap::P_kBackupKeySelect::kKeySelectSelCh)
        s_seen.selectedChannels.push_back(r->value);
    // The tests below expect a 0 here to make the set answer kUnchanged and store nothing, and a 1
    // to let the value be stored with a result of 0.
    return r->value > 99 ? 0 : 1;
}

class ProcedureLimits : public LibraryFixture
{
protected:
    TableGlobal tables() override
    {
        // The built-in tables supply everything else; only the two procedure arrays are swapped
        // for this fixture's own.
        TableGlobal t = CMixerMemory::BuiltInTables();
        m_exceptions[22] = &effectTypeStandIn; // EffectTypeExceptionProc
        m_related[43] = &keySelectStandIn;     // KeySelectProc
        // The returned table points into the member arrays, so they must outlive the engine's use
        // of it. Every slot except the two set above is null.
        t.exceptionProcs = m_exceptions;
        t.relatedProcs = m_related;
        return t;
    }
    void SetUp() override
    {
        // Emptied before the base set-up so each test starts with no recorded values.
        s_seen = {};
        LibraryFixture::SetUp();
    }
    // Sized one past the last procedure number so that number is a valid slot; value-initialised
    // to null pointers.
    ExceptionProc m_exceptions[NS_Engine::kLastExceptionProc + 1] = {};
    RelatedProc m_related[NS_Engine::kLastRelatedProc + 1] = {};
};

// The map allows effect types up to 255, so 62-255 reach the exception procedure unchanged. Its
// refusal becomes the set's result and keeps channel 2 at its initial 0.
TEST_F(ProcedureLimits, EffectTypeAbove61ReachesItsExceptionProcedure)
{
    CElement *fx = el(NS_LibMap::kEffect);
    const std::uint32_t p = NS_LibMap::P_kEffect::kEffectType;
    for (std::int32_t type : {62, 200, 255}) {
        EXPECT_EQ(fx->SetIndParamAndDirty(2, p, type, 0x1FFF, kPreviewCurrent), NS_Engine::kProcEffectType) << type;
        EXPECT_EQ(s_seen.effectTypes.back(), type) << "seen as asked, not clamped";
        EXPECT_EQ(fx->GetIndParam(2, p, true, kPreviewCurrent), 0) << "nothing stored";
    }
    EXPECT_EQ(fx->SetIndParamAndDirty(2, p, 61, 0x1FFF, kPreviewCurrent), 0);
    EXPECT_EQ(fx->GetIndParam(2, p, true, kPreviewCurrent), 61);
    // 256 lies above the map's maximum, so it is clamped to 255 before the procedure sees it, and
    // the procedure still refuses it.
    EXPECT_EQ(fx->SetIndParamAndDirty(2, p, 256, 0x1FFF, kPreviewCurrent), NS_Engine::kProcEffectType)
        << "beyond the item the clamp still holds, at 255";
    EXPECT_EQ(s_seen.effectTypes.back(), 255);
}

TEST_F(ProcedureLimits, SelectedChannelAbove99ReachesTheKeySelectProcedure)
{
    ASSERT_STREQ(NS_MemoryMap::relatedProcName(43), "KeySelectProc");
    CElement *keys = el(NS_LibMap::kBackupKeySelect);
    const std::uint32_t p = NS_LibMap::P_kBackupKeySelect::kKeySelectSelCh;
    // Stores 12 first, so the refused write has a known value to leave in place.
    ASSERT_EQ(keys->SetIndParamAndDirty(0, p, 12, 0x1FFF, kPreviewCurrent), 0);
    // 100 is inside the map's 0-255 range, so it reaches the procedure unclamped and is refused.
    EXPECT_EQ(keys->SetIndParamAndDirty(0, p, 100, 0x1FFF, kPreviewCurrent), NS_Engine::kUnchanged);
    EXPECT_EQ(s_seen.selectedChannels.back(), 100) << "seen as asked, not clamped to 99";
    EXPECT_EQ(keys->GetIndParam(0, p, true, kPreviewCurrent), 12) << "the refused channel is not stored";
    EXPECT_EQ(keys->SetIndParamAndDirty(0, p, 99, 0x1FFF, kPreviewCurrent), 0);
    EXPECT_EQ(keys->GetIndParam(0, p, true, kPreviewCurrent), 99);
}

} // namespace
