// The engine when the heap has no memory to give: results, never exceptions, and nothing half-changed.
//
// This program replaces the global allocation functions with ones that can be told to fail, so it
// is a program of its own. Failures are switched on only around the call under test; assertions
// are made after they are switched off again (GoogleTest allocates as it reports).
#include "test_engine_testmap.h"

#include "console/engine/celementdescparser.h"
#include "console/engine/clh5comp.h"
#include "console/engine/clibrarybase.h"
#include "console/engine/clibrarydescparser.h"
#include "console/engine/cplugin.h"
#include "console/engine/eventlist.h"
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/namecsv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

// -1: allocations succeed; 0: every allocation fails; n > 0: allocation number n (counted from 1
// after arming) fails, the others succeed.
long g_failAt = -1;
long g_count = 0;

bool failNow()
{
    if (g_failAt < 0)
        return false;
    ++g_count;
    return g_failAt == 0 || g_count == g_failAt;
}

void *allocate(std::size_t n)
{
    return std::malloc(n ? n : 1);
}

} // namespace

void *operator new(std::size_t n)
{
    void *p = failNow() ? nullptr : allocate(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n)
{
    return operator new(n);
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept
{
    return failNow() ? nullptr : allocate(n);
}
void *operator new[](std::size_t n, const std::nothrow_t &t) noexcept
{
    return operator new(n, t);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using namespace testmap;

// Runs `call` with allocation `failAt` failing (0: all of them); true when no exception left it.
bool runFailing(long failAt, const std::function<void()> &call)
{
    bool threw = false;
    g_count = 0;
    g_failAt = failAt;
    try {
        call();
    } catch (...) {
        threw = true;
    }
    g_failAt = -1;
    return !threw;
}

// How many allocations `call` makes.
long countAllocations(const std::function<void()> &call)
{
    g_count = 0;
    g_failAt = 1L << 62;
    call();
    g_failAt = -1;
    return g_count;
}

TEST(NoMemory, CardStoreWithoutStorageAnswersNotAvailable)
{
    // Allocation 1 is the object, 2 its 2.5 MB of records.
    std::unique_ptr<CPlugin> cards;
    ASSERT_TRUE(runFailing(2, [&] { cards = std::make_unique<CPlugin>(nullptr); }));
    ASSERT_TRUE(cards);
    EXPECT_FALSE(cards->HasStorage());
    std::vector<std::uint8_t> record(CPlugin::kRecordSize, 0x5A);
    EXPECT_EQ(cards->SetData(3, 1, record.data(), true), -3);
    EXPECT_EQ(cards->GetData(3, 1, record.data()), -3);
    EXPECT_EQ(record[0], 0x5A);
    EXPECT_EQ(cards->Clear(3, 1), -3);
    EXPECT_EQ(cards->EditCopy(3), -3);
    EXPECT_EQ(cards->EditCut(3), -3);
    EXPECT_EQ(cards->EditClear(3), -3);
    EXPECT_EQ(cards->EditPaste(3), -3);
    EXPECT_EQ(cards->EditInsert(3), -3);
    EXPECT_EQ(cards->EditUndo(3, 1), -3);
    EXPECT_EQ(cards->GetClipboard(0), nullptr);
}

TEST(NoMemory, DescriptorParsersTakeNoHeap)
{
    const CLibraryDescParser whole(gLibraryDesc);
    std::uint32_t count = 0, libraries = 0;
    EXPECT_TRUE(runFailing(0, [&] {
        const CLibraryDescParser parser(gLibraryDesc);
        count = parser.GetNumLibraryDesc();
        libraries = parser.GetNumLibrary();
    }));
    EXPECT_EQ(count, whole.GetNumLibraryDesc());
    EXPECT_EQ(libraries, whole.GetNumLibrary());
    // The element parser keeps an index; without memory it has no descriptors.
    EXPECT_TRUE(runFailing(0, [&] {
        const CElementDescParser parser(CMixerMemory::BuiltInTables().elementDesc);
        count = parser.GetNumElementDesc();
    }));
    EXPECT_EQ(count, 0u);
}

TEST(NoMemory, PackerAnswersWrongSize)
{
    std::vector<std::uint8_t> in(4096, 7), out(CLH5Comp::Lh5CompBound(in.size()));
    CLH5Comp comp;
    std::int32_t res = 0;
    EXPECT_TRUE(runFailing(0, [&] { res = comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size()); }));
    EXPECT_EQ(res, CLH5Comp::kErrWrongSize);
    EXPECT_GT(comp.Lh5Comp(in.data(), std::int32_t(in.size()), out.data(), out.size()), 4);
}

// Each allocation that Initialize makes may fail in turn: the mixer still initialises, with the
// object concerned left out or uninitialised, survives a power-on reset, and nothing is thrown.
TEST(NoMemory, InitializeSurvivesEachFailedAllocation)
{
    {
        Engine warm; // first use unpacks the default records once
        ASSERT_EQ(warm.mixer->Initialize(TableGlobal{}, warm.blocks(), 1, nullptr), 0);
    }
    long total = 0;
    {
        Engine e;
        total = countAllocations([&] { e.mixer->Initialize(TableGlobal{}, e.blocks(), 1, nullptr); });
    }
    ASSERT_GT(total, 0);
    for (long n = 1; n <= total; ++n) {
        Engine e;
        std::int32_t res = -99;
        ASSERT_TRUE(runFailing(n, [&] { res = e.mixer->Initialize(TableGlobal{}, e.blocks(), 1, nullptr); }))
            << "allocation " << n << " of " << total;
        EXPECT_EQ(res, 0) << n;
        e.mixer->PowerOnReset(true);
    }
}

class NoMemoryLibrary : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_engine.mixer->Initialize(TableGlobal{}, m_engine.blocks(), 1, nullptr), 0); }
    CLibraryBase &scenes() { return *m_engine.mixer->GetLibrary(0); }
    Engine m_engine;
};

