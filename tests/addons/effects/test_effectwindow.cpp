// The effect window bound to the console memory API: unit and type refresh, parameter grid, tap tempo, freeze triggers, unit buttons, patch names, flat and meters.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "../../utilities/fakeclock.h"
#include "memapi/tnameobserver.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

using namespace effecttest;

namespace {

// The element and parameter of a symbolic name ("kElement/kParam").
IMemAPI::TSymbolQuery symbol(IMemAPI &api, const char *name)
{
    IMemAPI::TSymbolQuery query[2] = {{name, -1, -1}, {nullptr, -1, -1}};
    api.MAPI_translateSymbolicNames(query);
    return query[0];
}

// What the console says of display position p for a unit.
struct Position
{
    HRes found;
    QString name;
    short param;
    bool shown;
};

Position describe(MirelIMemAPI &api, int p, int unit)
{
    int relation = 0, position = p;
    QString name;
    short element = 114, param = short(p + 11);
    bool shown = false;
    const HRes found = api.MAPI_getParamName(relation, position, name, element, param, unit, &shown);
    return {found, name, param, shown};
}

class Window : public EffectFixture
{
protected:
    // The first effect type that shows display position p (66: the tempo group).
    int typeShowing(int p)
    {
        for (int t = 0; t < 54; ++t) {
            EXPECT_EQ(console().MAPI_recallEffect(t + 1, 7), S_OK);
            if (describe(console(), p, 7).shown)
                return t;
        }
        ADD_FAILURE() << "no type shows position " << p;
        return 0;
    }
    int tempoType() { return typeShowing(66); }
    // One tap with the mouse; returns once the button takes the next press (after its click delay).
    void tap()
    {
        QTest::mouseClick(window->tap_tempo, Qt::LeftButton);
        auto *delay = window->tap_tempo->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        EXPECT_TRUE(waitFor([&] { return !delay || !delay->isActive(); }));
    }
};

class GridByType : public Window, public ::testing::WithParamInterface<int>
{
};

// Turning to a type shows the dials, names and values of the positions the type uses and hides
// the others; each shown dial is bound to its parameter on the window's unit.
TEST_P(GridByType, ShowsTheTypesParametersWithNamesAndValues)
{
    open();
    const int unit = 2;
    window->effect_no[2]->click();
    ASSERT_TRUE(waitFor([&] { return window->selectionNotifier()->getValue() == unit && window->refreshCounter() == 0; }));
    recallType(GetParam(), unit);
    int shownDials = 0;
    for (int p = 0; p < 32; ++p) {
        const Position d = describe(console(), p, unit);
        auto *dial = child<CDial>(QStringLiteral("dial_group_%1").arg(p + 1));
        auto *name = child<QLabel>(QStringLiteral("parm_name_%1").arg(p + 1));
        auto *shownValue = child<QLabel>(QStringLiteral("parm_disp_%1").arg(p + 1));
        EXPECT_EQ(!dial->isHidden(), d.shown) << p;
        EXPECT_EQ(!name->isHidden(), d.shown) << p;
        EXPECT_EQ(!shownValue->isHidden(), d.shown) << p;
        if (!d.shown)
            continue;
        ++shownDials;
        EXPECT_EQ(name->text(), d.name.simplified()) << p;
        ASSERT_EQ(d.found, S_OK) << p;
        EXPECT_EQ(dial->namedAddress(), QStringLiteral("FEkEffect/kEffectParam%1").arg(d.param - 10)) << p;
        EXPECT_EQ(dial->channel, unit) << p;
        EXPECT_EQ(dial->param, d.param) << p;
        EXPECT_TRUE(waitFor([&] { return !shownValue->text().isEmpty() || !shownValue->pixmap().isNull(); })) << p;
    }
    EXPECT_GT(shownDials, 0);
    // The type pop-up shows the type without its list number; the layout text comes from the console.
    EXPECT_EQ(window->effect_type->currentSelection(), GetParam());
    QString io;
    console().MAPI_effectIOtype(&io, value(114, 10, unit));
    EXPECT_EQ(window->effect_ioType->text(), io);
    // The tempo group follows position 66.
    EXPECT_EQ(!window->dial_group_tempo->isHidden(), describe(console(), 66, unit).shown);
    EXPECT_EQ(!window->parm_disp_tempo->isHidden(), describe(console(), 66, unit).shown);
}

INSTANTIATE_TEST_SUITE_P(Types, GridByType, ::testing::Values(0, 4, 12, 24, 38, 44));

// Taps through the tap button: the clock seam gives the intervals.
struct TapCase
{
    const char *label;
    std::vector<int> gapsMs; // before each tap after the first
    int tempo; // the tempo dial afterwards
};

class TapTempoTable : public Window, public ::testing::WithParamInterface<TapCase>
{
};

TEST_P(TapTempoTable, SetsTheTempoDial)
{
    FakeClock clock;
    open();
    recallType(tempoType(), 0);
    window->tempo_dial->setValue(90);
    tap();
    for (int gap : GetParam().gapsMs) {
        clock.advance(gap);
        tap();
    }
    EXPECT_EQ(window->tempo_dial->value(), GetParam().tempo);
}

INSTANTIATE_TEST_SUITE_P(Taps, TapTempoTable,
                         ::testing::Values(TapCase{"ThreeAt500", {500, 500}, 120},
                                           TapCase{"At400_500_600", {400, 500, 600}, 120},
                                           TapCase{"OneInterval750", {750}, 80},
                                           TapCase{"FourthAfterFourSeconds", {500, 500, 4000}, 120},
                                           TapCase{"OnlyLongGaps", {3000, 5000}, 90}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(Window, ATapAfterALongPauseClearsTheIntervals)
{
    FakeClock clock;
    open();
    recallType(tempoType(), 0);
    tap();
    clock.advance(500);
    tap();
    EXPECT_EQ(window->tapTempo().intervals().size(), 1);
    clock.advance(4000);
    tap();
    EXPECT_TRUE(window->tapTempo().intervals().isEmpty());
}

TEST_F(Window, TheTapTempoReachesTheUnitsTempoParameter)
{
    FakeClock clock;
    open();
    recallType(tempoType(), 0);
    const IMemAPI::TSymbolQuery bpm = symbol(api(), "kEffect/kEffectBPM");
    ASSERT_GE(bpm.param, 0);
    EXPECT_EQ(window->tempo_dial->param, bpm.param);
    for (int i = 0; i < 3; ++i) {
        tap();
        clock.advance(500);
    }
    EXPECT_EQ(value(bpm.element, bpm.param, 0), 120);
}

// The freeze buttons hand the port the trigger message for the window's unit.
struct FreezeCase
{
    const char *label;
    const char *button;
    bool release; // press and release, else press only
    std::vector<QByteArray> commands; // command and state byte of each message
};

class FreezeTable : public EffectFixture, public ::testing::WithParamInterface<FreezeCase>
{
};

TEST_P(FreezeTable, SendsTheTriggerByteExact)
{
    m_prefs.properties.insert(0, 3); // device number 3
    ASSERT_EQ(api().MAPI_associate(&port, &m_prefs, 0, &m_services), S_OK);
    open();
    window->effect_no[4]->click(); // unit 4
    ASSERT_TRUE(waitFor([&] { return window->selectionNotifier()->getValue() == 4; }));
    port.messages.clear();
    auto *button = child<COnOffButton>(QLatin1String(GetParam().button));
    if (GetParam().release)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QTest::mousePress(button, Qt::LeftButton);
    QList<QByteArray> triggers;
    for (const QByteArray &m : std::as_const(port.messages))
        if (m.contains("ModFxTrg"))
            triggers.append(m);
    ASSERT_EQ(triggers.size(), qsizetype(GetParam().commands.size()));
    for (qsizetype i = 0; i < triggers.size(); ++i) {
        const QByteArray expected = QByteArray::fromHex("F043133E0F00") + "ModFxTrg" + GetParam().commands[std::size_t(i)]
                                    + QByteArray::fromHex("F7");
        EXPECT_EQ(triggers[i].toHex(' '), expected.toHex(' ')) << i;
        EXPECT_EQ(triggers[i].size(), 25);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, FreezeTable,
                         ::testing::Values(FreezeCase{"Record", "recButton", false, {QByteArray("FRZREC__\x04\x01", 10)}},
                                           FreezeCase{"PlayPressed", "playButton", false, {QByteArray("FRZPLAY_\x04\x01", 10)}},
                                           FreezeCase{"PlayClicked", "playButton", true,
                                                      {QByteArray("FRZPLAY_\x04\x01", 10), QByteArray("FRZPLAY_\x04\x00", 10)}}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(Window, TheFreezeTimerMovesTheProgressBar)
{
    open();
    const IMemAPI::TSymbolQuery timer = symbol(api(), "kBackupEffect/kEffectRecTimer");
    ASSERT_GE(timer.param, 0);
    set(timer.element, timer.param, 0, 4000);
    EXPECT_TRUE(waitFor([&] { return window->FrzprogressBar->value() == 4000; }));
}

// A unit button moves a locked window alone; in the active-unit window it selects the console's unit.
class UnitButtons : public EffectFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(UnitButtons, PressingUnit4)
{
    const bool locked = GetParam();
    open(locked);
    EXPECT_EQ(window->library_button->isEnabled(), !locked);
    QTest::mouseClick(window->effect_no[3], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window->selectionNotifier()->getValue() == 3 && window->refreshCounter() == 0; }));
    EXPECT_EQ(value(kBackupKeySelect, kKeySelectEff, 0), locked ? 0 : 3);
    EXPECT_TRUE(window->effect_no[3]->isChecked());
    EXPECT_FALSE(window->effect_no[0]->isChecked());
    // Pressing the lit button leaves it lit.
    QTest::mouseClick(window->effect_no[3], Qt::LeftButton);
    EXPECT_TRUE(window->effect_no[3]->isChecked());
    // The controls follow the unit: meters, dials and patches.
    EXPECT_EQ(window->inputLMeter->channel, 3);
    EXPECT_EQ(window->outputRMeter->channel, 3);
    EXPECT_EQ(window->bypass->channel, 3);
    EXPECT_EQ(window->leftInputChMenu->channel, 3);
}

INSTANTIATE_TEST_SUITE_P(Locked, UnitButtons, ::testing::Bool(),
                         [](const auto &info) { return info.param ? std::string("Locked") : std::string("Active"); });

TEST_F(Window, TheActiveWindowFollowsTheConsolesSelection)
{
    open(false);
    set(kBackupKeySelect, kKeySelectEff, 0, 6);
    EXPECT_TRUE(waitFor([&] {
        return window->bypass->channel == 6 && window->refreshCounter() == 0 && window->effect_no[6]->isChecked();
    }));

}

TEST_F(Window, ALockedWindowIgnoresTheConsolesSelection)
{
    open(true);
    set(kBackupKeySelect, kKeySelectEff, 0, 6);
    QCoreApplication::processEvents();
    EXPECT_TRUE(refreshed());
    EXPECT_EQ(window->selectionNotifier()->getValue(), 0);
}

// The patched channel's short name under each patch pop-up.
struct PatchNameCase
{
    const char *label;
    const char *patch; // the unit's patch parameter
    int value;
    int nameIndex; // 0 input L … 3 output R
    const char *address; // the name the label follows; null: hidden
    int channel;
    QColor colour;
};

class PatchNames : public EffectFixture, public ::testing::WithParamInterface<PatchNameCase>
{
};

TEST_P(PatchNames, FollowThePatch)
{
    const PatchNameCase c = GetParam();
    open();
    const IMemAPI::TSymbolQuery patch = symbol(api(), c.patch);
    ASSERT_GE(patch.param, 0);
    set(patch.element, patch.param, 0, c.value == 0 ? 1 : 0);
    QCoreApplication::processEvents();
    set(patch.element, patch.param, 0, c.value);
    const std::array<CNameEditor *, 4> labels{window->findChild<CNameEditor *>("inputLName"),
                                              window->findChild<CNameEditor *>("inputRName"),
                                              window->findChild<CNameEditor *>("outputLName"),
                                              window->findChild<CNameEditor *>("outputRName")};
    CNameEditor *label = labels[std::size_t(c.nameIndex)];
    TNameObserver *observer = window->nameObserver(c.nameIndex);
    ASSERT_NE(observer, nullptr);
    if (!c.address) {
        EXPECT_TRUE(waitFor([&] { return label->isHidden(); }));
        return;
    }
    ASSERT_TRUE(waitFor([&] { return observer->namedAddress() == QLatin1String(c.address); }));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(observer->channel, c.channel);
    EXPECT_EQ(label->palette().color(QPalette::Text), c.colour);
    EXPECT_TRUE(waitFor([&] { return label->text() == observer->getName(); }));
}

const QColor kGreen(0, 255, 0);
const QColor kPink(255, 165, 165);

INSTANTIATE_TEST_SUITE_P(
    Patches, PatchNames,
    ::testing::Values(PatchNameCase{"Input30IsInputChannel6", "kBackupEffectSrc/kEffectIn1", 30, 0, "05kNameInputChannel/kNameShort", 5, kGreen},
                      PatchNameCase{"Input5IsMix5", "kBackupEffectSrc/kEffectIn2", 5, 1, "04kNameMixModule/kNameShort", 4, kPink},
                      PatchNameCase{"Input0Hides", "kBackupEffectSrc/kEffectIn1", 0, 0, nullptr, 0, {}},
                      PatchNameCase{"Input100IsMix20", "kBackupEffectSrc/kEffectIn1", 100, 0, "13kNameMixModule/kNameShort", 19, kPink},
                      PatchNameCase{"Input110IsMatrix6", "kBackupEffectSrc/kEffectIn1", 110, 0, "05kNameMatrixModule/kNameShort", 5, kPink},
                      PatchNameCase{"Output1IsInputChannel1", "kBackupEffectDst/kEffectOut1", 1, 2, "00kNameInputChannel/kNameShort", 0, kGreen},
                      PatchNameCase{"Output156IsStereo", "kBackupEffectDst/kEffectOut2", 156, 3, "03kNameStereoOutModule/kNameShort", 3, kPink},
                      PatchNameCase{"Output158Hides", "kBackupEffectDst/kEffectOut2", 158, 3, nullptr, 0, {}}),
    [](const auto &info) { return std::string(info.param.label); });

// Patch pop-up colours by value.
struct ColourCase
{
    bool output;
    int value;
    QColor colour;
};

class PatchColours : public EffectFixture, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(PatchColours, FollowTheValue)
{
    NSEffectEditor::EFFECT form;
    CPopup *popup = GetParam().output ? form.leftOutputChMenu : form.leftInputChMenu;
    if (GetParam().output)
        form.setOutLabelColor(GetParam().value, popup);
    else
        form.setInLabelColor(GetParam().value, popup);
    EXPECT_EQ(popup->buttonTextColor(), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Values, PatchColours,
                         ::testing::Values(ColourCase{false, 1, QColor(255, 150, 0)}, ColourCase{false, 30, QColor(165, 207, 211)},
                                           ColourCase{false, 116, QColor(255, 150, 0)}, ColourCase{false, 117, Qt::white},
                                           ColourCase{true, 120, QColor(165, 207, 211)}, ColourCase{true, 121, QColor(255, 150, 0)},
                                           ColourCase{true, 158, Qt::white}));

// Flat resets the EQ733 gains to their defaults, and does nothing for any other type.
class Flat : public EffectFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Flat, ResetsTheGainsOnlyForTheEqualiser)
{
    open();
    const bool equaliser = GetParam();
    int type = 56;
    console().MAPI_fxTypeName2Index(nullptr, &type);
    recallType(equaliser ? type : 0, 0);
    const short gains[] = {13, 17, 21, 25, 29, 33};
    std::vector<int> before;
    for (short p : gains) {
        const int changed = minimum(114, p, 0) != defaultOf(114, p, 0) ? minimum(114, p, 0) : maximum(114, p, 0);
        set(114, p, 0, changed);
        before.push_back(value(114, p, 0));
    }
    QTest::mouseClick(window->flat_btn, Qt::LeftButton);
    for (std::size_t i = 0; i < std::size(gains); ++i)
        EXPECT_EQ(value(114, gains[i], 0), equaliser ? defaultOf(114, gains[i], 0) : before[i]) << gains[i];
}

INSTANTIATE_TEST_SUITE_P(Types, Flat, ::testing::Bool(),
                         [](const auto &info) { return info.param ? std::string("EQ733") : std::string("Other"); });

TEST_F(Window, ChoosingTheSameTypeRecallsNothingAndAnotherRecallsItsPreset)
{
    open();
    recallType(3, 0);
    const IMemAPI::TSymbolQuery mix = symbol(api(), "kEffect/kEffectMix");
    const int changed = value(mix.element, mix.param, 0) == 0 ? 1 : 0;
    set(mix.element, mix.param, 0, changed);
    window->handle_popupTypeChange(3);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(value(mix.element, mix.param, 0), changed);
    window->handle_popupTypeChange(7);
    EXPECT_TRUE(showsType(7));
    EXPECT_EQ(unitType(0), 7);
}

TEST_F(Window, TheTypePopupDropsTheListNumber)
{
    open();
    recallType(5, 0);
    QString name;
    console().MAPI_getDisplayStringForValue(0, 260, &name, nullptr, 5, 0, 0, 0);
    EXPECT_EQ(window->effect_type->text(), name.size() > 4 ? name.mid(4) : name);
}

// The type list and the patch lists show every choice whole, each in its own cell, in the font the
// shell gives the window.
TEST_F(Window, PopupListsShowEveryChoiceReadably)
{
    open();
    QFont font = window->font(); // as the shell gives every editor window
    font.setPointSize(8);
    window->setFont(font);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (CPopup *popup : {window->effect_type, window->leftInputChMenu, window->rightInputChMenu,
                          window->leftOutputChMenu, window->rightOutputChMenu}) {
        SCOPED_TRACE(popup->objectName().toStdString());
        expectReadableCells(popup, kalotest::qpath("KALO_EFFECT_SCREENSHOT_DIR"), QStringLiteral("effect_list_") + popup->objectName());
    }
}

TEST_F(Window, ABurstOfChangesGivesOneRefresh)
{
    open();
    const int before = window->refreshes;
    for (int i = 0; i < 5; ++i)
        window->updateUnitChange(-1);
    EXPECT_EQ(window->refreshCounter(), 5);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(window->refreshes, before + 1);
}

} // namespace

namespace {

// The window bound to a unit, saved at device-pixel ratios 1 and 2 for a reader (not compared).
class Screenshots : public Window, public ::testing::WithParamInterface<int>
{
};

TEST_P(Screenshots, AreSavedAtRatio1And2)
{
    open();
    const int type = GetParam() < 0 ? 0 : typeShowing(GetParam());
    recallType(type, 0);
    set(351, 0, 0, 30); // input L from input channel 6, output R to mix insert 3
    set(350, 1, 0, 67);
    QFont font = window->font(); // as the shell gives every editor window
    font.setPointSize(8);
    window->setFont(font);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *firstValue = child<QLabel>(QStringLiteral("parm_disp_1"));
    ASSERT_TRUE(waitFor([&] {
        return (!firstValue->text().isEmpty() || !firstValue->pixmap().isNull())
               && !window->effect_name_display->text().trimmed().isEmpty();
    }));
    EXPECT_EQ(window->size(), QSize(861, 420));
    saveScreenshots(window.get(), kalotest::qpath("KALO_EFFECT_SCREENSHOT_DIR"),
                    QStringLiteral("effect_type%1").arg(type));
}

// The first type, and the first types that show the tempo, freeze, band solo, gain-reduction and EQ733 groups.
INSTANTIATE_TEST_SUITE_P(Types, Screenshots, ::testing::Values(-1, 66, 69, 81, 84, 86),
                         [](const auto &info) { return "Position" + std::to_string(info.param + 1); });

} // namespace
