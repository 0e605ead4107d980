// The effect window's form: every widget's name, class, parent, geometry and named address, its images and screenshots.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

#include <deque>

using namespace effecttest;
using NSEffectEditor::EFFECT;

namespace {

// Builds the whole form table: 50 hand-written rows, 8 effect-number buttons and 32 × 3 grid rows,
// 154 rows in all. That total must match the size checked in
// HoldsEveryRowOnceAndNoOtherNamedWidget and the Range bound in the FormTable instantiation.
std::vector<FormRow> formRows()
{
    std::vector<FormRow> rows = {
        {"effect_main", "QFrame", "EFFECT", {0, 0, 861, 420}, nullptr},
        {"library_button", "COnOffButton", "effect_main", {440, 26, 43, 11}, nullptr},
        {"bypass", "COnOffButton", "effect_main", {575, 336, 51, 11}, "FEkEffect/kEffectBypass"},
        {"cOnOffButton30", "COnOffButton", "effect_main", {575, 350, 51, 11}, "FEkSetupCueEffect/kCueOn"},
        {"dial_group_balance", "CDial", "effect_main", {526, 355, 42, 40}, "FEkEffect/kEffectMix"},
        {"parm_disp_balance", "QLabel", "effect_main", {526, 338, 43, 14}, nullptr},
        {"effect_type", "CPopup", "effect_main", {314, 43, 102, 11}, nullptr},
        {"effect_name_display", "QLabel", "effect_main", {314, 26, 122, 11}, nullptr},
        {"effect_ioType", "QLabel", "effect_main", {421, 43, 59, 11}, nullptr},
        {"input_Meter", "QFrame", "effect_main", {520, 20, 211, 131}, nullptr},
        {"leftInputChMenu", "CPopup", "input_Meter", {117, 30, 74, 11}, "FEkBackupEffectSrc/kEffectIn1"},
        {"rightInputChMenu", "CPopup", "input_Meter", {117, 88, 74, 11}, "FEkBackupEffectSrc/kEffectIn2"},
        {"inputLMeter", "CMeter", "input_Meter", {45, 10, 6, 110}, "FEkMeterEffectRaw/kMeterFxInL"},
        {"inputRMeter", "CMeter", "input_Meter", {60, 10, 6, 110}, "FEkMeterEffectRaw/kMeterFxInR"},
        {"inputLName", "CNameEditor", "input_Meter", {117, 47, 74, 11}, nullptr},
        {"inputRName", "CNameEditor", "input_Meter", {117, 105, 74, 11}, nullptr},
        {"output_Meter", "QFrame", "effect_main", {520, 170, 211, 131}, nullptr},
        {"leftOutputChMenu", "CPopup", "output_Meter", {117, 32, 74, 11}, "FEkBackupEffectDst/kEffectOut1"},
        {"rightOutputChMenu", "CPopup", "output_Meter", {117, 90, 74, 11}, "FEkBackupEffectDst/kEffectOut2"},
        {"outputLMeter", "CMeter", "output_Meter", {45, 12, 6, 110}, "FEkMeterEffectRaw/kMeterFxOutL"},
        {"outputRMeter", "CMeter", "output_Meter", {60, 12, 6, 110}, "FEkMeterEffectRaw/kMeterFxOutR"},
        {"outputLName", "CNameEditor", "output_Meter", {117, 49, 74, 11}, nullptr},
        {"outputRName", "CNameEditor", "output_Meter", {117, 107, 74, 11}, nullptr},
        {"dial_group_GR", "QFrame", "effect_main", {730, 1, 120, 160}, nullptr},
        {"grmeter_title", "QLabel", "dial_group_GR", {10, 7, 109, 12}, nullptr},
        {"GR_bak", "QFrame", "dial_group_GR", {9, 20, 109, 133}, nullptr},
        {"Meter1", "CMeter", "GR_bak", {38, 20, 5, 88}, "FEkMeterEffectRaw/kMeterGR1"},
        {"Meter2", "CMeter", "GR_bak", {54, 20, 5, 88}, "FEkMeterEffectRaw/kMeterGR2"},
        {"Meter3", "CMeter", "GR_bak", {70, 20, 5, 88}, "FEkMeterEffectRaw/kMeterGR3"},
        {"dial_group_tempo", "QFrame", "effect_main", {630, 310, 111, 91}, nullptr},
        {"tap_tempo", "COnOffButton", "dial_group_tempo", {59, 26, 51, 17}, nullptr},
        {"midi_clk", "COnOffButton", "dial_group_tempo", {59, 46, 51, 11}, "FEkBackupEffect/kEffectMidiClkFlag"},
        {"tempo_dial", "CDial", "dial_group_tempo", {11, 45, 42, 40}, "FEkEffect/kEffectBPM"},
        {"tempo_title", "QLabel", "dial_group_tempo", {0, 9, 110, 13}, nullptr},
        {"parm_disp_tempo", "QLabel", "dial_group_tempo", {9, 27, 43, 14}, nullptr},
        {"dial_group_plyRec", "QFrame", "effect_main", {750, 310, 100, 90}, nullptr},
        {"FrzprogressBar", "QProgressBar", "dial_group_plyRec", {6, 65, 81, 10}, nullptr},
        {"plyRec_title", "QLabel", "dial_group_plyRec", {-4, 8, 100, 13}, nullptr},
        {"recButton", "COnOffButton", "dial_group_plyRec", {48, 35, 40, 17}, "FEkBackupEffect/kEffectRecFlag"},
        {"playButton", "COnOffButton", "dial_group_plyRec", {6, 35, 40, 17}, "FEkBackupEffect/kEffectPlayFlag"},
        {"dial_group_solo", "QFrame", "effect_main", {740, 150, 111, 80}, nullptr},
        {"solo_title", "QLabel", "dial_group_solo", {0, 10, 109, 13}, nullptr},
        {"high", "COnOffButton", "dial_group_solo", {28, 29, 51, 11}, "FEkEffect/kEffectParam32"},
        {"mid", "COnOffButton", "dial_group_solo", {28, 47, 51, 11}, "FEkEffect/kEffectParam31"},
        {"cOnOffButton56", "COnOffButton", "dial_group_solo", {28, 66, 51, 11}, "FEkEffect/kEffectParam30"},
        {"dial_group_EQ733", "QFrame", "effect_main", {739, 236, 109, 70}, nullptr},
        {"flat_btn", "COnOffButton", "dial_group_EQ733", {29, 5, 51, 11}, nullptr},
        {"type_title", "QLabel", "dial_group_EQ733", {29, 25, 51, 9}, nullptr},
        {"clean_btn", "COnOffButton", "dial_group_EQ733", {29, 36, 51, 11}, "FEkEffect/kEffectParam27"},
        {"drive_btn", "COnOffButton", "dial_group_EQ733", {29, 52, 51, 11}, "FEkEffect/kEffectParam27"},
    };
    // Buttons step 14 pixels to the right: n = 1 sits at x 90 and n = 8 at x 188, all at y 33.
    for (int n = 1; n <= 8; ++n)
        rows.push_back({keep("effect_no_" + QByteArray::number(n)), "COnOffButton", "effect_main",
                        {90 + 14 * (n - 1), 33, 11, 16}, nullptr});
    // The parameter grid: four rows of eight, name above value above dial.
    for (int n = 1; n <= 32; ++n) {
        // Row-major placement, eight columns wide. For n = 9: column 0, row 1, so the dial is at
        // (20, 195), the value label at (18, 177) and the name at (16, 162). For n = 32: column 7,
        // row 3, so the dial is at (447, 355).
        const int column = (n - 1) % 8, row = (n - 1) / 8;
        const QByteArray k = QByteArray::number(n);
        rows.push_back({keep("dial_group_" + k), "CDial", "effect_main", {20 + 61 * column, 115 + 80 * row, 42, 40},
                        keep("FEkEffect/kEffectParam" + k)});
        rows.push_back({keep("parm_disp_" + k), "QLabel", "effect_main", {18 + 61 * column, 97 + 80 * row, 44, 15}, nullptr});
        rows.push_back({keep("parm_name_" + k), "QLabel", "effect_main", {16 + 61 * column, 82 + 80 * row, 49, 12}, nullptr});
    }
    return rows;
}

// Built once on first call and kept in a function-local static. The FormTable name generator and
// every test therefore index the same table and the same name storage.
const std::vector<FormRow> &allRows()
{
    static const std::vector<FormRow> rows = formRows();
    return rows;
}

using addontest::StripRow;

// Each entry names a control, its film-strip image and its frame count. Only the first and last
// grid dials, dial_group_1 and dial_group_32, are sampled for the 62-frame knob strip.
const StripRow kStrips[] = {
    {"effect_no_1", "kalo_efct_nsw_1_orange.png", 3}, {"effect_no_2", "kalo_efct_nsw_2_orange.png", 3},
    {"effect_no_3", "kalo_efct_nsw_3_orange.png", 3}, {"effect_no_4", "kalo_efct_nsw_4_orange.png", 3},
    {"effect_no_5", "kalo_efct_nsw_5_orange.png", 3}, {"effect_no_6", "kalo_efct_nsw_6_orange.png", 3},
    {"effect_no_7", "kalo_efct_nsw_7_orange.png", 3}, {"effect_no_8", "kalo_efct_nsw_8_orange.png", 3},
    {"library_button", "kalo_efct_nsw_library.png", 2}, {"bypass", "kalo_efct_nsw_bypass.png", 3},
    {"cOnOffButton30", "kalo_efct_nsw_on.png", 3}, {"dial_group_balance", "kalo_efct_knb_left.png", 62},
    {"tap_tempo", "kalo_efct_nsw_taptempo.png", 2}, {"midi_clk", "kalo_efct_nsw_midiclk.png", 3},
    {"tempo_dial", "kalo_efct_knb_left.png", 62}, {"recButton", "kalo_efct_nsw_rec.png", 4},
    {"playButton", "kalo_efct_nsw_piay.png", 4}, {"high", "kalo_efct_nsw_higi.png", 4},
    {"mid", "kalo_efct_nsw_mid.png", 4}, {"cOnOffButton56", "kalo_efct_nsw_low.png", 4},
    {"flat_btn", "kalo_efct_nsw_flat.png", 2}, {"clean_btn", "kalo_efct_nsw_drive.png", 4},
    {"drive_btn", "kalo_efct_nsw_clean.png", 4}, {"dial_group_1", "kalo_efct_knb_120right.png", 62},
    {"dial_group_32", "kalo_efct_knb_120right.png", 62},
};

// Pictures drawn whole (backgrounds, titles, meters) and the widget that shows them.
struct PictureRow
{
    const char *name;
    const char *image;
};

// A widget may appear twice, with a picture and its background (inputLMeter, Meter1). The
// FormPicture name generator appends the index so those test names stay unique.
const PictureRow kPictures[] = {
    {"effect_main", "kalo_efct_bak.png"},          {"grmeter_title", "kalo_efct_txt_gr.png"},
    {"GR_bak", "kalo_efct_bak_gr.png"},            {"tempo_title", "kalo_efct_txt_tempo.png"},
    {"plyRec_title", "kalo_efct_txt_play_rec.png"}, {"solo_title", "kalo_efct_txt_solo.png"},
    {"type_title", "kalo_efct_txt_type.png"},      {"inputLMeter", "kalo_efct_lmt_lr.png"},
    {"inputLMeter", "kalo_efct_lmt_lr_bak.png"},   {"Meter1", "kalo_efct_lmt_gr_dis.png"},
    {"Meter1", "kalo_efct_lmt_gr_dis_bak.png"},
};

// Each test gets a fresh EFFECT. It is destroyed before EffectFixture::TearDown runs, so the form
// never outlives the fixture's state.
class Form : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        form = std::make_unique<EFFECT>();
    }
    void TearDown() override
    {
        form.reset();
        EffectFixture::TearDown();
    }
    std::unique_ptr<EFFECT> form;
};