TEST_F(NoMemoryLibrary, SceneAttributesAndSortTablesNeedNoHeap)
{
    ASSERT_EQ(scenes().Store(0, 0, 5, 0x1FFF), 0);
    std::int32_t res = -99;
    EXPECT_TRUE(runFailing(0, [&] { res = scenes().SetComment(5, "night", 5, 0x1FFF); }));
    EXPECT_EQ(res, 0);
    std::vector<std::uint8_t> table(scenes().GetSortTableSize());
    ASSERT_EQ(scenes().GetSortTable(table.data(), std::uint32_t(table.size())), 0);
    EXPECT_TRUE(runFailing(0, [&] { res = scenes().SetSortTable(table.data(), std::uint32_t(table.size()), 0x1FFF); }));
    EXPECT_EQ(res, 0);
}

TEST_F(NoMemoryLibrary, NameFilesAnswerNoFile)
{
    std::vector<char> buffer(NS_NameCSV::kind(6)->tableSize);
    std::uint32_t size = std::uint32_t(buffer.size());
    std::int32_t res = -99;
    EXPECT_TRUE(runFailing(0, [&] { res = mem_WriteNameCSV(m_engine.mixer->GetElements(), 6, buffer.data(), &size); }));
    EXPECT_EQ(res, NS_NameCSV::kNoFile);
}

// An edit of the event list that cannot get memory for its working copy answers -1 and leaves the
// list, its settings and its undo copy as they were.
class NoMemoryEventList : public NoMemoryLibrary
{
protected:
    void SetUp() override
    {
        NoMemoryLibrary::SetUp();
        CElement *setting = el(NS_LibMap::kSetupTCEventSetting), *params = el(NS_LibMap::kSetupTCEventParams);
        for (std::uint32_t ch : {0u, 1u})
            for (std::uint32_t p : {1u, 2u})
                setting->SetIndParamAndDirty(ch, p, NS_EventList::kNone, 0x1FFF, kPreviewAutomatic);
        params->SetIndParamAndDirty(0, 0, 1, 0x1FFF, kPreviewAutomatic);
        ASSERT_EQ(scenes().Store(0, 0, 3, 0x1FFF), 0);
        EventListRecord r{};
        r.kind = NS_EventList::kSceneEvent;
        for (std::uint16_t s : {1, 2, 3}) {
            r.scene = s;
            ASSERT_EQ(mem_EventAppend(elements(), s, &r), 0);
        }
        r.kind = NS_EventList::kTimeCode;
        r.seconds = 10;
        ASSERT_EQ(mem_EventAppend(elements(), 0, &r), 0);
    }
    CElement *el(std::uint32_t n) { return m_engine.mixer->GetElement(n); }
    CElement **elements() { return m_engine.mixer->GetElements(); }
    // Every value of the four event-list elements, undo copies included.
    std::vector<std::int32_t> snapshot()
    {
        std::vector<std::int32_t> out;
        for (std::uint32_t n = NS_LibMap::kSetupTCEventParams; n <= NS_LibMap::kSetupTCEvent; ++n)
            for (std::uint32_t ch = 0; ch < el(n)->GetNumChannels(); ++ch)
                for (std::uint32_t p = 0; p < el(n)->GetNumParams(); ++p)
                    out.push_back(el(n)->GetIndParamCore(ch, p, kPreviewCurrent));
        return out;
    }
};

TEST_F(NoMemoryEventList, EditsChangeNothing)
{
    EventListRecord tc{};
    tc.kind = NS_EventList::kTimeCode;
    tc.seconds = 5;
    EventListRecord wait{};
    wait.kind = NS_EventList::kWait;
    wait.wait = 20;
    const std::vector<std::pair<const char *, std::function<std::int32_t()>>> edits = {
        {"append", [&] { return mem_EventAppend(elements(), 1, &wait); }},
        {"append core", [&] { return mem_EventAppendCore(elements(), 1, &tc); }},
        {"modify", [&] { return mem_EventModify(elements(), 0, &tc); }},
        {"modify core", [&] { return mem_EventModifyCore(elements(), 2, &wait); }},
        {"delete", [&] { return mem_EventDelete(elements(), 1); }},
        {"delete core", [&] { return mem_EventDeleteCore(elements(), 1); }},
        {"ranged insert", [&] { return mem_EventRangedInsert(elements(), 1, 1, 10); }},
        {"ranged overwrite", [&] { return mem_EventRangedOverwrite(elements(), 1, 1, 10); }},
    };
    const std::vector<std::int32_t> before = snapshot();
    for (const auto &entry : edits) {
        const char *name = entry.first;
        const std::function<std::int32_t()> &edit = entry.second;
        std::int32_t res = -99;
        EXPECT_TRUE(runFailing(0, [&] { res = edit(); })) << name;
        EXPECT_EQ(res, -1) << name;
        EXPECT_EQ(snapshot(), before) << name;
    }
    bool exists = true;
    std::uint32_t position = 99;
    EXPECT_TRUE(runFailing(0, [&] { position = GetTCInsertPosition(elements(), &tc, &exists); }));
    EXPECT_EQ(position, 0u);
    EXPECT_FALSE(exists);
    // With memory the same edit goes through.
    EXPECT_EQ(mem_EventAppend(elements(), 1, &wait), 0);
    EXPECT_NE(snapshot(), before);
}

} // namespace
