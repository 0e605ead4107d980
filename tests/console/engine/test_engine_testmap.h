// Small memory maps and procedure tables built for the engine tests.
#pragma once

#include "console/engine/celement.h"
#include "console/engine/cmixermemory.h"
#include "console/engine/cstackedcallback.h"
#include "console/engine/enginetypes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace testmap {

// Builds one parameter descriptor. Fill defaults to 3, which the standard map keeps except where a
// test needs another initial fill, as kBits does with 1 to 3 and kEngine with 0.
inline ParamDesc param(std::uint8_t kind, std::int32_t min, std::int32_t max, std::int32_t def,
                       std::uint8_t fill = 3)
{
    ParamDesc d{};
    d.minimum = min;
    d.maximum = max;
    d.defaultValue = def;
    d.kind = kind;
    d.initialFill = fill;
    return d;
}

// Builds element descriptor words and a parameter table. Every element not set explicitly is a
// backup element of one channel and one 8-bit parameter with all thirteen dirty consumers.
class MapBuilder
{
public:
    // One parameter of an element: its descriptor and its group, which build() packs into the high
    // half of the parameter's word.
    struct Param
    {
        ParamDesc desc;
        std::uint16_t group = 0;
    };
    // The defaults describe the backup element named in the class comment. The low 13 flag bits
    // (0x1FFF) select every dirty consumer, with one channel, one group and a single parameter of
    // range 0..255.
    struct Elem
    {
        std::uint32_t flags = 0x50000000u | 0x1FFF;
        std::uint16_t related = 0;
        std::uint16_t channels = 1;
        std::uint16_t groups = 1;
        std::vector<Param> params{{param(0x01, 0, 255, 0)}};
    };

    // 379 elements by default, which covers the highest standard number, kEngine at 374.
    explicit MapBuilder(std::uint32_t count = 379) : m_elems(count) {}

    // Lets a test edit a default element in place, for example from EngineTest::customise. Edits
    // count only if made before build().
    Elem &element(std::uint32_t i) { return m_elems[i]; }

    // Replaces element i: memory kind and flag bits, channels, groups and parameters.
    Elem &set(std::uint32_t i, std::uint32_t flags, std::uint16_t channels, std::uint16_t groups,
              std::vector<Param> params, std::uint16_t related = 0)
    {
        // Elem's member order is flags, related, channels, groups, params, so related moves from
        // the last argument to second place here.
        m_elems[i] = Elem{flags, related, channels, groups, std::move(params)};
        return m_elems[i];
    }

    // Flattens the elements into descriptor words. Word 0 holds the element count. Each element
    // then adds its flags, (related << 16 | channels), (groups << 16 | parameter count) and one
    // (group << 16 | index) word per parameter. The index counts across all elements into
    // m_params, so with default elements element 0 gets index 0 and element 1 gets index 1, each
    // taking four words.
    void build()
    {
        // Clearing first makes a second build() replace the tables instead of appending to them.
        m_words.clear();
        m_params.clear();
        m_words.push_back(std::uint32_t(m_elems.size()));
        for (const Elem &e : m_elems) {
            m_words.push_back(e.flags);
            m_words.push_back((std::uint32_t(e.related) << 16) | e.channels);
            m_words.push_back((std::uint32_t(e.groups) << 16) | std::uint32_t(e.params.size()));
            for (const Param &p : e.params) {
                m_words.push_back((std::uint32_t(p.group) << 16) | std::uint32_t(m_params.size()));
                m_params.push_back(p.desc);
            }
        }
    }

    // Both pointers point into vectors that build() clears and refills. A map handed to the engine
    // must therefore stay alive and must not be rebuilt afterwards.
    const std::uint32_t *words() const { return m_words.data(); }
    const ParamDesc *params() const { return m_params.data(); }

private:
    std::vector<Elem> m_elems;
    std::vector<std::uint32_t> m_words;
    std::vector<ParamDesc> m_params;
};

// Owner of the four blocks and procedure tables; the tables start empty (every entry "none").
struct Engine
{
    // Each block is zero-filled at its engine size.
    std::vector<std::uint8_t> scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    // Four bytes per overflow counter.
    std::vector<std::uint8_t> overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    // Each table has one slot more than its last procedure number, so that number is a valid
    // index. Value-initialising leaves every slot a null pointer, the "none" of the struct
    // comment.
    MinMaxProc minMax[NS_Engine::kLastMinMaxProc + 1] = {};
    DefaultProc defaults[NS_Engine::kLastDefaultProc + 1] = {};
    RelatedProc related[NS_Engine::kLastRelatedProc + 1] = {};
    ExceptionProc exceptions[NS_Engine::kLastExceptionProc + 1] = {};
    GetProc gets[NS_Engine::kLastGetProc + 1] = {};
    std::unique_ptr<CMixerMemory> mixer = std::make_unique<CMixerMemory>();

