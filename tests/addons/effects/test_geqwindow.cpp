// The graphic-equaliser window over the console memory API made offline: its form as a table of
// rows, its insert patch and the patch confirmation.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "../../utilities/fakeuserdialogs.h"
#include "effects/geq/geq.h"
#include "effects/geq/geqpatchconfirm.h"
#include "memapi/csimplenotifier.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace effecttest;

namespace {

// Used as the element of every direct value and set call on the equaliser below.
constexpr short kGEQ = 113;
// The bands' gains are read and written as kGain1 + 0 … kGain1 + 30, 31 consecutive parameters.
constexpr short kGain1 = 4;
// The expected refusal from CUA_accept. The cast is needed because the hex literal does not fit in
// int.
constexpr int kCancelled = int(0x80000008);

// Takes the memory API and the lock state from the test through the two overrides rather than from
// a shell.
class GeqWindow : public NSGEQEditor::GEQ
{
public:
    GeqWindow(IMemAPI *api, bool locked) : m_api(api), m_locked(locked) {}
    IMemAPI *memapi() const override { return m_api; }
    bool isLocked() const override { return m_locked; }
    // Called once by openGeq right after construction. settled() then waits for the work these
    // calls queue.
    void bind()
    {
        postInitialize(-1);
        m_api->MAPI_assignServer(this, 0);
        connectSelectionProxy();
    }

private:
    // Not owned. It points at the fixture's API, which must outlive the window.
    IMemAPI *m_api;
    bool m_locked;
};

class GeqFixture : public EffectFixture
{
protected:
    void TearDown() override
    {
        // The window is destroyed before the base teardown, while the memory API it points at
        // still exists.
        geq.reset();
        EffectFixture::TearDown();
    }
    // A bound window, its unit change and first insert update done.
    GeqWindow &openGeq(bool locked = false)
    {
        geq = std::make_unique<GeqWindow>(&api(), locked);
        geq->bind();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(settled());
        return *geq;
    }
    bool settled()
    {
        return waitFor([&] {
            // The window counts as settled when nothing is pending and the insert pop-up holds a
            // non-negative selection.
            return geq->pendingUnitChanges() == 0 && geq->pendingInsertUpdates() == 0 && geq->pendingFaderRefreshes() == 0
                && geq->insert->currentSelection() >= 0;
        });
    }
    short element(const char *name)
    {
        // The query list ends with a null-name entry. The -1 fields are what the translation fills
        // in.
        IMemAPI::TSymbolQuery query[] = {{name, -1, -1}, {nullptr, -1, -1}};
        api().MAPI_translateSymbolicNames(query);
        return query[0].element;
    }
    std::pair<short, short> symbol(const char *name)
    {
        IMemAPI::TSymbolQuery query[] = {{name, -1, -1}, {nullptr, -1, -1}};
        api().MAPI_translateSymbolicNames(query);
        return {query[0].element, query[0].param};
    }
    std::unique_ptr<GeqWindow> geq;
};

// Choosing an insert point on one side leaves no patch on the other (the console clears it): the
// choice shown is the one kept.
struct SideCase
{
    const char *label;
    int before; // the value patched first through the pop-up
    // The value chosen second, followed by the raw values both patch elements must then hold.
    int chosen;
    int inPatch;
    int outPatch;
};

class GeqInsertSides : public GeqFixture, public ::testing::WithParamInterface<SideCase>
{
};

TEST_P(GeqInsertSides, AChoiceClearsTheOtherSide)
{
    const SideCase c = GetParam();
    openGeq();
    const short in = element("kPatchInGEQSrc");
    const short out = element("kPatchOutGEQSrc");
    // For OutputThenInput, 60 patches the out side, then 5 patches the in side and clears out: in
    // 5, out 0.
    geq->insert->setSelectionConfirm(c.before);
    geq->insert->setSelectionConfirm(c.chosen);
    EXPECT_EQ(value(in, 0, 0), c.inPatch);
    EXPECT_EQ(value(out, 0, 0), c.outPatch);
    // The patches are checked at once. The pop-up's shown selection only after the pending insert
    // updates finish.
    ASSERT_TRUE(waitFor([&] { return geq->pendingInsertUpdates() == 0; }));
    EXPECT_EQ(geq->insert->currentSelection(), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Geq, GeqInsertSides,
                         ::testing::Values(SideCase{"OutputThenInput", 60, 5, 5, 0},
                                           SideCase{"InputThenOutput", 5, 60, 0, 60},
                                           SideCase{"InputThenMonitor", 5, 93, 0, 93},
                                           SideCase{"OutputThenNone", 60, 0, 0, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

// A monitor insert point exists for 93 … 95 only; a proposal past it is refused, asked or not.
struct ProposalCase
{
    int proposed;
    // Stored as preference 5 before the window opens.
    bool patchPref;
    int expected;
};

class GeqProposals : public GeqFixture, public ::testing::WithParamInterface<ProposalCase>
{
};

TEST_P(GeqProposals, PastTheMonitorInsertPointsAreRefused)
{
    const ProposalCase c = GetParam();
    m_prefs.properties.insert(5, c.patchPref);
    m_prefs.properties.insert(13, false);
    FakeUserDialogs dialogs;
    // Yes is queued, so a question that is asked gets agreement. Even so, 96 with the flag set
    // still yields kCancelled.
    dialogs.answers = {QMessageBox::Yes};
    openGeq();
    NSGEQEditor::GEQPatchIConfirmUserAction *confirm = geq->findChild<NSGEQEditor::GEQPatchIConfirmUserAction *>();
    ASSERT_NE(confirm, nullptr);
    // 0 means the proposal was accepted. For example, 95 gives 0, while 96 and 200 give
    // kCancelled.
    EXPECT_EQ(confirm->CUA_accept(geq->insert, 0, c.proposed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Geq, GeqProposals,
                         ::testing::Values(ProposalCase{93, false, 0}, ProposalCase{95, false, 0},
                                           ProposalCase{96, false, kCancelled}, ProposalCase{200, false, kCancelled},
                                           ProposalCase{95, true, 0}, ProposalCase{96, true, kCancelled}));

TEST_F(GeqFixture, FlatAsksAndWritesOnlyOnYes)
{
    FakeUserDialogs dialogs;
    openGeq();
    // The first band's default stands as the flat value for every band in the final loop.
    const int flat = defaultOf(kGEQ, kGain1, 0);
    for (short band = 0; band < 31; ++band)
        ASSERT_EQ(set(kGEQ, short(kGain1 + band), 0, flat + 10), S_OK);
    const int raised = value(kGEQ, kGain1, 0);
    ASSERT_NE(raised, flat);
    dialogs.answers = {QMessageBox::No};
    QTest::mouseClick(geq->eqflat, Qt::LeftButton);
    // Each click asks exactly once. boxes accumulates, so the second click makes two.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Reset GEQ Gains?"));
    EXPECT_EQ(value(kGEQ, kGain1, 0), raised);
    // After a No, the gains keep their raised values and the button is not left checked.
    EXPECT_FALSE(geq->eqflat->isChecked());
    // The button takes the next press once its click delay has run out.
    ASSERT_TRUE(waitFor([&] {
        // A missing timer counts as ready, so the wait cannot hang on a button without one.
        auto *delay = geq->eqflat->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        return !delay || !delay->isActive();
    }));
    dialogs.answers = {QMessageBox::Yes};
    QTest::mouseClick(geq->eqflat, Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    for (short band = 0; band < 31; ++band)
        EXPECT_EQ(value(kGEQ, short(kGain1 + band), 0), flat) << band;
    EXPECT_FALSE(geq->eqflat->isChecked());
}

TEST_F(GeqFixture, RangeButtonsWriteTheLimitTypeAndOnSwitchesTheFaders)
{
    openGeq();
    // Parameter 3 of unit 0 takes 3 from b_24 and 1 from b_12.
    QTest::mouseClick(geq->b_24, Qt::LeftButton);
    EXPECT_EQ(value(kGEQ, 3, 0), 3);
    QTest::mouseClick(geq->b_12, Qt::LeftButton);
    EXPECT_EQ(value(kGEQ, 3, 0), 1);
    // Parameter 1 at 0 greys the faders and at 1 restores them. Faders 0 and 30 are the first and
    // last of the 31.
    ASSERT_EQ(set(kGEQ, 1, 0, 0), S_OK);
    // Also waiting for refreshes makes the image state final rather than mid-update.
    EXPECT_TRUE(waitFor([&] { return geq->fader(0)->usesDisabledImage() && geq->pendingFaderRefreshes() == 0; }));
    ASSERT_EQ(set(kGEQ, 1, 0, 1), S_OK);
    EXPECT_TRUE(waitFor([&] { return !geq->fader(30)->usesDisabledImage() && geq->pendingFaderRefreshes() == 0; }));
}

// A unit button moves the window (and, in the active-unit window, the console's selection); the
// bands then edit that unit only.
class GeqUnitButtons : public GeqFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(GeqUnitButtons, MoveTheWindowAndTheBandsEditThatUnit)
{
    const bool locked = GetParam();
    const auto [selectElement, selectParam] = symbol("kBackupKeySelect/kKeySelectGEQ");
    openGeq(locked);
    // The library control is enabled only in the unlocked window.
    EXPECT_EQ(geq->library->isEnabled(), !locked);
    const int flat = defaultOf(kGEQ, kGain1, 0);
    // Unit 3's last band starts 20 below flat, so its value differs from unit 0's.
    ASSERT_EQ(set(kGEQ, kGain1 + 30, 3, flat - 20), S_OK);
    QTest::mouseClick(geq->module[3], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return geq->unitProxy()->getValue() == 3 && geq->pendingUnitChanges() == 0; }));
    // Active writes 3 into the console selection. Locked leaves it at 0 and only the window moves.
    EXPECT_EQ(value(selectElement, selectParam, 0), locked ? 0 : 3);
    EXPECT_TRUE(geq->module[3]->isChecked());
    EXPECT_FALSE(geq->module[0]->isChecked());
    // Captured after the switch, so the change checked at the end comes from the key step, not the
    // unit change.
    const QString shown = geq->valueField(30)->text();
    geq->fader(30)->setFocus();
    QTest::keyClick(geq->fader(30), Qt::Key_Up);
    // The step raises unit 3's gain while unit 0's stays flat.
    EXPECT_GT(value(kGEQ, kGain1 + 30, 3), flat - 20);
    EXPECT_EQ(value(kGEQ, kGain1 + 30, 0), flat);
    EXPECT_NE(geq->valueField(30)->text(), shown);
}

INSTANTIATE_TEST_SUITE_P(Geq, GeqUnitButtons, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Locked" : "Active"; });

// The console's patches select the pop-up item (the out-patch wins) and show the patched channel's name.
struct ModelCase
{
    int in;
    int out;
    int item;
    bool named;
    // The colour of the name's text. It is only checked when the name is shown.
    QColor colour;
};

class GeqModelPatches : public GeqFixture, public ::testing::WithParamInterface<ModelCase>
{
};

TEST_P(GeqModelPatches, SelectTheItemAndShowTheName)
{
    const ModelCase c = GetParam();
    openGeq();
    // Only the translated element is used. The value goes into parameter 0 of unit 0.
    ASSERT_EQ(set(symbol("kPatchInGEQSrc/kGEQIn").first, 0, 0, c.in), S_OK);
    ASSERT_EQ(set(symbol("kPatchOutGEQSrc/kGEQIn").first, 0, 0, c.out), S_OK);
    ASSERT_TRUE(waitFor([&] { return geq->insert->currentSelection() == c.item && geq->pendingInsertUpdates() == 0; }));
    // isVisibleTo is relative to the window, which is never shown here, so plain isVisible would
    // always be false.
    EXPECT_EQ(geq->insertName->isVisibleTo(geq.get()), c.named);
    if (c.named) {
        EXPECT_EQ(geq->insertName->palette().color(QPalette::Text), c.colour);
    }
}

// in 5, out 60 selects 60 and takes the out-patch colour. in 5 alone gives green. A 93 out-patch
// shows no name.
INSTANTIATE_TEST_SUITE_P(Geq, GeqModelPatches,
                         ::testing::Values(ModelCase{5, 0, 5, true, QColor(0, 255, 0)},
                                           ModelCase{0, 60, 60, true, QColor(255, 165, 165)},
                                           ModelCase{5, 60, 60, true, QColor(255, 165, 165)},
                                           ModelCase{0, 93, 93, false, QColor()}));

// The insert list shows every insert point whole ("INS CH16", not "INS CH1"), each in its own cell.
TEST_F(GeqFixture, InsertListShowsEveryPointReadably)
{
    openGeq();
    QFont font = geq->font(); // as the shell gives every editor window
    font.setPointSize(8);
    geq->setFont(font);
    geq->show();
    // Waiting for exposure makes the cells painted before their texts are checked. The path named
    // KALO_GEQ_SCREENSHOT_DIR comes from the test paths.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(geq.get()));
    expectReadableCells(geq->insert, kalotest::qpath("KALO_GEQ_SCREENSHOT_DIR"), QStringLiteral("geq_insert_list"));
}


} // namespace
