// The selected-channel add-on loaded from the plug-in folder: its records, its windows opened from the menu, and the window's behaviours driven by real clicks over the console memory API.
#include "addonfixture.h"

#include "widgets/controls/cdial.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QVariant>

#include <algorithm>

namespace selchaddontest {
namespace {

// --- records ---

struct RecordCase
{
    // The editor number passed to GP_inforamtion; the add-on has editors 1 and 2.
    int number;
    const char *menuPath;
    const char *accelerator; // "" none
    int sortKey2;
    // Expected value of the record's flag word after masking off its low 16 bits.
    std::uint32_t flags;
    const char *windowControlId;
};

class Records : public AddOnFixture, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(Records, AreTheEditorsOfTheAddOn)
{
    const RecordCase &c = GetParam();
    IGenericEditorPluginInterface *a = addOn();
    ASSERT_NE(a, nullptr);
    // Status starts at a value other than S_OK, so the test shows that GP_editorCount actually
    // writes S_OK.
    HRes status = 1;
    EXPECT_EQ(a->GP_editorCount(&status), 2);
    EXPECT_EQ(status, S_OK);
    TGP_Information *info = a->GP_inforamtion(c.number, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kSelectedChannel);
    ASSERT_NE(info->title, nullptr);
    EXPECT_EQ(*info->title, QStringLiteral("Selected Channel"));
    ASSERT_NE(info->menuPath, nullptr);
    EXPECT_EQ(*info->menuPath, QString::fromUtf8(c.menuPath));
    // A null accelerator reads as an empty string, which matches the additional view's "" case.
    EXPECT_EQ(info->accelerator ? info->accelerator->toString() : QString(), QString::fromUtf8(c.accelerator));
    EXPECT_EQ(info->sortKey1, 300);
    EXPECT_EQ(info->sortKey2, c.sortKey2);
    // Only the high half of the flag word is checked; for example, the main view must give exactly
    // 0x80800000 there.
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, c.flags);
    EXPECT_STREQ(info->windowControlId, c.windowControlId);
    EXPECT_EQ(info->subId, 0);
    EXPECT_EQ(info->delegate, nullptr);
    EXPECT_EQ(info->popupMenuId, -1);
    EXPECT_EQ(info->menuItemId, -1);
    // Every record obtained must go back through GP_releaseInformation, which must accept it.
    EXPECT_EQ(a->GP_releaseInformation(info), S_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, Records,
    ::testing::Values(RecordCase{1, "&Windows[/]Selected Channel[/]Main View", "Ctrl+3", 300, 0x80800000u, "SEL_CH__"},
                      RecordCase{2, "&Windows[/]Selected Channel[/]Additional View", "", 301, 0x40000000u, ""}),
    [](const auto &info) { return info.param.number == 1 ? "MainView" : "AdditionalView"; });

class BadNumbers : public AddOnFixture, public ::testing::WithParamInterface<int>
{
};

// An unknown editor number has no record (a failure) and makes no window (status 0).
TEST_P(BadNumbers, AnswerNull)
{
    IGenericEditorPluginInterface *a = addOn();
    ASSERT_NE(a, nullptr);
    // Each status is preset to the opposite of what the next call must write: S_OK before
    // expecting E_FAIL, and E_FAIL before expecting S_OK.
    HRes status = S_OK;
    EXPECT_EQ(a->GP_inforamtion(GetParam(), &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    status = E_FAIL;
    EXPECT_EQ(a->GP_create(GetParam(), &status), nullptr);
    EXPECT_EQ(status, S_OK);
    // Releasing a null record is a failure, not a no-op.
    EXPECT_EQ(a->GP_releaseInformation(nullptr), E_FAIL);
}

// -1 and 0 lie below the range, 3 is one past the two editors, and 100 is far above it.
INSTANTIATE_TEST_SUITE_P(Editors, BadNumbers, ::testing::Values(-1, 0, 3, 100));

// --- windows ---

using Views = AddOnFixture;

TEST_F(Views, TheMainViewOpensFromItsMenuOnceAndFollowsTheConsole)
{
    QAction *entry = menuEntry(QStringLiteral("Selected Channel"), QStringLiteral("Main View"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+3")));
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Selected Channel"));
    // Opening the main view a second time returns the same widget instead of a second window, so
    // the area still holds one sub-window.
    EXPECT_EQ(openMain(), w);
    EXPECT_EQ(area->subWindowList().size(), 1);

    selectChannel(w, 70);
    auto *popup = child<CPopup>(w, "channelSelectPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->currentSelection(), 70);

    // The window sets the console's selected channel.
    QTest::mouseClick(child(w, "ChannelNext"), Qt::LeftButton);
    // Channel 70 plus one click on ChannelNext must reach the console as 71; pumpUntil keeps
    // polling until the write shows up.
    EXPECT_TRUE(pumpUntil([&] { return read("kBackupKeySelect/kKeySelectSelCh", 0) == 71; }));
    QVariant saved;
    EXPECT_EQ(extension(w)->ppd_save(&saved), S_OK);
    // The main view saves an invalid QVariant, i.e. no channel, so when reopened it follows the
    // console.
    EXPECT_FALSE(saved.isValid());
}

TEST_F(Views, LockedViewsKeepTheirOwnChannelsAndRestoreThem)
{
    std::vector<QWidget *> views;
    // Each menu click on Additional View makes a separate locked window, unlike the main view,
    // which opens only once.
    for (int i = 0; i < 3; ++i)
        views.push_back(openFromMenu(QStringLiteral("Additional View")));
    ASSERT_EQ(area->subWindowList().size(), 3);
    const int channels[] = {5, 66, 97};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(views[i], nullptr);
        EXPECT_EQ(views[i]->windowTitle(), QStringLiteral("Selected Channel [Locked]"));
        EXPECT_FALSE(child(views[i], "csLibraryButton")->isEnabled());
        // The channel is set straight through the "channel" property, not through the window's
        // controls.
        views[i]->setProperty("channel", channels[i]);
    }
    settle();
    // The console's selection is still 0 after three locked views took channels 5, 66 and 97.
    EXPECT_EQ(read("kBackupKeySelect/kKeySelectSelCh", 0), 0) << "a locked view leaves the console's selection";
    for (int i = 0; i < 3; ++i) {
        QVariant saved;
        EXPECT_EQ(extension(views[i])->ppd_save(&saved), S_OK);
        // ppd_save stores a locked view's channel as a plain int variant.
        EXPECT_EQ(saved, QVariant(channels[i]));
    }
    // The console's selection does not move a locked view.
    write("kBackupKeySelect/kKeySelectSelCh", 0, 12);
    settle();
    // After the console selects 12, the first locked view still holds 5.
    EXPECT_EQ(views[0]->property("channel").toInt(), 5);

    const struct
    {
        QVariant stored;
        int expected;
    } loads[] = {{QVariant(40), 40}, {QVariant(-1), 40}, {QVariant(QStringLiteral("abc")), 0}};
    for (const auto &load : loads) {
        EXPECT_EQ(extension(views[0])->ppd_load(&load.stored), S_OK);
        settle();
        EXPECT_EQ(views[0]->property("channel").toInt(), load.expected) << load.stored.toString().toStdString();
    }
}

// Saving the window layout and loading it again reopens each locked view on its own channel; the
// main view saves nothing and shows the console's selection.
TEST_F(Views, TheDocumentsLayoutRestoresEachLockedViewsChannel)
{
    ASSERT_NE(openMain(), nullptr);
    const int channels[] = {7, 70};
    for (int c : channels)
        openFromMenu(QStringLiteral("Additional View"))->setProperty("channel", c);
    settle();
    QByteArray layout;
    {
        QBuffer buffer(&layout);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        ASSERT_EQ(server->CS_saveViaStream(stream), S_OK);
    }
    // The test expects closing with nullptr to empty the area, and waits until no sub-window is
    // left.
    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().isEmpty(); }));
    // The console selection changes to 33 before loading, so a reopened main view must show 33,
    // while the locked views must show their saved 7 and 70.
    write("kBackupKeySelect/kKeySelectSelCh", 0, 33);
    {
        QBuffer buffer(&layout);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        ASSERT_EQ(server->CS_loadViaStream(stream), S_OK);
    }
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());
    QList<int> locked;
    QWidget *reopenedMain = nullptr;
    // Each poll rebuilds the result from scratch and fails until every window has counted at least
    // one channel change; sorting makes the reopening order irrelevant.
    ASSERT_TRUE(pumpUntil([&] {
        locked.clear();
        reopenedMain = nullptr;
        for (QMdiSubWindow *sub : area->subWindowList()) {
            QWidget *w = sub->widget();
            if (!w || w->property("channelChanges").toInt() == 0)
                return false;
            if (w->windowTitle() == QStringLiteral("Selected Channel [Locked]"))
                locked << w->property("channel").toInt();
            else
                reopenedMain = w;
        }
        std::sort(locked.begin(), locked.end());
        return locked == QList<int>{7, 70} && reopenedMain && reopenedMain->property("channel").toInt() == 33;
    })) << locked.size();
}

// --- channel changes ---

using ChannelChange = AddOnFixture;

TEST_F(ChannelChange, ThreeNotificationsInARowGiveOneChangeToTheLast)
{
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    // Changes from opening the window settle first, so the baseline counts them.
    settle();
    const int before = w->property("channelChanges").toInt();
    // The three writes happen inside MAPI_lock, and the window must turn them into a single change
    // to the last value, 66.
    api->MAPI_lock(true);
    for (int c : {3, 50, 66})
        write("kBackupKeySelect/kKeySelectSelCh", 0, c);
    api->MAPI_lock(false);
    ASSERT_TRUE(pumpUntil([&] { return w->property("channelChanges").toInt() > before; }));
    settle();
    // After the first change appears, settle gives any later change time to arrive, so exactly one
    // more change is required.
    EXPECT_EQ(w->property("channelChanges").toInt(), before + 1);
    EXPECT_EQ(w->property("channel").toInt(), 66);
}

TEST_F(ChannelChange, InputChannelOneToMixOneReshapesTheWindow)
{
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    // Channel 0 shows the input-only sections; 64 removes head amp, gate and phase, and shows the
    // mix pre/post point at value 1.
    selectChannel(w, 0);
    EXPECT_TRUE(child(w, "HAGroup")->isVisibleTo(w));
    EXPECT_TRUE(child(w, "gateGroup")->isVisibleTo(w));
    EXPECT_TRUE(child(w, "phaseOnOff")->isEnabled());
    EXPECT_TRUE(child(w, "phaseLabel")->isVisibleTo(w));

    selectChannel(w, 64);
    EXPECT_FALSE(child(w, "HAGroup")->isVisibleTo(w));
    EXPECT_FALSE(child(w, "gateGroup")->isVisibleTo(w));
    EXPECT_FALSE(child(w, "phaseOnOff")->isEnabled());
    EXPECT_FALSE(child(w, "phaseLabel")->isVisibleTo(w));
    auto *prePost = child<StateDisplayWidget>(w, "mixPrePostPoint");
    EXPECT_TRUE(prePost->isVisibleTo(w));
    EXPECT_EQ(prePost->value(), 1);
    // The balance fader's named address is the same for channels 64 and 65; it does not change
    // with the channel.
    EXPECT_EQ(child(w, "faderBalance")->property("namedAddress").toString(), QStringLiteral("01kMixBalance/kBalance"));
    selectChannel(w, 65);
    EXPECT_EQ(child(w, "faderBalance")->property("namedAddress").toString(), QStringLiteral("01kMixBalance/kBalance"));
}

struct KeyInCase
{
    int channel;
    bool pairMode;
    // Eight labels joined by ';' with no trailing separator.
    const char *group; // the items after the six fixed ones
};

class KeyInList : public AddOnFixture, public ::testing::WithParamInterface<KeyInCase>
{
};

TEST_P(KeyInList, FollowsTheChannelAndThePairMode)
{
    const KeyInCase &c = GetParam();
    // Pair mode is written before the window opens, so the first list already reflects it.
    write("kSetupPairMode/kPairMode", 0, c.pairMode ? 1 : 0);
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, c.channel);
    // Both key-in popups must list the six fixed sources, then the channel's group, compared as
    // one ';'-joined string.
    const QString expected = QStringLiteral("SELF PRE EQ;SELF POST EQ;MIX21 OUT;MIX22 OUT;MIX23 OUT;MIX24 OUT;")
                             + QString::fromUtf8(c.group);
    for (const char *name : {"gateSourcePopup", "compKeyInPopup"})
        EXPECT_EQ(child<CPopup>(w, name)->labels(), expected) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Channels, KeyInList,
    ::testing::Values(
        KeyInCase{8, true, "CH5 POST EQ;CH29 POST EQ;CH6 POST EQ;CH30 POST EQ;CH7 POST EQ;CH31 POST EQ;CH8 POST EQ;CH32 POST EQ"},
        KeyInCase{9, false, "CH9 POST EQ;CH10 POST EQ;CH11 POST EQ;CH12 POST EQ;CH13 POST EQ;CH14 POST EQ;CH15 POST EQ;CH16 POST EQ"},
        KeyInCase{57, false, "STIN1L POST EQ;STIN1R POST EQ;STIN2L POST EQ;STIN2R POST EQ;STIN3L POST EQ;STIN3R POST EQ;"
                             "STIN4L POST EQ;STIN4R POST EQ"}));

// --- groups, equaliser, send cells ---

using Logic = AddOnFixture;

TEST_F(Logic, AClickOnDca3WritesTheGroupMaskWithUndo)
{
    // Channel 4 starts with the DCA assign value 1, so dca_1 is checked and dca_3 is not.
    write("kInputDCA/kDCAAssign", 4, 1);
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, 4);
    auto *dca1 = child<COnOffButton>(w, "dca_1");
    auto *dca3 = child<COnOffButton>(w, "dca_3");
    EXPECT_TRUE(dca1->isChecked());
    EXPECT_FALSE(dca3->isChecked());
    QTest::mouseClick(dca3, Qt::LeftButton);
    EXPECT_EQ(symbol("kInputDCA/kDCAAssign"), std::make_pair(51, 0));
    // Clicking dca_3 turns 1 into 5, keeping the dca_1 bit and adding 4 for dca_3; undo brings
    // back 1, and then the button unchecks.
    EXPECT_EQ(api->MAPI_getIndParam(51, 0, 4, false), 5);
    EXPECT_EQ(api->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(api->MAPI_getIndParam(51, 0, 4, false), 1);
    EXPECT_TRUE(pumpUntil([&] { return !dca3->isChecked(); }));
}

TEST_F(Logic, Band8Type2InUpperModeRebindsTheBand4GainToTheLowPassSwitch)
{
    // Upper mode with band-8 type 2 at index 2, which is channel 66 counted from the first mix
    // channel, 64.
    write("kBackupKeySelect/kKeySelectEQUpper", 0, 1);
    write("kMixEQ/kEQ8Type", 2, 2);
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, 66);
    const auto [e, p] = symbol("kMixEQ/kEQ8LPFOn");
    EXPECT_EQ(resolved(child(w, "eqG_4")), std::make_tuple(e, p, 2));
    EXPECT_EQ(child(w, "eqG_4")->property("namedAddress").toString(),
              QStringLiteral("FEkInputEQ;18FEkMixEQ/kEQ8LPFOn;08FEkMatrixEQ;04FEkStereoEQ/kEQ8LPFOn"));
    // With type 2, the band-4 Q dial is disabled but stays bound to the band-8 Q at the same
    // index.
    EXPECT_FALSE(child(w, "eqQ_4")->isEnabled());
    const auto [qe, qp] = symbol("kMixEQ/kEQ8Q");
    EXPECT_EQ(resolved(child(w, "eqQ_4")), std::make_tuple(qe, qp, 2));

