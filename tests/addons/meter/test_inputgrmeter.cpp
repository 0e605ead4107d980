// The input gain-reduction meter page: its form, the compressor/gate switch and its meters and labels over the console memory.
#include "meterfixture.h"

#include "meter/common/nsmetercommon.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtTest/QTest>

using namespace metertest;

namespace {

class InputGRMeterPage : public MeterPages
{
protected:
    // k counts from 1, as in the object names "ingr_meter1" to "ingr_meter56". The result is null
    // when the page has no meter of that name.
    CMeter *meter(int k) const { return m_window->findChild<CMeter *>(QStringLiteral("ingr_meter%1").arg(k)); }
    COnOffButton *button(const char *name) const { return m_window->findChild<COnOffButton *>(QLatin1String(name)); }
    // A real click; returns once the button takes presses again (after its pressed look ends).
    void click(const char *name)
    {
        COnOffButton *b = button(name);
        QTest::mouseClick(b, Qt::LeftButton);
        // A button without a timer of this name ends the wait at once. Otherwise the next click
        // waits until the timer stops, so it never lands while the button still shows its pressed
        // look.
        auto *delay = b->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        EXPECT_TRUE(waitFor([&] { return !delay || !delay->isActive(); }));
    }
    // After binding, its value is 1 while the gate button is on and 0 while the compressor button
    // is on.
    StateDisplayWidget *caption() const { return m_window->findChild<StateDisplayWidget *>(QStringLiteral("label_CompGr")); }
    // Every meter's binding, meter 1 first.
    QStringList bindings() const
    {
        // Unbound meters add an empty string, so the list always has 56 entries and a missing
        // binding shows up at its own position.
        QStringList out;
        for (int k = 1; k <= 56; ++k)
            out << bound(meter(k));
        return out;
    }
    // meterAddress takes the zero-based channel k - 1. Each named address is resolved to
    // "element/param/channel", the same form bound() gives, so the two lists compare entry by
    // entry.
    QStringList expected(const char *key)
    {
        QStringList out;
        for (int k = 1; k <= 56; ++k)
            out << resolved(NSMeterCommon::meterAddress(k - 1, QLatin1String(key)));
        return out;
    }
};

} // namespace

// The page is made with GP_create and not opened through the services, so no memory API is bound.
// The form and the addresses it declares are checked as built.
TEST_F(InputGRMeterPage, FormAndRecord)
{
    IGenericEditorPluginInterface *object = addOn(kInputGRMeter);
    ASSERT_NE(object, nullptr);
    // Editor number 4 is asked for; the record it returns is checked for title, menu path and
    // second sort key.
    TGP_Information *info = object->GP_inforamtion(4, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(*info->title, QStringLiteral("input GR Meter"));
    EXPECT_EQ(info->menuPath, nullptr);
    EXPECT_EQ(info->sortKey2, 2100);
    object->GP_releaseInformation(info);

    // The unique_ptr owns the page. m_window is set only so that helpers like meter() and button()
    // can find its children.
    std::unique_ptr<QWidget> page(object->GP_create(1, nullptr));
    m_window = page.get();
    EXPECT_EQ(page->objectName(), QStringLiteral("InputGRMeter"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("METER"));
    QVariant v;
    // This page's save extension answers E_FAIL; nothing is written to v.
    EXPECT_EQ(object->GP_extension(page.get(), nullptr)->ppd_save(&v), E_FAIL);
    // An address of "" expects an empty named address on a control that binding fills in later.
    // The frames' parent "" is a group widget that has no object name.
    expectRows(page.get(), {
        {"input_gr", "QWidget", "InputGRMeter", {}, nullptr},
        {"ingr_base", "QFrame", "input_gr", {0, 0, 703, 576}, nullptr},
        {"onoff_comp", "COnOffButton", "ingr_base", {151, 30, 51, 11}, ""},
        {"onoff_gate", "COnOffButton", "ingr_base", {208, 30, 51, 11}, ""},
        {"label_CompGr", "StateDisplayWidget", "ingr_base", {32, 30, 94, 10}, ""},
        {"ingr_meterFrame1", "QFrame", "", {0, 0, 20, 121}, nullptr},
        {"ingr_meterFrame9", "QFrame", "", {208, 0, 20, 121}, nullptr},
        {"ingr_meterFrame25", "QFrame", "", {0, 164, 20, 121}, nullptr},
        {"ingr_meterFrame49", "QFrame", "", {0, 328, 20, 121}, nullptr},
        {"ingr_meterFrame56", "QFrame", "", {175, 328, 20, 121}, nullptr},
        {"ingr_meter25", "CMeter", "ingr_meterFrame25", {5, 0, 11, 111}, ""},
        {"ingr_level25", "CLabelDisplay", "ingr_meterFrame25", {0, 114, 20, 7}, nullptr},
        {"ingr_stateFrame1", "StateDisplayWidget", "", {0, 0, 612, 7}, "00kSetupPairMode/kPairMode"},
    });
    QWidget *base = page->findChild<QWidget *>(QStringLiteral("ingr_base"));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("ingr_meterFrame1"))->mapTo(base, QPoint()), QPoint(59, 81));
    // Two widgets carry this name, one per row of pairs, in creation order. The first lies under
    // the second meter row and the second under the third.
    const auto pairStrips = page->findChildren<StateDisplayWidget *>(QStringLiteral("ingr_stateFrame1"));
    ASSERT_EQ(pairStrips.size(), 2);
    EXPECT_EQ(pairStrips.at(0)->mapTo(base, QPoint()), QPoint(59, 204));
    EXPECT_EQ(pairStrips.at(1)->mapTo(base, QPoint()), QPoint(59, 368));
    // Each pair strip holds 12 indicators. The sixth of the lower strip carries its own named
    // address, checked as text because nothing is bound yet.
    const auto hearts = pairStrips.at(1)->findChildren<StateDisplayWidget *>(QStringLiteral("ingr_state0"));
    ASSERT_EQ(hearts.size(), 12);
    EXPECT_EQ(hearts.at(5)->namedAddress(), QStringLiteral("22kInputPair/kPair"));
    EXPECT_EQ(meter(1)->meterSelector(), CMeter::eMtr_GR);
    // Before binding: compressor mode, no meter bound.
    EXPECT_TRUE(button("onoff_comp")->isChecked());
    EXPECT_FALSE(button("onoff_gate")->isChecked());
    EXPECT_EQ(meter(1)->namedAddress(), QString());
    // TearDown deletes whatever m_window points to. Clearing it here leaves the page to the
    // unique_ptr alone and avoids a double delete.
    m_window = nullptr;
}

