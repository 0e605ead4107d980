// The mixer setup dialog through its menu entry: its record and form, the values it reads from the console memory, what OK writes and sends and Cancel does not, the head-amp rule and console changes while it is open.
#include "sessionfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "console/memapi/syncutil.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

using namespace sessiontest;

namespace {

enum Setting { kPairMode, kPanMono, kPanPair, kSurrBusGroup, kSurroundMode, kCenterBus, kMixType, kHeadAmpPort };

class MixerSetupDialog : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_EQ(api()->MAPI_translateSymbolicNames(m_names), S_OK);
    }
    int get(Setting s, int channel = 0) const
    {
        return api()->MAPI_getIndParam(m_names[s].element, m_names[s].param, short(channel), false);
    }
    void set(Setting s, int value, int channel = 0)
    {
        ASSERT_EQ(api()->MAPI_setIndParam(m_names[s].element, m_names[s].param, short(channel), value,
                                          api()->MAPI_dirtyAllFlags(), IMemAPI::kPostSend),
                  S_OK);
    }
    bool runMixerSetup(const std::function<void(QDialog *)> &body)
    {
        return runDialog(QStringLiteral("&File"), QStringLiteral("Mixer Setup..."), QStringLiteral("MixerSetup"),
                         body);
    }
    static QComboBox *box(QDialog *dialog, const QString &name) { return dialog->findChild<QComboBox *>(name); }
    static QComboBox *busBox(QDialog *dialog, int pair)
    {
        return box(dialog, QStringLiteral("cb_mix%1_%2").arg(2 * pair + 1).arg(2 * pair + 2));
    }
    static QComboBox *headAmpBox(QDialog *dialog, int id) { return box(dialog, QStringLiteral("cb_HA_port%1").arg(id)); }
    // Presses the down or up arrow `steps` times on a focused combo box, as a user does.
    static void step(QComboBox *combo, int steps)
    {
        combo->setFocus();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    IMemAPI::TSymbolQuery m_names[9] = {
        {"kSetupPairMode/kPairMode", -1, -1},
        {"kSetupPanNominal/kPanNominal", -1, -1},
        {"kSetupPanNominal/kPanNominalForSt", -1, -1},
        {"kSetupSurrBusGroup/kSurrBusGroup", -1, -1},
        {"kSceneSurroundMode/kSurroundMode", -1, -1},
        {"kSceneCenterBusControl/kCenterBusControl", -1, -1},
        {"kMixType/kMixTypeFix", -1, -1},
        {"kSetupXR412/kXR412Port", -1, -1},
        {nullptr, -1, -1},
    };
};

