// Patch-row helpers: row labels, the multi-address grid and the short-name editor binding.
#include "commonfixture.h"

#include "memapi/tnameobserver.h"
#include "selectedchannel/common/nspatchcommon.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/cnameeditor.h"

using namespace selchtest;

namespace {

struct OutputLabelCase
{
    int n;
    const char *label;
};

class OutputRowLabel : public ::testing::TestWithParam<OutputLabelCase>
{
};

TEST_P(OutputRowLabel, IsTheRowsText)
{
    const OutputLabelCase c = GetParam();
    // With no memory API, the second argument false labels the row from its number alone. The
    // number is passed as signed char.
    EXPECT_EQ(NSPatchCommon::setChannelLabel(nullptr, false, static_cast<signed char>(c.n), false),
              QString::fromLatin1(c.label));
}

// Numbers past the last label (41) have none: an empty text, never a text read from beyond the table.
INSTANTIATE_TEST_SUITE_P(Rows, OutputRowLabel,
                         ::testing::Values(OutputLabelCase{0, "MIX 0"}, OutputLabelCase{1, "MIX 1"},
                                           OutputLabelCase{9, "MIX 9"}, OutputLabelCase{10, "MIX10"},
                                           OutputLabelCase{24, "MIX24"}, OutputLabelCase{25, "MTRX 1"},
                                           OutputLabelCase{32, "MTRX 8"}, OutputLabelCase{33, "ST AL"},
                                           OutputLabelCase{36, "ST BR"}, OutputLabelCase{37, "MONITOR L"},
                                           OutputLabelCase{40, "TALKBACK"}, OutputLabelCase{41, "OSC"},
                                           OutputLabelCase{42, ""}, OutputLabelCase{60, ""},
                                           OutputLabelCase{127, ""}));

TEST(ExtraChannels, AreTheFiveSourcesFrom100On)
{
    // Exactly these five names, in this order.
    EXPECT_EQ(NSPatchCommon::extraChannels(),
              QStringList({"MONITOR L", "MONITOR R", "MONITOR C", "OSC", "TALKBACK"}));
}

class PatchCommon : public CommonFixture
{
};

TEST_F(PatchCommon, InputRowLabelIsTheChannelNameOfTheRowBeforeIt)
{
    // Input row n shows entry n − 1 of string list 23, so row 1 shows value 0 and row 49 shows
    // value 48. Without a memory API no name can be read, so the label is empty.
    EXPECT_EQ(NSPatchCommon::setChannelLabel(&api(), true, 1, false), listText(23, 0));
    EXPECT_EQ(NSPatchCommon::setChannelLabel(&api(), true, 49, false), listText(23, 48));
    EXPECT_FALSE(NSPatchCommon::setChannelLabel(&api(), true, 1, false).isEmpty());
    EXPECT_TRUE(NSPatchCommon::setChannelLabel(nullptr, true, 1, false).isEmpty());
}

TEST_F(PatchCommon, MultiAddressGridOfFourChannelsBySixteenParametersIsChannelMajor)
{
    QWidget window;
    auto *grid = new CGrid(&window);
    grid->setMemAPI(&api());
    // The null-named entry ends the query list. Translation writes the element number into
    // query[0], which is checked next.
    IMemAPI::TSymbolQuery query[] = {{"kPatchOutSlotOutSrc/kSlotOut1", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api().MAPI_translateSymbolicNames(query), S_OK);
    ASSERT_EQ(query[0].element, Lib::kPatchOutSlotOutSrc);
    // A value behind every (channel, parameter) from its channel-major position k = channel * 16 +
    // parameter: 1 + k mod 36 (the parameters take 0 … 36).
    auto expected = [](int k) { return 1 + k % 36; };
    // For example, channel 2, parameter 5 is k = 2 × 16 + 5 = 37, so its value is 1 + 37 mod 36 =
    // 2.
    for (short c = 0; c < 4; ++c)
        for (short p = 0; p < 16; ++p)
            ASSERT_EQ(set(query[0].element, p, c, expected(c * 16 + p)), S_OK);
    // Four channels by sixteen parameters: the grid must report 64 addresses, with address k
    // showing channel k div 16 and parameter k mod 16. Address 64 lies past the grid and reads -1.
    NSPatchCommon::TSymbolInfo info{4, 16, 0, 0};

    EXPECT_EQ(NSPatchCommon::connectMultiAddressGrid(grid, query, &info, 1), 64);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(grid->getValue(k), expected(k)) << "address " << k;
    EXPECT_EQ(grid->getValue(64), -1);
}

TEST_F(PatchCommon, MultiAddressGridRefusesMissingArguments)
{
    QWidget window;
    auto *grid = new CGrid(&window);
    grid->setMemAPI(&api());
    IMemAPI::TSymbolQuery query[] = {{"kPatchOutSlotOutSrc/kSlotOut1", 130, 0}, {nullptr, -1, -1}};
    NSPatchCommon::TSymbolInfo info{4, 16, 0, 0};
    // A null grid, query or info, or a count of 0, each give 0 addresses. The grid stays unbound,
    // so address 0 reads -1.
    EXPECT_EQ(NSPatchCommon::connectMultiAddressGrid(nullptr, query, &info, 1), 0);
    EXPECT_EQ(NSPatchCommon::connectMultiAddressGrid(grid, nullptr, &info, 1), 0);
    EXPECT_EQ(NSPatchCommon::connectMultiAddressGrid(grid, query, nullptr, 1), 0);
    EXPECT_EQ(NSPatchCommon::connectMultiAddressGrid(grid, query, &info, 0), 0);
    EXPECT_EQ(grid->getValue(0), -1);
}

struct NameEditCase
{
    int channel;
    const char *address; // null: no observer
    bool readOnly;
};

class NameEditHelper : public CommonFixture, public ::testing::WithParamInterface<NameEditCase>
{
};

TEST_P(NameEditHelper, BindsTheChannelsShortName)
{
    const NameEditCase c = GetParam();
    CNameEditor editor;
    // The expected address starts with two hex digits of the channel's offset in its block:
    // channel 63 gives 3f, and channels 65, 89 and 99 give 01, 01 and 03 in the mix, matrix and
    // stereo-out blocks.
    NSPatchCommon::name_edit_helper(&editor, c.channel, &api());
    EXPECT_EQ(editor.isReadOnly(), c.readOnly);
    const QList<TNameObserver *> observers = editor.findChildren<TNameObserver *>();
    if (!c.address) {
        EXPECT_TRUE(observers.isEmpty());
        return;
    }
    ASSERT_EQ(observers.size(), 1);
    EXPECT_EQ(observers.first()->namedAddress(), QString::fromLatin1(c.address));
    EXPECT_EQ(observers.first()->memAPI(), &api());
    // A bound editor takes at most 4 characters.
    EXPECT_EQ(editor.maxLength(), 4);
}

// Channels 100 and 104 get no observer and are read-only. Channels 105 and -1 get neither an
// observer nor read-only.
INSTANTIATE_TEST_SUITE_P(
    Channels, NameEditHelper,
    ::testing::Values(NameEditCase{0, "00kNameInputChannel/kNameShort", false},
                      NameEditCase{63, "3fkNameInputChannel/kNameShort", false},
                      NameEditCase{65, "01kNameMixModule/kNameShort", false},
                      NameEditCase{89, "01kNameMatrixModule/kNameShort", false},
                      NameEditCase{99, "03kNameStereoOutModule/kNameShort", false},
                      NameEditCase{100, nullptr, true}, NameEditCase{104, nullptr, true},
                      NameEditCase{105, nullptr, false}, NameEditCase{-1, nullptr, false}));

} // namespace
