// The contract of the store and recall procedures: when they run, with which record, mask and flags.
#include "test_library_fixture.h"

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

// One recorded run of a store or recall procedure; the tests check the order of calls through the
// kind letters and check the arguments through the other fields.
struct Call
{
    char kind; // 'S' pre-store, 's' post-store, 'R' pre-recall, 'r' post-recall
    // A copy of the record as it stood at the call, so later writes to the caller's record do not
    // change what the test sees.
    LibParamRec rec;
    std::uint32_t mask;
    // Store procedures take no undo or second argument, so the two store loggers record false for
    // both.
    bool undo;
    bool second;
    bool entryValid; // the entry's record intact when the procedure ran
    bool recalling;  // the mixer's recalling state
};

// A namespace-level log, because the procedures are plain functions with fixed signatures and
// cannot reach the fixture; SetUp empties it for each test.
std::vector<Call> s_calls;

// Always checks the scene library (index 0), whichever library ran the procedure. A number above
// 500, such as the 0xFFFF that current data passes, counts as not valid without asking the store.
bool entryValid(CElement **el, const LibParamRec *r)
{
    CLibraryBase *scenes = el[0]->GetMixer()->GetLibraries()[0];
    return r->number <= 500 && scenes->HasValidData(r->number, true);
}

void preStore(CElement **el, LibParamRec *r, std::uint32_t mask)
{
    // Each logger also records the mixer's recalling state at the moment of the call.
    s_calls.push_back({'S', *r, mask, false, false, entryValid(el, r), el[0]->GetMixer()->GetRecalling()});
}
void postStore(CElement **el, LibParamRec *r, std::uint32_t mask)
{
    s_calls.push_back({'s', *r, mask, false, false, entryValid(el, r), el[0]->GetMixer()->GetRecalling()});
}
void preRecall(CElement **el, LibParamRec *r, std::uint32_t mask, bool undo, bool second)
{
    s_calls.push_back({'R', *r, mask, undo, second, entryValid(el, r), el[0]->GetMixer()->GetRecalling()});
}
void postRecall(CElement **el, LibParamRec *r, std::uint32_t mask, bool undo, bool second)
{
    s_calls.push_back({'r', *r, mask, undo, second, entryValid(el, r), el[0]->GetMixer()->GetRecalling()});
}

class Procedures : public LibraryFixture
{
protected:
    // Every slot of the four procedure tables points at a logger, so which procedure runs for a
    // library or variant is decided by the store alone, and the tests see that choice through
    // kinds().
    TableGlobal tables() override
    {
        TableGlobal t = CMixerMemory::BuiltInTables();
        for (StoreProc &p : m_pre)
            p = &preStore;
        for (StoreProc &p : m_post)
            p = &postStore;
        for (RecallProc &p : m_preRecall)
            p = &preRecall;
        for (RecallProc &p : m_postRecall)
            p = &postRecall;
        // The tables keep pointers into the member arrays, so those arrays must outlive every use
        // of the returned tables.
        t.preStoreProcs = m_pre;
        t.postStoreProcs = m_post;
        t.preRecallProcs = m_preRecall;
        t.postRecallProcs = m_postRecall;
        return t;
    }
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // The log is emptied after the base SetUp, so calls made while the fixture prepares do not
        // show up in a test.
        s_calls.clear();
    }
    // Joins the kind letters in call order; for example, a recall that first captures the current
    // settings gives "SRr".
    std::string kinds() const
    {
        std::string s;
        for (const Call &c : s_calls)
            s += c.kind;
        return s;
    }
    StoreProc m_pre[8] = {};
    StoreProc m_post[2] = {};
    RecallProc m_preRecall[6] = {};
    RecallProc m_postRecall[15] = {};
};

TEST_F(Procedures, StoreRunsPreBeforeCollectingAndPostAfterTheChecksum)
{
    // The post-store procedure of a scene store sees an entry that is already valid and the
    // recalling state set. It gets the requested mask 0x0013 and no buffer.
    ASSERT_EQ(scenes().Store(0, 0, 7, 0x0013), 0);
    ASSERT_EQ(kinds(), "s") << "the scene store has a post-store procedure only";
    EXPECT_TRUE(s_calls[0].entryValid);
    EXPECT_TRUE(s_calls[0].recalling);
    EXPECT_EQ(s_calls[0].rec.number, 7);
    EXPECT_EQ(s_calls[0].mask, 0x0013u);
    EXPECT_EQ(s_calls[0].rec.buffer, nullptr);

    s_calls.clear();
    // The channel library's store reports the channel argument 9 and the entry 20 in the record.
    ASSERT_EQ(lib(3).Store(0, 9, 20, 0x1FFF), 0); // channel library: pre-store only
    ASSERT_EQ(kinds(), "S");
    EXPECT_EQ(s_calls[0].rec.channel, 9);
    EXPECT_EQ(s_calls[0].rec.number, 20);
}

