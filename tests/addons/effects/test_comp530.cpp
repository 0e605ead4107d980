// The Comp530 editors (two-channel "COMP530" and stereo "COMP530S"), loaded from the plug-in folder
// through the shell's add-on loader and bound to an effect unit over the console memory API: their
// forms as tables, the parameters their dials edit with their value texts, the knee selector, the
// link, the image collection and screenshots.
#include "common/testpaths.h"
#include "processorwindow.h"

#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/graphs/cpixmapmeter.h"

using namespace effecttest;

namespace {

const QUuid kZUZ{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x03};
const QUuid kVOZO{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x04};
constexpr int kLink = 13;

// The rows of one strip: `e` ends its names, `dy` moves it down, `first` is its threshold parameter.
void stripRows(std::vector<FormRow> &rows, const char *window, const char *e, int dy, int first)
{
    const auto n = [e](const char *base) { return keep(QByteArray(base) + e); };
    const auto a = [first](int offset) { return keep("FEkEffect/kEffectParam" + QByteArray::number(first + offset)); };
    rows.push_back({n("zuz_thresholdDial"), "CDial", window, {53, 15 + dy, 39, 32}, a(0)});
    rows.push_back({n("zuz_attackDial"), "CDial", window, {176, 15 + dy, 39, 32}, a(2)});
    rows.push_back({n("zuz_releaseDial"), "CDial", window, {227, 15 + dy, 39, 32}, a(3)});
    rows.push_back({n("zuz_ratioDial"), "CDial", window, {279, 15 + dy, 39, 32}, a(4)});
    rows.push_back({n("zuz_outputDial"), "CDial", window, {327, 15 + dy, 39, 32}, a(5)});
    rows.push_back({n("zuz_thresholdLabel"), "CLabelDisplay", window, {58, 47 + dy, 30, 8}, nullptr});
    rows.push_back({n("zuz_attackLabel"), "CLabelDisplay", window, {183, 47 + dy, 25, 8}, nullptr});
    rows.push_back({n("zuz_releaseLabel"), "CLabelDisplay", window, {232, 47 + dy, 30, 8}, nullptr});
    rows.push_back({n("zuz_ratioLabel"), "CLabelDisplay", window, {287, 47 + dy, 25, 8}, nullptr});
    rows.push_back({n("zuz_outputLabel"), "CLabelDisplay", window, {332, 47 + dy, 30, 8}, nullptr});
    rows.push_back({n("zuz_swKneeButton"), "COnOffButton", window, {144, 41 + dy, 27, 16}, nullptr});
    rows.push_back({n("zuzGRMeter"), "CPixmapMeter", window, {391, 16 + dy, 117, 7},
                    keep("FEkMeterEffectRaw/kMeterGR" + QByteArray::number(dy == 0 ? 1 : 2))});
}

std::vector<FormRow> zuzRows()
{
    std::vector<FormRow> rows;
    rows.push_back({"background", "QLabel", "COMP530", {0, 0, 530, 60}, nullptr});
    rows.push_back({"background_2", "QLabel", "COMP530", {0, 60, 530, 60}, nullptr});
    stripRows(rows, "COMP530", "_1", 0, 1);
    stripRows(rows, "COMP530", "_2", 60, 7);
    rows.push_back({"stateDisplayWidget1", "StateDisplayWidget", "COMP530", {141, 18, 11, 21}, "FEkEffect/kEffectParam2"});
    rows.push_back({"stateDisplayWidget2", "StateDisplayWidget", "COMP530", {141, 78, 11, 21}, "FEkEffect/kEffectParam8"});
    rows.push_back({"linkLED", "StateDisplayWidget", "COMP530", {106, 24, 9, 9}, "FEkEffect/kEffectParam13"});
    rows.push_back({"linkLED_2", "StateDisplayWidget", "COMP530", {106, 84, 9, 9}, "FEkEffect/kEffectParam13"});
    rows.push_back({"zuz_swLinkButton_1", "COnOffButton", "COMP530", {108, 41, 27, 16}, "FEkEffect/kEffectParam13"});
    rows.push_back({"zuz_swLinkButton_2", "COnOffButton", "COMP530", {108, 101, 27, 16}, "FEkEffect/kEffectParam13"});
    rows.push_back({"zuzLvlMeter_1", "CPixmapMeter", "COMP530", {391, 24, 117, 7}, "FEkMeterEffectRaw/kMeterVU1"});
    rows.push_back({"zuzLvlMeter_2", "CPixmapMeter", "COMP530", {391, 84, 117, 7}, "FEkMeterEffectRaw/kMeterVU2"});
    return rows;
}

std::vector<FormRow> vozoRows()
{
    std::vector<FormRow> rows;
    rows.push_back({"background", "QLabel", "COMP530S", {0, 0, 530, 60}, nullptr});
    stripRows(rows, "COMP530S", "", 0, 1);
    // The display fixes itself at the size of its picture's frames (11 × 21), as in the other form.
    rows.push_back({"stateDisplayWidget", "StateDisplayWidget", "COMP530S", {141, 18, 11, 21}, "FEkEffect/kEffectParam2"});
    rows.push_back({"zuzLvlMeter_L", "CPixmapMeter", "COMP530S", {391, 24, 117, 7}, "FEkMeterEffectRaw/kMeterVU1"});
    rows.push_back({"zuzLvlMeter_R", "CPixmapMeter", "COMP530S", {391, 32, 117, 7}, "FEkMeterEffectRaw/kMeterVU2"});
    return rows;
}

struct FormCase
{
    const char *processor;
    bool stereo;
};

class Comp530Form : public ProcessorWindow, public ::testing::WithParamInterface<FormCase>
{
protected:
    void open() { openWindow(GetParam().stereo ? kVOZO : kZUZ, GetParam().processor); }
    void prepare() { ProcessorWindow::prepare(GetParam().stereo ? kVOZO : kZUZ, GetParam().processor); }
};

// Every row of the form's table is in the created tree with its class, parent, geometry and named
// address, and the window has the form's caption, size and font.
TEST_P(Comp530Form, TreeIsTheFormTable)
{
    const FormCase c = GetParam();
    open();
    ASSERT_FALSE(HasFatalFailure());
    expectWindow(c.processor, c.stereo ? QSize(530, 60) : QSize(530, 120),
                 c.stereo ? "Comp530s [Unit 3] [Locked]" : "Comp530 [Unit 3] [Locked]");
    expectTree(c.stereo ? vozoRows() : zuzRows());
    for (CDial *d : w->findChildren<CDial *>())
        EXPECT_EQ(d->focusPolicy(), Qt::ClickFocus) << d->objectName().toStdString();
    for (COnOffButton *b : w->findChildren<COnOffButton *>()) {
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
        EXPECT_FALSE(b->isCheckable()) << b->objectName().toStdString();
        EXPECT_TRUE(b->imagesSwapped()) << b->objectName().toStdString();
    }
    for (CPixmapMeter *m : w->findChildren<CPixmapMeter *>())
        EXPECT_EQ(m->meterTableId(), 1110) << m->objectName().toStdString();
    saveScreenshots(QString::fromLatin1(c.processor).toLower());
}

// Opening a window writes no parameter: a unit with knee 2 (and, with two channels, knee 1 on
// channel 2 and the link on) keeps them, and the displays show them.
TEST_P(Comp530Form, OpeningWritesNoParameter)
{
    const bool stereo = GetParam().stereo;
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    if (!stereo) {
        ASSERT_EQ(setParam(kLink, 1), S_OK);
        ASSERT_EQ(setParam(8, 1), S_OK);
    }
    ASSERT_EQ(setParam(2, 2), S_OK);
    std::vector<int> before;
    for (int n = 1; n <= kLink; ++n)
        before.push_back(param(n));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto *knee = get<StateDisplayWidget>(stereo ? "stateDisplayWidget" : "stateDisplayWidget1");
    EXPECT_TRUE(waitFor([&] { return knee->value() == 2; }));
    std::vector<int> after;
    for (int n = 1; n <= kLink; ++n)
        after.push_back(param(n));
    EXPECT_EQ(after, before);
    if (!stereo) {
        EXPECT_EQ(get<StateDisplayWidget>("stateDisplayWidget2")->value(), param(8));
        EXPECT_EQ(get<StateDisplayWidget>("linkLED_2")->value(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Comp530Form, ::testing::Values(FormCase{"COMP530", false}, FormCase{"COMP530S", true}),
                         [](const auto &info) { return info.param.stereo ? std::string("Stereo") : std::string("TwoChannel"); });

// A knee button steps its knee 0 → 1 → 2 → 0 through the display, from wherever it starts, and
// leaves the other channel's knee alone.
struct KneeCase
{
    const char *processor;
    const char *button;
    const char *display;
    int param;      // the knee's kEffectParam
    int otherParam; // the other channel's knee (0: none)
};

class Comp530Knee : public ProcessorWindow, public ::testing::WithParamInterface<KneeCase>
{
};

TEST_P(Comp530Knee, ThreeClicksComeBackToTheStart)
{
    const KneeCase c = GetParam();
    prepare(c.otherParam == 0 ? kVOZO : kZUZ, c.processor);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(setParam(c.param, 1), S_OK);
    if (c.otherParam) {
        ASSERT_EQ(setParam(c.otherParam, 0), S_OK);
    }
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto *button = get<COnOffButton>(c.button);
    auto *display = get<StateDisplayWidget>(c.display);
    ASSERT_TRUE(waitFor([&] { return display->value() == 1; }));
    for (int expected : {2, 0, 1}) {
        click(button);
        ASSERT_TRUE(waitFor([&] { return param(c.param) == expected && display->value() == expected; }))
            << "expected " << expected << ", parameter " << param(c.param);
        EXPECT_FALSE(button->isChecked());
    }
    if (c.otherParam) {
        EXPECT_EQ(param(c.otherParam), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Comp530Knee,
                         ::testing::Values(KneeCase{"COMP530", "zuz_swKneeButton_1", "stateDisplayWidget1", 2, 8},
                                           KneeCase{"COMP530", "zuz_swKneeButton_2", "stateDisplayWidget2", 8, 2},
                                           KneeCase{"COMP530S", "zuz_swKneeButton", "stateDisplayWidget", 2, 0}),
                         [](const auto &info) { return std::string(info.param.button); });

// Either strip's link button flips the one link parameter; both strips' LEDs follow.
class Comp530Link : public ProcessorWindow, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(Comp530Link, EitherButtonFlipsTheLinkAndBothLEDsFollow)
{
    openWindow(kZUZ, "COMP530");
    ASSERT_FALSE(HasFatalFailure());
    auto *button = get<COnOffButton>(GetParam());
    auto *led1 = get<StateDisplayWidget>("linkLED");
    auto *led2 = get<StateDisplayWidget>("linkLED_2");
    ASSERT_EQ(param(kLink), 0);
    for (int expected : {1, 0, 1}) {
        click(button);
        ASSERT_TRUE(waitFor([&] { return param(kLink) == expected && led1->value() == expected && led2->value() == expected; }))
            << "expected " << expected;
    }
    // A link value other than 0 counts as on: the next click turns it off.
    ASSERT_EQ(setParam(kLink, 0), S_OK);
    ASSERT_TRUE(waitFor([&] { return led1->value() == 0; }));
    click(get<COnOffButton>("zuz_swLinkButton_1"));
    ASSERT_TRUE(waitFor([&] { return param(kLink) == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Buttons, Comp530Link, ::testing::Values("zuz_swLinkButton_1", "zuz_swLinkButton_2"));

// Each dial edits its parameter of the window's unit and sends its value text to its label: the
// ratio labels keep the whole text, the others drop its last two characters (the unit).
struct DialCase
{
    bool stereo;
    const char *dial;
    const char *label;
    int param;
    bool whole;
};

class Comp530Dials : public ProcessorWindow, public ::testing::WithParamInterface<DialCase>
{
};

TEST_P(Comp530Dials, EditTheUnitAndShowTheirValues)
{
    const DialCase c = GetParam();
    openWindow(c.stereo ? kVOZO : kZUZ, c.stereo ? "COMP530S" : "COMP530");
    ASSERT_FALSE(HasFatalFailure());
    auto *dial = get<CDial>(c.dial);
    auto *label = get<CLabelDisplay>(c.label);
    const int before = param(c.param);
    const int step = before < maximum(kEffect, short(10 + c.param), kUnit) ? Qt::Key_Up : Qt::Key_Down;
    QString text;
    QObject::connect(dial, &CDial::textualValueChange, [&text](const QString &t) { text = t; });
    QTest::mouseClick(dial, Qt::LeftButton);
    QTest::keyClick(dial, Qt::Key(step));
    ASSERT_TRUE(waitFor([&] { return param(c.param) != before && !text.isEmpty(); }));
    EXPECT_EQ(label->text(), c.whole ? text : text.chopped(2)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Comp530Dials,
    ::testing::Values(DialCase{false, "zuz_thresholdDial_1", "zuz_thresholdLabel_1", 1, false},
                      DialCase{false, "zuz_attackDial_1", "zuz_attackLabel_1", 3, false},
                      DialCase{false, "zuz_releaseDial_1", "zuz_releaseLabel_1", 4, false},
                      DialCase{false, "zuz_ratioDial_1", "zuz_ratioLabel_1", 5, true},
                      DialCase{false, "zuz_outputDial_1", "zuz_outputLabel_1", 6, false},
                      DialCase{false, "zuz_thresholdDial_2", "zuz_thresholdLabel_2", 7, false},
                      DialCase{false, "zuz_ratioDial_2", "zuz_ratioLabel_2", 11, true},
                      DialCase{false, "zuz_outputDial_2", "zuz_outputLabel_2", 12, false},
                      DialCase{true, "zuz_thresholdDial", "zuz_thresholdLabel", 1, false},
                      DialCase{true, "zuz_ratioDial", "zuz_ratioLabel", 5, true},
                      DialCase{true, "zuz_outputDial", "zuz_outputLabel", 6, false}),
    [](const auto &info) { return std::string(info.param.dial) + (info.param.stereo ? "_stereo" : ""); });

// Every picture the forms name is in the collection, each film strip with its control's frame size.
TEST(Comp530Images, CollectionHoldsEveryImageTheFormsName)
{
    const QSet<QString> names = expectStrips(kalotest::qpath("KALO_COMP530_MANIFEST"), {
        {"klo_zuz_ZUZ160Back.png", {530, 60}, 1}, {"klo_zuz_ZUZ_background2.png", {530, 60}, 1},
        {"klo_zuz_ZUZ160Vo_Threshold.png", {39, 32}, 51}, {"klo_zuz_ZUZ160Vo_Attack.png", {39, 32}, 51},
        {"klo_zuz_ZUZ160Vo_Release.png", {39, 32}, 51}, {"klo_zuz_ZUZ160Vo_Ratio.png", {39, 32}, 51},
        {"klo_zuz_ZUZ160Vo_OutPut.png", {39, 32}, 51}, {"klo_zuz_zuz_kneeyellow.png", {11, 21}, 3},
        {"klo_zuz_ZUZ160SWKneeOn.png", {27, 16}, 2}, {"klo_zuz_ZUZ160LinkBlackLED.png", {9, 9}, 2},
        {"klo_zuz_zuzMeter_Lvl.png", {117, 7}, 20}, {"klo_zuz_zuzMeter_GR.png", {117, 7}, 20}});
    EXPECT_EQ(names.size(), 12);
}

} // namespace
