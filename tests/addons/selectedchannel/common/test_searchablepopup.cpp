// The searchable pop-up: the first destination of a channel shown, a choice clearing the old destinations, memory changes followed.
#include "commonfixture.h"

#include "selectedchannel/common/csearchablepopup.h"
#include "selectedchannel/common/patchconfirmation.h"
#include "utilities/fakeuserdialogs.h"
#include "widgets/controls/cpopupitem.h"
#include "widgets/controls/cpopup.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace selchtest;
using NSPatchCommon::CSearchablePopup;

namespace {

// The two output patch addresses both search rules use; the tests read and write them through the
// fixture's set and value helpers.
constexpr short kSlotOut = Lib::kPatchOutSlotOutSrc;
constexpr short kD2tr = Lib::kPatchOutD2trSrc;
constexpr int kMix7 = 70; // strip channel of mix 7: its patch value is 70 − 63 = 7

// Builds a pop-up of 71 labels, wraps it in the searchable pop-up with the two output rules, and
// fixes the channel to mix 7. Tests connect the memory API themselves, so the case without an API
// can still be tested.
class SearchablePopup : public CommonFixture
{
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        window = std::make_unique<QWidget>();
        popup = new CPopup(window.get(), "csOutPatchPopup");
        // Label 0 is the no-patch entry. Labels 1 to 70 cover the 64 slot outputs and the six D2tr
        // outputs, so pop-up entries and rule entries line up one to one.
        QStringList labels{QStringLiteral("---")};
        for (int i = 1; i <= 70; ++i)
            labels << QString::number(i);
        popup->setLabels(labels.join(QLatin1Char(';')));
        // Parented to the window, like the pop-up, so resetting the window deletes both.
        searchable = new CSearchablePopup(window.get());
        searchable->setPopup(popup);
        // The output patch list of a mix: 64 slot outputs, then six D2tr outputs.
        searchable->appendSearchRule(kSlotOut, 0, 16, 4, QStringLiteral("kPatchOutSlotOutSrc/kSlotOut%1"), -63);
        // The D2tr rule follows the slot rule, so its entries start at 65. The same -63 offset
        // turns channel 70 into the stored value 7.
        searchable->appendSearchRule(kD2tr, 0, 1, 6, QStringLiteral("kPatchOutD2trSrc/kD2trOut"), -63);
        searchable->setChannel(kMix7);
    }
    void TearDown() override
    {
        // Resetting the window first deletes the pop-up and the searchable pop-up while the base
        // fixture's memory API still exists.
        window.reset();
        CommonFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
    CPopup *popup = nullptr;
    CSearchablePopup *searchable = nullptr;
};

TEST_F(SearchablePopup, ShowsTheFirstDestinationAndAChoiceClearsBoth)
{
    ASSERT_EQ(set(kSlotOut, 2, 1, 7), S_OK);  // slot 2 output 3: entry 1 * 16 + 2 + 1 = 19
    ASSERT_EQ(set(kD2tr, 0, 3, 7), S_OK);     // D2tr output 4: entry 64 + 3 + 1 = 68
    searchable->connectMemAPI(&api());
    // One notifier per searched entry: 16 × 4 slot entries plus 1 × 6 D2tr entries make 70.
    EXPECT_EQ(searchable->notifierCount(), 70);
    searchable->syncPopup(kMix7);
    // Entries 19 and 68 both hold 7; the pop-up shows the first one found, 19, from the slot rule.
    EXPECT_EQ(popup->currentSelection(), 19);

    popup->setSelectionConfirm(5); // slot 1 output 5
    EXPECT_EQ(value(kSlotOut, 2, 1), 0);
    EXPECT_EQ(value(kD2tr, 0, 3), 0);
    // Entry 5 = 0 × 16 + 4 + 1, so the new value lands at slot 4, index 0.
    EXPECT_EQ(value(kSlotOut, 4, 0), 7);
    EXPECT_EQ(popup->currentSelection(), 5);
}

// A click in the pop-up's grid asks the output-patch confirmation; No changes nothing, Yes
// clears both old destinations and writes the chosen one.
TEST_F(SearchablePopup, AChoiceInTheGridIsConfirmedThenClearsAndWrites)
{
    ASSERT_EQ(set(kSlotOut, 2, 1, 7), S_OK);
    ASSERT_EQ(set(kD2tr, 0, 3, 7), S_OK);
    searchable->connectMemAPI(&api());
    searchable->syncPopup(kMix7);
    setPrefs(true, false);
    NSPatchCommon::OutPatchIConfirmUserAction confirm(&api(), window.get(), searchable);
    // With the confirmation installed, a click in the grid asks before anything is written.
    popup->setUserConfirmAction(&confirm);
    // The window must be shown and exposed for the mouse click to reach the grid cell.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // No runs first: it leaves memory unchanged, so the Yes pass still finds the old destinations
    // at 19 and 68.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        // A fresh fake for each pass, holding the one answer that the single expected box takes.
        FakeUserDialogs dialogs;
        dialogs.answers.push_back(answer);
        popup->dynamicPopup();
        // Held as a QPointer so the wait below can see the grid item deleted after the choice.
        const QPointer<CPopupItem> item = popup->PopupItem();
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item->cell(5), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const bool yes = answer == QMessageBox::Yes;
        EXPECT_EQ(value(kSlotOut, 2, 1), yes ? 0 : 7);
        EXPECT_EQ(value(kD2tr, 0, 3), yes ? 0 : 7);
        EXPECT_EQ(value(kSlotOut, 4, 0), yes ? 7 : 0);
        EXPECT_EQ(popup->currentSelection(), yes ? 5 : 19);
        // The next pass opens a new grid only after this one is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.isNull(); }));
    }
}