TEST_F(Procedures, RecallAndItsUndoPassTheirFlags)
{
    ASSERT_EQ(scenes().Store(0, 0, 7, 0x1FFF), 0);
    s_calls.clear();
    // A plain recall gives undo false and second true to both the pre-recall and post-recall
    // procedures.
    ASSERT_EQ(scenes().Recall(0, 0, 7, 0x1FFF, false), 0);
    ASSERT_EQ(kinds(), "Rr");
    for (const Call &c : s_calls) {
        EXPECT_FALSE(c.undo);
        EXPECT_TRUE(c.second);
        EXPECT_TRUE(c.recalling);
        EXPECT_EQ(c.rec.number, 7);
        EXPECT_EQ(c.rec.storedVariant, 0);
        EXPECT_EQ(c.mask, 0x1FFFu);
    }
    s_calls.clear();
    // A recall undo flips both flags: undo true, second false.
    ASSERT_EQ(scenes().RecallUndo(0x1FFF, false), 0);
    ASSERT_EQ(kinds(), "Rr");
    EXPECT_TRUE(s_calls[0].undo);
    EXPECT_FALSE(s_calls[0].second);

    // 14476 bytes is the size of a scene record. Setting current data runs the recall pair with
    // number 0xFFFF and the work buffer, and the final true argument arrives as second.
    std::vector<std::uint8_t> cur(14476);
    ASSERT_EQ(scenes().GetCurrentData(0, 0, cur.data(), 14476, true), 0);
    s_calls.clear();
    ASSERT_EQ(scenes().SetCurrentData(0, 0, 0x1FFF, cur.data(), 14476, true), 0);
    ASSERT_EQ(kinds(), "Rr");
    EXPECT_EQ(s_calls[0].rec.number, 0xFFFF);
    EXPECT_NE(s_calls[0].rec.buffer, nullptr) << "current data hand over the work buffer";
    EXPECT_FALSE(s_calls[0].undo);
    EXPECT_TRUE(s_calls[0].second) << "the filter flag";
}

TEST_F(Procedures, OutputEQMatrixVariantHasNoPostRecall)
{
    // The entry is stored from variant 1, on channel 2.
    ASSERT_EQ(lib(6).Store(1, 2, 10, 0x1FFF), 0);
    ASSERT_EQ(kinds(), "S");
    s_calls.clear();
    // Recalling it into variant 1 runs no procedure. Recalling it into variant 0 runs only the
    // post-recall procedure, whose record still reports storedVariant 1.
    ASSERT_EQ(lib(6).Recall(1, 2, 10, 0x1FFF, false), 0);
    EXPECT_EQ(kinds(), "");
    ASSERT_EQ(lib(6).Recall(0, 2, 10, 0x1FFF, false), 0);
    EXPECT_EQ(kinds(), "r");
    EXPECT_EQ(s_calls[0].rec.storedVariant, 1);
}

// Capturing the current settings (recall undo, current data) is a collection of the current data:
// it runs the pre-store procedure with the buffer, all consumers and no entry.
TEST_F(Procedures, CapturingCurrentDataRunsThePreStoreProcedure)
{
    // A recall in this library first captures the current settings, so a pre-store runs ahead of
    // the recall pair. That capture uses number 0xFFFF, the recall's channel 3, a buffer and the
    // mask 0x1FFF, not the requested 0x0013.
    ASSERT_EQ(lib(kLibHA).Store(0, 3, 20, 0x0013), 0);
    s_calls.clear();
    ASSERT_EQ(lib(kLibHA).Recall(0, 3, 20, 0x0013, false), 0);
    ASSERT_EQ(kinds(), "SRr");
    EXPECT_EQ(s_calls[0].rec.number, 0xFFFF);
    EXPECT_EQ(s_calls[0].rec.channel, 3);
    EXPECT_NE(s_calls[0].rec.buffer, nullptr);
    EXPECT_EQ(s_calls[0].mask, 0x1FFFu);

    // With false as the last argument, GetCurrentData runs only the pre-store procedure, and it
    // collects straight into the caller's buffer.
    std::vector<std::uint8_t> cur(lib(kLibHA).GetDataSize());
    s_calls.clear();
    ASSERT_EQ(lib(kLibHA).GetCurrentData(0, 3, cur.data(), std::uint32_t(cur.size()), false), 0);
    ASSERT_EQ(kinds(), "S");
    EXPECT_EQ(s_calls[0].rec.buffer, cur.data());
}

} // namespace