TEST_F(MixerSetupDialog, OffersOneDialogUnderFile)
{
    IGenericEditorPluginInterface *setup = addOn(kSaveLoad, QStringLiteral("Mixer Setup"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GP_editorCount(nullptr), 1);
    HRes status = E_FAIL;
    TGP_Information *info = setup->GP_inforamtion(1, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(info->classId, kSaveLoad);
    EXPECT_EQ(*info->menuPath, QStringLiteral("&File[/]Mixer Setup..."));
    EXPECT_EQ(info->accelerator, nullptr);
    EXPECT_EQ(info->sortKey1, 100);
    EXPECT_EQ(info->sortKey2, 600);
    EXPECT_EQ(info->flagWord() & 0xFFFF0000u, 0x90000000u);
    EXPECT_EQ(setup->GP_releaseInformation(info), S_OK);
    EXPECT_EQ(setup->GP_inforamtion(2, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(setup->GP_create(0, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
}

struct FormRow
{
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry;
    const char *text;
};

const FormRow kForm[] = {
    {"pair_mode_group", "QGroupBox", "MixerSetup", {10, 6, 384, 50}, "Pair Mode:"},
    {"pair_mode_hor", "QRadioButton", "pair_mode_group", {8, 22, 116, 22}, "Horizontal"},
    {"pair_mode_ver", "QRadioButton", "pair_mode_group", {128, 22, 116, 22}, "Vertical"},
    {"groupBox2", "QGroupBox", "MixerSetup", {10, 60, 384, 80}, "Pan Nominal Position:"},
    {"mono_nominal_pos_group", "QGroupBox", "groupBox2", {8, 20, 180, 52}, "Mono:"},
    {"pan_nominal_pos_mono_center", "QRadioButton", "mono_nominal_pos_group", {8, 22, 78, 22}, "Center"},
    {"pan_nominal_pos_mono_lr", "QRadioButton", "mono_nominal_pos_group", {90, 22, 78, 22}, "L<-->R"},
    {"pair_nominal_pos_group", "QGroupBox", "groupBox2", {196, 20, 180, 52}, "Pair:"},
    {"pan_nominal_pos_pair_center", "QRadioButton", "pair_nominal_pos_group", {8, 22, 78, 22}, "Center"},
    {"pan_nominal_pos_pair_lr", "QRadioButton", "pair_nominal_pos_group", {90, 22, 78, 22}, "L<-->R"},
    {"groupBox3", "QGroupBox", "MixerSetup", {10, 144, 384, 262}, "Bus Setup:"},
    {"lbl_mix_1_2", "QLabel", "groupBox3", {8, 22, 70, 24}, "MIX 1/2"},
    {"cb_mix1_2", "QComboBox", "groupBox3", {80, 22, 108, 24}, nullptr},
    {"lbl_mix_3_4", "QLabel", "groupBox3", {194, 22, 70, 24}, "MIX 3/4"},
    {"cb_mix3_4", "QComboBox", "groupBox3", {266, 22, 108, 24}, nullptr},
    {"lbl_mix_5_6", "QLabel", "groupBox3", {8, 48, 70, 24}, "MIX 5/6"},
    {"lbl_mix_21_22", "QLabel", "groupBox3", {8, 152, 70, 24}, "MIX 21/22"},
    {"lbl_mix_23_24", "QLabel", "groupBox3", {194, 152, 70, 24}, "MIX 23/24"},
    {"cb_mix23_24", "QComboBox", "groupBox3", {266, 152, 108, 24}, nullptr},
    {"surround_bus_range_group", "QGroupBox", "groupBox3", {8, 182, 180, 72}, "Surround Bus Allocation:"},
    {"surround_bus_range_rb1", "QRadioButton", "surround_bus_range_group", {8, 20, 164, 22}, "MIX 1-8"},
    {"surround_bus_range_rb2", "QRadioButton", "surround_bus_range_group", {8, 44, 164, 22}, "MIX 9-16"},
    {"stereob_group", "QGroupBox", "groupBox3", {194, 182, 180, 72}, "Stereo B:"},
    {"stereo_b_rb1", "QRadioButton", "stereob_group", {8, 20, 164, 22}, "Stereo Bus"},
    {"stereo_b_rb2", "QRadioButton", "stereob_group", {8, 44, 164, 22}, "Center Bus"},
    {"surround_mode_group", "QGroupBox", "MixerSetup", {10, 410, 384, 50}, "Surround Mode:"},
    {"surround_mode_rb1", "QRadioButton", "surround_mode_group", {8, 22, 86, 22}, "Stereo"},
    {"surround_mode_rb2", "QRadioButton", "surround_mode_group", {98, 22, 86, 22}, "3-1"},
    {"surround_mode_rb3", "QRadioButton", "surround_mode_group", {188, 22, 86, 22}, "5.1"},
    {"surround_mode_rb4", "QRadioButton", "surround_mode_group", {278, 22, 86, 22}, "6.1"},
    {"gbox_ExtHA", "QGroupBox", "MixerSetup", {10, 464, 384, 126}, "External HA:"},
    {"lbl_HA_port1", "QLabel", "gbox_ExtHA", {8, 20, 60, 24}, "ID #1"},
    {"cb_HA_port1", "QComboBox", "gbox_ExtHA", {70, 20, 115, 24}, nullptr},
    {"lbl_HA_port2", "QLabel", "gbox_ExtHA", {194, 20, 60, 24}, "ID #2"},
    {"lbl_HA_port7", "QLabel", "gbox_ExtHA", {8, 98, 60, 24}, "ID #7"},
    {"cb_HA_port8", "QComboBox", "gbox_ExtHA", {256, 98, 115, 24}, nullptr},
    {"frame88", "QFrame", "MixerSetup", {10, 594, 384, 34}, nullptr},
    {"buttonOk", "QPushButton", "frame88", {196, 3, 88, 28}, "&OK"},
    {"buttonCancel", "QPushButton", "frame88", {290, 3, 88, 28}, "&Cancel"},
};

QString textOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return {};
}

TEST_F(MixerSetupDialog, TheFormHoldsItsControlsAndIsSavedForAReader)
{
    set(kSurroundMode, 2);
    set(kHeadAmpPort, 3, 1);
    ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Mixer Setup"));
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_EQ(dialog->size(), QSize(404, 630));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        for (const FormRow &row : kForm) {
            auto *w = dialog->findChild<QWidget *>(QString::fromLatin1(row.name));
            ASSERT_NE(w, nullptr) << row.name;
            EXPECT_TRUE(w->inherits(row.className)) << row.name;
            EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(row.parent)) << row.name;
            EXPECT_EQ(w->geometry(), row.geometry) << row.name;
            if (row.text) {
                EXPECT_EQ(textOf(w), QString::fromLatin1(row.text)) << row.name;
            }
        }
        // No text is clipped and no control leaves its parent.
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->isWindow())
                continue;
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << qPrintable(w->objectName());
            if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName());
                EXPECT_GE(w->height(), w->minimumSizeHint().height()) << qPrintable(w->objectName());
            }
            if (auto *combo = qobject_cast<QComboBox *>(w)) {
                EXPECT_GE(combo->width(), combo->minimumSizeHint().width()) << qPrintable(w->objectName());
            }
        }
        EXPECT_EQ(items(headAmpBox(dialog, 1)),
                  (QStringList{"  -----   ", "SLOT1 1-8", "SLOT1 9-16", "SLOT2 1-8", "SLOT2 9-16", "SLOT3 1-8",
                               "SLOT3 9-16", "SLOT4 1-8", "SLOT4 9-16"}));
        saveShots(dialog, QStringLiteral("mixersetup"));
        click(dialog, "buttonCancel");
    }));
}

