// Patch-change confirmations: when they ask over preferences 5 and 13, the exact questions, the answers, and a channel switched while asking.
#include "commonfixture.h"

#include "selectedchannel/common/csearchablepopup.h"
#include "selectedchannel/common/patchconfirmation.h"
#include "utilities/fakeuserdialogs.h"
#include "widgets/controls/cpopup.h"

#include <functional>

using namespace selchtest;
using NSPatchCommon::PatchConfirmation;

namespace {

// The result CUA_accept gives for a refused change; 0 lets the change go ahead.
constexpr int kCancelled = int(0x80000008);

// Which confirmation hook make() builds.
enum class Hook { Out, Direct, InsertOut, InsertIn, In };

// One row of the decision table. `setup` prepares memory; `text` builds the expected question
// from the memory API's names (empty: no question is asked).
struct DecisionCase
{
    const char *name;
    Hook hook;
    bool patchConfirm; // preference 5
    bool stealConfirm; // preference 13
    // The channel the hook serves. `current` and `proposed` are passed to CUA_accept.
    int channel;
    int current;
    int proposed;
    std::function<void(CommonFixture &)> setup;
    std::function<QString(CommonFixture &)> text;
};

class Confirmation : public CommonFixture, public ::testing::WithParamInterface<DecisionCase>
{
public:
    // Public wrappers, so that the free setup and text helpers below, which receive the fixture as
    // CommonFixture and cast it down, can reach listText and set.
    QString name(int list, int value) { return listText(list, value); }
    int write(short e, short p, short c, int v) { return set(e, p, c, v); }

protected:
    // The window and its child pop-ups are deleted before the base fixture's teardown.
    void TearDown() override
    {
        window.reset();
        CommonFixture::TearDown();
    }
    // The hook of the given kind serving channel ch (through a searchable pop-up, or for the input
    // patch through a pop-up bound to the channel's input patch).
    PatchConfirmation *make(Hook kind, int ch)
    {
        // Each call makes a new window, deleting the previous one with its child widgets.
        window = std::make_unique<QWidget>();
        searchable = new NSPatchCommon::CSearchablePopup(window.get());
        searchable->setChannel(ch);
        switch (kind) {
        case Hook::Out:
            return new NSPatchCommon::OutPatchIConfirmUserAction(&api(), window.get(), searchable);
        case Hook::Direct:
            return new NSPatchCommon::DirectOutIConfirmUserAction(&api(), window.get(), searchable);
        case Hook::InsertOut:
            return new NSPatchCommon::InsertOutIConfirmUserAction(&api(), window.get(), searchable);
        case Hook::InsertIn:
            return new NSPatchCommon::InsertInIConfirmUserAction(&api(), window.get(), searchable);
        case Hook::In:
            // For the input patch, the channel comes from assigning the window to channel ch as
            // its server. The searchable pop-up is still made but is not passed to this hook.
            popup = new CPopup(window.get(), "csInPatchPopup");
            popup->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn;"));
            EXPECT_EQ(api().MAPI_assignServer(window.get(), ch), S_OK);
            return new NSPatchCommon::InPatchIConfirmUserAction(&api(), window.get(), popup);
        }
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    NSPatchCommon::CSearchablePopup *searchable = nullptr;
    CPopup *popup = nullptr;
};

TEST_P(Confirmation, AsksAsThePreferencesAndThePatchStateSay)
{
    const DecisionCase c = GetParam();
    setPrefs(c.patchConfirm, c.stealConfirm);
    if (c.setup)
        c.setup(*this);
    PatchConfirmation *hook = make(c.hook, c.channel);
    const QString expected = c.text ? c.text(*this) : QString();

    // Each case runs twice, answering Yes and then No, each time with a fresh FakeUserDialogs.
    // `popup` is null for every hook except the input one.
    for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        FakeUserDialogs dialogs;
        dialogs.answers.push_back(answer);
        const int result = hook->CUA_accept(popup, c.current, c.proposed);
        // Where no question is expected, no box may appear, and the change goes ahead with 0
        // whatever the answer.
        if (expected.isEmpty()) {
            EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
            EXPECT_EQ(result, 0);
            continue;
        }
        // Otherwise exactly one question captioned "Confirmation" with exactly the expected text
        // appears, and only Yes lets the change through.
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes.front().kind, "question");
        EXPECT_EQ(dialogs.boxes.front().caption, "Confirmation");
        EXPECT_EQ(dialogs.boxes.front().text, expected);
        EXPECT_EQ(result, answer == QMessageBox::Yes ? 0 : kCancelled);
    }
}

