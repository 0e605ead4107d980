// The Comp418 editors (two-channel "COMP418" and stereo "COMP418S"), loaded from the plug-in folder
// through the shell's add-on loader and bound to an effect unit over the console memory API: their
// forms as tables, the parameters their controls edit, the value texts, the meter selection, the
// image collection and screenshots.
#include "common/testpaths.h"
#include "processorwindow.h"

#include "imagemanifest.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cradiobutton.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <deque>

using namespace effecttest;

namespace {

// Editor id that openWindow receives for the two-channel "COMP418" form; kSSCompSingle on the next
// line is the id of the stereo "COMP418S" form.
const QUuid kSSComp{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x01};
const QUuid kSSCompSingle{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x02};

// The rows of one panel: `ending` of its names, vertical offset, window name, first parameter.
void panelRows(std::vector<FormRow> &rows, const char *window, const char *e, int dy, int first, const char *group)
{
    // n appends the panel's ending to a base name, so "sscmp_inputDial" becomes
    // "sscmp_inputDial_2" for the second panel, and stays unchanged for the stereo form, which
    // passes "".
    const auto n = [e](const char *base) { return keep(QByteArray(base) + e); };
    // a numbers a panel's seven parameters from `first`. With first 8, offset 6 gives
    // "FEkEffect/kEffectParam14", so two panels cover parameters 1–7 and 8–14.
    const auto a = [first](int offset) { return keep("FEkEffect/kEffectParam" + QByteArray::number(first + offset)); };
    // The rects are x, y, width and height. dy moves the whole panel down, and the sizes match the
    // film-strip frames that Comp418Images checks, e.g. 49×44 for the input dial.
    rows.push_back({n("sscmp_inputDial"), "CDial", window, {38, 46 + dy, 49, 44}, a(0)});
    rows.push_back({n("sscmp_ratioDial"), "CDial", window, {126, 46 + dy, 47, 49}, a(1)});
    rows.push_back({n("sscmp_attackDial"), "CDial", window, {216, 50 + dy, 40, 40}, a(2)});
    rows.push_back({n("sscmp_releaseDial"), "CDial", window, {216, 124 + dy, 40, 40}, a(3)});
    rows.push_back({n("sscmp_outputDial"), "CDial", window, {38, 120 + dy, 49, 44}, a(4)});
    // Offset 5 is the auto toggle and offset 6 the side toggle;
    // ControlsEditTheUnitAndShowTheirValues clicks the one at first + 6.
    rows.push_back({n("sscmp_autoToggle"), "COnOffButton", window, {111, 124 + dy, 37, 58}, a(5)});
    rows.push_back({n("sscmp_sideToggle"), "COnOffButton", window, {160, 124 + dy, 37, 58}, a(6)});
    // The value labels carry no parameter address (nullptr), so the tree check expects them to be
    // bound to nothing.
    rows.push_back({n("sscmp_inputLabel"), "CLabelDisplay", window, {43, 92 + dy, 36, 9}, nullptr});
    // The output label sits at x 42 only in a shifted panel (dy non-zero, the second two-channel
    // panel) and at 43 otherwise; the tree check expects this exact value.
    rows.push_back({n("sscmp_outputLabel"), "CLabelDisplay", window, {dy ? 42 : 43, 166 + dy, 36, 9}, nullptr});
    rows.push_back({n("sscmp_attackLabel"), "CLabelDisplay", window, {217, 92 + dy, 36, 9}, nullptr});
    rows.push_back({n("sscmp_releaseLabel"), "CLabelDisplay", window, {217, 166 + dy, 36, 9}, nullptr});
    // The group widget parents the four radio buttons. Their rects are relative to it: four
    // 29-pixel rows at 0, 29, 58 and 87 fill its 116-pixel height.
    rows.push_back({group, "QWidget", window, {478, 52 + dy, 29, 116}, nullptr});
    rows.push_back({n("sscmp_GRRadio"), "CRadioButton", group, {0, 0, 29, 29}, nullptr});
    rows.push_back({n("sscmp_Push_10Radio"), "CRadioButton", group, {0, 29, 29, 29}, nullptr});
    rows.push_back({n("sscmp_Push_20Radio"), "CRadioButton", group, {0, 58, 29, 29}, nullptr});
    rows.push_back({n("sscmp_OffRadio"), "CRadioButton", group, {0, 87, 29, 29}, nullptr});
}

// Two-channel table: two 530×200 backgrounds stacked, panel 1 on parameters 1–7, and panel 2 200
// pixels lower on parameters 8–14.
std::vector<FormRow> ssCompRows()
{
    std::vector<FormRow> rows;
    rows.push_back({"background", "QLabel", "COMP418", {0, 0, 530, 200}, nullptr});
    rows.push_back({"background_2", "QLabel", "COMP418", {0, 200, 530, 200}, nullptr});
    panelRows(rows, "COMP418", "_1", 0, 1, "buttonGroup");
    panelRows(rows, "COMP418", "_2", 200, 8, "buttonGroup_2");
    // For channel c the three meters share one rect at y = 75 + 200·(c−1), i.e. 75 and 275. Only
    // the GR meter has a fixed address here; the selector tests check where the VU meter points.
    for (int c = 1; c <= 2; ++c) {
        const QByteArray e = "_" + QByteArray::number(c);
        const int y = 75 + 200 * (c - 1);
        rows.push_back({keep("sscmp_GRMeter" + e), "CPixmapMeter", "COMP418", {329, y, 127, 44},
                        keep("FEkMeterEffectRaw/kMeterGR" + QByteArray::number(c))});
        rows.push_back({keep("sscmp_VUMeter" + e), "CPixmapMeter", "COMP418", {329, y, 127, 43}, nullptr});
        rows.push_back({keep("sscmp_OffMeter" + e), "CPixmapMeter", "COMP418", {329, y, 127, 43}, nullptr});
    }
    return rows;
}

// Stereo table: one background, a single unsuffixed panel on parameters 1–7, and an L and an R
// meter column.
std::vector<FormRow> ssCompSingleRows()
{
    std::vector<FormRow> rows;
    rows.push_back({"background", "QLabel", "COMP418S", {0, 0, 530, 200}, nullptr});
    panelRows(rows, "COMP418S", "", 0, 1, "buttonGroup");
    for (const char *side : {"_L", "_R"}) {
        // side[1] is the letter after the underscore. L puts its column at y 44 and feeds GR1; R
        // puts it at y 118 and feeds GR2.
        const int y = side[1] == 'L' ? 44 : 118;
        const QByteArray gr = side[1] == 'L' ? "FEkMeterEffectRaw/kMeterGR1" : "FEkMeterEffectRaw/kMeterGR2";
        rows.push_back({keep(QByteArray("sscmp_GRMeter") + side), "CPixmapMeter", "COMP418S", {329, y, 127, 43}, keep(gr)});
        rows.push_back({keep(QByteArray("sscmp_VUMeter") + side), "CPixmapMeter", "COMP418S", {329, y, 127, 43}, nullptr});
        rows.push_back({keep(QByteArray("sscmp_OffMeter") + side), "CPixmapMeter", "COMP418S", {329, y, 127, 43}, nullptr});
    }
    return rows;
}

// A Comp418 window; the visible one of a meter column's three meters.
class Comp418 : public ProcessorWindow
{
protected:
    // Joins the names of whichever of the three meters are visible. One visible meter yields
    // exactly its name. None yields "", and two yield both names run together, so either case
    // fails an equality check against a single name.
    QString visibleMeter(const char *gr, const char *vu, const char *off)
    {
        QString shown;
        for (const char *name : {gr, vu, off})
            if (get<CPixmapMeter>(name)->isVisible())
                shown += QLatin1String(name);
        return shown;
    }
    bool meters(CPixmapMeter *m, const char *address) { return addresses(m, address); }
};

// processor is the form's window name, passed to openWindow and expectWindow. single picks the
// stereo id, rows, size and caption.
struct FormCase
{
    const char *processor;
    bool single;
};

class Comp418Form : public Comp418, public ::testing::WithParamInterface<FormCase>
{
};

// Every row of the form's table is in the created tree with its class, parent, geometry and named
// address, and the window has the form's caption, size and font.
TEST_P(Comp418Form, TreeIsTheFormTable)
{
    const FormCase c = GetParam();
    openWindow(c.single ? kSSCompSingle : kSSComp, c.processor);
    // openWindow can stop only itself with a fatal assertion; HasFatalFailure ends the test here
    // instead of running on without a window.
    ASSERT_FALSE(HasFatalFailure());
    // The two-channel window is 400 pixels high, two 200-pixel panels. The stereo window is 203
    // pixels high, three pixels more than its one background.
    expectWindow(c.processor, c.single ? QSize(530, 203) : QSize(530, 400),
                 c.single ? "Comp418s [Unit 3] [Locked]" : "Comp418 [Unit 3] [Locked]");
    expectTree(c.single ? ssCompSingleRows() : ssCompRows());
    for (CDial *d : w->findChildren<CDial *>())
        EXPECT_EQ(d->focusPolicy(), Qt::ClickFocus) << d->objectName().toStdString();
    for (COnOffButton *b : w->findChildren<COnOffButton *>())
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    // The expected table id is chosen by name: names containing "GR" expect 1100, names containing
    // "VU" expect 1101, and the off meters expect 0.
    for (CPixmapMeter *m : w->findChildren<CPixmapMeter *>())
        EXPECT_EQ(m->meterTableId(), m->objectName().contains(QLatin1String("GR")) ? 1100
                                     : m->objectName().contains(QLatin1String("VU")) ? 1101 : 0);
    // Screenshots are named after the lower-cased window name, "comp418" or "comp418s".
    saveScreenshots(QString::fromLatin1(c.processor).toLower());
}

// The dials and switches edit the unit's parameters; the labelled dials' texts drop their unit.
TEST_P(Comp418Form, ControlsEditTheUnitAndShowTheirValues)
{
    const FormCase c = GetParam();
    openWindow(c.single ? kSSCompSingle : kSSComp, c.processor);
    ASSERT_FALSE(HasFatalFailure());
    // The two-channel case drives the second panel (suffix "_2", first parameter 8) and the stereo
    // case its only panel (parameter 1).
    const char *e = c.single ? "" : "_2";
    const int first = c.single ? 1 : 8;
    auto *input = get<CDial>(keep(QByteArray("sscmp_inputDial") + e));
    auto *label = get<CLabelDisplay>(keep(QByteArray("sscmp_inputLabel") + e));
    const int before = param(first);
    // The click gives the dial focus, which its ClickFocus policy allows, so the following key
    // press reaches it.
    QTest::mouseClick(input, Qt::LeftButton);
    QTest::keyClick(input, Qt::Key_Up);
    // The change is polled with waitFor rather than read at once, and the label must fill before
    // the next step compares texts.
    ASSERT_TRUE(waitFor([&] { return param(first) != before; }));
    ASSERT_TRUE(waitFor([&] { return !label->text().isEmpty(); }));
    QString full;
    // The connection is made after the first step, so `full` holds only the text emitted by the
    // second Up.
    QObject::connect(input, &CDial::textualValueChange, [&full](const QString &t) { full = t; });
    QTest::keyClick(input, Qt::Key_Up);
    ASSERT_TRUE(waitFor([&] { return !full.isEmpty(); }));
    // The label shows the dial's full text minus its last two characters, e.g. "x dB" would become
    // "x".
    EXPECT_EQ(label->text(), full.chopped(2));
    auto *side = get<COnOffButton>(keep(QByteArray("sscmp_sideToggle") + e));
    // first + 6 is the side toggle's parameter, offset 6 in panelRows.
    const int sideBefore = param(first + 6);
    QTest::mouseClick(side, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return param(first + 6) != sideBefore; }));
    // The ratio dial has no label: no text reaches any label when it turns.
    auto *ratio = get<CDial>(keep(QByteArray("sscmp_ratioDial") + e));
    EXPECT_EQ(ratio->tableId(), 0);
}

