// The reverb editors (hall, room, plate in each of the eight units), loaded from the plug-in folder
// through the shell's add-on loader and bound over the console memory API: their 24 editor kinds,
// forms as tables, the parameters they write, the decay graph and time zoom, the sliding panel,
// the hand-off from the effect editor, the image collection and screenshots.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "addons/common/manifestcheck.h"
#include "imagemanifest.h"
#include "memapi/testmemapi.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/canimmenu.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpixmapswitcher.h"
#include "widgets/controls/cpulldownmenu.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/graphs/cpixmapmeter.h"
#include "widgets/graphs/creverbgraph.h"
#include "widgets/graphs/reverbknob.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace effecttest;

namespace {

const QUuid kReverb{0x967E18FB, 0x4872, 0x4886, 0xB4, 0x46, 0x9C, 0x72, 0x60, 0x46, 0xDE, 0xF0};
const QUuid kEffectEditor{0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD};

// One algorithm's form.
struct Algorithm
{
    const char *window;  // object name = the console's effect type name
    const char *prefix;  // of the controls' names
    const char *caption;
    const char *meter;
    const char *zoomIn;
    QSize size;
    int graphType;
    int zoom; // initial zoom step
    int firstSub;
};
const Algorithm kHall{"ORB-Z HALL", "largeHall", "ORB-Z Hall", "OrbZHallMeter", "DecZoomTgl", {530, 450}, 0, 4, 1};
const Algorithm kRoom{"ORB-Z ROOM", "warmRoom", "ORB-Z Room", "OrbZRoomMeter", "DecZomTgl", {529, 450}, 2, 1, 9};
const Algorithm kPlate{"ORB-Z PLATE", "plate1", "ORB-Z Plate", "OrbZPlateMeter", "DecZoomTgl", {530, 451}, 4, 3, 17};

// Slider n (from 1) edits kEffectParam<n>; its name after the prefix, column and row, the reverb
// graph's index of the same parameter and a memory value whose neighbours above still move the
// graph (the graph limits some parameters to less than the console's range).
struct SliderRow
{
    const char *name;
    int x, y;
    int graphIndex;
    int start;
};
const SliderRow kSliders[10] = {
    {"ParamReverbTime", 100, 7, 1, 30},     {"ParamInitialDelay", 100, 22, 3, 300}, {"ParamHiRatio", 237, 37, 7, 4},
    {"ParamLowRatio", 237, 52, 8, 6},       {"ParamDiffusion", 100, 67, 2, 5},      {"ParamRoomSize", 100, 52, 6, 10},
    {"ParamDecay", 100, 37, 9, 30},         {"ParamLowFreq", 237, 67, 12, 30},      {"ParamHPF", 237, 7, 4, 10},
    {"ParamLPF", 237, 22, 5, 10},
};

const char *named(const Algorithm &a, const char *rest) { return keep(QByteArray(a.prefix) + rest); }

std::vector<FormRow> formRows(const Algorithm &a)
{
    const char *page = named(a, "Page"), *bg = named(a, "BG"), *zoom = named(a, "ZoomCtrlGroup");
    const char *panel = named(a, "Params");
    std::vector<FormRow> rows = {
        {page, "QWidget", a.window, {QPoint(0, 0), a.size}, nullptr},
        {bg, "QFrame", page, {0, 0, 530, 450}, nullptr},
        {named(a, "Graph"), "CPixmapSwitcher", bg, {13, 30, 504, 372}, nullptr},
        {named(a, "ReverbGraph"), "CReverbGraph", named(a, "Graph"), {0, 0, 504, 372}, "FEkEffect/"},
        {zoom, "QFrame", bg, {434, 373, 84, 29}, nullptr},
        {named(a, "ZoomPDMenu"), "CPullDownMenu", zoom, {0, 14, 50, 15}, nullptr},
        {named(a, "AutoZoomButton"), "COnOffButton", zoom, {0, 0, 84, 14}, nullptr},
        {named(a, a.zoomIn), "COnOffButton", zoom, {67, 14, 17, 15}, nullptr},
        {named(a, "IncZoomTgl"), "COnOffButton", zoom, {50, 14, 17, 15}, nullptr},
        {named(a, "AnimMenu"), "CAnimMenu", bg, {215, 23, 298, 92}, nullptr},
        {named(a, "OpenCloseLabel"), "CPixmapSwitcher", bg, {215, 2, 296, 23}, nullptr},
        {named(a, "MixFader"), "CFader", bg, {351, 425, 140, 20}, "FEkEffect/kEffectMix"},
        {named(a, "AnimDial"), "COnOffButton", bg, {513, 2, 15, 23}, nullptr},
        {keep(QByteArray(a.meter) + "_L"), "CPixmapMeter", page, {102, 430, 156, 5}, "FEkMeterEffectRaw/kMeterFxOutL"},
        {keep(QByteArray(a.meter) + "_R"), "CPixmapMeter", page, {102, 435, 156, 5}, "FEkMeterEffectRaw/kMeterFxOutR"},
        {panel, "QFrame", page, {215, 24, 298, 92}, nullptr},
    };
    for (int n = 0; n < 10; ++n)
        rows.push_back({named(a, kSliders[n].name), "CTextSlider", panel, {kSliders[n].x, kSliders[n].y, 42, 9},
                        keep("FEkEffect/kEffectParam" + QByteArray::number(n + 1))});
    return rows;
}

// The effect add-on finds the reverb add-on through the client services.
class Services : public FakeServices
{
public:
    HRes CS_iUnk(const QUuid &id, IUnknown **addOn) override
    {
        if (id != kReverb || !reverb)
            return E_FAIL;
        *addOn = reverb;
        return S_OK;
    }
    IGenericEditorPluginInterface *reverb = nullptr;
};

// A memory API that does not offer the console's interface.
class PlainMemAPI : public TestMemAPI
{
public:
    IMemAPIxtnd *MAPI_xtndInterface(HRes *err = nullptr) override
    {
        if (err)
            *err = E_NOINTERFACE;
        return nullptr;
    }
};

// The reverb and effect add-ons from the plug-in folder, initialised over the console memory API.
class Reverb : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_GT(addOns->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        reverb = addOnOf(*addOns, kReverb);
        effect = addOnOf(*addOns, kEffectEditor);
        ASSERT_NE(reverb, nullptr);
        ASSERT_NE(effect, nullptr);
        services.reverb = reverb;
        ASSERT_EQ(reverb->GP_initialize(&api(), &services), S_OK);
        ASSERT_EQ(effect->GP_initialize(&api(), &services), S_OK);
        IMemAPI::TSymbolQuery symbols[] = {{"kEffect/kEffectUtility", -1, -1}, {nullptr, -1, -1}};
        ASSERT_EQ(api().MAPI_translateSymbolicNames(symbols), S_OK);
        utility = symbols[0];
    }
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.reverb = nullptr;
        addOns.reset();
        EffectFixture::TearDown();
    }
    // Puts the algorithm `name` into a unit that works.
    void hold(int unit, const char *name)
    {
        ASSERT_EQ(set(kEffect, kEffectType, short(unit), console().MAPI_fxTypeName2Index(name, nullptr)), S_OK);
        ASSERT_EQ(set(utility.element, utility.param, short(unit), 1), S_OK);
    }
    // Creates editor `sub`, binds it as the shell does and selects it with `select`.
    QWidget *create(int sub, int select)
    {
        HRes status = E_FAIL;
        QWidget *w = reverb->GP_create(sub, &status);
        windows.append(w);
        EXPECT_EQ(status, S_OK);
        if (!w)
            return nullptr;
        EXPECT_EQ(reverb->GP_extension(w, nullptr)->EX_postInitialize(&api()), S_OK);
        EXPECT_EQ(reverb->GP_selectSubId(w, select), S_OK);
        return w;
    }
    // A shown window of algorithm `a` on `unit`, which holds it.
    QWidget *open(const Algorithm &a, int unit)
    {
        hold(unit, a.window);
        QWidget *w = create(a.firstSub + unit, a.firstSub + unit);
        if (w) {
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }
    int savedUnit(QWidget *w)
    {
        QVariant v(-1);
        reverb->GP_extension(w, nullptr)->ppd_save(&v);
        return v.toInt();
    }
    int param(int unit, int n) { return value(kEffect, short(10 + n), short(unit)); }
    template <class T = QWidget>
    static T *get(QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    Services services;
    std::unique_ptr<TAddOnList> addOns = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *reverb = nullptr;
    IGenericEditorPluginInterface *effect = nullptr;
    IMemAPI::TSymbolQuery utility{};
    QList<QPointer<QWidget>> windows;
};

// Algorithm a of unit u is sub-id a × 8 + u + 1, registered under type number 45 + a; every kind
// has a record titled with its sub-id and carrying it as instance; nothing outside 1 … 24.
TEST_F(Reverb, OffersTwentyFourEditorKinds)
{
    for (int a = 0; a < 3; ++a)
        for (short unit = 0; unit < 8; ++unit) {
            QUuid id;
            int sub = 0;
            ASSERT_EQ(api().MAPI_getAssociatedEditor(114, 10, unit, 45 + a, id, sub), S_OK) << a << unit;
            EXPECT_EQ(id, kReverb);
            EXPECT_EQ(sub, a * 8 + unit + 1);
        }
    HRes status = E_FAIL;
    EXPECT_EQ(reverb->GP_editorCount(&status), 24);
    EXPECT_EQ(status, S_OK);
    for (int s = 1; s <= 24; ++s) {
        status = E_FAIL;
        TGP_Information *info = reverb->GP_inforamtion(s, &status);
        ASSERT_NE(info, nullptr) << s;
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(info->classId, kReverb);
        EXPECT_EQ(*info->title, QStringLiteral("ORB-Z COMPOSITE - %1").arg(s));
        EXPECT_EQ(info->instance, s);
        EXPECT_EQ(info->menuPath, nullptr);
        EXPECT_EQ(reverb->GP_releaseInformation(info), S_OK);
    }
    for (int s : {-1, 0, 25}) {
        status = S_OK;
        EXPECT_EQ(reverb->GP_inforamtion(s, &status), nullptr) << s;
        EXPECT_EQ(status, E_FAIL);
        status = S_OK;
        EXPECT_EQ(reverb->GP_create(s, &status), nullptr) << s;
        EXPECT_EQ(status, E_FAIL);
    }
}

// Without the console memory API no window can be made or selected.
TEST_F(Reverb, WindowsNeedTheConsoleMemoryAPI)
{
    PlainMemAPI plain;
    HRes status = S_OK;
    ASSERT_EQ(reverb->GP_initialize(&plain, &services), S_OK);
    EXPECT_EQ(reverb->GP_create(1, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    ASSERT_EQ(reverb->GP_initialize(nullptr, &services), S_OK);
    status = S_OK;
    EXPECT_EQ(reverb->GP_create(1, &status), nullptr);
    EXPECT_EQ(status, E_FAIL);
    ASSERT_EQ(reverb->GP_initialize(&api(), &services), S_OK);
    QPointer<QWidget> w = reverb->GP_create(1, &status);
    windows.append(w);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(reverb->GP_initialize(nullptr, &services), S_OK);
    EXPECT_EQ(reverb->GP_selectSubId(w, 1), E_FAIL);
}

struct KindCase
{
    int sub;
    const Algorithm *algorithm;
};

class ReverbKinds : public Reverb, public ::testing::WithParamInterface<KindCase>
{
};

// The sub-id picks the form: window name, caption, size, graph type and the zoom step a new window
// shows (pull-down, grid frame and graph agree); the window is unbound, its panel closed.
TEST_P(ReverbKinds, SubIdPicksTheForm)
{
    const KindCase c = GetParam();
    const Algorithm &a = *c.algorithm;
    HRes status = E_FAIL;
    QPointer<QWidget> w = reverb->GP_create(c.sub, &status);
    windows.append(w);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(w->objectName(), QLatin1String(a.window));
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->windowTitle(), QLatin1String(a.caption));
    EXPECT_EQ(w->size(), a.size);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(savedUnit(w), 0);
    auto *graph = get<CReverbGraph>(w, named(a, "ReverbGraph"));
    EXPECT_EQ(int(graph->reverbType()), a.graphType);
    EXPECT_EQ(graph->zoomLevel(), a.zoom);
    EXPECT_EQ(get<CPullDownMenu>(w, named(a, "ZoomPDMenu"))->currentIndex(), a.zoom);
    EXPECT_EQ(get<CPixmapSwitcher>(w, named(a, "Graph"))->getCurrentImageID(), a.zoom);
    EXPECT_FALSE(graph->backgroundPixmap().isNull());
    EXPECT_TRUE(get<QWidget>(w, named(a, "Params"))->isHidden());
    EXPECT_EQ(get<CAnimMenu>(w, named(a, "AnimMenu"))->animStatus(), CAnimMenu::Closed);
    EXPECT_EQ(get<CPixmapSwitcher>(w, named(a, "OpenCloseLabel"))->getCurrentImageID(), 0);
}

INSTANTIATE_TEST_SUITE_P(Subs, ReverbKinds,
                         ::testing::Values(KindCase{1, &kHall}, KindCase{8, &kHall}, KindCase{9, &kRoom},
                                           KindCase{11, &kRoom}, KindCase{16, &kRoom}, KindCase{17, &kPlate},
                                           KindCase{24, &kPlate}),
                         [](const auto &info) { return "Sub" + std::to_string(info.param.sub); });

class ReverbForms : public Reverb, public ::testing::WithParamInterface<const Algorithm *>
{
};

// Every row of the form's table is in the created tree with its class, parent, geometry and named
// address; the window is bound to its unit, captioned with it and its panel opened by the binding.
TEST_P(ReverbForms, TreeIsTheFormTable)
{
    const Algorithm &a = *GetParam();
    QPointer<QWidget> w = open(a, 5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("%1 [Unit 6] [Locked]").arg(QLatin1String(a.caption)));
    EXPECT_EQ(w->font().family(), QLatin1String("Orvanta Dot Font 1"));
    EXPECT_EQ(savedUnit(w), 5);
    for (const FormRow &row : formRows(a))
        expectFormRow(w, row, api(), 5);
    EXPECT_EQ(w->findChildren<CTextSlider *>().size(), 10);
    for (int n = 0; n < 10; ++n) {
        auto *slider = get<CTextSlider>(w, named(a, kSliders[n].name));
        EXPECT_EQ(slider->tableId(), -(101 + n)) << n;
        EXPECT_TRUE(slider->useTableId());
        EXPECT_EQ(slider->pageStep(), 441);
        if (n == 4 || n == 5 || n == 6) {
            EXPECT_EQ(slider->formatLabel(), QStringLiteral("%3.0f")) << n;
            EXPECT_EQ(slider->valueLabel(), QString()) << n;
            EXPECT_EQ(slider->rangeDiv(), 1) << n;
        }
        EXPECT_FALSE(slider->shownText().isEmpty()) << n;
    }
    for (auto *m : w->findChildren<CPixmapMeter *>())
        EXPECT_EQ(m->meterTableId(), 1140);
    EXPECT_EQ(get<CFader>(w, named(a, "MixFader"))->orientation(), Qt::Horizontal);
    EXPECT_TRUE(get<COnOffButton>(w, named(a, "AutoZoomButton"))->isCheckable());
    EXPECT_FALSE(get<COnOffButton>(w, named(a, a.zoomIn))->isCheckable());
    EXPECT_EQ(get<COnOffButton>(w, named(a, a.zoomIn))->imagesSwapped(), a.graphType != 0);
    EXPECT_TRUE(get<QWidget>(w, named(a, "Params"))->isVisible());
    EXPECT_EQ(get<CPixmapSwitcher>(w, named(a, "OpenCloseLabel"))->getCurrentImageID(), 1);
    // The knobs of the graph found their pictures in the add-on's collection and edit the unit.
    auto *graph = get<CReverbGraph>(w, named(a, "ReverbGraph"));
    for (int index : {1, 3, 7, 8, 2, 6, 9, 12, 4, 5}) {
        ReverbKnob *knob = graph->knob(index);
        ASSERT_NE(knob, nullptr) << index;
        EXPECT_TRUE(knob->knobRect().isValid()) << index;
        EXPECT_EQ(knob->channel, 5) << index;
    }
    saveScreenshots(w, kalotest::qpath("KALO_EFFECT_SCREENSHOT_DIR") + QStringLiteral("/reverb"), QString::fromLatin1(a.prefix));
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ReverbForms, ::testing::Values(&kHall, &kRoom, &kPlate),
                         [](const auto &info) { return std::string(info.param->prefix); });

// The unit is (sub − 1) mod 8 whatever the window's algorithm; the caption is extended once.
TEST_F(Reverb, SelectingASubIdBindsTheUnitAndLocksTheCaptionOnce)
{
    QPointer<QWidget> room = create(9, 14);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(savedUnit(room), 5);
    EXPECT_EQ(room->windowTitle(), "ORB-Z Room [Unit 6] [Locked]");
    auto *slider = get<CTextSlider>(room, "warmRoomParamDecay");
    EXPECT_EQ(slider->channel, 5);
    EXPECT_EQ(reverb->GP_selectSubId(room, 9), S_OK);
    EXPECT_EQ(savedUnit(room), 0);
    EXPECT_EQ(slider->channel, 0);
    EXPECT_EQ(room->windowTitle(), "ORB-Z Room [Unit 6] [Locked]");

    QPointer<QWidget> hall = create(1, 12);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(savedUnit(hall), 3);
    EXPECT_EQ(hall->windowTitle(), "ORB-Z Hall [Unit 4] [Locked]");

    EXPECT_EQ(reverb->GP_selectSubId(hall, 0), E_FAIL);
    EXPECT_EQ(reverb->GP_selectSubId(hall, -7), E_FAIL);
    EXPECT_EQ(reverb->GP_selectSubId(nullptr, 1), E_FAIL);
    QWidget foreign;
    foreign.setWindowTitle(QStringLiteral("foreign"));
    EXPECT_EQ(reverb->GP_selectSubId(&foreign, 1), E_FAIL);
    EXPECT_EQ(foreign.windowTitle(), "foreign");
    EXPECT_EQ(savedUnit(hall), 3);
}

struct WriteCase
{
    const Algorithm *algorithm;
    int n; // parameter 1 … 10
};

class ReverbWrites : public Reverb, public ::testing::WithParamInterface<WriteCase>
{
};

// A slider's key steps write its parameter into the window's unit only, and the decay graph takes
// the new value; a value the console writes reaches both the slider's text and the graph.
TEST_P(ReverbWrites, SliderWritesTheUnitAndTheGraphFollows)
{
    const WriteCase c = GetParam();
    const Algorithm &a = *c.algorithm;
    constexpr int kUnit = 6;
    QPointer<QWidget> w = open(a, kUnit);
    ASSERT_NE(w, nullptr);
    auto *slider = get<CTextSlider>(w, named(a, kSliders[c.n - 1].name));
    auto *graph = get<CReverbGraph>(w, named(a, "ReverbGraph"));
    const int index = kSliders[c.n - 1].graphIndex;
    const short p = short(10 + c.n);
    const int start = kSliders[c.n - 1].start;
    ASSERT_EQ(set(kEffect, p, kUnit, start), S_OK);
    ASSERT_TRUE(waitFor([&] { return slider->value() == start; }));
    const int otherUnit = param(kUnit - 1, c.n);
    const float graphBefore = graph->GetParameter(index);
    const QString textBefore = slider->shownText();

    QTest::mouseClick(slider, Qt::LeftButton);
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_Up);
    ASSERT_TRUE(waitFor([&] { return param(kUnit, c.n) > start; })) << c.n;
    EXPECT_EQ(param(kUnit - 1, c.n), otherUnit);
    EXPECT_TRUE(waitFor([&] { return graph->GetParameter(index) > graphBefore; })) << c.n;

    const int low = minimum(kEffect, p, kUnit);
    ASSERT_EQ(set(kEffect, p, kUnit, low), S_OK);
    EXPECT_TRUE(waitFor([&] { return slider->value() == low && slider->shownText() != textBefore; })) << c.n;
    EXPECT_TRUE(waitFor([&] { return graph->GetParameter(index) < graphBefore; })) << c.n;
}

std::vector<WriteCase> writeCases()
{
    std::vector<WriteCase> cases;
    for (const Algorithm *a : {&kHall, &kRoom, &kPlate})
        for (int n = 1; n <= 10; ++n)
            cases.push_back({a, n});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsTimesParameters, ReverbWrites, ::testing::ValuesIn(writeCases()),
                         [](const auto &info) {
                             return std::string(info.param.algorithm->prefix) + "Param" + std::to_string(info.param.n);
                         });

// The mix fader writes the unit's mix.
TEST_F(Reverb, MixFaderWritesTheUnitsMix)
{
    QPointer<QWidget> w = open(kPlate, 3);
    ASSERT_NE(w, nullptr);
    IMemAPI::TSymbolQuery mix[] = {{"kEffect/kEffectMix", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api().MAPI_translateSymbolicNames(mix), S_OK);
    ASSERT_EQ(set(mix[0].element, mix[0].param, 3, 0), S_OK);
    auto *fader = get<CFader>(w, "plate1MixFader");
    ASSERT_TRUE(waitFor([&] { return fader->value() == 0; }));
    QTest::mouseClick(fader, Qt::LeftButton);
    QTest::keyClick(fader, Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return value(mix[0].element, mix[0].param, 3) > 0; }));
}