TEST_F(SearchablePopup, ChoosingNoPatchOnlyClears)
{
    ASSERT_EQ(set(kSlotOut, 2, 1, 7), S_OK);
    searchable->connectMemAPI(&api());
    searchable->syncPopup(kMix7);
    // Entry 0 is the no-patch label: the old destination is cleared and no new one is written.
    EXPECT_TRUE(searchable->setChannelValue(0, kMix7));
    EXPECT_EQ(value(kSlotOut, 2, 1), 0);
    QList<CSearchablePopup::searchResult> hits;
    // Returns -1 because no rule entry holds channel 70 any longer.
    EXPECT_EQ(searchable->searchAddresses(searchable->rules(), kMix7, hits, false), -1);
    EXPECT_FALSE(searchable->setChannelValue(71, kMix7)); // beyond every rule
}

TEST_F(SearchablePopup, APatchChangedElsewhereMovesTheSelection)
{
    searchable->connectMemAPI(&api());
    searchable->syncPopup(kMix7);
    EXPECT_EQ(popup->currentSelection(), 0);
    // Written straight to memory, not through the pop-up; the expected entry is 49 = 3 × 16 + 0 +
    // 1.
    ASSERT_EQ(api().MAPI_setIndParam(kSlotOut, 0, 3, 7, api().MAPI_dirtyAllFlags(), IMemAPI::kPostSend), S_OK);
    // Polled, because the selection follows only once the memory change has been notified.
    EXPECT_TRUE(waitFor([&] { return popup->currentSelection() == 49; }));
}

TEST_F(SearchablePopup, WhileBlockedAChoiceWritesNothing)
{
    searchable->connectMemAPI(&api());
    // While updates are blocked, a confirmed choice is not carried into memory.
    searchable->blockUpdates(true);
    popup->setSelectionConfirm(5);
    EXPECT_EQ(value(kSlotOut, 4, 0), 0);
}

TEST_F(SearchablePopup, WithoutMemoryApiNothingIsFoundOrWritten)
{
    QList<CSearchablePopup::searchResult> hits;
    // With no memory API connected, searches return -1, writes return false and the selection
    // stays at 0.
    EXPECT_EQ(searchable->searchAddresses(searchable->rules(), kMix7, hits, false), -1);
    EXPECT_FALSE(searchable->setChannelValue(5, kMix7));
    searchable->syncPopup(kMix7);
    EXPECT_EQ(popup->currentSelection(), 0);
}

TEST_F(SearchablePopup, OffsetAboveTheThresholdServesTheChannelsFromIt)
{
    // A standalone instance with one 64-entry input rule. As the values below show, channel 99 is
    // stored with -63 (as 36) and channel 101 with +17 (as 118).
    CSearchablePopup s;
    s.appendSearchRule(Lib::kPatchInInput, 0, 1, 64, QStringLiteral("kPatchInInput/kPatchIn"), -63, 100, 17);
    s.connectMemAPI(&api());
    ASSERT_EQ(set(Lib::kPatchInInput, 0, 5, 99 - 63), S_OK);
    ASSERT_EQ(set(Lib::kPatchInInput, 0, 6, 101 + 17), S_OK);
    QList<CSearchablePopup::searchResult> hits;
    ASSERT_EQ(s.searchAddresses(s.rules(), 99, hits, false), 0);
    EXPECT_EQ(hits.first().channel, 5);
    hits.clear();
    ASSERT_EQ(s.searchAddresses(s.rules(), 101, hits, false), 0);
    EXPECT_EQ(hits.first().channel, 6);
    EXPECT_EQ(hits.first().index, 6);
}

TEST(SearchablePopupChannel, FixedChannelIsKeptInEightBits)
{
    CSearchablePopup s;
    // 300 does not fit in eight bits and wraps to 300 − 256 = 44.
    s.setChannel(300);
    EXPECT_EQ(s.currentChannel(), 44);
}

} // namespace