// Which bus pairs the surround buses take, for the surround mode and bus allocation on the console.
struct SurroundCase
{
    const char *name;
    int mode;
    int allocation;
    QList<int> surroundPairs; // 0 = MIX 1/2 ... 11 = MIX 23/24
};

void PrintTo(const SurroundCase &c, std::ostream *os)
{
    *os << c.name;
}

class SurroundBuses : public MixerSetupDialog, public ::testing::WithParamInterface<SurroundCase>
{
};

TEST_P(SurroundBuses, ShowTheirPairsAsSurroundAndTheRestAsTheirType)
{
    const SurroundCase &c = GetParam();
    set(kSurroundMode, c.mode);
    set(kSurrBusGroup, c.allocation);
    set(kMixType, 1, 22); // MIX 23/24 fixed
    ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
        for (int pair = 0; pair < 12; ++pair) {
            QComboBox *combo = busBox(dialog, pair);
            if (c.surroundPairs.contains(pair)) {
                EXPECT_EQ(items(combo), QStringList{"SURROUND"}) << pair;
                EXPECT_FALSE(combo->isEnabled()) << pair;
            } else {
                EXPECT_EQ(items(combo), (QStringList{"VARI", "FIXED"})) << pair;
                EXPECT_TRUE(combo->isEnabled()) << pair;
                EXPECT_EQ(combo->currentIndex(), pair == 11 ? 1 : 0) << pair;
            }
        }
        auto *modes = dialog->findChild<QGroupBox *>(QStringLiteral("surround_mode_group"));
        EXPECT_TRUE(modes->findChild<QRadioButton *>(QStringLiteral("surround_mode_rb%1").arg(c.mode + 1))->isChecked());
        click(dialog, "buttonCancel");
    }));
}