// Size, minimum and maximum are all 861 × 420, so the window cannot be resized. The refresh
// counter is 1 straight after construction. The two-argument constructor takes its second argument
// as the object name.
TEST_F(Form, IsFixedAt861By420AndCaptionedEffectEditor)
{
    EXPECT_EQ(form->size(), QSize(861, 420));
    EXPECT_EQ(form->minimumSize(), QSize(861, 420));
    EXPECT_EQ(form->maximumSize(), QSize(861, 420));
    EXPECT_EQ(form->objectName(), "EFFECT");
    EXPECT_EQ(form->windowTitle(), "Effect Editor");
    EXPECT_EQ(form->font().family(), "Orvanta Dot Font 1");
    EXPECT_EQ(form->refreshCounter(), 1);
    EFFECT named(nullptr, "mine");
    EXPECT_EQ(named.objectName(), "mine");
    // The window's only direct child widget is the main frame.
    const QList<QWidget *> direct = form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(direct.size(), 1);
    EXPECT_EQ(direct.first()->objectName(), "effect_main");
}

// The row count is 154. A name set of the same size proves each name appears once. Unnamed widgets
// and Qt's internal "qt_" widgets are skipped; any other named widget must be in the table.
TEST_F(Form, HoldsEveryRowOnceAndNoOtherNamedWidget)
{
    EXPECT_EQ(allRows().size(), 50u + 8u + 96u);
    QSet<QString> expected;
    for (const FormRow &row : allRows())
        expected.insert(QString::fromLatin1(row.name));
    EXPECT_EQ(expected.size(), qsizetype(allRows().size()));
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        EXPECT_TRUE(expected.contains(w->objectName())) << w->objectName().toStdString();
    }
}