    // Band-8 type 0 gives the gain back; leaving upper mode goes back to bands 1-4.
    write("kMixEQ/kEQ8Type", 2, 0);
    EXPECT_TRUE(pumpUntil([&] { return child(w, "eqQ_4")->isEnabled(); }));
    const auto [ge, gp] = symbol("kMixEQ/kEQ8G");
    EXPECT_EQ(resolved(child(w, "eqG_4")), std::make_tuple(ge, gp, 2));
    write("kBackupKeySelect/kKeySelectEQUpper", 0, 0);
    const auto [le, lp] = symbol("kMixEQ/kEQ4Q");
    // Leaving upper mode rebinds the Q dial to band 4 only after the change has been processed, so
    // the test polls.
    EXPECT_TRUE(pumpUntil([&] { return resolved(child(w, "eqQ_4")) == std::make_tuple(le, lp, 2); }));
}

TEST_F(Logic, SurroundMode2OnBusGroup1DisablesSendCells9To14OnTheInputSide)
{
    write("kSceneSurroundMode/kSurroundMode", 0, 2);
    write("kSetupSurrBusGroup/kSurrBusGroup", 0, 1);
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, 0);
    // Cells 9 to 14 must be disabled and all other cells up to 24 enabled.
    for (int cell = 1; cell <= 24; ++cell) {
        QWidget *pre = child(w, QStringLiteral("preButton_%1").arg(cell).toLatin1().constData());
        ASSERT_NE(pre, nullptr);
        const bool surround = cell >= 9 && cell <= 14;
        EXPECT_EQ(pre->isEnabled(), !surround) << "cell " << cell;
        auto *state = pre->parentWidget()->findChild<StateDisplayWidget *>();
        // A cell's state display is checked only when its parent holds exactly one, so the one
        // found is certainly that cell's.
        if (state && pre->parentWidget()->findChildren<StateDisplayWidget *>().size() == 1) {
            EXPECT_EQ(state->isVisibleTo(w), !surround) << "cell " << cell;
        }
    }
    // On mix channel 64, send cells 1 to 8 stay enabled even with surround active.
    selectChannel(w, 64);
    for (int cell = 1; cell <= 8; ++cell)
        EXPECT_TRUE(child(w, QStringLiteral("preButton_%1").arg(cell).toLatin1().constData())->isEnabled());
}