// Slot 1 output 5 is value 5 of the direct-out list (slot (v − 1) div 16, output (v − 1) mod 16).
void slotOutputTaken(CommonFixture &f)
{
    // Value 5 gives slot (5 − 1) div 16 = 0 and output (5 − 1) mod 16 = 4, written as channel 0,
    // parameter 4. The owner stored is 9, which directLong names from list 17.
    static_cast<Confirmation &>(f).write(Lib::kPatchInSlotOutSrc, 4, 0, 9);
}
// The owner is read from the output-side table when the input side is free.
void slotOutputTakenOnOutputSide(CommonFixture &f)
{
    // The same owner 9 at the same position, but in the output-side table with the input side left
    // free.
    static_cast<Confirmation &>(f).write(Lib::kPatchOutSlotOutSrc, 4, 0, 9);
}
// Owner 6 on channel 2, parameter 0; insertInLong names it from list 18.
void geqTaken(CommonFixture &f) { static_cast<Confirmation &>(f).write(Lib::kPatchInGEQSrc, 0, 2, 6); }
// Channel 3's input is patched to 4, matching the current value 4 in the input-patch cases.
void inputPatched(CommonFixture &f) { static_cast<Confirmation &>(f).write(Lib::kPatchInInput, 0, 3, 4); }

// Long form: channel from list 23, patch values from list 24, and the owner from list 17 between
// them. It ends with the line cancelling the channel's DIR patch.
QString directLong(CommonFixture &f, int ch, int cur, int prop, int owner)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[DIR %1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing DIR %6 Patch.")
        .arg(t.name(23, ch), t.name(24, cur), t.name(24, prop), t.name(17, owner), t.name(24, prop), t.name(23, ch));
}
QString directShort(CommonFixture &f, int ch, int cur, int prop)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[DIR %1] : %2 -> %3\n\nCancel the Existing DIR %4 Patch.")
        .arg(t.name(23, ch), t.name(24, cur), t.name(24, prop), t.name(23, ch));
}
// Takes the channel as text, because channels from 100 on are named from the extra sources: 102 −
// 100 = 2 gives "MONITOR C".
QString outShort(CommonFixture &f, const QString &channel, int cur, int prop)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[%1] : %2 -> %3\n\nCancel the Existing %4 Output Patch.")
        .arg(channel, t.name(15, cur), t.name(15, prop), channel);
}
// Patch values come from list 15. The owner list defaults to 17; the effect-input case passes 16.
QString outLong(CommonFixture &f, int ch, int cur, int prop, int owner, int ownerList = 17)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing %6 Output Patch.")
        .arg(t.name(23, ch), t.name(15, cur), t.name(15, prop), t.name(ownerList, owner), t.name(15, prop), t.name(23, ch));
}
QString insertOutShort(CommonFixture &f, int ch, int cur, int prop)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[INS %1] : %2 -> %3\n\nCancel the Existing INS %4 Patch.")
        .arg(t.name(23, ch), t.name(14, cur), t.name(14, prop), t.name(23, ch));
}
// Insert-in questions have no cancel line.
QString insertInShort(CommonFixture &f, int ch, int cur, int prop)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[INS %1] : %2 -> %3").arg(t.name(23, ch), t.name(15, cur), t.name(15, prop));
}
// Unlike the other long forms, the proposed patch comes first and the owner second, named from
// list 18, or "NONE" when that name is empty.
QString insertInLong(CommonFixture &f, int ch, int cur, int prop, int owner)
{
    auto &t = static_cast<Confirmation &>(f);
    const QString o = t.name(18, owner).isEmpty() ? QStringLiteral("NONE") : t.name(18, owner);
    return QStringLiteral("Change Patch?\n[INS %1] : %2 -> %3\n\n%4 Already Patched to %5")
        .arg(t.name(23, ch), t.name(15, cur), t.name(15, prop), t.name(15, prop), o);
}
QString inShort(CommonFixture &f, int ch, int cur, int prop)
{
    auto &t = static_cast<Confirmation &>(f);
    return QStringLiteral("Change Patch?\n[%1] : %2 -> %3").arg(t.name(23, ch), t.name(15, cur), t.name(15, prop));
}

