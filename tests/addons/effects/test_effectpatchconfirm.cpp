// The effect patch confirmations: when they ask, what they ask, and what the answer does.
#include "effectfixture.h"

#include "../../utilities/fakeuserdialogs.h"
#include "../../memapi/testmemapi.h"
#include "effects/window/effectpatchconfirm.h"
#include "memapi/iprefsquery.h"
#include "widgets/controls/cpopup.h"

using namespace effecttest;

namespace {

constexpr int kCancelled = int(0x80000008);

const char *const kInQuestion = "Change Patch?\n[%1] : %2 -> %3";
const char *const kOutShort = "Change Patch?\n[%1] : %2 -> %3\n\nCancel the Existing %4 Patch.";
const char *const kOutLong = "Change Patch?\n[%1] : %2 -> %3\n\n%4 Already Patched to %5\n\nCancel the Existing %6 Patch.";

// One change of a patch pop-up of unit 1 (window unit index 1) and what the user sees.
struct ConfirmCase
{
    const char *label;
    bool patchPref;
    bool stealPref;
    const char *popup;
    int current; // the pop-up's value before the change (also written to the unit's parameter)
    int proposed;
    int destinationSource; // for outputs: the own source of destination `proposed` (-1: leave)
    const char *question; // null: no question; %1 … are filled with the display texts below
};

class Confirmations : public EffectFixture, public ::testing::WithParamInterface<ConfirmCase>
{
protected:
    QString listText(int list, int v)
    {
        QString text;
        api().MAPI_getDisplayStringForValue(0, list, &text, nullptr, v, 0, 0, 0);
        return text;
    }
};

// The output destinations' own sources: (element, channel) for a destination value.
std::pair<short, short> destination(int v)
{
    if (v <= 64)
        return {121, short(v - 1)};
    if (v <= 120)
        return {122, short(v - 65)};
    if (v <= 156)
        return {128, short(v - 121)};
    return {129, short(v - 157)};
}

TEST_P(Confirmations, AskOrGoOn)
{
    const ConfirmCase c = GetParam();
    m_prefs.properties.insert(5, c.patchPref);
    m_prefs.properties.insert(13, c.stealPref);
    open();
    window->effect_no[1]->click();
    ASSERT_TRUE(waitFor([&] { return window->selectionNotifier()->getValue() == 1 && window->refreshCounter() == 0; }));
    auto *popup = child<CPopup>(QLatin1String(c.popup));
    ASSERT_EQ(popup->channel, 1);
    set(popup->element, popup->param, 1, c.current);
    if (c.destinationSource >= 0) {
        const auto [element, channel] = destination(c.proposed);
        set(element, 0, channel, c.destinationSource);
    }
    const bool output = QByteArray(c.popup).contains("Output");
    const QString side = QByteArray(c.popup).startsWith("left") ? QStringLiteral("L") : QStringLiteral("R");
    const QString name = QStringLiteral("%1 2%2").arg(output ? QStringLiteral("FXOUT") : QStringLiteral("FXIN"), side);
    const int list = output ? 37 : 16;

    FakeUserDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    ASSERT_NE(popup->userConfirmAction(), nullptr);
    EXPECT_EQ(popup->userConfirmAction()->CUA_accept(popup, c.current, c.proposed), 0);
    if (!c.question) {
        EXPECT_TRUE(dialogs.boxes.empty());
        return;
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto &box = dialogs.boxes.front();
    EXPECT_EQ(box.caption, "Confirmation");
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    const QString cur = listText(list, c.current), prop = listText(list, c.proposed);
    const QString question = QString::fromLatin1(c.question);
    const QString expected =
        question == QLatin1String(kInQuestion) ? question.arg(name, cur, prop)
        : question == QLatin1String(kOutShort) ? question.arg(name, cur, prop, name)
                                               : question.arg(name, cur, prop, listText(15, c.destinationSource), prop, name);
    EXPECT_EQ(box.text, expected);

    // No, or Escape, cancels.
    dialogs.answers = {QMessageBox::No};
    EXPECT_EQ(popup->userConfirmAction()->CUA_accept(popup, c.current, c.proposed), kCancelled);
    dialogs.answers.clear();
    EXPECT_EQ(popup->userConfirmAction()->CUA_accept(popup, c.current, c.proposed), kCancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Confirmations,
    ::testing::Values(
        ConfirmCase{"NeitherPreference", false, false, "leftInputChMenu", 3, 1, -1, nullptr},
        ConfirmCase{"PatchInputFromNone", true, false, "leftInputChMenu", 0, 1, -1, kInQuestion},
        ConfirmCase{"PatchRightInput", true, false, "rightInputChMenu", 2, 40, -1, kInQuestion},
        ConfirmCase{"StealInputWithoutPatch", false, true, "leftInputChMenu", 0, 1, -1, nullptr},
        ConfirmCase{"StealInputWithPatch", false, true, "leftInputChMenu", 4, 1, -1, kInQuestion},
        ConfirmCase{"StealInputToNone", false, true, "leftInputChMenu", 4, 0, -1, nullptr},
        ConfirmCase{"StealOutputToAFedDestination", false, true, "leftOutputChMenu", 0, 5, 7, kOutLong},
        ConfirmCase{"StealOutputToAFreeDestination", false, true, "leftOutputChMenu", 0, 5, 0, nullptr},
        ConfirmCase{"StealOutputReplacingAPatch", false, true, "rightOutputChMenu", 3, 5, 0, kOutShort},
        ConfirmCase{"StealOutputToNone", false, true, "rightOutputChMenu", 3, 0, -1, nullptr},
        ConfirmCase{"PatchOutputToNone", true, false, "rightOutputChMenu", 3, 0, -1, kOutShort},
        ConfirmCase{"PatchOutputToAFedInsert", true, false, "leftOutputChMenu", 0, 130, 2, kOutLong},
        ConfirmCase{"PatchOutputToAFedMonitor", true, false, "leftOutputChMenu", 0, 158, 9, kOutLong}),
    [](const auto &info) { return std::string(info.param.label); });

// A choice in the pop-up goes through its confirmation: No keeps the patch, Yes writes it.
using PatchPopup = EffectFixture;

TEST_F(PatchPopup, AChoiceIsWrittenOnlyAfterYes)
{
    m_prefs.properties.insert(5, true);
    open();
    CPopup *popup = window->leftInputChMenu;
    FakeUserDialogs dialogs;
    dialogs.answers = {QMessageBox::No};
    popup->setSelectionConfirm(3);
    EXPECT_EQ(value(popup->element, popup->param, 0), 0);
    dialogs.answers = {QMessageBox::Yes};
    popup->setSelectionConfirm(3);
    EXPECT_EQ(value(popup->element, popup->param, 0), 3);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// A memory API whose display texts are "%" and the value: texts that hold place markers.
class MarkerTexts : public TestMemAPI
{
public:
    MarkerTexts() : TestMemAPI(352, 2, 64) {}
    HRes MAPI_getDisplayStringForValue(short, int, QString *text, QPixmap *, int value, int, short, short) const override
    {
        *text = QStringLiteral("%") + QString::number(value);
        return S_OK;
    }
};

// The texts of the input and the output patch question of effect unit `channel`, asked over `api`
// with the confirmation on and destination 1 fed by input 6, both answered Yes: the input pop-up
// (parameter `inParam`) going from `inFrom` to `inTo`, the output one (`outParam`) from `outFrom`
// to `outTo`.
QStringList askInAndOut(TestMemAPI &api, int inParam, int outParam, int channel, int inFrom, int inTo, int outFrom,
                        int outTo)
{
    FakePrefs prefs;
    prefs.properties.insert(5, true);
    FakeServices services;
    FakePort port;
    EXPECT_EQ(api.MAPI_associate(&port, &prefs, 0, &services), S_OK);
    CPopup in, out;
    in.element = 351; in.param = inParam; in.channel = channel;
    out.element = 350; out.param = outParam; out.channel = channel;
    api.MAPI_setIndParam(121, 0, 0, 6, api.MAPI_dirtyAllFlags(), IMemAPI::kPostNone); // destination 1 fed by 6
    auto *inConfirm = new NSEffectEditor::EffectInPatchConfirm(&api, &in);
    auto *outConfirm = new NSEffectEditor::EffectOutPatchConfirm(&api, &out);
    FakeUserDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes, QMessageBox::Yes};
    EXPECT_EQ(inConfirm->CUA_accept(&in, inFrom, inTo), 0);
    EXPECT_EQ(outConfirm->CUA_accept(&out, outFrom, outTo), 0);
    QStringList texts;
    for (const FakeUserDialogs::Box &box : dialogs.boxes)
        texts.append(box.text);
    return texts;
}

// Display texts that hold place markers stand as they are in the question.
TEST(EffectPatchTexts, AreFilledWithPositionalArguments)
{
    MarkerTexts api;
    const QStringList texts = askInAndOut(api, 0, 1, 0, 1, 2, 2, 1);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "Change Patch?\n[FXIN 1L] : %1 -> %2");
    EXPECT_EQ(texts[1],
              "Change Patch?\n[FXOUT 1R] : %2 -> %1\n\n%6 Already Patched to %1\n\nCancel the Existing FXOUT 1R Patch.");
}

// A memory API whose display texts name the channel they were asked on.
class ChannelTexts : public TestMemAPI
{
public:
    ChannelTexts() : TestMemAPI(352, 2, 64) {}
    HRes MAPI_getDisplayStringForValue(short channel, int table, QString *text, QPixmap *, int value, int, short,
                                       short) const override
    {
        *text = QStringLiteral("t%1v%2c%3").arg(table).arg(value).arg(channel);
        return S_OK;
    }
};

// The value texts of a question are those of the pop-up's effect unit.
TEST(EffectPatchTexts, AreThoseOfTheUnit)
{
    ChannelTexts api;
    const QStringList texts = askInAndOut(api, 1, 0, 5, 3, 4, 2, 1);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "Change Patch?\n[FXIN 6R] : t16v3c5 -> t16v4c5");
    EXPECT_EQ(texts[1], "Change Patch?\n[FXOUT 6L] : t37v2c5 -> t37v1c5\n\nt15v6c5 Already Patched to "
                        "t37v1c5\n\nCancel the Existing FXOUT 6L Patch.");
}

} // namespace