class FormTable : public Form, public ::testing::WithParamInterface<std::size_t>
{
};

// expectFormWidget returns null when the widget is missing, and the named-address check runs only
// on a widget that was found.
TEST_P(FormTable, WidgetIsAsTheLayoutGivesIt)
{
    const FormRow &row = allRows().at(GetParam());
    QWidget *w = addontest::expectFormWidget(form.get(), row);
    ASSERT_NE(w, nullptr) << row.name;
    addontest::expectNamedAddress(w, row);
}

// The upper bound is exclusive, so indices run 0 through 153 and each row of allRows() becomes one
// named test.
INSTANTIATE_TEST_SUITE_P(Rows, FormTable, ::testing::Range<std::size_t>(0, 154),
                         [](const ::testing::TestParamInfo<std::size_t> &info) {
                             return std::string(allRows().at(info.param).name);
                         });

class FormStrip : public Form, public ::testing::WithParamInterface<StripRow>
{
};

// Each strip exists with its frame grid, and one frame is the control's size.
TEST_P(FormStrip, ImageExistsWithItsFrames)
{
    addontest::expectStrip(form.get(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Strips, FormStrip, ::testing::ValuesIn(kStrips),
                         [](const ::testing::TestParamInfo<StripRow> &info) { return std::string(info.param.name); });

class FormPicture : public Form, public ::testing::WithParamInterface<PictureRow>
{
};

// Whole pictures are the size of the widget that shows them.
TEST_P(FormPicture, ImageIsTheWidgetsSize)
{
    // Looks the widget up by object name anywhere under the form.
    QWidget *w = form->findChild<QWidget *>(QLatin1String(GetParam().name));
    ASSERT_NE(w, nullptr);
    const QPixmap pixmap = NS_Utilities::loadPixmap(QString::fromLatin1(GetParam().image));
    ASSERT_FALSE(pixmap.isNull()) << GetParam().image;
    // Compares logical size, so a pixmap loaded at a higher device pixel ratio still matches the
    // widget's geometry.
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), w->size()) << GetParam().image;
}

