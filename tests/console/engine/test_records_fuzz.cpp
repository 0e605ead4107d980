// Fuzz-style runs of the sized record forms: truncated, mutated and random buffers of every length, read no further than they reach.
#include "test_library_fixture.h"

#include "console/engine/collectiondesc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>

#include "utilities/sanitizers.h"

#if KALO_ASAN
#include <sanitizer/asan_interface.h>
#endif

using namespace libtest;
using namespace NS_LibraryStore;

namespace {

// Bytes placed so that they end where an inaccessible page begins: reading one byte past them
// faults. The start is 4-byte aligned (the buffer forms require it), which leaves up to three bytes
// before the page; under AddressSanitizer those are poisoned as well.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(std::size_t capacity)
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        m_usable = (capacity + 4 + page - 1) / page * page;
        m_total = m_usable + page;
        void *p = mmap(nullptr, m_total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        m_base = static_cast<std::uint8_t *>(p);
        if (mprotect(m_base + m_usable, page, PROT_NONE) != 0) {
            munmap(m_base, m_total);
            m_base = nullptr;
        }
    }
    ~GuardedBuffer()
    {
        if (!m_base)
            return;
#if KALO_ASAN
        ASAN_UNPOISON_MEMORY_REGION(m_base, m_usable);
#endif
        munmap(m_base, m_total);
    }
    Q_DISABLE_COPY(GuardedBuffer)

    bool valid() const { return m_base != nullptr; }
    // Copies `n` bytes right before the guard page and answers where they start.
    std::uint8_t *place(const std::uint8_t *bytes, std::size_t n)
    {
        std::uint8_t *end = m_base + m_usable;
        auto *start = reinterpret_cast<std::uint8_t *>(reinterpret_cast<std::uintptr_t>(end - n) & ~std::uintptr_t(3));
#if KALO_ASAN
        ASAN_UNPOISON_MEMORY_REGION(m_base, m_usable);
        ASAN_POISON_MEMORY_REGION(start + n, std::size_t(end - (start + n)));
#endif
        if (n)
            std::memcpy(start, bytes, n);
        return start;
    }

private:
    std::uint8_t *m_base = nullptr;
    std::size_t m_usable = 0;
    std::size_t m_total = 0;
};

// One sized form under test. `call` gets the buffer and its length and answers the form's result
// (a bool form answers 0 for true and -2 for false: it has no other refusal).
struct Form
{
    std::string name;
    std::function<std::int32_t(std::uint8_t *record, std::uint32_t size)> call;
    bool writes;
    bool boolean = false;
};

// A record kind the forms are run over: a valid record, and the shortest record any header of this
// kind can name (below it every form must refuse).
struct Subject
{
    std::vector<std::uint8_t> record;
    std::uint32_t shortest;
    std::vector<Form> forms;
};

// Codes a sized form may give a buffer that cannot hold the record its header names.
bool isRefusal(std::int32_t r)
{
    return r == -1 || r == -2 || r == -6 || r == -9;
}

enum class Input { Truncated, Mutated, Random };

class RecordFuzz : public LibraryFixture
{
protected:
    // The current scene and the work block: element values, dirty marks, context and work buffers.
    // Kept in one buffer reused from call to call.
    void takeSnapshot()
    {
        m_snapshot.assign(m_engine.scene.begin(), m_engine.scene.end());
        m_snapshot.insert(m_snapshot.end(), m_engine.work.begin(), m_engine.work.end());
    }
    bool memoryAsSnapshot() const
    {
        const std::size_t s = m_engine.scene.size();
        return std::memcmp(m_snapshot.data(), m_engine.scene.data(), s) == 0
               && std::memcmp(m_snapshot.data() + s, m_engine.work.data(), m_engine.work.size()) == 0;
    }

    // The forms every record kind has: delivery, single values (the checksum item, the last one
    // of every list, so the walk reaches the record's end).
    static void addCollectionForms(std::vector<Form> &forms, CCollectionBase &c, std::uint16_t variant,
                                   std::uint16_t number)
    {
        constexpr std::uint32_t sum = NS_LibMap::kBackupLibraryCheckSum;
        forms.push_back({"DeliverParamsFromBuffer", [&c, variant, number](std::uint8_t *r, std::uint32_t n) {
                             return c.DeliverParamsFromBuffer(variant, number, 0x1FFF, r, n, false);
                         }, false});
        forms.push_back({"ExtractIndParamCore", [&c, variant](std::uint8_t *r, std::uint32_t n) {
                             c.SetVariant(variant);
                             std::int32_t v = 0;
                             return c.ExtractIndParamCore(sum, 0, 0, &v, r, n);
                         }, false});
        forms.push_back({"InsertIndParamToBuf", [&c, variant](std::uint8_t *r, std::uint32_t n) {
                             c.SetVariant(variant);
                             return c.InsertIndParamToBuf(sum, 0, 0, 0x12345678, r, n);
                         }, true});
    }