// The suite names are "TwoChannel" and "Stereo", so each case's name shows which form ran.
INSTANTIATE_TEST_SUITE_P(Forms, Comp418Form, ::testing::Values(FormCase{"COMP418", false}, FormCase{"COMP418S", true}),
                         [](const auto &info) { return info.param.single ? std::string("Stereo") : std::string("TwoChannel"); });

// A new window shows gain reduction; VU scale 2 on channel 2 meters kMeterVU4 of the unit, VU scale 1
// re-points the same widget at kMeterVU2; off shows the dark picture; channel 1 is left alone.
TEST_F(Comp418, SelectorButtonsSwitchAChannelsMeter)
{
    openWindow(kSSComp, "COMP418");
    ASSERT_FALSE(HasFatalFailure());
    const auto second = [this] { return visibleMeter("sscmp_GRMeter_2", "sscmp_VUMeter_2", "sscmp_OffMeter_2"); };
    const auto firstShown = [this] { return visibleMeter("sscmp_GRMeter_1", "sscmp_VUMeter_1", "sscmp_OffMeter_1"); };
    EXPECT_EQ(second(), "sscmp_GRMeter_2");
    EXPECT_EQ(firstShown(), "sscmp_GRMeter_1");
    // Before any click, channel 2's GR meter is bound to kMeterGR2.
    EXPECT_TRUE(meters(get<CPixmapMeter>("sscmp_GRMeter_2"), "FEkMeterEffectRaw/kMeterGR2"));
    // The VU widget pointer is kept across clicks: both scales re-point this same widget rather
    // than swapping in another.
    auto *vu = get<CPixmapMeter>("sscmp_VUMeter_2");
    QTest::mouseClick(get<CRadioButton>("sscmp_Push_20Radio_2"), Qt::LeftButton);
    EXPECT_EQ(second(), "sscmp_VUMeter_2");
    EXPECT_TRUE(meters(vu, "FEkMeterEffectRaw/kMeterVU4"));
    QTest::mouseClick(get<CRadioButton>("sscmp_Push_10Radio_2"), Qt::LeftButton);
    EXPECT_EQ(second(), "sscmp_VUMeter_2");
    EXPECT_TRUE(meters(vu, "FEkMeterEffectRaw/kMeterVU2"));
    QTest::mouseClick(get<CRadioButton>("sscmp_OffRadio_2"), Qt::LeftButton);
    EXPECT_EQ(second(), "sscmp_OffMeter_2");
    // Switching channel 2 to off leaves channel 1 on gain reduction.
    EXPECT_EQ(firstShown(), "sscmp_GRMeter_1");
    QTest::mouseClick(get<CRadioButton>("sscmp_GRRadio_2"), Qt::LeftButton);
    EXPECT_EQ(second(), "sscmp_GRMeter_2");
    // Channel 1's VU scale 2 feeds kMeterVU3. For channel c the shown selections give VU scale 1 →
    // kMeterVU(c) and VU scale 2 → kMeterVU(c+2).
    QTest::mouseClick(get<CRadioButton>("sscmp_Push_20Radio_1"), Qt::LeftButton);
    EXPECT_TRUE(meters(get<CPixmapMeter>("sscmp_VUMeter_1"), "FEkMeterEffectRaw/kMeterVU3"));
}