INSTANTIATE_TEST_SUITE_P(MixerSetupDialog, SurroundBuses,
                         ::testing::Values(SurroundCase{"stereo", 0, 0, {}},
                                           SurroundCase{"three_one_mix1_8", 1, 0, {0, 1}},
                                           SurroundCase{"five_one_mix1_8", 2, 0, {0, 1, 2}},
                                           SurroundCase{"five_one_mix9_16", 2, 1, {4, 5, 6}},
                                           SurroundCase{"six_one_mix9_16", 3, 1, {4, 5, 6, 7}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The user's choices: every button group away from its console value, MIX 7/8 fixed, head amp ID #2 on slot 2.
void chooseEverything(QDialog *dialog)
{
    for (const char *name : {"pair_mode_ver", "pan_nominal_pos_mono_lr", "pan_nominal_pos_pair_lr",
                             "surround_bus_range_rb2", "surround_mode_rb3", "stereo_b_rb2"}) {
        auto *radio = dialog->findChild<QRadioButton *>(QString::fromLatin1(name));
        ASSERT_NE(radio, nullptr) << name;
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        EXPECT_TRUE(radio->isChecked()) << name;
    }
    auto *mix78 = dialog->findChild<QComboBox *>(QStringLiteral("cb_mix7_8"));
    mix78->setFocus();
    QTest::keyClick(mix78, Qt::Key_Down);
    EXPECT_EQ(mix78->currentText(), QStringLiteral("FIXED"));
    auto *ha2 = dialog->findChild<QComboBox *>(QStringLiteral("cb_HA_port2"));
    ha2->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(ha2, Qt::Key_Down);
    EXPECT_EQ(ha2->currentText(), QStringLiteral("SLOT2 1-8"));
}

TEST_F(MixerSetupDialog, OkWritesTheChoicesToTheConsoleMemory)
{
    ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
        chooseEverything(dialog);
        click(dialog, "buttonOk");
    }));
    EXPECT_EQ(get(kPairMode), 1);
    EXPECT_EQ(get(kPanMono), 1);
    EXPECT_EQ(get(kPanPair), 1);
    EXPECT_EQ(get(kSurrBusGroup), 1);
    EXPECT_EQ(get(kSurroundMode), 2);
    EXPECT_EQ(get(kCenterBus), 1);
    EXPECT_EQ(get(kMixType, 6), 1); // the console holds one type for the pair
    EXPECT_EQ(get(kHeadAmpPort, 1), 3);
    for (int id : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(get(kHeadAmpPort, id), 0) << id;
}

TEST_F(MixerSetupDialog, CancelWritesNothing)
{
    ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
        chooseEverything(dialog);
        click(dialog, "buttonCancel");
    }));
    for (Setting s : {kPairMode, kPanMono, kPanPair, kSurrBusGroup, kSurroundMode, kCenterBus})
        EXPECT_EQ(get(s), 0) << s;
    EXPECT_EQ(get(kMixType, 6), 0);
    EXPECT_EQ(get(kHeadAmpPort, 1), 0);
}

// One card slot range goes to one head amp: choosing a range another ID has sends this ID back to "not connected".
TEST_F(MixerSetupDialog, ARangeAnotherHeadAmpHasIsRefused)
{
    set(kHeadAmpPort, 4, 4); // ID #5 on slot 2, channels 9-16
    ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
        QComboBox *id3 = headAmpBox(dialog, 3);
        EXPECT_EQ(headAmpBox(dialog, 5)->currentIndex(), 4);
        step(id3, 4); // through SLOT1 1-8 ... to SLOT2 9-16
        EXPECT_EQ(id3->currentIndex(), 0);
        step(id3, 2);
        EXPECT_EQ(id3->currentText(), QStringLiteral("SLOT1 9-16"));
        click(dialog, "buttonOk");
    }));
    EXPECT_EQ(get(kHeadAmpPort, 2), 2);
    EXPECT_EQ(get(kHeadAmpPort, 4), 4);
}