// Zoom in stops at "500ms", zoom out at "50s"; each step moves the pull-down, the grid and the graph.
TEST_F(Reverb, ZoomButtonsStepWithinTheNineSpans)
{
    QPointer<QWidget> w = open(kRoom, 0);
    ASSERT_NE(w, nullptr);
    auto *menu = get<CPullDownMenu>(w, "warmRoomZoomPDMenu");
    auto *grid = get<CPixmapSwitcher>(w, "warmRoomGraph");
    auto *graph = get<CReverbGraph>(w, "warmRoomReverbGraph");
    auto *zoomIn = get<COnOffButton>(w, "warmRoomDecZomTgl");
    auto *zoomOut = get<COnOffButton>(w, "warmRoomIncZoomTgl");
    // A click waits until the button has shown its pressed look, as a user's next click would.
    const auto click = [](COnOffButton *b) {
        QTest::mouseClick(b, Qt::LeftButton);
        auto *delay = b->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        ASSERT_TRUE(waitFor([delay] { return !delay || !delay->isActive(); }));
    };
    const auto at = [&](int step) {
        return menu->currentIndex() == step && grid->getCurrentImageID() == step && graph->zoomLevel() == step;
    };
    ASSERT_TRUE(at(1));
    const QPixmap oneSecond = graph->backgroundPixmap();
    for (int i = 0; i < 3; ++i)
        click(zoomIn);
    EXPECT_TRUE(at(0));
    EXPECT_NE(graph->backgroundPixmap().cacheKey(), oneSecond.cacheKey());
    for (int i = 0; i < 12; ++i)
        click(zoomOut);
    EXPECT_TRUE(at(8));
    click(zoomIn);
    EXPECT_TRUE(at(7));
    EXPECT_EQ(menu->menuItemList(), "500ms;1s;2s;3s;4s;5s;10s;25s;50s");
}