    static void addHeaderForms(std::vector<Form> &forms, CLibraryBase &l)
    {
        forms.push_back({"CheckBufferCheckSum", [&l](std::uint8_t *r, std::uint32_t n) {
                             return l.CheckBufferCheckSum(r, n);
                         }, false});
        forms.push_back({"SetBufferCheckSum", [&l](std::uint8_t *r, std::uint32_t n) {
                             return l.SetBufferCheckSum(r, n);
                         }, true});
        forms.push_back({"GetBufferTitle", [&l](std::uint8_t *r, std::uint32_t n) {
                             char out[17];
                             return l.GetBufferTitle(r, n, out);
                         }, false});
        forms.push_back({"SetBufferTitle", [&l](std::uint8_t *r, std::uint32_t n) {
                             return l.SetBufferTitle(r, n, "Fuzzed title");
                         }, true});
        forms.push_back({"SetBufferProtect", [&l](std::uint8_t *r, std::uint32_t n) {
                             return l.SetBufferProtect(r, n, true);
                         }, true});
        forms.push_back({"GetBufferProtect", [&l](std::uint8_t *r, std::uint32_t n) {
                             return l.GetBufferProtect(r, n) ? 0 : -2;
                         }, false, true});
    }

    static void addSceneForms(std::vector<Form> &forms, CLibraryBase &s)
    {
        forms.push_back({"SetBufferComment", [&s](std::uint8_t *r, std::uint32_t n) {
                             return s.SetBufferComment(r, n, "fuzz", 4);
                         }, true});
        forms.push_back({"GetBufferComment", [&s](std::uint8_t *r, std::uint32_t n) {
                             char out[33];
                             return s.GetBufferComment(r, n, out);
                         }, false});
        forms.push_back({"SetBufferInPatch", [&s](std::uint8_t *r, std::uint32_t n) {
                             return s.SetBufferInPatch(r, n, 12, true);
                         }, true});
        forms.push_back({"GetBufferMIDIMessage", [&s](std::uint8_t *r, std::uint32_t n) {
                             std::uint16_t words[20];
                             bool on = false;
                             return s.GetBufferMIDIMessage(r, n, words, &on);
                         }, false});
        forms.push_back({"SetBufferDateTime", [&s](std::uint8_t *r, std::uint32_t n) {
                             return s.SetBufferDateTime(r, n, DateTimeRecord{{26, 11, 13, 9, 30, 0}});
                         }, true});
        forms.push_back({"GetBufferRecallSafeMaster", [&s](std::uint8_t *r, std::uint32_t n) {
                             bool on = false, mode = false;
                             return s.GetBufferRecallSafeMaster(r, n, &on, &mode);
                         }, false});
    }

    // Runs every form over inputs of every length 0 .. record size + 8: the record cut short, the
    // record mutated (header fields, flipped bytes, sometimes a renewed checksum) and random bytes.
    void run(const Subject &s, std::uint32_t seed)
    {
        const std::uint32_t full = std::uint32_t(s.record.size());
        GuardedBuffer guarded(full + 8);
        ASSERT_TRUE(guarded.valid());
        std::mt19937 rng(seed);
        // Random inputs are slices of one random pool, taken at a random start.
        std::vector<std::uint8_t> pool(2 * (full + 9));
        for (auto &b : pool)
            b = std::uint8_t(rng());
        std::vector<std::uint8_t> input;
        m_snapshot.reserve(m_engine.scene.size() + m_engine.work.size());
        std::uint32_t calls = 0;
        for (std::uint32_t n = 0; n <= full + 8; ++n) {
            // Memory snapshots are dear: taken at the edges and at a sample of the lengths between.
            const bool edge = n < 32 || n + 8 >= full || n % 997 == 0;
            for (const Input kind : {Input::Truncated, Input::Mutated, Input::Random}) {
                input.assign(n, 0);
                if (kind == Input::Random) {
                    std::copy_n(pool.begin() + rng() % (full + 9), n, input.begin());
                } else {
                    std::copy_n(s.record.begin(), std::min(n, full), input.begin());
                }
                if (kind == Input::Mutated && n >= 20) {
                    static const std::uint16_t versions[] = {0, 1, 2, 7, 0xFFFF};
                    if (rng() % 2)
                        NS_Utilities::setItem16(input.data() + 16, versions[rng() % 5]);
                    if (rng() % 2)
                        input[19] = std::uint8_t(rng() % 5);
                    for (std::uint32_t k = rng() % 4; k > 0; --k)
                        input[rng() % n] ^= std::uint8_t(1u << (rng() % 8));
                    if (rng() % 2 && n >= 4)
                        NS_Utilities::setItem32(input.data() + (n & ~3u) - 4,
                                                mem_CalcCheckSumLong(input.data(), n));
                }
                // Placed again only after a form has written it.
                std::uint8_t *at = guarded.place(input.data(), n);
                bool placed = true;
                for (const Form &f : s.forms) {
                    if (!placed)
                        at = guarded.place(input.data(), n);
                    if (edge)
                        takeSnapshot();
                    const std::int32_t r = f.call(at, n);
                    placed = true;
                    ++calls;
                    const bool refused = f.writes ? r != 0 : isRefusal(r);
                    SCOPED_TRACE(f.name + " length " + std::to_string(n) + " input " + std::to_string(int(kind)));
                    const std::int32_t shortCode = f.boolean ? -2 : -6;
                    if (n < 20) {
                        ASSERT_EQ(r, shortCode) << "shorter than a header";
                    }
                    if (kind == Input::Truncated && n < full) {
                        ASSERT_EQ(r, shortCode) << "a record cut short";
                    }
                    if (n < s.shortest) {
                        ASSERT_TRUE(isRefusal(r)) << r;
                    }
                    if (refused || !f.writes) {
                        ASSERT_TRUE(n == 0 || std::memcmp(input.data(), at, n) == 0) << "the buffer is left as it was";
                    } else {
                        placed = false;
                    }
                    if (edge && isRefusal(r)) {
                        ASSERT_TRUE(memoryAsSnapshot()) << "a refusal changes nothing in memory";
                    }
                }
            }
        }
        EXPECT_GT(calls, 3u * full);
    }