// The input patch list loses the twelve graphic-equaliser outputs once; channel changes take
// nothing further away.
TEST_F(Logic, TheInputPatchListLosesOnlyTheEqualiserOutputs)
{
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    auto *popup = child<CPopup>(w, "csInPatchPopup");
    selectChannel(w, 1);
    const QStringList first = popup->labelList();
    // The list must reach past item 137 for the check of items 137 to 149 below to mean anything.
    ASSERT_GT(first.size(), 137);
    for (int c : {2, 3, 50})
        selectChannel(w, c);
    // Moving through channels 2, 3 and 50 must leave the list exactly as it was first built.
    EXPECT_EQ(popup->labelList(), first);
    for (int item = 137; item <= 149; ++item) {
        QString text;
        api->MAPI_getDisplayStringForValue(0, 15, &text, nullptr, item, 0, 0, 0);
        // Of items 137 to 149, only 149 may appear; the twelve before it must be missing.
        EXPECT_EQ(first.contains(text), item == 149) << item << " " << text.toStdString();
    }
}

// --- the flat reset ---

struct ResetCase
{
    const char *name;
    QMessageBox::StandardButton answer;
    // When true, dialogs->whileAsking selects channel 7 while the question box is open, before the
    // answer arrives.
    bool switchWhileAsking;
    bool resetsTheAskedChannel;
};