// With neither preference nothing is asked. With preference 5, the question is always asked, even
// for proposed 0. With preference 13, a question comes when the proposed target has an owner or an
// existing patch is changed. Proposed 140 is free even though slot output 5 is taken.
INSTANTIATE_TEST_SUITE_P(
    Decisions, Confirmation,
    ::testing::Values(
        DecisionCase{"NeitherPreferenceNeverAsks", Hook::Direct, false, false, 2, 3, 5, slotOutputTaken, {}},
        DecisionCase{"StealTakenSlotOutputAsksTheLongForm", Hook::Direct, false, true, 2, 0, 5, slotOutputTaken,
                     [](CommonFixture &f) { return directLong(f, 2, 0, 5, 9); }},
        DecisionCase{"StealOwnerFromTheOutputSide", Hook::Direct, false, true, 2, 0, 5, slotOutputTakenOnOutputSide,
                     [](CommonFixture &f) { return directLong(f, 2, 0, 5, 9); }},
        DecisionCase{"StealFreeSlotOutputAsksNothing", Hook::Direct, false, true, 2, 0, 5, {}, {}},
        DecisionCase{"StealChangingAnExistingPatchAsks", Hook::Direct, false, true, 2, 3, 5, {},
                     [](CommonFixture &f) { return directShort(f, 2, 3, 5); }},
        DecisionCase{"PatchConfirmAlwaysAsksAlsoForNoPatch", Hook::Direct, true, false, 2, 3, 0, slotOutputTaken,
                     [](CommonFixture &f) { return directShort(f, 2, 3, 0); }},
        DecisionCase{"PatchConfirmFreeChoiceShortForm", Hook::Direct, true, false, 2, 0, 5, {},
                     [](CommonFixture &f) { return directShort(f, 2, 0, 5); }},
        DecisionCase{"OutputPatchOfMonitorCNamesIt", Hook::Out, true, false, 102, 0, 60, {},
                     [](CommonFixture &f) { return outShort(f, QStringLiteral("MONITOR C"), 0, 60); }},
        DecisionCase{"OutputPatchTakenSlotOutput", Hook::Out, false, true, 70, 0, 61,
                     [](CommonFixture &f) { static_cast<Confirmation &>(f).write(Lib::kPatchInSlotOutSrc, 4, 0, 9); },
                     [](CommonFixture &f) { return outLong(f, 70, 0, 61, 9); }},
        DecisionCase{"OutputPatchTakenEffectInput", Hook::Out, false, true, 70, 0, 124,
                     [](CommonFixture &f) { static_cast<Confirmation &>(f).write(Lib::kPatchInEffectSrc, 1, 1, 9); },
                     [](CommonFixture &f) { return outLong(f, 70, 0, 124, 9, 16); }},
        DecisionCase{"OutputPatchTakenD2trOutput", Hook::Out, false, true, 70, 0, 151,
                     [](CommonFixture &f) { static_cast<Confirmation &>(f).write(Lib::kPatchOutD2trSrc, 0, 2, 9); },
                     [](CommonFixture &f) { return outLong(f, 70, 0, 151, 9); }},
        DecisionCase{"OutputPatchOutsideEveryRangeIsFree", Hook::Out, false, true, 70, 0, 140, slotOutputTaken, {}},
        DecisionCase{"InsertOutExistingPatchAsks", Hook::InsertOut, false, true, 5, 2, 0, {},
                     [](CommonFixture &f) { return insertOutShort(f, 5, 2, 0); }},
        DecisionCase{"InsertInChangeOfPatchAsksShortForm", Hook::InsertIn, false, true, 5, 1, 2, {},
                     [](CommonFixture &f) { return insertInShort(f, 5, 1, 2); }},
        DecisionCase{"InsertInToNoPatchAsksNothing", Hook::InsertIn, false, true, 5, 1, 0, {}, {}},
        DecisionCase{"InsertInTakenEqualiserAsksLongForm", Hook::InsertIn, false, true, 5, 0, 139, geqTaken,
                     [](CommonFixture &f) { return insertInLong(f, 5, 0, 139, 6); }},
        DecisionCase{"InputPatchUnpatchedChannelAsksNothing", Hook::In, false, true, 3, 0, 4, {}, {}},
        DecisionCase{"InputPatchPatchedChannelAsks", Hook::In, false, true, 3, 4, 7, inputPatched,
                     [](CommonFixture &f) { return inShort(f, 3, 4, 7); }},
        DecisionCase{"InputPatchToNoPatchAsksNothing", Hook::In, false, true, 3, 4, 0, inputPatched, {}},
        DecisionCase{"InputPatchConfirmAlwaysAsks", Hook::In, true, false, 3, 0, 4, {},
                     [](CommonFixture &f) { return inShort(f, 3, 0, 4); }}),
    [](const ::testing::TestParamInfo<DecisionCase> &info) { return std::string(info.param.name); });

