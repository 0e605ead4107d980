// The graphic-equaliser window's form: every widget's name, class, parent, geometry and named
// address, the band controls, the images it names and screenshots.
#include "common/testpaths.h"
#include "effectfixture.h"
#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"

#include "effects/geq/geq.h"
#include "memapi/tmemproxy.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

namespace {

using NSGEQEditor::GEQ;

using effecttest::FormRow; // `address` "" for none

// Expected widgets, one gtest case each: object name, class, parent's object name, geometry as {x,
// y, width, height} and the named memory address the widget binds to. The unit buttons form two
// rows: module_1 and module_6 span x 82 to 167 at y 9, and module_7 and module_12 repeat them 20
// px lower.
const FormRow kRows[] = {
    {"main_frame", "QFrame", "GEQ", {0, 0, 701, 334}, ""},
    {"module_1", "COnOffButton", "main_frame", {82, 9, 11, 16}, ""},
    {"module_6", "COnOffButton", "main_frame", {167, 9, 11, 16}, ""},
    {"module_7", "COnOffButton", "main_frame", {82, 29, 11, 16}, ""},
    {"module_12", "COnOffButton", "main_frame", {167, 29, 11, 16}, ""},
    {"geq_on_off_switch", "COnOffButton", "main_frame", {532, 36, 41, 11}, "FEkGEQ/kGEQOn"},
    {"b_15", "COnOffButton", "main_frame", {647, 184, 37, 11}, "FEkGEQ/kGEQLimitType"},
    {"b_12", "COnOffButton", "main_frame", {647, 205, 37, 11}, "FEkGEQ/kGEQLimitType"},
    {"b_6", "COnOffButton", "main_frame", {647, 227, 37, 11}, "FEkGEQ/kGEQLimitType"},
    {"b_24", "COnOffButton", "main_frame", {647, 248, 37, 11}, "FEkGEQ/kGEQLimitType"},
    {"library", "COnOffButton", "main_frame", {643, 36, 41, 11}, ""},
    {"the_curve", "CGEQCurve", "main_frame", {47, 64, 571, 81}, "FEkGEQ/kGEQGain1"},
    {"top_left_scale", "StateDisplayWidget", "main_frame", {17, 57, 24, 99}, ""},
    {"top_right_scale", "StateDisplayWidget", "main_frame", {622, 57, 65, 99}, ""},
    {"eqflat", "COnOffButton", "main_frame", {647, 285, 37, 11}, ""},
    {"link_button", "COnOffButton", "main_frame", {576, 36, 41, 11}, ""},
    {"fader_scale_bgnd", "StateDisplayWidget", "main_frame", {18, 172, 629, 103}, ""},
    {"insert", "CPopup", "main_frame", {249, 19, 83, 15}, ""},
    {"insertName", "CNameEditor", "main_frame", {339, 19, 48, 15}, ""},
};

// Only a widget that is also a TMemProxy has a named address; any other widget gives an empty
// string, so frames, scales and the popup match a row's "".
QString addressOf(QWidget *w)
{
    auto *proxy = dynamic_cast<TMemProxy *>(w);
    return proxy ? proxy->namedAddress() : QString();
}

class GeqFormTable : public ::testing::TestWithParam<FormRow>
{
};

// Each row builds its own form, so no case depends on another's state; a null widget ends the case
// before its address is read.
TEST_P(GeqFormTable, WidgetIsAsTheLayoutGivesIt)
{
    const FormRow row = GetParam();
    GEQ form;
    QWidget *w = addontest::expectFormWidget(&form, row);
    ASSERT_NE(w, nullptr) << row.name;
    EXPECT_EQ(addressOf(w), QLatin1String(row.address));
}

// Each case is named after its widget, e.g. Rows/GeqFormTable.WidgetIsAsTheLayoutGivesIt/b_24.
INSTANTIATE_TEST_SUITE_P(Rows, GeqFormTable, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Equal minimum and maximum sizes fix the form at 701 by 334; a form built without a session has
// no memory API and starts unlocked.
TEST(GeqForm, IsFixedAt701By334AndHoldsTheBandControls)
{
    GEQ form;
    EXPECT_EQ(form.objectName(), QStringLiteral("GEQ"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("GEQ Editor"));
    EXPECT_EQ(form.minimumSize(), QSize(701, 334));
    EXPECT_EQ(form.maximumSize(), QSize(701, 334));
    EXPECT_EQ(form.font().family(), QStringLiteral("Orvanta Dot Font 1"));
    EXPECT_EQ(form.memapi(), nullptr);
    EXPECT_FALSE(form.isLocked());
    // Faders sit inside fader_scale_bgnd on a 19 px pitch, e.g. band 2 at x 25 + 38 = 63, and bind
    // to the gain of band i + 1. Value fields are 33 px wide, wider than the pitch, so even bands
    // go at y 276 and odd ones at y 292; same-row fields are then 38 px apart and do not overlap.
    for (int i = 0; i < GEQ::kBands; ++i) {
        CFader *fader = form.fader(i);
        EXPECT_EQ(fader->parentWidget(), static_cast<QWidget *>(form.fader_scale_bgnd));
        EXPECT_EQ(fader->geometry(), QRect(25 + 19 * i, 22, 16, 79)) << i;
        EXPECT_EQ(fader->namedAddress(), QStringLiteral("FEkGEQ/kGEQGain%1").arg(i + 1));
        EXPECT_TRUE(fader->flipValues());
        EXPECT_EQ(fader->tableId(), -7);
        CLabelDisplay *field = form.valueField(i);
        EXPECT_EQ(field->parentWidget(), static_cast<QWidget *>(form.main_frame));
        EXPECT_EQ(field->geometry(), QRect(31 + 19 * i, i % 2 == 0 ? 276 : 292, 33, 11)) << i;
    }
    // Every on/off button, unit buttons included, takes no keyboard focus and carries no text of
    // its own.
    for (COnOffButton *b : form.findChildren<COnOffButton *>()) {
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
        EXPECT_TRUE(b->text().isEmpty());
    }
    // Unit buttons' clip values count from 1: module[n - 1] holds n, e.g. module[4] holds 5.
    for (int n = 1; n <= GEQ::kUnits; ++n)
        EXPECT_EQ(form.module[std::size_t(n - 1)]->boolClipValue(), n);
}

// Every manifest line is drawn at its size, and every image the form names is listed.
TEST(GeqImages, CollectionHoldsEveryImageTheFormNames)
{
    // Images are registered before the manifest is read and drawn; the helpers run under
    // ASSERT_NO_FATAL_FAILURE so their fatal failures stop the test.
    NSGEQEditor::registerImages();
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_GEQ_MANIFEST"), entries));
    ASSERT_NO_FATAL_FAILURE(addontest::expectDrawnAtTheirSize(entries));
    const auto names = addontest::byName(entries);
    // Sixteen fixed names plus twelve numbered unit images make 28 distinct names; with every one
    // found and the counts equal, the manifest lists exactly these.
    QStringList named = {"kalo_geq_greq_bak.png", "kalo_geq_greq_nsw_on.png", "kalo_geq_greq_nsw_15db.png",
                         "kalo_geq_greq_nsw_12db.png", "kalo_geq_greq_nsw_6db.png", "kalo_geq_greq_nsw_-24db.png",
                         "kalo_geq_greq_nsw_library.png", "kalo_geq_greq_bak_graph.png",
                         "kalo_geq_greq_bak_top_left_+20_-20.png", "kalo_geq_greq_bak_top_left_0_-40.png",
                         "kalo_geq_greq_bak_top_right_+20_-20.png", "kalo_geq_greq_bak_top_right_0_-40.png",
                         "kalo_geq_greq_nsw_eqflat.png", "kalo_geq_greq_nsw_link.png",
                         "kalo_geq_greq_bak_+12scale.png", "kalo_geq_greq_skb.png"};
    for (int n = 1; n <= 12; ++n)
        named << QStringLiteral("kalo_geq_greq_nsw_%1_orange.png").arg(n);
    for (const QString &name : named)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    EXPECT_EQ(entries.size(), named.size());
}

// The window bound to unit 0, with unit 2 patched into input insert 5 and a few gains raised.
class GeqScreenshots : public effecttest::EffectFixture, public ::testing::WithParamInterface<int>
{
};

// Returns the given memory API from memapi(), so the test can bind a window without the shell; the
// pointer is not owned.
class BoundGeq : public GEQ
{
public:
    explicit BoundGeq(IMemAPI *api) : m_api(api) {}
    IMemAPI *memapi() const override { return m_api; }

private:
    IMemAPI *m_api;
};

TEST_P(GeqScreenshots, AreSavedAtRatio1And2)
{
    // The parameter goes to parameter 3 of unit 0, one screenshot set per value. Gains step by
    // band as (band % 7 - 3) * 10 from the default: band 0 is 30 below, band 3 at default, band 6
    // 30 above, band 7 back to 30 below.
    const int range = GetParam();
    for (short band = 0; band < GEQ::kBands; ++band)
        set(113, short(4 + band), 0, defaultOf(113, 4, 0) + ((band % 7) - 3) * 10);
    set(113, 3, 0, range);
    BoundGeq window(&api());
    window.postInitialize(-1);
    api().MAPI_assignServer(&window, 0);
    window.connectSelectionProxy();
    // The insert popup must first read 0 from memory before selection 5 is confirmed on it.
    ASSERT_TRUE(waitFor([&] { return window.insert->currentSelection() == 0; }));
    window.insert->setSelectionConfirm(5);
    QFont font = window.font(); // as the shell gives every editor window
    font.setPointSize(8);
    window.setFont(font);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits for pending unit changes, insert updates and fader refreshes to drain and for two
    // value fields to show text, so the screenshot shows a settled window.
    ASSERT_TRUE(waitFor([&] {
        return window.pendingUnitChanges() == 0 && window.pendingInsertUpdates() == 0
               && window.pendingFaderRefreshes() == 0 && !window.valueField(0)->text().isEmpty()
               && !window.valueField(5)->text().isEmpty() && window.insert->currentSelection() == 5;
    }));
    // The 8-point font leaves the size at 701 by 334, as the fixed minimum and maximum require.
    EXPECT_EQ(window.size(), QSize(701, 334));
    effecttest::saveScreenshots(&window, kalotest::qpath("KALO_GEQ_SCREENSHOT_DIR"),
                                QStringLiteral("geq_range%1").arg(range));
}

INSTANTIATE_TEST_SUITE_P(Ranges, GeqScreenshots, ::testing::Values(0, 3));

} // namespace
