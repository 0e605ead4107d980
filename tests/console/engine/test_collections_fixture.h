// The mixer memory on the console's own map with the nineteen collections built, for the collection tests.
#pragma once

#include "test_engine_testmap.h"

#include "console/engine/ccollectionbase.h"
#include "console/engine/ccollectiondescparser.h"
#include "console/engine/collectiondesc.h"
#include "console/engine/memorymap.h"
#include "console/engine/memutilities.h"
#include "utilities/bigendian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace coltest {

// Element and parameter numbers by their names in the map; -1 when absent.
inline int elementNumber(const std::string &name)
{
    for (int i = 0; i < NS_MemoryMap::kElementCount; ++i)
        if (name == NS_MemoryMap::elementName(i))
            return i;
    return -1;
}

inline int paramNumber(int element, const std::string &name)
{
    int i = 0;
    for (const char *const *p = NS_MemoryMap::parameterNames(element); p && *p; ++p, ++i)
        if (name == *p)
            return i;
    return -1;
}

// Procedures standing in for those of the parameter procedure tables: they record their calls.
struct ProcLog
{
    struct Call
    {
        int kind; // 0 pre-store, 1 pre-recall, 2 post-recall
        LibParamRec rec;
        std::uint32_t mask;
        bool undo;
        bool second;
    };
    static std::vector<Call> &calls()
    {
        static std::vector<Call> c;
        return c;
    }
    static void preStore(CElement **, LibParamRec *r, std::uint32_t mask) { calls().push_back({0, *r, mask, false, false}); }
    static void preRecall(CElement **, LibParamRec *r, std::uint32_t mask, bool undo, bool second)
    {
        calls().push_back({1, *r, mask, undo, second});
    }
    static void postRecall(CElement **, LibParamRec *r, std::uint32_t mask, bool undo, bool second)
    {
        calls().push_back({2, *r, mask, undo, second});
    }
};

// Deliver filter of the tests: refuses odd channels.
inline bool evenChannelsOnly(CElement **, std::uint32_t, std::uint32_t, std::uint32_t channel, std::uint32_t)
{
    return (channel & 1) == 0;
}

// Rows 38 and 39 of the version table the tests use hold lists made for the tests.
inline constexpr std::uint32_t kTestRowA = 38;
inline constexpr std::uint32_t kTestRowB = 39;

class CollectionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepare();
        for (std::uint32_t r = 0; r < NS_CollectionDesc::kVersionRows; ++r)
            m_rows[r] = gVersionTable[r];
        m_rows[kTestRowA] = m_testRowA;
        m_rows[kTestRowB] = m_testRowB;
        m_filters[2] = &evenChannelsOnly;
        for (auto &p : m_preStore)
            p = &ProcLog::preStore;
        for (auto &p : m_preRecall)
            p = &ProcLog::preRecall;
        for (auto &p : m_postRecall)
            p = &ProcLog::postRecall;
        m_tables = CMixerMemory::BuiltInTables();
        m_tables.collectionDesc = gCollectionDesc;
        m_tables.versionTable = m_rows;
        m_tables.deliverFilters = m_filters;
        m_tables.defaultTable = m_defaults;
        m_tables.preStoreProcs = m_preStore;
        m_tables.preRecallProcs = m_preRecall;
        m_tables.postRecallProcs = m_postRecall;
        ASSERT_EQ(m_engine.mixer->Initialize(m_tables, m_engine.blocks(), 1, nullptr), 0);
        // The mixer builds one collection per descriptor.
        ASSERT_EQ(mixer()->GetCollectionCount(), 19u);
        for (std::uint32_t i = 0; i < 19; ++i) {
            m_cols.push_back(mixer()->GetCollections()[i]);
            ASSERT_TRUE(m_cols.back()->IsInitialized()) << i;
            ASSERT_EQ(m_cols.back()->GetNumber(), i);
        }
        ProcLog::calls().clear();
        clearDirty();
    }
    // Hook for fixtures that add test lists or default records before initialisation.
    virtual void prepare() {}

    CMixerMemory *mixer() const { return m_engine.mixer.get(); }
    CElement *el(const char *name) const { return m_engine.el(std::uint32_t(elementNumber(name))); }
    std::uint32_t par(const char *element, const char *param) const
    {
        return std::uint32_t(paramNumber(elementNumber(element), param));
    }
    CCollectionBase &col(std::uint32_t i) { return *m_cols[i]; }

    void clearDirty()
    {
        for (std::uint32_t i = 0; i < mixer()->GetElementCount(); ++i)
            m_engine.el(i)->ResetAllParamDirty(0x1FFF);
    }
    // Names of the elements holding any dirty mark.
    std::vector<std::string> dirtyElements() const
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < mixer()->GetElementCount(); ++i) {
            for (std::uint32_t k = 0; k < 13; ++k) {
                if (m_engine.el(i)->GetElementDirty(1u << k)) {
                    names.emplace_back(NS_MemoryMap::elementName(int(i)));
                    break;
                }
            }
        }
        return names;
    }
    // Every element value, dirty mark and mask; the collections' scratch area is left out.
    std::vector<std::uint8_t> snapshot() const
    {
        std::vector<std::uint8_t> s(m_engine.scene);
        const std::uint32_t scratchEnd = 39812;
        s.insert(s.end(), m_engine.work.begin() + scratchEnd, m_engine.work.end());
        return s;
    }
    std::vector<std::uint8_t> collect(std::uint32_t collection, std::uint16_t number)
    {
        std::vector<std::uint8_t> r(col(collection).GetDataSize());
        EXPECT_EQ(col(collection).GetCurrentData(0, number, r.data(), std::uint32_t(r.size()), false), 0);
        return r;
    }
    static void renew(std::vector<std::uint8_t> &r) { CCollectionBase::WriteCheckSum(r.data(), std::uint32_t(r.size())); }

    testmap::Engine m_engine;
    TableGlobal m_tables;
    const VersionEntry *m_rows[40] = {};
    const VersionEntry *m_testRowA = nullptr;
    const VersionEntry *m_testRowB = nullptr;
    DeliverFilter m_filters[7] = {};
    std::uint8_t *m_defaults[23] = {};
    StoreProc m_preStore[8] = {};
    RecallProc m_preRecall[6] = {};
    RecallProc m_postRecall[15] = {};
    std::vector<CCollectionBase *> m_cols;
};

} // namespace coltest