// With auto zoom on, a long reverb time set on the console widens the time span, and the
// pull-down and grid follow the graph's choice.
TEST_F(Reverb, AutoZoomFollowsTheReverbTime)
{
    QPointer<QWidget> w = open(kHall, 2);
    ASSERT_NE(w, nullptr);
    auto *menu = get<CPullDownMenu>(w, "largeHallZoomPDMenu");
    auto *grid = get<CPixmapSwitcher>(w, "largeHallGraph");
    auto *graph = get<CReverbGraph>(w, "largeHallReverbGraph");
    auto *autoZoom = get<COnOffButton>(w, "largeHallAutoZoomButton");
    ASSERT_EQ(set(kEffect, 11, 2, 0), S_OK);
    ASSERT_TRUE(waitFor([&] { return graph->GetParameter(1) == 0.0f; }));
    ASSERT_EQ(graph->zoomLevel(), 4); // auto zoom off: the shortest time left the zoom alone
    QTest::mouseClick(autoZoom, Qt::LeftButton);
    ASSERT_TRUE(graph->autoZoom());
    ASSERT_EQ(set(kEffect, 11, 2, maximum(kEffect, 11, 2)), S_OK);
    EXPECT_TRUE(waitFor([&] { return graph->zoomLevel() > 4; }));
    EXPECT_EQ(menu->currentIndex(), graph->zoomLevel());
    EXPECT_EQ(grid->getCurrentImageID(), graph->zoomLevel());
    ASSERT_EQ(set(kEffect, 11, 2, 0), S_OK);
    EXPECT_TRUE(waitFor([&] { return graph->zoomLevel() < 4; }));
    EXPECT_EQ(menu->currentIndex(), graph->zoomLevel());
}