    std::vector<std::uint8_t> m_snapshot;
};

TEST_F(RecordFuzz, SceneRecords)
{
    CLibraryBase &s = scenes();
    storeScene(5, 123);
    Subject subject{std::vector<std::uint8_t>(s.GetAddress(5), s.GetAddress(5) + 14476), 14476, {}};
    addCollectionForms(subject.forms, s, 0, 0);
    addHeaderForms(subject.forms, s);
    addSceneForms(subject.forms, s);
    run(subject, 0x5EED0);
}

// Variants of 144, 92 and 144 bytes: the record's own variant byte names its size.
TEST_F(RecordFuzz, OutputChannelRecords)
{
    CLibraryBase &out = lib(kLibOutChannel);
    ASSERT_EQ(out.Store(0, 1, 10, 0x1FFF), 0);
    ASSERT_EQ(out.Store(1, 2, 11, 0x1FFF), 0);
    for (const std::uint16_t entry : {10, 11}) {
        const std::uint8_t *r = out.GetAddress(entry);
        const std::uint32_t size = out.GetDataSize(r[19]);
        Subject subject{std::vector<std::uint8_t>(r, r + size), 92, {}};
        addCollectionForms(subject.forms, out, r[19], 2);
        addHeaderForms(subject.forms, out);
        run(subject, 0x5EED1 + entry);
    }
}

// Collections: the input EQ record of channel 5 and the setup record (versions 1 and 0 have lists).
TEST_F(RecordFuzz, CollectionRecords)
{
    CCollectionBase &eq = *mixer()->GetCollections()[NS_CollectionDesc::kInEQ];
    CCollectionBase &setup = *mixer()->GetCollections()[NS_CollectionDesc::kSetup];
    std::vector<std::uint8_t> r(eq.GetDataSize());
    ASSERT_EQ(eq.GetCurrentData(0, 5, r.data(), std::uint32_t(r.size()), false), 0);
    Subject eqSubject{r, 56, {}};
    addCollectionForms(eqSubject.forms, eq, 0, 5);
    run(eqSubject, 0x5EED2);

    r.assign(setup.GetDataSize(), 0);
    ASSERT_EQ(setup.GetCurrentData(0, 0, r.data(), std::uint32_t(r.size()), false), 0);
    Subject setupSubject{r, 1414, {}};
    addCollectionForms(setupSubject.forms, setup, 0, 0);
    run(setupSubject, 0x5EED3);
}

// The heap overflow these forms were written against: a 64-byte buffer whose header names a scene.
TEST_F(RecordFuzz, SixtyFourBytesNamingASceneAreRefused)
{
    storeScene(5, 9);
    std::vector<std::uint8_t> head(scenes().GetAddress(5), scenes().GetAddress(5) + 64);
    GuardedBuffer guarded(64);
    ASSERT_TRUE(guarded.valid());
    std::uint8_t *at = guarded.place(head.data(), 64);
    std::int32_t v = 0;
    EXPECT_EQ(scenes().DeliverParamsFromBuffer(0, 0, 0x1FFF, at, 64, false), -6);
    EXPECT_EQ(scenes().ExtractIndParamCore(NS_LibMap::kBackupLibraryCheckSum, 0, 0, &v, at, 64), -6);
    EXPECT_EQ(scenes().InsertIndParamToBuf(NS_LibMap::kBackupLibraryCheckSum, 0, 0, 1, at, 64), -6);
    EXPECT_EQ(scenes().CheckBufferCheckSum(at, 64), -6);
    EXPECT_EQ(scenes().SetBufferTitle(at, 64, "x"), -6);
    char text[33];
    EXPECT_EQ(scenes().GetBufferComment(at, 64, text), -6);
    EXPECT_EQ(scenes().SetBufferComment(at, 64, "x", 1), -6);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), at));
}

} // namespace
