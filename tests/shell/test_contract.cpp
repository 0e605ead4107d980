// The add-on record TGP_Information: its defaults and the flag word the shell tests its flags in.
#include "shell/igenericeditorplugininterface.h"

#include <gtest/gtest.h>

namespace {

// Defaults set only the singleWindow flag, so the flag word is that bit alone (0x80000000), and
// the empty window-control id adds nothing to the low half. Both sort keys are 2100, there is no
// menu path or delegate, and both menu ids are -1.
TEST(EditorRecord, DefaultsAreASingleWindowWithoutMenuEntry)
{
    const TGP_Information info;
    EXPECT_TRUE(info.hasFlag(TGP_Information::singleWindow));
    EXPECT_EQ(info.flagWord(), 0x80000000u);
    EXPECT_EQ(info.sortKey1, 2100);
    EXPECT_EQ(info.sortKey2, 2100);
    EXPECT_EQ(info.menuPath, nullptr);
    EXPECT_EQ(info.delegate, nullptr);
    EXPECT_EQ(info.popupMenuId, -1);
    EXPECT_EQ(info.menuItemId, -1);
    EXPECT_EQ(info.windowControlId[0], '\0');
}

// One parameter row: the flag's printable name (the test name and PrintTo's output), the enum
// value, and the single bit it must set in flagWord().
struct FlagCase
{
    const char *name;
    TGP_Information::Flag flag;
    std::uint32_t mask;
};

// gtest calls this to print a failing parameter, so a failure shows the flag's name instead of the
// struct's raw bytes.
void PrintTo(const FlagCase &c, std::ostream *os) { *os << c.name; }

class EditorRecordFlag : public ::testing::TestWithParam<FlagCase>
{
};

// Each flag is one bit of the word the flags form with the first two characters of the window-
// control id, and setting it touches neither the other flags nor the id.
TEST_P(EditorRecordFlag, IsItsOwnBitOfTheFlagWord)
{
    TGP_Information info;
    // Clearing the default singleWindow bit leaves only the id's two characters in the word, so
    // every case starts from the known base 0x574E.
    info.setFlag(TGP_Information::singleWindow, false);
    info.setWindowControlId("WNDCTL01");
    ASSERT_EQ(info.flagWord(), 0x574Eu) << "'W' 'N' in the low half";

    info.setFlag(GetParam().flag, true);
    EXPECT_EQ(info.flagWord(), GetParam().mask | 0x574Eu);
    EXPECT_TRUE(info.hasFlag(GetParam().flag));
    EXPECT_STREQ(info.windowControlId, "WNDCTL01");
    info.setFlag(GetParam().flag, false);
    EXPECT_EQ(info.flagWord(), 0x574Eu);
}

// The masks run down from bit 31 to bit 22 and skip 0x20000000, which no case names.
INSTANTIATE_TEST_SUITE_P(
    Flags, EditorRecordFlag,
    ::testing::Values(FlagCase{"singleWindow", TGP_Information::singleWindow, 0x80000000u},
                      FlagCase{"separatorBefore", TGP_Information::separatorBefore, 0x40000000u},
                      FlagCase{"noWindow", TGP_Information::noWindow, 0x10000000u},
                      FlagCase{"noMemoryLock", TGP_Information::noMemoryLock, 0x08000000u},
                      FlagCase{"keepWhenRequested", TGP_Information::keepWhenRequested, 0x04000000u},
                      FlagCase{"defaultWindow", TGP_Information::defaultWindow, 0x02000000u},
                      FlagCase{"toolWindow", TGP_Information::toolWindow, 0x01000000u},
                      FlagCase{"hideOnClose", TGP_Information::hideOnClose, 0x00800000u},
                      FlagCase{"closeSiblings", TGP_Information::closeSiblings, 0x00400000u}),
    [](const auto &info) { return std::string(info.param.name); });

// A longer id keeps only its first eight characters and stays terminated; a null id leaves it
// empty.
TEST(EditorRecord, WindowControlIdKeepsEightCharactersAndItsEnd)
{
    TGP_Information info;
    info.setWindowControlId("TOOLONGIDENTIFIER");
    EXPECT_STREQ(info.windowControlId, "TOOLONGI");
    info.setWindowControlId(nullptr);
    EXPECT_STREQ(info.windowControlId, "");
}

} // namespace