// Answers the question as told, after running `during` (the window switching channels meanwhile).
class SwitchingDialogs : public FakeUserDialogs
{
public:
    // Runs `during` before answering, so a channel switch or deletion happens while the question
    // is open.
    QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def,
                                         QMessageBox::StandardButton escape) override
    {
        if (during)
            during();
        return FakeUserDialogs::question(parent, caption, text, buttons, def, escape);
    }
    std::function<void()> during;
};

TEST_F(Confirmation, AYesForAChannelLeftWhileAskingCancels)
{
    setPrefs(true, false);
    PatchConfirmation *hook = make(Hook::Direct, 2);
    SwitchingDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes, QMessageBox::Yes};
    // While the first question is open, the searchable pop-up moves from channel 2 to 7, so the
    // Yes cancels. The question still names channel 2.
    dialogs.during = [this] { searchable->setChannel(7); };
    EXPECT_EQ(hook->CUA_accept(nullptr, 0, 5), kCancelled);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes.front().text.contains(QStringLiteral("[DIR %1]").arg(listText(23, 2))));

    dialogs.during = [this] { searchable->setChannel(7); }; // already on 7: nothing moves
    // The second Yes answers a question for channel 7, which is still current, so the change goes
    // ahead.
    EXPECT_EQ(hook->CUA_accept(nullptr, 0, 5), 0);
}

TEST_F(Confirmation, AYesForAnInputPatchWhosePopupMovedToAnotherChannelCancels)
{
    setPrefs(true, false);
    PatchConfirmation *hook = make(Hook::In, 3);
    SwitchingDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    // While asking, the window's server moves from channel 3 to 4, so the pop-up no longer serves
    // the channel asked about.
    dialogs.during = [this] { api().MAPI_assignServer(window.get(), 4); };
    EXPECT_EQ(hook->CUA_accept(popup, 0, 4), kCancelled);
}

TEST_F(Confirmation, APopupDeletedWhileAskingCancels)
{
    setPrefs(true, false);
    PatchConfirmation *hook = make(Hook::In, 3);
    SwitchingDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    dialogs.during = [this] { delete popup; };
    // CUA_accept gets a null pop-up here, while the pop-up the hook was made with is deleted
    // during the question.
    EXPECT_EQ(hook->CUA_accept(nullptr, 0, 4), kCancelled);
}

TEST_F(Confirmation, WithoutPreferencesEveryChangeGoesAheadUnasked)
{
    // With the property map emptied, neither preference is set, so even changing the existing
    // patch 3 goes ahead unasked.
    m_prefs.properties.clear();
    PatchConfirmation *hook = make(Hook::Direct, 2);
    FakeUserDialogs dialogs;
    EXPECT_EQ(hook->CUA_accept(nullptr, 3, 5), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