// The panel button slides the panel closed (the parameters hide at once) and open again; a second
// press during a slide does not reverse it. The header label follows every state.
TEST_F(Reverb, PanelButtonSlidesTheParameterPanel)
{
    QPointer<QWidget> w = open(kHall, 1);
    ASSERT_NE(w, nullptr);
    auto *button = get<COnOffButton>(w, "largeHallAnimDial");
    auto *menu = get<CAnimMenu>(w, "largeHallAnimMenu");
    auto *panel = get<QWidget>(w, "largeHallParams");
    auto *label = get<CPixmapSwitcher>(w, "largeHallOpenCloseLabel");
    ASSERT_EQ(menu->animStatus(), CAnimMenu::Open);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(menu->animStatus(), CAnimMenu::Closing);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(label->getCurrentImageID(), 1);
    ASSERT_TRUE(waitFor([&] { return menu->animStatus() == CAnimMenu::Closed; }, 5000));
    EXPECT_EQ(label->getCurrentImageID(), 0);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(menu->animStatus(), CAnimMenu::Opening);
    EXPECT_EQ(label->getCurrentImageID(), 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(menu->animStatus(), CAnimMenu::Opening);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(waitFor([&] { return menu->animStatus() == CAnimMenu::Open; }, 5000));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(label->getCurrentImageID(), 1);
}

// The reverb time's text depends on the room size: a room size set on the console redraws it
// although the reverb time itself did not change.
TEST_F(Reverb, RoomSizeChangeRedrawsTheReverbTimeText)
{
    QPointer<QWidget> w = open(kRoom, 4);
    ASSERT_NE(w, nullptr);
    auto *time = get<CTextSlider>(w, "warmRoomParamReverbTime");
    ASSERT_EQ(set(kEffect, 11, 4, 40), S_OK);
    ASSERT_EQ(set(kEffect, 16, 4, 0), S_OK);
    ASSERT_TRUE(waitFor([&] { return time->value() == 40; }));
    ASSERT_TRUE(waitFor([&] { return get<CTextSlider>(w, "warmRoomParamRoomSize")->value() == 0; }));
    time->forceUpdate();
    const QString small = time->shownText();
    ASSERT_EQ(set(kEffect, 16, 4, maximum(kEffect, 16, 4)), S_OK);
    EXPECT_TRUE(waitFor([&] { return time->shownText() != small; })) << small.toStdString();
    EXPECT_EQ(param(4, 1), 40);
}

// The effect editor hands a unit running the room algorithm to the room editor of that unit; the
// window closes once the unit switches to the hall algorithm.
TEST_F(Reverb, TheEffectEditorHandsAUnitToItsAlgorithmsEditor)
{
    hold(2, "ORB-Z ROOM");
    HRes status = E_FAIL;
    TGP_Information *info = effect->GP_inforamtion(3, &status);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->delegate, reverb);
    EXPECT_EQ(info->instance, 11);
    EXPECT_EQ(*info->title, "ORB-Z COMPOSITE - 11");
    QPointer<QWidget> w = create(info->instance, info->subId);
    effect->GP_releaseInformation(info);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "ORB-Z ROOM");
    EXPECT_EQ(w->windowTitle(), "ORB-Z Room [Unit 3] [Locked]");
    EXPECT_EQ(savedUnit(w), 2);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    hold(2, "ORB-Z HALL");
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }));
}