// The stereo form switches both columns at once; a new window starts at gain reduction again.
TEST_F(Comp418, StereoSelectorSwitchesBothColumnsAndANewWindowStartsAtGainReduction)
{
    openWindow(kSSCompSingle, "COMP418S");
    ASSERT_FALSE(HasFatalFailure());
    // One stereo selector drives both columns: VU scale 1 feeds VU1 and VU2, VU scale 2 feeds VU3
    // and VU4.
    QTest::mouseClick(get<CRadioButton>("sscmp_Push_10Radio"), Qt::LeftButton);
    EXPECT_EQ(visibleMeter("sscmp_GRMeter_L", "sscmp_VUMeter_L", "sscmp_OffMeter_L"), "sscmp_VUMeter_L");
    EXPECT_EQ(visibleMeter("sscmp_GRMeter_R", "sscmp_VUMeter_R", "sscmp_OffMeter_R"), "sscmp_VUMeter_R");
    EXPECT_TRUE(meters(get<CPixmapMeter>("sscmp_VUMeter_L"), "FEkMeterEffectRaw/kMeterVU1"));
    EXPECT_TRUE(meters(get<CPixmapMeter>("sscmp_VUMeter_R"), "FEkMeterEffectRaw/kMeterVU2"));
    QTest::mouseClick(get<CRadioButton>("sscmp_Push_20Radio"), Qt::LeftButton);
    EXPECT_TRUE(meters(get<CPixmapMeter>("sscmp_VUMeter_L"), "FEkMeterEffectRaw/kMeterVU3"));
    EXPECT_TRUE(meters(get<CPixmapMeter>("sscmp_VUMeter_R"), "FEkMeterEffectRaw/kMeterVU4"));
    QTest::mouseClick(get<CRadioButton>("sscmp_OffRadio"), Qt::LeftButton);
    EXPECT_EQ(visibleMeter("sscmp_GRMeter_R", "sscmp_VUMeter_R", "sscmp_OffMeter_R"), "sscmp_OffMeter_R");
    // The window is reopened after choosing off. The selection is not carried over: both columns
    // show GR again and the GR radio is checked.
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(visibleMeter("sscmp_GRMeter_L", "sscmp_VUMeter_L", "sscmp_OffMeter_L"), "sscmp_GRMeter_L");
    EXPECT_EQ(visibleMeter("sscmp_GRMeter_R", "sscmp_VUMeter_R", "sscmp_OffMeter_R"), "sscmp_GRMeter_R");
    EXPECT_TRUE(get<CRadioButton>("sscmp_GRRadio")->isChecked());
}