// An opened page shows gate gain reduction; a click on the other button swaps the buttons, the
// caption and all 56 bindings; a click on the button that is on changes nothing.
TEST_F(InputGRMeterPage, ButtonsSwitchBetweenGateAndCompressorReduction)
{
    // Opening through the services binds the page. Unlike the unbound form, which starts with the
    // compressor button on, the bound page comes up in gate mode.
    ASSERT_NE(open(kInputGRMeter), nullptr);
    const QStringList gate = expected("kMeterInputRaw/kMeterInGateGR");
    const QStringList comp = expected("kMeterInputRaw/kMeterInCompGR");
    EXPECT_EQ(bindings(), gate);
    // Meter 49 maps to channel 48, which is 0x30, so its gate binding matches the hex-prefixed
    // address "30…".
    EXPECT_EQ(bound(meter(49)), resolved(QStringLiteral("30kMeterInputRaw/kMeterInGateGR")));
    EXPECT_TRUE(button("onoff_gate")->isChecked());
    EXPECT_FALSE(button("onoff_comp")->isChecked());
    EXPECT_EQ(caption()->value(), 1);

    // Clicking the button that is already on must leave both the buttons and all 56 bindings as
    // they were.
    click("onoff_gate");
    EXPECT_TRUE(button("onoff_gate")->isChecked());
    EXPECT_EQ(bindings(), gate);

    click("onoff_comp");
    EXPECT_TRUE(button("onoff_comp")->isChecked());
    EXPECT_FALSE(button("onoff_gate")->isChecked());
    EXPECT_EQ(caption()->value(), 0);
    EXPECT_EQ(bindings(), comp);
    // Re-binding to the compressor keys keeps each meter's selector at gain reduction.
    EXPECT_EQ(meter(56)->meterSelector(), CMeter::eMtr_GR);

    click("onoff_comp");
    EXPECT_TRUE(button("onoff_comp")->isChecked());
    EXPECT_EQ(bindings(), comp);

    click("onoff_gate");
    EXPECT_EQ(bindings(), gate);
    EXPECT_EQ(caption()->value(), 1);
}

TEST_F(InputGRMeterPage, LabelsFollowTheFaders)
{
    // The fader is written before opening, so the label's first text comes from the value read at
    // binding. Channel 48 is the one whose label is "ingr_level49".
    setValue("kInputFader/kFader", 48, 0);
    ASSERT_NE(open(kInputGRMeter), nullptr);
    auto *label = m_window->findChild<CLabelDisplay *>(QStringLiteral("ingr_level49"));
    EXPECT_TRUE(waitFor([&] { return label->text() == QStringLiteral("-\u20AC"); })) << label->text().toStdString();
    // Writing the fader while the page is open must update the label through its notification, not
    // only at open.
    setValue("kInputFader/kFader", 48, 1023);
    EXPECT_TRUE(waitFor([&] { return label->text() == QStringLiteral("10.0"); })) << label->text().toStdString();
    // After opening, the page holds 56 notifiers. The second EX_postInitialize below, with the
    // same memory API, must not add any.
    const auto notifiers = m_window->findChildren<CSimpleNotifier *>().size();
    EXPECT_EQ(notifiers, 56);
    addOn(kInputGRMeter)->GP_extension(m_window, nullptr)->EX_postInitialize(m_api);
    EXPECT_EQ(m_window->findChildren<CSimpleNotifier *>().size(), notifiers);
    screenshot(m_window, QStringLiteral("inputgrmeter"));
}