class ResetEq : public AddOnFixture, public ::testing::WithParamInterface<ResetCase>
{
};

// The question is about the channel shown when it was asked: a Yes after the console selected
// another channel resets nothing.
TEST_P(ResetEq, AppliesOnlyToTheChannelAskedAbout)
{
    const ResetCase &c = GetParam();
    const auto [e, p] = symbol("kInputEQ/kEQ2G");
    ASSERT_EQ(e, 47);
    // Flat is channel 6's default gain; channels 6 and 7 are both set 30 above it, so any reset is
    // visible.
    const int flat = api->MAPI_getIndParamDefault(short(e), short(p), 6, false);
    for (int channel : {6, 7})
        write("kInputEQ/kEQ2G", channel, flat + 30);
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, 6);
    // The fixture's dialog hands out the queued answer and records each box it shows.
    dialogs->answers.push_back(c.answer);
    if (c.switchWhileAsking)
        dialogs->whileAsking = [&] { selectChannel(w, 7); };
    QTest::mouseClick(child(w, "eqFlat"), Qt::LeftButton);
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_EQ(dialogs->boxes[0].caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(dialogs->boxes[0].text, QStringLiteral("Reset EQ Gains?"));
    EXPECT_EQ(dialogs->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(read("kInputEQ/kEQ2G", 6), c.resetsTheAskedChannel ? flat : flat + 30);
    // Channel 7 is never reset, even when it became the shown channel before a Yes.
    EXPECT_EQ(read("kInputEQ/kEQ2G", 7), flat + 30);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResetEq,
                         ::testing::Values(ResetCase{"Yes", QMessageBox::Yes, false, true},
                                           ResetCase{"No", QMessageBox::No, false, false},
                                           ResetCase{"YesAfterASwitch", QMessageBox::Yes, true, false}),
                         [](const auto &info) { return info.param.name; });

// --- pairing and library windows ---

struct PairingCase
{
    const char *name;
    int channel;
    const char *button; // "pair_button", or "send:n" for the send grid's pair button of send n
    const char *expected; // the pairing stand-in's record, "" when nothing opens
};

class Pairing : public AddOnFixture, public ::testing::WithParamInterface<PairingCase>
{
};

TEST_P(Pairing, OpensThePairingEditorWithTheChannelsAddresses)
{
    const PairingCase &c = GetParam();
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, c.channel);
    QAbstractButton *button = nullptr;
    const QString which = QString::fromUtf8(c.button);
    if (which == QStringLiteral("pair_button")) {
        button = child<QAbstractButton>(w, "pair_button");
    } else {
        // The send grid's pair buttons: its 15 × 15 buttons without a name, in creation order.
        const int send = which.section(QLatin1Char(':'), 1).toInt();
        QList<QAbstractButton *> pairs;
        for (COnOffButton *b : w->findChildren<COnOffButton *>())
            if (b->objectName().isEmpty() && b->size() == QSize(15, 15))
                pairs.append(b);
        ASSERT_GE(pairs.size(), 12);
        button = pairs.value(send / 2);
    }
    ASSERT_NE(button, nullptr);
    const bool before = button->isChecked();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // A click does not toggle the pair button by itself.
    EXPECT_EQ(button->isChecked(), before) << "the button shows only what the memory holds";
    const QStringList events = addonprobe::eventsOf(QStringLiteral("pairing"));
    // An empty expected record means the pairing window must record nothing at all; otherwise it
    // must record exactly "create 2" and then the execute line.
    if (*c.expected) {
        EXPECT_EQ(events, QStringList({QStringLiteral("create 2"), QString::fromUtf8(c.expected)}));
    } else {
        EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Pairing,
    ::testing::Values(
        PairingCase{"InputChannel", 3, "pair_button",
                    "execute channel=3;pairAddress=FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;"
                    "04FEkStereoPair/kPair;chNameTableOffs=-"},
        PairingCase{"StereoInput", 50, "pair_button", ""},
        PairingCase{"SendOfAnInput", 0, "send:3", "execute channel=3;pairAddress=FEkMixPair/kPair;chNameTableOffs=64"},
        PairingCase{"SendOfAMix", 70, "send:1", "execute channel=1;pairAddress=FEkMatrixPair/kPair;chNameTableOffs=88"}),
    [](const auto &info) { return info.param.name; });

struct LibraryCase
{
    int channel;
    const char *button;
    // The editor number the library window must be created with.
    int kind;
};

class Library : public AddOnFixture, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(Library, ButtonsOpenTheLibraryOfTheChannelsKind)
{
    const LibraryCase &c = GetParam();
    QWidget *w = openMain();
    ASSERT_NE(w, nullptr);
    selectChannel(w, c.channel);
    QTest::mouseClick(child(w, c.button), Qt::LeftButton);
    settle();
    // Exactly one create must be recorded, with the kind as its number.
    EXPECT_EQ(addonprobe::eventsOf(QStringLiteral("library")), QStringList({QStringLiteral("create %1").arg(c.kind)}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, Library,
                         ::testing::Values(LibraryCase{2, "csLibraryButton", 1}, LibraryCase{60, "csLibraryButton", 1},
                                           LibraryCase{64, "csLibraryButton", 2}, LibraryCase{99, "eqLibraryButton", 6},
                                           LibraryCase{50, "eqLibraryButton", 5}, LibraryCase{90, "gateLibraryButton", 3},
                                           LibraryCase{90, "compLibraryButton", 4}));

} // namespace
} // namespace selchaddontest