    MemoryGlobal blocks()
    {
        return MemoryGlobal{scene.data(), library.data(), work.data(), overflow.data()};
    }

    // Only pointers go into the TableGlobal, so both the map and this Engine must outlive the
    // mixer's use of them.
    TableGlobal tables(const MapBuilder &map)
    {
        TableGlobal t;
        t.elementDesc = map.words();
        t.paramDesc = map.params();
        t.minMaxProcs = minMax;
        t.defaultProcs = defaults;
        t.relatedProcs = related;
        t.exceptionProcs = exceptions;
        t.getProcs = gets;
        return t;
    }

    // Returns the mixer's status; EngineTest requires 0. The tables are read from the built words,
    // so map.build() must run first.
    std::int32_t init(const MapBuilder &map, std::uint8_t contexts = 1)
    {
        return mixer->Initialize(tables(map), blocks(), contexts, nullptr);
    }

    CElement *el(std::uint32_t i) const { return mixer->GetElement(i); }
};

// Records every event posted to the callbacks.
struct EventLog
{
    // One log is shared by every test in the process through a function-local static. Nothing here
    // clears it, so each fixture must, as EngineTest::SetUp does.
    static std::vector<CallbackParams> &events()
    {
        static std::vector<CallbackParams> e;
        return e;
    }
    // A plain static function with no object, so its address can be registered as the callback
    // procedure.
    static void record(CallbackParams p) { events().push_back(p); }
    // Returns copies of the recorded events with a matching event code, in posting order. The
    // result is empty when none match.
    static std::vector<CallbackParams> of(std::uint32_t code)
    {
        std::vector<CallbackParams> out;
        for (const CallbackParams &p : events())
            if (p.event == code)
                out.push_back(p);
        return out;
    }
};

namespace el {
// Element numbers of the standard test map.
inline constexpr std::uint32_t kScene = 0;      // scene, preview, 12 channels, 3 groups, mixed kinds
inline constexpr std::uint32_t kScene5x3 = 1;   // scene, 5 channels, 3 parameters
inline constexpr std::uint32_t kScene24x7 = 2;  // scene, 24 channels, 7 groups
inline constexpr std::uint32_t kLocked = 5;     // scene with edit flags and play buffers
inline constexpr std::uint32_t kBits = 10;      // scene, bit parameters of 12 channels, fills 1-3
inline constexpr std::uint32_t kGEQ = 113;
inline constexpr std::uint32_t kEffect = 114;
inline constexpr std::uint32_t kSceneReserved = 120;
inline constexpr std::uint32_t kInPatch = 121;
inline constexpr std::uint32_t kOutPatch = 128;
inline constexpr std::uint32_t kHAHost = 137;
inline constexpr std::uint32_t kHASetup = 138;
inline constexpr std::uint32_t kHA = 139;
inline constexpr std::uint32_t kSetup = 140;    // setup, preview, 4 channels, u16 0..1023
inline constexpr std::uint32_t kKeySelect = 270;
inline constexpr std::uint32_t kLibrary = 285;
inline constexpr std::uint32_t kMeter = 360;    // no storage
inline constexpr std::uint32_t kEngine = 374;   // external engine kind
} // namespace el