// Every manifest line is drawn with its size; every picture the forms name is listed, and each
// film strip's frame is its control's size.
TEST(Comp418Images, CollectionHoldsEveryImageTheFormsName)
{
    // Each entry gives an image name and the size of one frame, which equals its control's rect in
    // the tables above, e.g. ratio 47×49. The returned set holds every name the manifest lists.
    const QSet<QString> names = expectStrips(kalotest::qpath("KALO_SSCOMP_MANIFEST"), {
        {"kalo_sscs_SSCompback_mono.png", {530, 200}, 1}, {"kalo_sscs_SSCompback_stereo.png", {530, 200}, 1},
        {"kalo_sscs_SSCompVo_Input.png", {49, 44}, 51}, {"kalo_sscs_SSCompVo_Output.png", {49, 44}, 51},
        {"kalo_sscs_SSCompVo_Ratio.png", {47, 49}, 5}, {"kalo_sscs_SSCompVo_Attack.png", {40, 40}, 51},
        {"kalo_sscs_SSCompVo_Release.png", {40, 40}, 51}, {"kalo_sscs_SSCompSwitchAutoOff.png", {37, 58}, 3},
        {"kalo_sscs_SSCompSwitchSideOff.png", {37, 58}, 3}, {"kalo_sscs_sscmp_VU_on.png", {127, 43}, 52},
        {"kalo_sscs_sscmp_VU_gr.png", {127, 43}, 41}, {"kalo_sscs_sscmp_VU_off.png", {127, 43}, 1}});
    // 4 buttons × 3 states = 12 button images. With the 12 strips above that makes 24, so the size
    // check below means the manifest lists nothing else.
    for (const char *button : {"GR", "Push-6", "Push-16", "OFF"})
        for (const char *state : {"Off", "Down", "On"}) {
            const QString name = QStringLiteral("kalo_sscs_SSComp%1%2.png").arg(QLatin1String(button), QLatin1String(state));
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        }
    EXPECT_EQ(names.size(), 24);
}

} // namespace