INSTANTIATE_TEST_SUITE_P(Pictures, FormPicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureRow> &info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

// Disabled image index 61 is the last frame of the 62-frame knob strip, whose frames run 0 through
// 61. Every COnOffButton on the form takes no keyboard focus.
TEST_F(Form, DialsAndMetersCarryTheirSettings)
{
    for (int n = 1; n <= 32; ++n) {
        auto *dial = form->findChild<CDial *>(QStringLiteral("dial_group_%1").arg(n));
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(dial->disabledImageIndex(), 61);
        EXPECT_TRUE(dial->disableAutoHide());
        EXPECT_EQ(dial->focusPolicy(), Qt::ClickFocus);
    }
    EXPECT_TRUE(form->dial_group_balance->inverted());
    EXPECT_TRUE(form->tempo_dial->inverted());
    for (CMeter *m : {form->inputLMeter, form->inputRMeter, form->outputLMeter, form->outputRMeter})
        EXPECT_EQ(m->meterSelector(), CMeter::eMtr_Normal_Eff);
    for (const char *name : {"Meter1", "Meter2", "Meter3"})
        EXPECT_EQ(form->findChild<CMeter *>(QLatin1String(name))->meterSelector(), CMeter::eMtr_GR_Eff);
    EXPECT_EQ(form->FrzprogressBar->maximum(), 262143);
    EXPECT_FALSE(form->FrzprogressBar->isTextVisible());
    for (COnOffButton *b : form->findChildren<COnOffButton *>())
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
}

// The image collection: every manifest line is drawn with its size, and every image the form names is listed.
TEST(EffectImages, CollectionHoldsEveryImageTheFormNames)
{
    // Images are registered before the checks below load them by name.
    NSEffectEditor::registerImages();
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_EFFECT_MANIFEST"), entries));
    // The manifest holds 34 entries. Each must draw at its listed size, and every strip and
    // picture the form names must be among them.
    EXPECT_EQ(entries.size(), 34);
    ASSERT_NO_FATAL_FAILURE(addontest::expectDrawnAtTheirSize(entries));
    const auto names = addontest::byName(entries);
    for (const StripRow &strip : kStrips)
        EXPECT_TRUE(names.contains(QString::fromLatin1(strip.image))) << strip.image;
    for (const PictureRow &picture : kPictures)
        EXPECT_TRUE(names.contains(QString::fromLatin1(picture.image))) << picture.image;
    // The value pictures the console names for effect values: 44 × 13 each.
    for (const char *picture : {"kalo_000.png", "kalo_014.png", "kalo_100.png", "kalo_115.png", "kalo_200.png", "kalo_215.png"})
        EXPECT_EQ(NS_Utilities::loadPixmap(QLatin1String(picture)).deviceIndependentSize().toSize(), QSize(44, 13)) << picture;
}

} // namespace

