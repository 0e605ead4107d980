// The Reeltone tape-deck editor ("REELTONE"), loaded from the plug-in folder through the shell's
// add-on loader and bound to an effect unit over the console memory API: its form as a table, the
// parameters its controls edit, the tape-type views, the record layout, the VU-adjust view, the
// tape movies from the add-on's folder, the image collection and screenshots.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "shell/addonsession.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cmoviewidget.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpixmapswitcher.h"
#include "widgets/controls/cpulldownmenu.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMovie>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>

using namespace effecttest;

namespace {

const QUuid kReeltone{0xFDD285FC, 0xBE8E, 0x41D6, 0x8F, 0x59, 0xDE, 0x25, 0x95, 0x61, 0xEB, 0x2D};
constexpr int kUnit = 2;
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// The picture of VU meter `meter` (1 upper, 2 lower) for tape type `type`.
const char *vuImage(int meter, int type)
{
    return keep("kalo_rltn_ZQVuMeter" + QByteArray::number(meter) + "_" + QByteArray::number(type + 1) + ".png");
}

std::vector<FormRow> reeltoneRows()
{
    const char *c = "container";
    return {
        {"container", "QFrame", "REELTONE", {0, 0, 530, 270}, nullptr},
        {"leftPixmapSwitcher", "CPixmapSwitcher", c, {25, 23, 318, 177}, nullptr},
        {"rightPixmapSwitcher", "CPixmapSwitcher", c, {343, 23, 164, 177}, nullptr},
        {"leftPullDownMenu", "CPullDownMenu", c, {110, 6, 68, 12}, "FEkEffect/kEffectParam1"},
        {"rightPullDownMenu", "CPullDownMenu", c, {350, 6, 68, 12}, "FEkEffect/kEffectParam5"},
        {"farLeftDial", "CDial", c, {46, 82, 59, 48}, "FEkEffect/kEffectParam2"},
        {"leftTopDial", "CDial", c, {117, 54, 47, 43}, "FEkEffect/kEffectParam3"},
        {"bottomLeftDial", "CDial", c, {117, 129, 47, 43}, "FEkEffect/kEffectParam4"},
        {"farRightDial", "CDial", c, {427, 83, 59, 48}, "FEkEffect/kEffectParam6"},
        {"rightTopDial", "CDial", c, {368, 54, 47, 43}, "FEkEffect/kEffectParam7"},
        {"lowDial", "CDial", c, {368, 126, 47, 43}, "FEkEffect/kEffectParam8"},
        {"vuAdjustDial", "CDial", c, {243, 126, 47, 43}, "FEkBackupEffect/kEffectVUAdjust"},
        {"VuMeter1", "CPixmapMeter", c, {205, 55, 118, 47}, "FEkMeterEffectRaw/kMeterVU1"},
        {"VuMeter2", "CPixmapMeter", c, {205, 134, 118, 59}, "FEkMeterEffectRaw/kMeterVU2"},
        {"LevelMeter1", "CPixmapMeter", c, {205, 47, 119, 7}, "FEkMeterEffectRaw/kMeterVU3"},
        {"LevelMeter2", "CPixmapMeter", c, {202, 102, 127, 32}, "FEkMeterEffectRaw/kMeterVU4"},
        {"lHighDisplay", "CLabelDisplay", c, {123, 99, 36, 11}, nullptr},
        {"lHighDisplay_2_2", "CLabelDisplay", c, {56, 135, 42, 11}, nullptr},
        {"lHighDisplay_2", "CLabelDisplay", c, {123, 171, 36, 11}, nullptr},
        {"lHighDisplay_2_2_2_2_2", "CLabelDisplay", c, {374, 99, 36, 11}, nullptr},
        {"lHighDisplay_2_2_2_2_2_2", "CLabelDisplay", c, {436, 135, 42, 11}, nullptr},
        {"lHighDisplay_2_2_2_2", "CLabelDisplay", c, {375, 171, 36, 11}, nullptr},
        {"lHighDisplay_2_2_2", "CLabelDisplay", c, {249, 171, 36, 11}, nullptr},
        {"tapeMovie", "CMovieWidget", c, {0, 209, 530, 37}, nullptr},
        {"recordToggleControl", "COnOffButton", c, {250, 7, 28, 15}, "FEkBackupEffect/kEffectVUType"},
        {"speedToggleControl", "COnOffButton", c, {284, 254, 58, 15}, "FEkEffect/kEffectParam9"},
        {"oldNewToggleControl", "COnOffButton", c, {427, 254, 70, 15}, "FEkEffect/kEffectParam10"},
        {"MakeUpToggle", "COnOffButton", c, {49, 169, 52, 11}, "FEkEffect/kEffectParam11"},
        {"vuAdjustToggle", "COnOffButton", c, {34, 254, 11, 11}, nullptr},
    };
}

// Client services that know the add-on's folder (the plug-in folder), or none when `folder` is empty.
class ModuleServices : public FakeServices
{
public:
    HRes CS_modulePath(IUnknown *addOn, QString &path) override
    {
        asked = addOn;
        if (folder.isEmpty())
            return E_FAIL;
        path = folder;
        return S_OK;
    }
    QString folder = kalotest::qpath("KALO_PLUGIN_FOLDER");
    IUnknown *asked = nullptr;
};

// The add-on from the plug-in folder and a window of it bound to unit kUnit, which holds the processor.
class Reeltone : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_GT(addOns->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        addOn = addOnOf(*addOns, kReeltone);
        ASSERT_NE(addOn, nullptr);
        ASSERT_EQ(addOn->GP_initialize(&api(), &services), S_OK);
        utility = symbol("kEffect/kEffectUtility");
        vuType = symbol("kBackupEffect/kEffectVUType");
        ASSERT_EQ(set(kEffect, kEffectType, kUnit, console().MAPI_fxTypeName2Index("REELTONE", nullptr)), S_OK);
        ASSERT_EQ(set(utility.element, utility.param, kUnit, 1), S_OK);
    }
    void TearDown() override
    {
        delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOns.reset();
        EffectFixture::TearDown();
    }
    // Creates, binds and selects a window for kUnit, as the shell does, and shows it.
    void openWindow()
    {
        delete w.data();
        HRes status = S_OK;
        w = addOn->GP_create(kUnit + 1, &status);
        ASSERT_NE(w.data(), nullptr);
        ASSERT_EQ(addOn->GP_extension(w, nullptr)->EX_postInitialize(&api()), S_OK);
        ASSERT_EQ(addOn->GP_selectSubId(w, kUnit + 1), S_OK);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    IMemAPI::TSymbolQuery symbol(const char *name)
    {
        IMemAPI::TSymbolQuery rows[] = {{name, -1, -1}, {nullptr, -1, -1}};
        EXPECT_EQ(api().MAPI_translateSymbolicNames(rows), S_OK) << name;
        return rows[0];
    }
    // The value of a unit parameter named without its "FE" channel prefix.
    int param(const char *name)
    {
        const IMemAPI::TSymbolQuery s = symbol(name);
        return value(s.element, s.param, kUnit);
    }
    HRes setParam(const char *name, int v)
    {
        const IMemAPI::TSymbolQuery s = symbol(name);
        return set(s.element, s.param, kUnit, v);
    }
    template <class T = QWidget>
    T *get(const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The proxy is bound to kUnit at the parsed form of `address`.
    bool boundTo(TMemProxy *proxy, const char *address)
    {
        return effecttest::boundTo(api(), proxy, address) && proxy->channel == kUnit;
    }
    QColor textColour(const char *label) { return get<CLabelDisplay>(label)->palette().color(QPalette::WindowText); }
    bool sameImage(const QPixmap &shown, const char *name)
    {
        return shown.toImage() == NS_Utilities::loadPixmap(QString::fromLatin1(name)).toImage();
    }
    // Picks item `t` of a tape-type menu as a user does.
    void pick(const char *menu, int t)
    {
        auto *m = get<CPullDownMenu>(menu);
        ASSERT_LT(t, m->menu()->actions().size());
        m->menu()->actions().at(t)->trigger();
    }
    // Clicks a button once it takes presses again (a click shows its pressed frame for a while).
    void click(const char *name)
    {
        auto *button = get<COnOffButton>(name);
        const auto *delay = button->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        ASSERT_TRUE(waitFor([&] { return !delay || !delay->isActive(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void saveScreenshots(const QString &name)
    {
        effecttest::saveScreenshots(w, kalotest::qpath("KALO_EFFECT_SCREENSHOT_DIR"), name);
    }

    ModuleServices services;
    std::unique_ptr<TAddOnList> addOns = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *addOn = nullptr;
    QPointer<QWidget> w;
    IMemAPI::TSymbolQuery utility, vuType;
};

// Every row of the form's table is in the created tree with its class, parent, geometry and named
// address; the window has the form's caption, size and font, and starts with the meter view.
TEST_F(Reeltone, TreeIsTheFormTable)
{
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(w->objectName(), QLatin1String("REELTONE"));
    EXPECT_EQ(w->size(), QSize(530, 270));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->font().family(), QLatin1String("Orvanta Dot Font 1"));
    EXPECT_EQ(w->windowTitle(), QLatin1String("Reeltone [Unit 3] [Locked]"));
    for (const FormRow &row : reeltoneRows())
        effecttest::expectFormRow(w, row, api(), kUnit);
    ASSERT_FALSE(HasFatalFailure());
    for (CDial *d : w->findChildren<CDial *>()) {
        EXPECT_EQ(d->focusPolicy(), Qt::ClickFocus) << d->objectName().toStdString();
        EXPECT_EQ(d->nSubImages(), 51) << d->objectName().toStdString();
        EXPECT_EQ(d->nImageCategories(), 4) << d->objectName().toStdString();
    }
    for (COnOffButton *b : w->findChildren<COnOffButton *>()) {
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    }
    const struct { const char *dial; int table; } tables[] = {
        {"farLeftDial", -105}, {"leftTopDial", -109}, {"bottomLeftDial", -113}, {"farRightDial", -106},
        {"rightTopDial", -110}, {"lowDial", -114}, {"vuAdjustDial", -10}};
    for (const auto &t : tables)
        EXPECT_EQ(get<CDial>(t.dial)->tableId(), t.table) << t.dial;
    for (const char *m : {"VuMeter1", "VuMeter2"})
        EXPECT_EQ(get<CPixmapMeter>(m)->meterTableId(), 1121);
    for (const char *m : {"LevelMeter1", "LevelMeter2"})
        EXPECT_EQ(get<CPixmapMeter>(m)->meterTableId(), 1120);
    for (const char *menu : {"leftPullDownMenu", "rightPullDownMenu"})
        EXPECT_EQ(get<CPullDownMenu>(menu)->menuItemList(), u"Swiss 70;Swiss 78;Swiss 85;America 70"_qs);
    EXPECT_EQ(get<CMovieWidget>("tapeMovie")->imageFileNameList(), u"tapeAnimOld.mng;tapeAnimNew.mng"_qs);
    // Binding shows every bound control; the selection puts the meter view right again.
    EXPECT_FALSE(get("vuAdjustDial")->isVisible());
    EXPECT_FALSE(get("lHighDisplay_2_2_2")->isVisible());
    EXPECT_TRUE(get("VuMeter2")->isVisible());
    EXPECT_TRUE(get("LevelMeter2")->isVisible());
    saveScreenshots(QStringLiteral("reeltone"));
}

// What each control writes into the unit's memory when a user works it.
struct WriteCase
{
    const char *control;
    const char *address; // without the channel prefix
    bool dial;
    bool vuAdjustView; // the control is shown only in the VU-adjust view
};

class ReeltoneWrites : public Reeltone, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(ReeltoneWrites, ControlEditsItsParameterOfTheUnit)
{
    const WriteCase c = GetParam();
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    if (c.vuAdjustView)
        click("vuAdjustToggle");
    const int before = param(c.address);
    if (c.dial) {
        auto *d = get<CDial>(c.control);
        QTest::mouseClick(d, Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_Up);
    } else {
        click(c.control);
    }
    ASSERT_TRUE(waitFor([&] { return param(c.address) != before; })) << c.control;
    // Only the unit of the window is written.
    const IMemAPI::TSymbolQuery s = symbol(c.address);
    EXPECT_EQ(value(s.element, s.param, kUnit + 1), value(s.element, s.param, kUnit - 1)) << c.control;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ReeltoneWrites,
    ::testing::Values(WriteCase{"farLeftDial", "kEffect/kEffectParam2", true, false},
                      WriteCase{"leftTopDial", "kEffect/kEffectParam3", true, false},
                      WriteCase{"bottomLeftDial", "kEffect/kEffectParam4", true, false},
                      WriteCase{"farRightDial", "kEffect/kEffectParam6", true, false},
                      WriteCase{"rightTopDial", "kEffect/kEffectParam7", true, false},
                      WriteCase{"lowDial", "kEffect/kEffectParam8", true, false},
                      WriteCase{"vuAdjustDial", "kBackupEffect/kEffectVUAdjust", true, true},
                      WriteCase{"recordToggleControl", "kBackupEffect/kEffectVUType", false, false},
                      WriteCase{"speedToggleControl", "kEffect/kEffectParam9", false, false},
                      WriteCase{"oldNewToggleControl", "kEffect/kEffectParam10", false, false},
                      WriteCase{"MakeUpToggle", "kEffect/kEffectParam11", false, false}),
    [](const auto &info) { return std::string(info.param.control); });

// A deck's tape type, picked in its menu or arriving from the console, moves that deck's picture,
// knobs and label colours; the left (leading) deck also moves the VU controls.
struct TapeCase
{
    bool left;
    int type;
    bool fromConsole;
    QColor colour;
};

class ReeltoneTapeTypes : public Reeltone, public ::testing::WithParamInterface<TapeCase>
{
};

TEST_P(ReeltoneTapeTypes, DeckFollowsItsTapeType)
{
    const TapeCase c = GetParam();
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    const char *address = c.left ? "kEffect/kEffectParam1" : "kEffect/kEffectParam5";
    const char *menu = c.left ? "leftPullDownMenu" : "rightPullDownMenu";
    auto *deck = get<CPixmapSwitcher>(c.left ? "leftPixmapSwitcher" : "rightPixmapSwitcher");
    pick(c.left ? "rightPullDownMenu" : "leftPullDownMenu", 1);
    if (c.fromConsole)
        ASSERT_EQ(setParam(address, get<CPullDownMenu>(menu)->valueOffset() + c.type), S_OK);
    else
        pick(menu, c.type);
    ASSERT_TRUE(waitFor([&] { return deck->getCurrentImageID() == c.type; }));
    EXPECT_EQ(get<CPullDownMenu>(menu)->selectedItem(), c.type);
    if (!c.fromConsole) {
        EXPECT_EQ(param(address) - get<CPullDownMenu>(menu)->valueOffset(), c.type);
    }
    const std::vector<const char *> dials = c.left ? std::vector<const char *>{"farLeftDial", "leftTopDial", "bottomLeftDial", "vuAdjustDial"}
                                                   : std::vector<const char *>{"farRightDial", "rightTopDial", "lowDial"};
    for (const char *d : dials)
        EXPECT_EQ(get<CDial>(d)->currentCategory(), c.type) << d;
    const std::vector<const char *> labels = c.left ? std::vector<const char *>{"lHighDisplay", "lHighDisplay_2", "lHighDisplay_2_2", "lHighDisplay_2_2_2"}
                                                    : std::vector<const char *>{"lHighDisplay_2_2_2_2", "lHighDisplay_2_2_2_2_2", "lHighDisplay_2_2_2_2_2_2"};
    for (const char *l : labels)
        EXPECT_EQ(textColour(l), c.colour) << l;
    // The other deck keeps the Swiss 78 picked first; the VU controls follow the left deck while not recording.
    EXPECT_EQ(get<CPixmapSwitcher>(c.left ? "rightPixmapSwitcher" : "leftPixmapSwitcher")->getCurrentImageID(), 1);
    const int leading = c.left ? c.type : 1;
    EXPECT_EQ(get<COnOffButton>("MakeUpToggle")->currentImage(), leading);
    EXPECT_EQ(get<CPixmapMeter>("LevelMeter1")->currentImage(), leading);
    EXPECT_EQ(get<CPixmapMeter>("LevelMeter2")->currentImage(), leading);
    EXPECT_TRUE(sameImage(get<CPixmapMeter>("VuMeter1")->combinedImage(), vuImage(1, leading)));
    EXPECT_TRUE(sameImage(get<CPixmapMeter>("VuMeter2")->combinedImage(), vuImage(2, leading)));
    if (!c.left) {
        EXPECT_EQ(textColour("lHighDisplay_2_2_2"), kRed); // the VU-adjust label stays the left deck's
    }
    saveScreenshots(QStringLiteral("reeltone-%1-%2").arg(c.left ? "left" : "right").arg(c.type));
}

INSTANTIATE_TEST_SUITE_P(
    Types, ReeltoneTapeTypes,
    ::testing::Values(TapeCase{true, 3, false, kWhite}, TapeCase{true, 0, false, kRed}, TapeCase{true, 2, true, kWhite},
                      TapeCase{false, 3, false, kWhite}, TapeCase{false, 0, true, kRed}, TapeCase{false, 2, false, kWhite}),
    [](const auto &info) {
        return std::string(info.param.left ? "Left" : "Right") + std::to_string(info.param.type)
               + (info.param.fromConsole ? "FromConsole" : "Picked");
    });

// A tape type equal to what a menu shows ends the loop between form and menu after one pass.
TEST_F(Reeltone, SameTapeTypeCausesNoFurtherSignals)
{
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    QSignalSpy views(w.data(), SIGNAL(updateLeftView(int)));
    auto *menu = get<CPullDownMenu>("leftPullDownMenu");
    QSignalSpy values(menu, &CPullDownMenu::valueChanged);
    pick("leftPullDownMenu", 2);
    ASSERT_TRUE(waitFor([&] { return get<CPixmapSwitcher>("leftPixmapSwitcher")->getCurrentImageID() == 2; }));
    EXPECT_EQ(views.count(), 1);
    EXPECT_EQ(values.count(), 1);
    menu->indexChanged(2);
    ASSERT_EQ(setParam("kEffect/kEffectParam1", param("kEffect/kEffectParam1")), S_OK);
    // The console's values arrive in order: once the right deck shows its new type, whatever the
    // left one's value caused has arrived too.
    ASSERT_EQ(setParam("kEffect/kEffectParam5", get<CPullDownMenu>("rightPullDownMenu")->valueOffset() + 3), S_OK);
    ASSERT_TRUE(waitFor([&] { return get<CPixmapSwitcher>("rightPixmapSwitcher")->getCurrentImageID() == 3; }));
    EXPECT_EQ(views.count(), 1);
    EXPECT_EQ(values.count(), 1);
}

// Record on: record pictures, the right deck 317 wide from x 190, the level meters on VU5 and VU6
// of the unit, and the VU controls and the VU-adjust label follow the right deck; off restores all.
TEST_F(Reeltone, RecordSwitchesTheLayoutAndTheLeadingDeck)
{
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    pick("leftPullDownMenu", 0);
    pick("rightPullDownMenu", 3);
    auto *left = get<CPixmapSwitcher>("leftPixmapSwitcher");
    auto *right = get<CPixmapSwitcher>("rightPixmapSwitcher");
    auto *level1 = get<CPixmapMeter>("LevelMeter1");
    auto *level2 = get<CPixmapMeter>("LevelMeter2");
    EXPECT_EQ(textColour("lHighDisplay_2_2_2"), kRed);

    click("recordToggleControl");
    ASSERT_TRUE(waitFor([&] { return param("kBackupEffect/kEffectVUType") != 0; }));
    EXPECT_EQ(left->geometry(), QRect(25, 23, 165, 177));
    EXPECT_EQ(right->geometry(), QRect(190, 23, 317, 177));
    EXPECT_EQ(left->getCurrentImageID(), 0);
    EXPECT_EQ(right->getCurrentImageID(), 3);
    EXPECT_TRUE(sameImage(left->combinedImage(), "kalo_rltn_ZQcomb_r_left.png"));
    EXPECT_TRUE(sameImage(right->combinedImage(), "kalo_rltn_ZQcomb_r_right.png"));
    EXPECT_TRUE(boundTo(level1, "FEkMeterEffectRaw/kMeterVU5"));
    EXPECT_TRUE(boundTo(level2, "FEkMeterEffectRaw/kMeterVU6"));
    EXPECT_EQ(get<COnOffButton>("MakeUpToggle")->currentImage(), 3);
    EXPECT_EQ(level1->currentImage(), 3);
    EXPECT_EQ(get<CDial>("vuAdjustDial")->currentCategory(), 3);
    EXPECT_TRUE(sameImage(get<CPixmapMeter>("VuMeter1")->combinedImage(), "kalo_rltn_ZQVuMeter1_4.png"));
    EXPECT_TRUE(sameImage(get<CPixmapMeter>("VuMeter2")->combinedImage(), "kalo_rltn_ZQVuMeter2_4.png"));
    EXPECT_EQ(textColour("lHighDisplay_2_2_2"), kWhite);
    EXPECT_EQ(textColour("lHighDisplay"), kRed);
    saveScreenshots(QStringLiteral("reeltone-record"));

    // The console switches record off.
    ASSERT_EQ(set(vuType.element, vuType.param, kUnit, 0), S_OK);
    ASSERT_TRUE(waitFor([&] { return right->geometry() == QRect(343, 23, 164, 177); }));
    EXPECT_EQ(left->geometry(), QRect(25, 23, 318, 177));
    EXPECT_TRUE(sameImage(left->combinedImage(), "kalo_rltn_ZQswiss70_nr_left.png"));
    EXPECT_TRUE(boundTo(level1, "FEkMeterEffectRaw/kMeterVU3"));
    EXPECT_TRUE(boundTo(level2, "FEkMeterEffectRaw/kMeterVU4"));
    EXPECT_EQ(get<COnOffButton>("MakeUpToggle")->currentImage(), 0);
    EXPECT_EQ(textColour("lHighDisplay_2_2_2"), kRed);
}

// A window opened on a unit that records starts in the record layout.
TEST_F(Reeltone, WindowOpensInTheRecordStateOfItsUnit)
{
    ASSERT_EQ(set(vuType.element, vuType.param, kUnit, 1), S_OK);
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(get<COnOffButton>("recordToggleControl")->isChecked());
    EXPECT_EQ(get("rightPixmapSwitcher")->geometry(), QRect(190, 23, 317, 177));
    EXPECT_TRUE(boundTo(get<CPixmapMeter>("LevelMeter1"), "FEkMeterEffectRaw/kMeterVU5"));
    EXPECT_TRUE(boundTo(get<CPixmapMeter>("LevelMeter2"), "FEkMeterEffectRaw/kMeterVU6"));
}

// Each click of the VU-adjust button swaps the knob (with its label) and the lower meter pair; a new
// window starts with the meters.
TEST_F(Reeltone, VUAdjustButtonSwapsKnobAndMeters)
{
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    const auto knobShown = [this] {
        const bool knob = get("vuAdjustDial")->isVisible();
        EXPECT_EQ(get("vuAdjustDial")->isEnabled(), knob);
        EXPECT_EQ(get("lHighDisplay_2_2_2")->isVisible(), knob);
        EXPECT_NE(get("VuMeter2")->isVisible(), knob);
        EXPECT_NE(get("LevelMeter2")->isVisible(), knob);
        return knob;
    };
    EXPECT_FALSE(knobShown());
    click("vuAdjustToggle");
    EXPECT_TRUE(knobShown());
    saveScreenshots(QStringLiteral("reeltone-vuadjust"));
    // A record change keeps the view.
    click("recordToggleControl");
    ASSERT_TRUE(waitFor([&] { return param("kBackupEffect/kEffectVUType") != 0; }));
    EXPECT_TRUE(knobShown());
    click("vuAdjustToggle");
    EXPECT_FALSE(knobShown());
    click("vuAdjustToggle");
    EXPECT_TRUE(knobShown());
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(knobShown());
}

// A frame outside the tape types, set from outside, leaves the meters' pictures alone.
TEST_F(Reeltone, TapeTypeOutsideTheTableKeepsTheMeterPictures)
{
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    const QImage before = get<CPixmapMeter>("VuMeter1")->combinedImage().toImage();
    bool done = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "setCurrentImage", Q_RETURN_ARG(bool, done), Q_ARG(int, -1)));
    EXPECT_TRUE(done);
    EXPECT_EQ(get<CPixmapSwitcher>("leftPixmapSwitcher")->getCurrentImageID(), -1);
    EXPECT_EQ(get<CPixmapMeter>("VuMeter1")->combinedImage().toImage(), before);
}

// The tape movies come from the add-on's folder: the old tape plays while the old/new switch is
// off, the new one while it is on, the other one stops; the speed switch off halves the speed.
TEST_F(Reeltone, TapeMoviePlaysFromTheAddOnsFolder)
{
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(services.asked, static_cast<IUnknown *>(addOn));
    auto *tape = get<CMovieWidget>("tapeMovie");
    EXPECT_EQ(tape->pathPrefix(), kalotest::qpath("KALO_PLUGIN_FOLDER"));
    const QList<QMovie *> movies = tape->movies();
    ASSERT_EQ(movies.size(), 2);
    EXPECT_EQ(QFileInfo(movies.at(0)->fileName()).fileName(), u"tapeAnimOld.mng"_qs);
    EXPECT_EQ(QFileInfo(movies.at(1)->fileName()).fileName(), u"tapeAnimNew.mng"_qs);
    for (QMovie *m : movies)
        ASSERT_TRUE(m->isValid()) << m->fileName().toStdString() << ": " << m->lastErrorString().toStdString();
    EXPECT_EQ(tape->currentMovie(), 0);
    EXPECT_EQ(tape->movie(), movies.at(0));
    EXPECT_EQ(movies.at(0)->state(), QMovie::Running);
    EXPECT_EQ(movies.at(0)->speed(), 50);
    // The tape runs: frames follow one another.
    const int first = movies.at(0)->currentFrameNumber();
    ASSERT_TRUE(waitFor([&] { return movies.at(0)->currentFrameNumber() != first; }));
    EXPECT_EQ(tape->movie()->currentPixmap().size(), QSize(530, 37));

    click("oldNewToggleControl");
    ASSERT_TRUE(waitFor([&] { return tape->currentMovie() == 1; }));
    EXPECT_EQ(tape->movie(), movies.at(1));
    EXPECT_EQ(movies.at(1)->state(), QMovie::Running);
    EXPECT_EQ(movies.at(0)->state(), QMovie::NotRunning);
    click("speedToggleControl");
    ASSERT_TRUE(waitFor([&] { return movies.at(1)->speed() == 100; }));
    EXPECT_EQ(movies.at(0)->speed(), 100);
    const int at = movies.at(1)->currentFrameNumber();
    ASSERT_TRUE(waitFor([&] { return movies.at(1)->currentFrameNumber() != at; }));
    click("oldNewToggleControl");
    ASSERT_TRUE(waitFor([&] { return tape->currentMovie() == 0; }));
    EXPECT_EQ(movies.at(1)->state(), QMovie::NotRunning);
    EXPECT_EQ(movies.at(0)->state(), QMovie::Running);
}

// Without the add-on's folder (services that cannot name it, or none at all) the movie stays empty
// and the rest of the window works.
class ReeltoneWithoutFolder : public Reeltone, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ReeltoneWithoutFolder, MovieStaysEmpty)
{
    const bool withServices = GetParam();
    services.folder.clear();
    if (!withServices) {
        ASSERT_EQ(addOn->GP_initialize(&api(), nullptr), S_OK);
    }
    openWindow();
    ASSERT_FALSE(HasFatalFailure());
    auto *tape = get<CMovieWidget>("tapeMovie");
    EXPECT_TRUE(tape->pathPrefix().isEmpty());
    EXPECT_TRUE(tape->movies().isEmpty());
    EXPECT_EQ(tape->movie(), nullptr);
    pick("leftPullDownMenu", 3);
    EXPECT_EQ(get<CPixmapSwitcher>("leftPixmapSwitcher")->getCurrentImageID(), 3);
    EXPECT_EQ(services.asked != nullptr, withServices);
}

INSTANTIATE_TEST_SUITE_P(Services, ReeltoneWithoutFolder, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Failing" : "None"); });

// The shell of a connected editor whose plug-in folder holds the tape-deck add-on and its movies.
class ReeltoneSession : public shelltest::AddOnSession
{
protected:
    QStringList addOnPaths() const override
    {
        QStringList paths;
        for (const char *file : {"libkalo_reeltone_addon.so", "tapeAnimOld.mng", "tapeAnimNew.mng"})
            paths << kalotest::qpath("KALO_PLUGIN_FOLDER") + QStringLiteral("/") + QLatin1String(file);
        return paths;
    }
};

// Opened by the shell, the window plays its movies from the folder the shell loaded the add-on from.
TEST_F(ReeltoneSession, ShellGivesTheMovieTheAddOnsFolder)
{
    IMemAPI::TSymbolQuery symbols[] = {
        {"kEffect/kEffectType", -1, -1}, {"kEffect/kEffectUtility", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api->MAPI_translateSymbolicNames(symbols), S_OK);
    IMemAPIxtnd *console = NSEffectEditor::consoleInterface(api);
    ASSERT_NE(console, nullptr);
    const int type = console->MAPI_fxTypeName2Index("REELTONE", nullptr, nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(api->MAPI_setIndParam(symbols[i].element, symbols[i].param, kUnit, i == 0 ? type : 1,
                                        api->MAPI_dirtyAllFlags(), IMemAPI::kPostNone), S_OK);
    QWidget *page = nullptr;
    ASSERT_EQ(server->CS_openEditor(kReeltone, kUnit + 1, &page, nullptr, false), S_OK);
    ASSERT_NE(page, nullptr);
    auto *tape = page->findChild<CMovieWidget *>(QStringLiteral("tapeMovie"));
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(tape->pathPrefix(), m_root.filePath(QStringLiteral("Resources/Plugins")));
    ASSERT_EQ(tape->movies().size(), 2);
    EXPECT_TRUE(tape->movies().at(0)->isValid());
    EXPECT_TRUE(shelltest::pumpUntil(
        [&] { return tape->movie() == tape->movies().at(0) && tape->movie()->state() == QMovie::Running; }));
}

// Every picture the form names is in the manifest with the size and frame grid the form expects.
TEST(ReeltoneImages, CollectionHoldsEveryImageTheFormNames)
{
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_REELTONE_MANIFEST"), entries));
    struct Image { QString name; QSize size; QSize grid; };
    std::vector<Image> images = {
        {u"kalo_rltn_ZQBack.png"_qs, {530, 270}, {1, 1}},
        {u"kalo_rltn_ZQswiss70_nr_left.png"_qs, {318, 708}, {1, 4}},
        {u"kalo_rltn_ZQswiss70_nr_right.png"_qs, {164, 708}, {1, 4}},
        {u"kalo_rltn_ZQcomb_r_left.png"_qs, {165, 708}, {1, 4}},
        {u"kalo_rltn_ZQcomb_r_right.png"_qs, {317, 708}, {1, 4}},
        {u"kalo_rltn_ZQPDMenuSwiss70.png"_qs, {68, 48}, {1, 4}},
        {u"kalo_rltn_ZQVoB_L.png"_qs, {236, 2448}, {4, 51}},
        {u"kalo_rltn_ZQVoB_R.png"_qs, {236, 2448}, {4, 51}},
        {u"kalo_rltn_ZQLevelMeter1_1.png"_qs, {476, 126}, {4, 18}},
        {u"kalo_rltn_ZQLevelMeter2_1.png"_qs, {508, 576}, {4, 18}},
        {u"kalo_rltn_ZQrecordOff.png"_qs, {28, 30}, {1, 2}},
        {u"kalo_rltn_ZQspeedOff.png"_qs, {58, 30}, {1, 2}},
        {u"kalo_rltn_ZQoldNewOff.png"_qs, {70, 30}, {1, 2}},
        {u"kalo_rltn_ZQMUSwiss70Off.png"_qs, {208, 22}, {4, 2}},
        {u"kalo_rltn_ZQvuAdjustOff.png"_qs, {11, 22}, {1, 2}},
    };
    for (const char *knob : {"LHigh", "LBias", "RHigh", "RLow", "VUad"})
        images.push_back({QStringLiteral("kalo_rltn_ZQVoS_%1.png").arg(QLatin1String(knob)), {188, 2193}, {4, 51}});
    for (int t = 1; t <= 4; ++t) {
        images.push_back({QStringLiteral("kalo_rltn_ZQVuMeter1_%1.png").arg(t), {118, 2820}, {1, 60}});
        images.push_back({QStringLiteral("kalo_rltn_ZQVuMeter2_%1.png").arg(t), {118, 3540}, {1, 60}});
    }
    for (const Image &image : images) {
        const auto e = std::find_if(entries.cbegin(), entries.cend(), [&](const auto &x) { return x.name == image.name; });
        ASSERT_NE(e, entries.cend()) << image.name.toStdString();
        EXPECT_EQ(e->size, image.size) << image.name.toStdString();
        EXPECT_EQ(e->grid, image.grid) << image.name.toStdString();
    }
    EXPECT_EQ(entries.size(), qsizetype(images.size()));
}

} // namespace