// Console changes while the dialog is open show in it; a second opening reads the values anew.
TEST_F(MixerSetupDialog, FollowsTheConsoleWhileOpenAndReadsAgainWhenOpenedAgain)
{
    for (int opening = 0; opening < 2; ++opening) {
        set(kSurroundMode, 0);
        set(kPairMode, opening);
        ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
            auto *vertical = dialog->findChild<QRadioButton *>(QStringLiteral("pair_mode_ver"));
            EXPECT_EQ(vertical->isChecked(), opening == 1);
            EXPECT_TRUE(busBox(dialog, 0)->isEnabled());
            set(kSurroundMode, 3);
            set(kPairMode, 1 - opening);
            EXPECT_TRUE(pumpUntil([&] { return items(busBox(dialog, 3)) == QStringList{"SURROUND"}; }));
            EXPECT_FALSE(busBox(dialog, 0)->isEnabled());
            EXPECT_EQ(vertical->isChecked(), opening == 0);
            click(dialog, "buttonCancel");
        })) << opening;
        // The application's loop discards the closed dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Mix types through a series of OKs. Each step opens the dialog from its menu, clicks radio buttons,
// may choose "FIXED" for one pair, and presses OK. After it the memory's type of every mix channel
// is compared, and the mix types the editor sent to the console (through an output port chosen in
// the system setup) are collected up to a later change, which shows the step's messages have all
// gone out.
struct MixStep
{
    QList<const char *> radios;
    int fixedPair = -1;         // 0 = MIX 1/2 ... 11 = MIX 23/24
    const char *types;          // the 24 mix channels' kMixTypeFix afterwards, "0" VARI, "1" FIXED
    QList<QPair<int, int>> sent; // (mix channel, value) of the mix types sent in this step
};

struct MixSeries
{
    const char *name;
    QList<MixStep> steps;
};

void PrintTo(const MixSeries &c, std::ostream *os)
{
    *os << c.name;
}

class MixTypesOnOk : public MixerSetupDialog, public ::testing::WithParamInterface<MixSeries>
{
protected:
    void SetUp() override
    {
        MixerSetupDialog::SetUp();
        ASSERT_TRUE(runSetup([&](QDialog *dialog) {
            pick(portBox(dialog, true), 1);
            click(dialog, "buttonOk");
        }));
    }
    QString types() const
    {
        QString text;
        for (int mix = 0; mix < 24; ++mix)
            text += QString::number(get(kMixType, mix));
        return text;
    }
    // The parameter changes sent from position `from` on, decoded; false when one is no parameter change.
    bool changesSince(qsizetype from, QList<std::array<int, 4>> *changes) const
    {
        const auto sent = output.sent();
        for (qsizetype i = from; i < sent.size(); ++i) {
            const QByteArray &b = sent[i].bytes; // after F0: 43 1n 3E 0F group numbers value F7
            if (b.size() < 5 || std::uint8_t(b[1]) >> 4 != 1)
                continue;
            const auto *group = reinterpret_cast<const std::uint8_t *>(b.constData()) + 4;
            NS_SyncUtil::ParamChangeHeader h;
            if (!NS_SyncUtil::parseParamChangeHeader(group, int(b.size() - 4), api()->MAPI_getNumElements(), &h)
                || h.valuesAt + 5 > b.size() - 4)
                return false;
            changes->append({h.element, h.param, h.channelField - 1, NS_SyncUtil::readValue(group + h.valuesAt)});
        }
        return true;
    }
    // Writes `marker` to input 1's fader and waits until it was sent; the mix types sent before it.
    QList<QPair<int, int>> mixTypesSentUpTo(qsizetype from, int marker)
    {
        EXPECT_EQ(api()->MAPI_setIndParam(NS_LibMap::kInputFader, 0, 0, marker, api()->MAPI_dirtyAllFlags(nullptr),
                                          IMemAPI::kPostSend),
                  S_OK);
        QList<std::array<int, 4>> changes;
        const bool markerSent = pumpUntil([&] {
            changes.clear();
            EXPECT_TRUE(changesSince(from, &changes));
            for (const auto &c : changes)
                if (c[0] == NS_LibMap::kInputFader && c[2] == 0 && c[3] == marker)
                    return true;
            return false;
        });
        EXPECT_TRUE(markerSent);
        QList<QPair<int, int>> mixTypes;
        for (const auto &c : changes) {
            if (c[0] == NS_LibMap::kInputFader && c[3] == marker)
                break;
            if (c[0] == m_names[kMixType].element && c[1] == m_names[kMixType].param)
                mixTypes.append({c[2], c[3]});
        }
        return mixTypes;
    }
};