namespace {

// The widget names of display positions.
struct PositionCase
{
    int position;
    const char *group;
    const char *name;
    const char *value;
};

class DisplayPositions : public ::testing::TestWithParam<PositionCase>
{
};

// The static lookup fills the group, name and value widget names for a display position, with
// "void" where the position has no such widget.
TEST_P(DisplayPositions, NameTheirWidgets)
{
    QString group, name, value;
    EFFECT::getEffectParamString(GetParam().position, group, name, value);
    EXPECT_EQ(group, QLatin1String(GetParam().group));
    EXPECT_EQ(name, QLatin1String(GetParam().name));
    EXPECT_EQ(value, QLatin1String(GetParam().value));
}

// Positions 0, 31 and 63 map to widget number position + 1, as do 89 and 91 (giving 90 and 92).
// Positions 64–66 name the mix, bypass and tempo groups. The remaining sampled positions name
// whole groups, or nothing at all for 67 and 72.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayPositions,
    ::testing::Values(PositionCase{0, "dial_group_1", "parm_name_1", "parm_disp_1"},
                      PositionCase{31, "dial_group_32", "parm_name_32", "parm_disp_32"},
                      PositionCase{63, "dial_group_64", "parm_name_64", "parm_disp_64"},
                      PositionCase{64, "dial_group_mixBalance", "void", "parm_disp_mixBalance"},
                      PositionCase{65, "dial_group_bypassButton", "void", "void"},
                      PositionCase{66, "dial_group_tempo", "void", "parm_disp_tempo"},
                      PositionCase{67, "void", "void", "void"}, PositionCase{72, "void", "void", "void"},
                      PositionCase{69, "dial_group_plyRec", "void", "void"},
                      PositionCase{71, "dial_group_plyRec", "void", "void"},
                      PositionCase{73, "dial_group_rev51", "void", "void"},
                      PositionCase{78, "dial_group_rev51", "void", "void"},
                      PositionCase{80, "dial_group_trigger", "void", "void"},
                      PositionCase{83, "dial_group_solo", "void", "void"},
                      PositionCase{84, "dial_group_GR", "void", "void"},
                      PositionCase{85, "dial_group_GR_51", "void", "void"},
                      PositionCase{88, "dial_group_EQ733", "void", "void"},
                      PositionCase{89, "dial_group_90", "parm_name_90", "parm_disp_90"},
                      PositionCase{91, "dial_group_92", "parm_name_92", "parm_disp_92"}),
    [](const auto &info) { return "Position" + std::to_string(info.param.position); });

} // namespace