// The output meters' film strip rests dark at frame 0 and lights more segments frame by frame.
TEST_F(Reverb, MeterStripRestsDarkAndLightsWithTheLevel)
{
    const QImage strip = NS_Utilities::loadPixmap(QStringLiteral("kalo_revb_OrbZMeter.png")).toImage();
    ASSERT_FALSE(strip.isNull());
    const int frame = strip.height() / 51;
    const auto litPixels = [&](int f) {
        int count = 0;
        for (int y = f * frame; y < (f + 1) * frame; ++y)
            for (int x = 0; x < strip.width(); ++x)
                count += strip.pixelColor(x, y).lightness() > 100 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(litPixels(0), 0);
    EXPECT_GT(litPixels(25), 0);
    EXPECT_GT(litPixels(50), litPixels(25));
}

// The add-on reaches the console's services through the memory API's interface query only.
TEST(ReverbAddOnFile, DoesNotLinkTheConsoleLibrary)
{
    QFile file(kalotest::qpath("KALO_PLUGIN_FOLDER") + QStringLiteral("/libkalo_reverb_addon.so"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("libkalo_console"));
    EXPECT_FALSE(bytes.contains("MirelIMemAPI"));
}

// Every picture the forms and the graph's knobs name is in the manifest with its size and frames.
TEST(ReverbImages, CollectionHoldsEveryImageTheFormsName)
{
    QList<NS_Images::ImageEntry> entries;
    ASSERT_NO_FATAL_FAILURE(addontest::readManifest(kalotest::qpath("KALO_REVERB_MANIFEST"), entries));
    const QHash<QString, NS_Images::ImageEntry> byName = addontest::byName(entries);
    struct Picture
    {
        QString name;
        QSize size;
        int frames;
    };
    std::vector<Picture> pictures = {
        {"kalo_revb_ReverbGrid1.png", {504, 3348}, 9},
        {"kalo_revb_OrbZMeter.png", {156, 255}, 51},
        {"kalo_revb_ReverbHallParamsOpen.png", {298, 93}, 1},
        {"kalo_revb_ReverbRoomParamsOpen.png", {298, 92}, 1},
        {"kalo_revb_ReverbPlateParamsOpen.png", {298, 92}, 1},
        {"kalo_revb_ReverbDial4.png", {15, 46}, 2},
        {"kalo_revb_ReverbDial2.png", {15, 46}, 2},
        {"kalo_revb_ReverbDial1.png", {15, 46}, 2},
    };
    // The graph's knobs cut their pictures into two or three states themselves.
    const Picture knobs[] = {
        {"kalo_revb_ReverbTimeKnobWithAlpha.png", {129, 22}, 2},
        {"kalo_revb_ReverbInitialDelayWithAlpha.png", {129, 22}, 2},
        {"kalo_revb_ReverbHiRatioWithAlpha.png", {83, 30}, 3},
        {"kalo_revb_ReverbLowRatioWithAlpha.png", {95, 30}, 3},
        {"kalo_revb_ReverbDiffusionWithAlpha.png", {87, 20}, 2},
        {"kalo_revb_ReverbRoomSizeWithAlpha.png", {91, 33}, 3},
        {"kalo_revb_ReverbDelayWithAlpha.png", {70, 22}, 2},
        {"kalo_revb_ReverbLowFreqWithAlpha.png", {76, 40}, 2},
        {"kalo_revb_ReverbHPFWithAlpha.png", {44, 60}, 2},
        {"kalo_revb_ReverbLPFWithAlpha.png", {44, 60}, 2},
    };
    pictures.insert(pictures.end(), std::begin(knobs), std::end(knobs));
    for (const QString &w : {QStringLiteral("Hall"), QStringLiteral("Room"), QStringLiteral("Plate")}) {
        const QString lower = w.toLower();
        pictures.push_back({"kalo_revb_ReverbBack_" + w + ".png", {530, 450}, 1});
        pictures.push_back({"kalo_revb_Reverb" + w + "ZoomText.png", {50, 135}, 9});
        pictures.push_back({"kalo_revb_az_" + lower + ".png", {84, 28}, 2});
        pictures.push_back({"kalo_revb_Reverb" + w + "ZoomPlusOn.png", {17, 30}, 2});
        pictures.push_back({"kalo_revb_Reverb" + w + "ZoomMinusOn.png", {17, 30}, 2});
        pictures.push_back({"kalo_revb_Reverb" + w + "OpenLabel.png", {296, 46}, 2});
        pictures.push_back({"kalo_revb_Reverb" + w + "ParamsClose.png", {298, 92}, 1});
        pictures.push_back({"kalo_revb_ReverbParamsMove" + w + ".png", {298, 92}, 1});
        pictures.push_back({"kalo_revb_ReverbSlider" + w + ".png", {16, 12}, 1});
    }
    for (const Picture &p : pictures) {
        ASSERT_TRUE(byName.contains(p.name)) << p.name.toStdString();
        EXPECT_EQ(byName[p.name].size, p.size) << p.name.toStdString();
        EXPECT_EQ(byName[p.name].grid, QSize(1, p.frames)) << p.name.toStdString();
    }
    EXPECT_EQ(entries.size(), qsizetype(pictures.size()));
}

} // namespace