// A few elements of each kind at the numbers the engine names; the rest default.
inline MapBuilder standardMap()
{
    using P = MapBuilder::Param;
    // all sets the thirteen dirty-consumer bits; preview, edit and play are single flag bits at
    // 24, 25 and 26, above them.
    constexpr std::uint32_t all = 0x1FFF, preview = 1u << 24, edit = 1u << 25, play = 1u << 26;
    MapBuilder m;
    // Six parameters spread over all three declared groups, with differing kinds, ranges and
    // defaults.
    m.set(el::kScene, 0x00000000u | preview | all, 12, 3,
          {P{param(0x00, 0, 1, 1, 2), 0}, P{param(0x82, -100, 100, 5), 1},
           P{param(0x04, 0, std::int32_t(0xFFFFFFFFu), 7), 2}, P{param(0x84, -1000, 1000, 0), 2},
           P{param(0x01, 0, 10, 3), 1}, P{param(0x02, 0, 1023, 823), 0}});
    m.set(el::kScene5x3, 0x00000000u | all, 5, 1,
          {P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}});
    // One parameter for each group 0..6, matching the seven groups declared below.
    std::vector<P> seven;
    for (std::uint16_t g = 0; g < 7; ++g)
        seven.push_back(P{param(0x01, 0, 9, 0), g});
    m.set(el::kScene24x7, 0x00000000u | all, 24, 7, seven);
    m.set(el::kLocked, 0x00000000u | edit | play | all, 4, 1,
          {P{param(0x01, 0, 100, 10)}, P{param(0x02, 0, 100, 20)}});
    // Three bit parameters defaulting to 1 with fills 1, 2 and 3, and one defaulting to 0 with
    // fill 3.
    m.set(el::kBits, 0x00000000u | all, 12, 1,
          {P{param(0x00, 0, 1, 1, 1)}, P{param(0x00, 0, 1, 1, 2)}, P{param(0x00, 0, 1, 1, 3)},
           P{param(0x00, 0, 1, 0, 3)}});
    m.set(el::kGEQ, 0x00000000u | all, 2, 1,
          {P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}});
    std::vector<P> fx(5, P{param(0x01, 0, 255, 0)});
    m.set(el::kEffect, 0x00000000u | all, 8, 1, fx);
    m.set(el::kSceneReserved, 0x00000000u | all, 1, 1, {P{param(0x01, 0, 255, 0)}});
    m.set(el::kInPatch, 0x10000000u | all, 64, 1, {P{param(0x01, 0, 158, 1)}});
    m.set(el::kOutPatch, 0x20000000u | all, 36, 1, {P{param(0x01, 0, 158, 0)}});
    m.set(el::kHAHost, 0x30000000u | all, 1, 1, {P{param(0x01, 0, 1, 0)}});
    m.set(el::kHASetup, 0x30000000u | all, 16, 1, {P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}});
    m.set(el::kHA, 0x30000000u | all, 16, 1, {P{param(0x01, 0, 9, 0)}, P{param(0x01, 0, 9, 0)}});
    m.set(el::kSetup, 0x40000000u | preview | all, 4, 1,
          {P{param(0x02, 0, 1023, 823)}, P{param(0x81, -8, 8, -2)}});
    // 43 parameters; only the last is narrowed to 0..1.
    std::vector<P> keys(43, P{param(0x01, 0, 255, 0)});
    keys[42] = P{param(0x01, 0, 1, 0)};
    m.set(el::kKeySelect, 0x50000000u | preview | all, 1, 1, keys);
    m.set(el::kLibrary, 0x50000000u | all, 19, 1, std::vector<P>(5, P{param(0x01, 0, 1, 0)}));
    // No low flag bits, so this element has none of the thirteen dirty consumers.
    m.set(el::kMeter, 0xF8000000u, 2, 1, {P{param(0x01, 0, 255, 0)}});
    m.set(el::kEngine, 0x70000000u | all, 2, 1, {P{param(0x84, -5, 5, 3, 0)}});
    return m;
}

// The standard map, initialised, with an event log registered.
class EngineTest : public ::testing::Test
{
protected:
    // Order matters. customise() edits the map before build() packs it, and build() must precede
    // init() because the tables point into the built vectors. The log is cleared after init so
    // each test starts empty, whatever earlier tests recorded.
    void SetUp() override
    {
        map = standardMap();
        customise(map);
        map.build();
        ASSERT_EQ(engine.init(map), 0);
        EventLog::events().clear();
        // Registers the recorder on element 0 for all thirteen consumers.
        ASSERT_TRUE(engine.el(0)->SetCallbackProc(0x1FFF, &EventLog::record));
        // Clears dirty state left by initialisation, so tests see only the changes they make.
        clearAllDirty();
    }
    // Hook for derived fixtures to change elements of the standard map before it is built.
    virtual void customise(MapBuilder &) {}
    void clearAllDirty()
    {
        for (std::uint32_t i = 0; i < engine.mixer->GetElementCount(); ++i)
            engine.el(i)->ResetAllParamDirty(0x1FFF);
    }
    CElement *e(std::uint32_t i) const { return engine.el(i); }
    // Scene bytes followed by work bytes. The library and overflow blocks are left out, so changes
    // there do not show when snapshots are compared.
    std::vector<std::uint8_t> snapshot() const
    {
        std::vector<std::uint8_t> s(engine.scene);
        s.insert(s.end(), engine.work.begin(), engine.work.end());
        return s;
    }
    // Declared before engine, so engine, whose tables point into map's vectors, is destroyed
    // first.
    MapBuilder map;
    Engine engine;
};

} // namespace testmap
