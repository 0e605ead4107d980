// Tests of the read and write paths and of the engine's contract with the parameter procedures.
#include "test_engine_testmap.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testmap;

namespace {

// Procedures written for the tests; they report through these globals.
struct ProcState
{
    // Registers test procedures in the engine's exception, get, min/max, default and related
    // tables, and checks how the read and write paths call them and use their answers. The
    // procedures keep no state of their own: they count calls, record what they saw and take their
    // answers from gProc, which SetUp resets before each test. PathTest's map gives elements 20 to
    // 23 descriptors that pick these procedures by table index. A test sets a field of gProc,
    // makes one read or write, and checks the stored value, dirty marks, answer code and events.
    // Further tests cover range checks, relative steps, strings, blocks, callbacks, play buffers
    // and power-on reset.
    std::int32_t exceptionResult = 0;
    // This is testRelated's answer. With 1 the write stands; with 0 the write answers -4 and the
    // old value is kept.
    std::int32_t relatedResult = 1;
    // This is doubling's answer. With 0 the read reports the doubled value; with 1 it falls back
    // to the stored one.
    std::int32_t getResult = 0;
    std::int32_t redirectElement = -1; // exception procedure rewrites the element
    std::uint32_t redirectChannel = 0;
    std::uint32_t redirectParam = 0;
    std::uint32_t lastMask = 0;
    // Holds the related dirty flag as testRelated read it during the write, so it can be compared
    // with the flag after the write.
    std::uint32_t relatedDirtyFlagSeen = 0;
    int exceptionCalls = 0;
    int relatedCalls = 0;
    CMixerMemory *mixer = nullptr;
} gProc;

// Counts the call and records the mask. When redirectElement is set, it rewrites the record so the
// engine writes to that element, channel and parameter instead. It answers whatever
// exceptionResult holds, which ExceptionResultTest varies.
std::int32_t testException(CElement **, ElemParamRec *r, std::uint32_t mask)
{
    ++gProc.exceptionCalls;
    gProc.lastMask = mask;
    if (gProc.redirectElement >= 0) {
        r->element = std::uint32_t(gProc.redirectElement);
        r->channel = gProc.redirectChannel;
        r->param = gProc.redirectParam;
    }
    return gProc.exceptionResult;
}

// Stores value + 1 itself through SetRelatedParam with the caller's mask, then answers -19. The
// engine treats -19 as a write already done, so SetIndParamAndDirty answers 0 and a write of 30 is
// stored as 31.
std::int32_t writingException(CElement **elements, ElemParamRec *r, std::uint32_t mask)
{
    ++gProc.exceptionCalls;
    elements[r->element]->SetRelatedParam(r->element, r->channel, r->param, r->value + 1, mask);
    return -19;
}

// Installed both at exception index 2 and as the step exception procedure. The relative-change
// test counts one call for each unit step.
std::int32_t stepException(CElement **, ElemParamRec *, std::uint32_t)
{
    ++gProc.exceptionCalls;
    return 0;
}

// Installed at index 3. A relative change of a parameter using it calls it once for the whole
// change.
std::int32_t plainException(CElement **, ElemParamRec *, std::uint32_t)
{
    ++gProc.exceptionCalls;
    return 0;
}

// Reads the related dirty flag while the write is in progress, then copies a channel 0 value into
// channel 1 of the same element under that flag. Writes to channel 1 trigger no further copy, so
// the link stops after one step.
std::int32_t testRelated(CElement **elements, ElemParamRec *r, std::uint32_t mask)
{
    ++gProc.relatedCalls;
    gProc.relatedDirtyFlagSeen = elements[0]->GetRelatedDirtyFlag();
    // Link: channel 0 of the related element follows into channel 1, marked with the caller's mask.
    if (r->channel == 0)
        elements[r->element]->SetRelatedParam(r->element, 1, r->param, r->value, elements[0]->GetRelatedDirtyFlag());
    return gProc.relatedResult;
}

// Doubles the value in the record; the answer tells the read whether to use it.
std::int32_t doubling(CElement **, ElemParamRec *r)
{
    r->value *= 2;
    return gProc.getResult;
}

// Both selectors halve the bound the engine passes in, so the table range of -100 to 100 becomes
// -50 to 50.
std::int32_t halfRange(CElement **, ElemParamRec *r, std::uint32_t selector)
{
    return selector == 0 ? r->value / 2 : r->value / 2;
}

// Gives each channel its own default: element 20, parameter 3, channel 3 gives 2033.
std::int32_t channelDefault(CElement **, CLibraryBase **, std::uint32_t element, std::uint32_t param, std::uint32_t ch)
{
    return std::int32_t(100 * element + 10 * param + ch);
}

constexpr std::uint32_t kProcElement = 20; // setup-like scene element with procedures, 4 channels
constexpr std::uint32_t kRelElement = 21;  // element with a related procedure
constexpr std::uint32_t kStepElement = 22; // gain-stepped parameter
constexpr std::uint32_t kName = 23;        // four 32-bit name parameters

class PathTest : public EngineTest
{
protected:
    // Element 20 has six scene parameters: 0 uses testException, 1 uses doubling, 2 uses
    // halfRange, 3 uses channelDefault, 4 uses writingException, and 5 uses none. Element 21 takes
    // related index 5 as its last argument. Element 22 routes parameter 0 through stepException
    // and parameter 1 through plainException. Element 23 has four unsigned 32-bit parameters with
    // maximum -1, which StringsRoundTrip reads back as spaces when unwritten.
    void customise(MapBuilder &m) override
    {
        using P = MapBuilder::Param;
        ParamDesc withException = param(0x01, 0, 100, 10);
        withException.exceptionProc = 1;
        ParamDesc withGet = param(0x01, 0, 100, 10);
        withGet.getProc = 2;
        ParamDesc withMinMax = param(0x82, -100, 100, 0);
        withMinMax.minMaxProc = 3;
        ParamDesc withDefault = param(0x01, 0, 255, 7);
        withDefault.defaultProc = 1;
        ParamDesc writing = param(0x01, 0, 100, 10);
        writing.exceptionProc = 4;
        m.set(kProcElement, 0x00000000u | 0x1FFF, 4, 1,
              {P{withException}, P{withGet}, P{withMinMax}, P{withDefault}, P{writing}, P{param(0x01, 0, 100, 10)}});
        m.set(kRelElement, 0x40000000u | 0x1FFF, 4, 1, {P{param(0x01, 0, 100, 10)}}, 5);
        ParamDesc gain = param(0x82, -60, 60, 0);
        gain.exceptionProc = 2;
        ParamDesc plain = param(0x82, -60, 60, 0);
        plain.exceptionProc = 3;
        m.set(kStepElement, 0x40000000u | 0x1FFF, 2, 1, {P{gain}, P{plain}});
        m.set(kName, 0x40000000u | 0x1FFF, 2, 1, std::vector<P>(4, P{param(0x04, 0, -1, 0x20202020)}));
    }
    // gProc is reset so call counts start at 0, and the tables are filled before EngineTest::SetUp
    // runs. The step procedure is installed through engine.mixer only after the base SetUp.
    void SetUp() override
    {
        gProc = ProcState{};
        engine.exceptions[1] = testException;
        engine.exceptions[2] = stepException;
        engine.exceptions[3] = plainException;
        engine.exceptions[4] = writingException;
        engine.gets[2] = doubling;
        engine.minMax[3] = halfRange;
        engine.defaults[1] = channelDefault;
        engine.related[5] = testRelated;
        EngineTest::SetUp();
        engine.mixer->SetStepExceptionProcs(stepException, nullptr);
    }
};

// --- Reads ---------------------------------------------------------------------------------------

TEST_F(PathTest, ReadsOutOfRangeAnswerDefaultOrZero)
{
    // The scene has 12 channels and 6 parameters, so channel 12 and parameter 6 are each one past
    // the end.
    CElement *s = e(el::kScene);
    EXPECT_EQ(s->GetIndParam(12, 1, false, kPreviewAutomatic), 5);  // channel = count: table default
    EXPECT_EQ(s->GetIndParam(0, 6, false, kPreviewAutomatic), 0);   // parameter = count: 0
    // For channel 12 the current-value read also answers the table default, 823 for parameter 5,
    // while the core reads answer 0 in both out-of-range cases.
    EXPECT_EQ(s->GetIndCurrentParam(12, 5, false), 823);
    EXPECT_EQ(s->GetIndParamCore(12, 1, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamCore(0, 6, kPreviewAutomatic), 0);
    // With the check pass on, even channel 0xFFFFFFFF answers 0.
    s->SetCheckPass(true);
    EXPECT_EQ(s->GetIndParam(0xFFFFFFFFu, 1, false, kPreviewAutomatic), 0);
    s->SetCheckPass(false);
    // Parameter 99 has no descriptor, so its default and its minimum both answer 0.
    EXPECT_EQ(s->GetIndParamDefault(99), 0);
    EXPECT_EQ(s->GetIndParamMinCore(99), 0);
}

TEST_F(PathTest, StoredValueOutsideTheRangeReadsAsDefault)
{
    CElement *s = e(el::kScene);
    // Parameter 4's table maximum is 10, so the core write stores 50 out of range.
    s->SetIndParamCore(2, 4, 50, kPreviewCurrent); // maximum 10
    // A normal read replaces the value with the default 3. A read with the second flag set answers
    // the stored 50, and so does a normal read while the mixer is initializing.
    EXPECT_EQ(s->GetIndParam(2, 4, false, kPreviewAutomatic), 3);
    EXPECT_EQ(s->GetIndParam(2, 4, true, kPreviewAutomatic), 50);
    engine.mixer->SetInitializing(true);
    EXPECT_EQ(s->GetIndParam(2, 4, false, kPreviewAutomatic), 50);
    engine.mixer->SetInitializing(false);
    // The default of an out-of-range value comes from the default procedure when there is one.
    CElement *p = e(kProcElement);
    p->SetCheckPass(true);
    p->SetIndParam(3, 3, 7, 0, kPreviewAutomatic);
    p->SetCheckPass(false);
    // With a default procedure, the per-channel default comes from channelDefault: 100 * 20 + 10 *
    // 3 + 3 = 2033. The one-argument form still answers the table default, 7.
    EXPECT_EQ(p->GetIndParamDefault(3, 3), std::int32_t(100 * kProcElement + 33));
    EXPECT_EQ(p->GetIndParamDefault(3), 7);
    EXPECT_TRUE(p->HasDefaultProc(3));
    EXPECT_FALSE(p->HasDefaultProc(2));
}

TEST_F(PathTest, ForcedCurrentReadsKeepTheFullUnsignedRange)
{
    // A forced-current read of a 32-bit unsigned parameter uses the unsigned range test, as every
    // other read does: a name or any value from 0x80000000 up is not replaced by the default.
    CElement *s = e(el::kScene);
    s->SetForceCurrent(true);
    for (std::uint32_t v : {0x41424344u, 0x80000000u, 0xFFFFFFFFu}) {
        s->SetIndParamCore(1, 2, std::int32_t(v), kPreviewCurrent);
        EXPECT_EQ(std::uint32_t(s->GetIndParam(1, 2, false, kPreviewAutomatic)), v);
        EXPECT_EQ(std::uint32_t(s->GetIndCurrentParam(1, 2, false)), v);
    }
    // Signed kinds keep their signed range test.
    s->SetIndParamCore(1, 3, 5000, kPreviewCurrent); // maximum 1000
    EXPECT_EQ(s->GetIndCurrentParam(1, 3, false), 0);
    s->SetIndParamCore(1, 3, -1000, kPreviewCurrent);
    EXPECT_EQ(s->GetIndCurrentParam(1, 3, false), -1000);
    s->SetForceCurrent(false);
}

TEST_F(PathTest, GetProcedureComputesTheValue)
{
    CElement *p = e(kProcElement);
    // doubling turns the stored 10 into 20. A read with the second flag set skips the procedure,
    // and when the procedure answers 1 the read reports the stored 10.
    EXPECT_EQ(p->GetIndParam(1, 1, false, kPreviewAutomatic), 20);
    EXPECT_EQ(p->GetIndParam(1, 1, true, kPreviewAutomatic), 10);
    gProc.getResult = 1;
    EXPECT_EQ(p->GetIndParam(1, 1, false, kPreviewAutomatic), 10);
    // A get procedure's value is reported as it is, even outside the range.
    gProc.getResult = 0;
    p->SetIndParamCore(1, 1, 90, kPreviewCurrent);
    EXPECT_EQ(p->GetIndParam(1, 1, false, kPreviewAutomatic), 180);
}

TEST_F(PathTest, MinMaxProcedureBoundsReadsAndWrites)
{
    CElement *p = e(kProcElement);
    std::int32_t lo = 0, hi = 0;
    // The bounded form passes the table range through halfRange and gives -50 and 50; the core
    // form gives the table's -100 and 100.
    p->GetIndParamMinMax(&lo, &hi, 2, 0);
    EXPECT_EQ(lo, -50);
    EXPECT_EQ(hi, 50);
    p->GetIndParamMinMaxCore(&lo, &hi, 2);
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 100);
    // A write of 80 is clamped to the procedure's 50, not the table's 100, and answers 0 because
    // the stored value changed.
    EXPECT_EQ(p->SetIndParamAndDirty(0, 2, 80, 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(p->GetIndParamCore(0, 2, kPreviewAutomatic), 50);
    // Index beyond the family's last entry counts as none.
    EXPECT_EQ(e(el::kScene)->GetIndParamMax(1, 0), 100);
}

// --- Writes --------------------------------------------------------------------------------------

TEST_F(PathTest, ClampsAndAnswersUnchanged)
{
    CElement *s = e(el::kScene);
    // 500 is clamped to 100 and answers 0. The same write again clamps to the 100 already stored
    // and answers -4 for unchanged.
    EXPECT_EQ(s->SetIndParamAndDirty(0, 1, 500, 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamCore(0, 1, kPreviewAutomatic), 100);
    EXPECT_EQ(s->SetIndParamAndDirty(0, 1, 500, 0x2, kPreviewAutomatic), -4);
    EXPECT_EQ(s->SetIndParamAndDirty(0, 1, -500, 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamCore(0, 1, kPreviewAutomatic), -100);
    // Unsigned 32-bit: 0x80000000 lies inside [0, 0xFFFFFFFF]; signed 32-bit clamps it.
    EXPECT_EQ(s->SetIndParamAndDirty(0, 2, std::int32_t(0x80000000u), 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(std::uint32_t(s->GetIndParam(0, 2, false, kPreviewAutomatic)), 0x80000000u);
    EXPECT_EQ(s->SetIndParamAndDirty(0, 3, std::int32_t(0x80000000u), 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamCore(0, 3, kPreviewAutomatic), -1000);
}

// SetIndParam stores the value and posts two events 28, the library one first, but raises no dirty
// mark. SetIndParamAndDirty with 0x22 marks the 0x20 bit and not 0x4, and the element's own dirty
// state stays false.
TEST_F(PathTest, BareWritePostsValueButMarksNothing)
{
    CElement *s = e(el::kScene);
    EXPECT_EQ(s->SetIndParam(1, 4, 6, 0x1FFF, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamCore(1, 4, kPreviewAutomatic), 6);
    EXPECT_EQ(s->GetElementDirty(0x1FFE), 0);
    const auto ev = EventLog::of(28);
    ASSERT_EQ(ev.size(), 2u); // the scene's library edit flag is raised before the value is reported
    EXPECT_EQ(ev[0].element, el::kLibrary);
    EXPECT_EQ(ev[1].word2, 6);
    EXPECT_EQ(ev[1].element, el::kScene);
    EXPECT_EQ(ev[1].param, 4u);
    EXPECT_EQ(ev[1].channel, 1u);
    EXPECT_EQ(ev[1].mixer, engine.mixer.get());
    EXPECT_EQ(s->SetIndParamAndDirty(1, 4, 7, 0x22, kPreviewAutomatic), 0);
    EXPECT_EQ(s->GetIndParamDirty(1, 4, 0x20, false), 1);
    EXPECT_EQ(s->GetIndParamDirty(1, 4, 0x4, false), 0);
    EXPECT_FALSE(s->GetDirty());
}

TEST_F(PathTest, ForceDirtyMarksAnUnchangedValue)
{
    CElement *s = e(el::kScene);
    // Parameter 4 already holds its default of 3, so the write answers -4, yet the 0x20 mark is
    // still set.
    EXPECT_EQ(s->SetIndParamAndForceDirty(1, 4, 3, 0x20), -4);
    EXPECT_EQ(s->GetIndParamDirty(1, 4, 0x20, false), 1);
}

// Describes a write outside an element's storage: a channel or parameter equal to its count, both
// at 0xFFFFFFFF, or a channel past the bits or setup element.
struct OutOfRangeCase
{
    const char *name;
    std::uint32_t element, ch, param;
};

class OutOfRangeWriteTest : public PathTest, public ::testing::WithParamInterface<OutOfRangeCase>
{
};

// With the check pass both off and on, every setter answers -1 and the flag setters do nothing.
// The unchanged snapshot and the empty event log show that nothing was written or reported.
// SetRelatedParam also refuses unknown element 379.
TEST_P(OutOfRangeWriteTest, AnswersMinusOneAndChangesNothing)
{
    const OutOfRangeCase c = GetParam();
    CElement *x = e(c.element);
    const auto before = snapshot();
    for (bool check : {false, true}) {
        x->SetCheckPass(check);
        EXPECT_EQ(x->SetIndParam(c.ch, c.param, 1, 0x1FFF, kPreviewAutomatic), -1);
        EXPECT_EQ(x->SetIndParamAndDirty(c.ch, c.param, 1, 0x1FFF, kPreviewAutomatic), -1);
        EXPECT_EQ(x->SetIndParamAndForceDirty(c.ch, c.param, 1, 0x1FFF), -1);
        EXPECT_EQ(x->SetIndParamRelativeAndDirty(c.ch, c.param, 1, 0x1FFF), -1);
        EXPECT_EQ(x->SetIndParamCore(c.ch, c.param, 1, kPreviewAutomatic), -1);
        EXPECT_EQ(x->SetIndParamCoreComp(c.ch, c.param, 1), -1);
        EXPECT_EQ(x->SetRelatedParam(c.element, c.ch, c.param, 1, 0x1FFF), -1);
        EXPECT_EQ(x->SetIndPlayBuffer(c.ch, c.param, 1), -1);
        x->SetIndEditFlag(c.ch, c.param, true);
        x->SetIndDeliverMask(c.ch, c.param, true);
        x->SetIndParamDirty(c.ch, c.param, 0x1FFF);
    }
    x->SetCheckPass(false);
    EXPECT_EQ(e(0)->SetRelatedParam(379, 0, 0, 1, 0x1FFF), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(EventLog::of(28).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, OutOfRangeWriteTest,
    ::testing::Values(OutOfRangeCase{"channel", el::kScene, 12, 1}, OutOfRangeCase{"param", el::kScene, 0, 6},
                      OutOfRangeCase{"huge", el::kLocked, 0xFFFFFFFFu, 0xFFFFFFFFu},
                      OutOfRangeCase{"bits", el::kBits, 12, 0}, OutOfRangeCase{"setup", el::kSetup, 4, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Exception procedures ------------------------------------------------------------------------

struct ExceptionCase
{
    // Holds testException's answer, the answer SetIndParamAndDirty must give, whether 40 is stored
    // and marked, and how many events 44 follow.
    const char *name;
    std::int32_t procResult;
    std::int32_t expected;
    bool written;
    std::size_t events44;
};

class ExceptionResultTest : public PathTest, public ::testing::WithParamInterface<ExceptionCase>
{
};

// Only -18 refuses the write and reports it as event 44, carrying the refused value, element,
// parameter and channel. -19 answers 0 even though testException wrote nothing. The other codes
// are passed back, and nothing is written.
TEST_P(ExceptionResultTest, ResultDecidesTheWrite)
{
    const ExceptionCase c = GetParam();
    gProc.exceptionResult = c.procResult;
    CElement *p = e(kProcElement);
    EXPECT_EQ(p->SetIndParamAndDirty(2, 0, 40, 0x22, kPreviewAutomatic), c.expected);
    EXPECT_EQ(gProc.exceptionCalls, 1);
    EXPECT_EQ(gProc.lastMask, 0x22u);
    EXPECT_EQ(p->GetIndParamCore(2, 0, kPreviewAutomatic), c.written ? 40 : 10);
    EXPECT_EQ(p->GetIndParamDirty(2, 0, 0x20, false), c.written ? 1 : 0);
    const auto ev = EventLog::of(44);
    ASSERT_EQ(ev.size(), c.events44);
    if (!ev.empty()) {
        EXPECT_EQ(ev[0].word2, 40);
        EXPECT_EQ(ev[0].element, kProcElement);
        EXPECT_EQ(ev[0].param, 0u);
        EXPECT_EQ(ev[0].channel, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, ExceptionResultTest,
                         ::testing::Values(ExceptionCase{"proceed", 0, 0, true, 0},
                                           ExceptionCase{"refusedWithEvent", -18, -18, false, 1},
                                           ExceptionCase{"doneByProcedure", -19, 0, false, 0},
                                           ExceptionCase{"effectType", -12, -12, false, 0},
                                           ExceptionCase{"otherCode", -7, -7, false, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// Recalling does not suppress the refusal event, but disabling callbacks does, so the count stays
// at 1 after the second write.
TEST_F(PathTest, RefusalEventIsPostedEvenWhileRecalling)
{
    gProc.exceptionResult = -18;
    engine.mixer->SetRecalling(true);
    EXPECT_EQ(e(kProcElement)->SetIndParamAndDirty(2, 0, 40, 0x22, kPreviewAutomatic), -18);
    EXPECT_EQ(EventLog::of(44).size(), 1u);
    engine.mixer->SetCallbackEnable(false);
    EXPECT_EQ(e(kProcElement)->SetIndParamAndDirty(2, 0, 40, 0x22, kPreviewAutomatic), -18);
    EXPECT_EQ(EventLog::of(44).size(), 1u);
}

// writingException stores 30 + 1 and answers -19, which the engine turns into 0; the value is
// still marked with the caller's 0x20.
TEST_F(PathTest, ProcedureThatWritesItselfAnswersZero)
{
    CElement *p = e(kProcElement);
    EXPECT_EQ(p->SetIndParamAndDirty(1, 4, 30, 0x20, kPreviewAutomatic), 0);
    EXPECT_EQ(p->GetIndParamCore(1, 4, kPreviewAutomatic), 31);
    EXPECT_EQ(p->GetIndParamDirty(1, 4, 0x20, false), 1);
}

// testException moves the write from channel 0, parameter 0 to channel 3, parameter 5. Only the
// new target gets the value and the mark, and the original keeps its 10.
TEST_F(PathTest, RedirectedWriteMarksTheElementWritten)
{
    gProc.redirectElement = std::int32_t(kProcElement);
    gProc.redirectChannel = 3;
    gProc.redirectParam = 5;
    CElement *p = e(kProcElement);
    EXPECT_EQ(p->SetIndParamAndDirty(0, 0, 40, 0x20, kPreviewAutomatic), 0);
    EXPECT_EQ(p->GetIndParamCore(0, 0, kPreviewAutomatic), 10);
    EXPECT_EQ(p->GetIndParamCore(3, 5, kPreviewAutomatic), 40);
    EXPECT_EQ(p->GetIndParamDirty(3, 5, 0x20, false), 1);
    EXPECT_EQ(p->GetIndParamDirty(0, 0, 0x20, false), 0);
    // Into another element, one of another kind of memory: that element is written and marked.
    gProc.redirectElement = std::int32_t(el::kSetup);
    gProc.redirectChannel = 2;
    gProc.redirectParam = 0;
    EXPECT_EQ(p->SetIndParamAndDirty(1, 0, 40, 0x20, kPreviewAutomatic), 0);
    EXPECT_EQ(e(el::kSetup)->GetIndParamCore(2, 0, kPreviewAutomatic), 40);
    EXPECT_EQ(e(el::kSetup)->GetIndParamDirty(2, 0, 0x20, false), 1);
    EXPECT_EQ(p->GetIndParamDirty(2, 0, 0x20, false), 0);
}

struct RedirectCase
{
    const char *name;
    std::int32_t element;
    std::uint32_t ch, param;
    std::int32_t expected;
};

class BadRedirectTest : public PathTest, public ::testing::WithParamInterface<RedirectCase>
{
};

// Each bad target answers an error and leaves every element unchanged. An unknown element, channel
// 4 or parameter 6 of the four-channel, six-parameter element answers -1, and the meter, which has
// no storage, answers -3. Afterwards the related dirty flag is back at 0x1FFF.
TEST_P(BadRedirectTest, ChangesNothing)
{
    const RedirectCase c = GetParam();
    gProc.redirectElement = c.element;
    gProc.redirectChannel = c.ch;
    gProc.redirectParam = c.param;
    const auto before = snapshot();
    EXPECT_EQ(e(kProcElement)->SetIndParamAndDirty(0, 0, 40, 0x1FFF, kPreviewAutomatic), c.expected);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(e(0)->GetRelatedDirtyFlag(), 0x1FFFu);
}

INSTANTIATE_TEST_SUITE_P(Redirects, BadRedirectTest,
                         ::testing::Values(RedirectCase{"element", 379, 0, 0, -1},
                                           RedirectCase{"channel", std::int32_t(kProcElement), 4, 0, -1},
                                           RedirectCase{"param", std::int32_t(kProcElement), 0, 6, -1},
                                           RedirectCase{"noStorage", std::int32_t(el::kMeter), 0, 0, -3}),
                         [](const auto &info) { return std::string(info.param.name); });

// Disabling group and pair logic posts event 32 with 0, and writes then skip both exception and
// related procedures. The -7 answer is never seen, both writes answer 0, and channel 1 of element
// 21 is not linked and keeps 10. Enabling again posts event 32 with 1.
TEST_F(PathTest, GroupPairOffRunsNoProcedures)
{
    e(0)->SetGroupPairEnable(false);
    const auto ev = EventLog::of(32);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].word2, 0);
    gProc.exceptionResult = -7;
    EXPECT_EQ(e(kProcElement)->SetIndParamAndDirty(0, 0, 40, 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(e(kRelElement)->SetIndParamAndDirty(0, 0, 40, 0x2, kPreviewAutomatic), 0);
    EXPECT_EQ(gProc.exceptionCalls, 0);
    EXPECT_EQ(gProc.relatedCalls, 0);
    EXPECT_EQ(e(kRelElement)->GetIndParamCore(1, 0, kPreviewAutomatic), 10);
    e(0)->SetGroupPairEnable(true);
    EXPECT_EQ(EventLog::of(32).back().word2, 1);
}

// --- Related procedures --------------------------------------------------------------------------

TEST_F(PathTest, RelatedProcedureWritesLinkedParametersWithTheCallersMask)
{
    CElement *r = e(kRelElement);
    // The write runs testRelated once. The procedure sees 0x24 as the related dirty flag, while
    // the flag reads 0x1FFF after the write. Linked channel 1 receives 40 and the 0x20 part of the
    // mask.
    EXPECT_EQ(r->SetIndParamAndDirty(0, 0, 40, 0x24, kPreviewAutomatic), 0);
    EXPECT_EQ(gProc.relatedCalls, 1);
    EXPECT_EQ(gProc.relatedDirtyFlagSeen, 0x24u);
    EXPECT_EQ(e(0)->GetRelatedDirtyFlag(), 0x1FFFu);
    EXPECT_EQ(r->GetIndParamCore(0, 0, kPreviewAutomatic), 40);
    EXPECT_EQ(r->GetIndParamCore(1, 0, kPreviewAutomatic), 40);
    EXPECT_EQ(r->GetIndParamDirty(1, 0, 0x20, false), 1);
    EXPECT_EQ(r->GetIndParamDirty(0, 0, 0x4, false), 1);
    gProc.relatedResult = 0;
    // When testRelated answers 0, the write answers -4 and the 50 is not kept.
    EXPECT_EQ(r->SetIndParamAndDirty(0, 0, 50, 0x24, kPreviewAutomatic), -4);
    EXPECT_EQ(r->GetIndParamCore(0, 0, kPreviewAutomatic), 40);
    // DoRelatedProc answers the record's value; without a procedure the value as given.
    gProc.relatedResult = 1;
    EXPECT_EQ(r->DoRelatedProc(kRelElement, 2, 0, 33, 0x2), 33);
    // DoRelatedProc stores nothing itself, so channel 2 keeps its 10.
    EXPECT_EQ(r->GetIndParamCore(2, 0, kPreviewAutomatic), 10);
    EXPECT_EQ(e(el::kScene)->DoRelatedProc(0, 0, 0, 33, 0x2), 33);
}

TEST_F(PathTest, BlockWritesStopAtTheFirstRefusal)
{
    // The first entry writes 20. The second writes 10 into a channel already at 10, which answers
    // -4 and stops the block, so the third entry's 30 is never stored.
    const ElemParamRec entries[] = {{kRelElement, 2, 0, 20}, {kRelElement, 3, 0, 10}, {kRelElement, 1, 0, 30}};
    BlockParamRec block{3, entries};
    EXPECT_EQ(e(0)->SetBlockParamAndDirty(&block, 0x20), -4);
    EXPECT_EQ(e(kRelElement)->GetIndParamCore(2, 0, kPreviewAutomatic), 20);
    EXPECT_EQ(e(kRelElement)->GetIndParamCore(1, 0, kPreviewAutomatic), 10);
    EXPECT_EQ(e(kRelElement)->GetIndParamDirty(2, 0, 0x20, false), 1);
    EXPECT_EQ(gProc.relatedCalls, 3);
    // A count with no entries array answers -1.
    BlockParamRec bad{2, nullptr};
    EXPECT_EQ(e(0)->SetBlockParamAndDirty(&bad, 0x20), -1);
}

// --- Relative changes ----------------------------------------------------------------------------

TEST_F(PathTest, RelativeChangesStepGainParametersOneUnitAtATime)
{
    CElement *g = e(kStepElement);
    // A step of 0 answers -4. A step of 5 moves one unit at a time, calling stepException five
    // times.
    EXPECT_EQ(g->SetIndParamRelativeAndDirty(0, 0, 0, 0x2), -4);
    EXPECT_EQ(g->SetIndParamRelativeAndDirty(0, 0, 5, 0x2), 0);
    EXPECT_EQ(g->GetIndParamCore(0, 0, kPreviewAutomatic), 5);
    EXPECT_EQ(gProc.exceptionCalls, 5);
    // From 5, a step of 100 stops at the maximum of 60 and answers -4.
    EXPECT_EQ(g->SetIndParamRelativeAndDirty(0, 0, 100, 0x2), -4); // stops at the maximum
    EXPECT_EQ(g->GetIndParamCore(0, 0, kPreviewAutomatic), 60);
    gProc.exceptionCalls = 0;
    // The parameter using plainException moves by -7 in a single call.
    EXPECT_EQ(g->SetIndParamRelativeAndDirty(0, 1, -7, 0x2), 0);
    EXPECT_EQ(g->GetIndParamCore(0, 1, kPreviewAutomatic), -7);
    EXPECT_EQ(gProc.exceptionCalls, 1);
}

// A relative change never wraps around the ends of the parameter's kind.
struct RelativeEdge
{
    std::uint32_t element;
    std::uint32_t param;
    std::int32_t start;
    std::int32_t delta;
    // result is the expected answer of the relative write; value is the stored value after it.
    std::int32_t result;
    std::int32_t value;
};

class RelativeEdgeTest : public PathTest, public ::testing::WithParamInterface<RelativeEdge>
{
};

TEST_P(RelativeEdgeTest, StaysAtTheEnds)
{
    const RelativeEdge c = GetParam();
    CElement *x = e(c.element);
    // The start value goes in through the core write, then one relative change is applied to
    // channel 0.
    x->SetIndParamCore(0, c.param, c.start, kPreviewCurrent);
    EXPECT_EQ(x->SetIndParamRelativeAndDirty(0, c.param, c.delta, 0x2), c.result);
    EXPECT_EQ(x->GetIndParamCore(0, c.param, kPreviewAutomatic), c.value);
}

// For kName, -1 stands for 0xFFFFFFFF. From there a step of 1 answers -4, and from -3 a step of 7
// stops at 0xFFFFFFFF. The signed parameter at 60 or -60 refuses the largest possible step in that
// direction.
INSTANTIATE_TEST_SUITE_P(
    Ends, RelativeEdgeTest,
    ::testing::Values(RelativeEdge{kName, 0, 0, -1, -4, 0},                        // u32 at 0 stepped down
                      RelativeEdge{kName, 0, -1, 1, -4, -1},                       // u32 at 0xFFFFFFFF stepped up
                      RelativeEdge{kName, 0, -3, 7, 0, -1},                        // u32 stops at 0xFFFFFFFF
                      RelativeEdge{kName, 0, 5, -9, 0, 0},                         // u32 stops at 0
                      RelativeEdge{kStepElement, 1, 60, 0x7FFFFFFF, -4, 60},       // signed at the maximum
                      RelativeEdge{kStepElement, 1, -60, std::int32_t(0x80000000u), -4, -60}));

// --- Strings, blocks, groups, play buffers -------------------------------------------------------

TEST_F(PathTest, StringsRoundTrip)
{
    CElement *n = e(kName);
    // Parameters 0 to 3 hold four characters each, so sixteen characters plus the terminator.
    char buf[17];
    // GetString takes a channel and a first and last parameter; an unwritten name reads as sixteen
    // spaces.
    EXPECT_EQ(n->GetString(1, 0, 3, buf), 0);
    EXPECT_EQ(std::string(buf), std::string(16, ' '));
    EXPECT_EQ(n->SetString(1, 0, 3, "Vocal Lead 1    ", 0x22), 0);
    EXPECT_EQ(n->GetString(1, 0, 3, buf), 0);
    EXPECT_EQ(std::string(buf), "Vocal Lead 1    ");
    // Parameter 1 alone gives characters 4 to 7 of the name.
    EXPECT_EQ(n->GetString(1, 1, 1, buf), 0);
    EXPECT_EQ(std::string(buf), "l Le");
    EXPECT_EQ(n->GetString(0, 0, 3, buf), 0);
    EXPECT_EQ(std::string(buf), std::string(16, ' '));
    // Only the changed parameters are marked and reported.
    EXPECT_EQ(n->GetIndParamDirty(1, 2, 0x20, false), 1);
    EXPECT_EQ(n->GetIndParamDirty(1, 3, 0x20, false), 0);
    // Parameter 3 already held four spaces, so only three value events follow.
    EXPECT_EQ(EventLog::of(28).size(), 3u);
    // Channel 2 is past the two channels, a first parameter after the last fails, and a last
    // parameter of 4 is past the four parameters.
    EXPECT_EQ(n->GetString(2, 0, 3, buf), -1);
    EXPECT_EQ(n->GetString(0, 3, 2, buf), -1);
    EXPECT_EQ(n->SetString(0, 0, 4, "x", 0x2), -1);
}

TEST_F(PathTest, StringWriteAsksTheExceptionProceduresFirst)
{
    // Parameter 0 of kProcElement has the test exception procedure: a refusal writes nothing.
    CElement *p = e(kProcElement);
    gProc.exceptionResult = -11;
    // SetString passes the refusal code -11 back unchanged.
    EXPECT_EQ(p->SetString(0, 0, 0, "\x07", 0x2), -11);
    EXPECT_EQ(p->GetIndParamCore(0, 0, kPreviewAutomatic), 10);
    gProc.exceptionResult = 0;
    EXPECT_EQ(p->SetString(0, 0, 0, "\x07", 0x2), 0);
    EXPECT_EQ(p->GetIndParamCore(0, 0, kPreviewAutomatic), 7);
}

// Collects every callback that the send-only consumer receives.
std::vector<CallbackParams> gSendEvents;
void sendOnly(CallbackParams p)
{
    gSendEvents.push_back(p);
}

TEST_F(PathTest, CallbacksSeeOnlyTheConsumersOfTheirMask)
{
    gSendEvents.clear();
    // It is registered for the 0x20 mask next to the fixture's own callback, giving two callbacks.
    ASSERT_TRUE(e(0)->SetCallbackProc(0x20, sendOnly));
    EXPECT_EQ(engine.mixer->GetCallbacks()->GetNumCallbacks(), 2u);
    // A write with 0x2 reaches this consumer with the value event only, never the event 27 that
    // carries the dirty mask.
    e(el::kSetup)->SetIndParamAndDirty(0, 0, 100, 0x2, kPreviewAutomatic);
    for (const CallbackParams &p : gSendEvents)
        EXPECT_NE(p.event, 27u); // a display-only mark does not reach the send consumer
    EXPECT_EQ(gSendEvents.size(), 1u); // the value event goes to every callback
    // With 0x22 the consumer gets the value event plus an event 27 with the mask in word2.
    e(el::kSetup)->SetIndParamAndDirty(0, 0, 101, 0x22, kPreviewAutomatic);
    ASSERT_EQ(gSendEvents.size(), 3u);
    EXPECT_EQ(gSendEvents[2].event, 27u);
    EXPECT_EQ(gSendEvents[2].word2, 0x22);
    e(0)->SetCallbackEnable(false);
    e(el::kSetup)->SetIndParamAndDirty(0, 0, 102, 0x22, kPreviewAutomatic);
    EXPECT_EQ(gSendEvents.size(), 3u);
    e(0)->SetCallbackEnable(true);
}

TEST_F(PathTest, WholeParameterBlocks)
{
    CElement *s = e(el::kScene);
    std::uint8_t buf[48];
    // A 23-byte buffer answers -16, where 24 bytes succeed.
    EXPECT_EQ(s->GetIndParamBlock(1, 23, buf), -16);
    EXPECT_EQ(s->GetIndParamBlock(6, 48, buf), -1);
    EXPECT_EQ(s->GetIndParamBlock(1, 24, buf), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 5);
    EXPECT_EQ(s->CopyIndParamBlock(el::kScene, 1, el::kScene, 4), -3);   // different kinds
    EXPECT_EQ(s->CopyIndParamBlock(el::kScene, 4, el::kScene5x3, 0), -3); // different channel counts
    EXPECT_EQ(s->CopyIndParamBlock(el::kScene, 4, el::kMeter, 0), -3);
    s->SetIndParamCore(3, 2, 77, kPreviewCurrent);
    EXPECT_EQ(s->CopyIndParamBlock(el::kScene, 2, el::kScene, 2), 0);
    EXPECT_EQ(s->CopyIndParamBlock(el::kInPatch, 0, el::kInPatch, 0), 0);
    std::uint32_t first = 99;
    std::int32_t out[4] = {9, 9, 9, 9};
    // After 77 is stored at channel 3, parameter 2, the group read gives first 2 and entries 2, 77
    // and 0. A -1 answer sets the output entries to 0.
    EXPECT_EQ(s->GetParamsInGroup(2, 3, &first, out), 0);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 77);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(s->GetParamsInGroup(3, 3, &first, out), -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 0);
}

TEST_F(PathTest, PlayBuffer)
{
    CElement *l = e(el::kLocked);
    // The locked element's play buffer clamps 500 to 100, and writing 100 again answers -4.
    EXPECT_EQ(l->SetIndPlayBuffer(0, 0, 500), 0);
    EXPECT_EQ(l->GetIndPlayBuffer(0, 0), 100);
    EXPECT_EQ(l->SetIndPlayBuffer(0, 0, 100), -4);
    // The scene has no play buffer: writes answer -1 and reads answer 0, and syncing it also
    // answers -1.
    EXPECT_EQ(e(el::kScene)->SetIndPlayBuffer(0, 0, 1), -1);
    EXPECT_EQ(e(el::kScene)->GetIndPlayBuffer(0, 0), 0);
    // Syncing copies the scene's values into the play buffer, which are 10 and 20 here.
    EXPECT_EQ(l->SyncPlayBufferWithScene(), 0);
    EXPECT_EQ(l->GetIndPlayBuffer(0, 0), 10);
    EXPECT_EQ(l->GetIndPlayBuffer(3, 1), 20);
    EXPECT_EQ(e(el::kScene)->SyncPlayBufferWithScene(), -1);
    std::uint32_t offset = 99, size = 0, bit = 0;
    // Channel 1, parameter 1 lies at offset 6 in the play buffer, and GetMemorySize answers 12 for
    // the 0xC0000000 word.
    EXPECT_EQ(l->GetIndPlayBufferAddressOffset(1, 1, &offset, &size, &bit), 0);
    EXPECT_EQ(offset, 4u + 2);
    EXPECT_EQ(engine.mixer->GetMemorySize(0xC0000000u), 12u);
}

TEST_F(PathTest, PowerOnResetReturnsSetupAndBackupToDefaults)
{
    // Setup, the library flag and the scene are moved off their defaults first.
    e(el::kSetup)->SetIndParamAndDirty(1, 0, 5, 0x2, kPreviewAutomatic);
    e(el::kLibrary)->SetIndParamCore(11, 4, 1, kPreviewCurrent);
    e(el::kScene)->SetIndParamCore(0, 4, 9, kPreviewCurrent);
    // The reset returns setup and engine to their table defaults, clears the library flag and
    // zeroes the scene. It leaves group/pair logic and callbacks enabled and initializing off.
    engine.mixer->PowerOnReset(true);
    EXPECT_EQ(e(el::kSetup)->GetIndParamCore(1, 0, kPreviewCurrent), 823);
    EXPECT_EQ(e(el::kSetup)->GetIndParamCore(3, 1, kPreviewCurrent), -2);
    EXPECT_EQ(e(el::kEngine)->GetIndParamCore(1, 0, kPreviewCurrent), 3);
    EXPECT_EQ(e(el::kLibrary)->GetIndParamCore(11, 4, kPreviewCurrent), 0);
    // Scene memory is zeroed; the scene recall that refills it comes with the library store.
    EXPECT_EQ(e(el::kScene)->GetIndParamCore(0, 4, kPreviewCurrent), 0);
    EXPECT_TRUE(engine.mixer->GetGroupPairEnable());
    EXPECT_TRUE(engine.mixer->GetCallbackEnable());
    EXPECT_FALSE(engine.mixer->GetInitializing());
}

} // namespace