TEST_P(MixTypesOnOk, WriteAndSendOnlyTheTypesOfBusesOfTheirOwn)
{
    int marker = 100;
    for (const MixStep &step : GetParam().steps) {
        const qsizetype from = output.sent().size();
        ASSERT_TRUE(runMixerSetup([&](QDialog *dialog) {
            for (const char *name : step.radios) {
                auto *radio = dialog->findChild<QRadioButton *>(QString::fromLatin1(name));
                ASSERT_NE(radio, nullptr) << name;
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            }
            if (step.fixedPair >= 0) {
                MixerSetupDialog::step(busBox(dialog, step.fixedPair), 1);
                EXPECT_EQ(busBox(dialog, step.fixedPair)->currentText(), QStringLiteral("FIXED"));
            }
            click(dialog, "buttonOk");
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(types(), QString::fromLatin1(step.types)) << "after step " << marker - 99;
        EXPECT_EQ(mixTypesSentUpTo(from, marker), step.sent) << "in step " << marker - 99;
        ++marker;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MixerSetupDialog, MixTypesOnOk,
    ::testing::Values(
        // MIX 1/2 fixed; 5.1 makes MIX 1-6 the surround buses, fixed by the memory, and OK sends no
        // type for the pairs that became surround buses; back in stereo the memory makes them
        // variable again, and OK sends no type for the pairs it showed as SURROUND.
        MixSeries{"FixedThenFiveOneThenStereo",
                  {{{}, 0, "110000000000000000000000", {{0, 1}}},
                   {{"surround_mode_rb3"}, -1, "111111000000000000000000", {}},
                   {{"surround_mode_rb1"}, -1, "000000000000000000000000", {}}}},
        // MIX 7/8 fixed; 6.1 on MIX 9-16; then stereo on MIX 1-8: on the way the allocation passes
        // MIX 1-8 in 6.1 (MIX 7/8 made a surround bus and back), and OK gives MIX 7/8 its type again.
        MixSeries{"SixOneUpperThenStereoLower",
                  {{{}, 3, "000000110000000000000000", {{6, 1}}},
                   {{"surround_mode_rb4", "surround_bus_range_rb2"}, -1, "000000111111111100000000", {}},
                   {{"surround_mode_rb1", "surround_bus_range_rb1"}, -1, "000000110000000000000000", {{6, 1}}}}},
        // 5.1 moved from MIX 1-8 to MIX 9-16 and back, MIX 7/8 fixed between.
        MixSeries{"FiveOneMovesUpAndBack",
                  {{{"surround_mode_rb3"}, 3, "111111110000000000000000", {{6, 1}}},
                   {{"surround_bus_range_rb2"}, -1, "000000111111110000000000", {{6, 1}}},
                   {{"surround_bus_range_rb1"}, -1, "111111110000000000000000", {{6, 1}}}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
