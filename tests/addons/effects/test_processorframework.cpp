// The processor editor framework through a tiny processor add-on ("COMP418", type number 48) and the
// effect editor add-on, both loaded through the shell's add-on loader: the registration of the units,
// the hand-off of a unit to the processor's editor, the window's binding, caption and close rule.
#include "common/testpaths.h"
#include "effectfixture.h"

#include "memapi/testmemapi.h"
#include "shell/igenericeditorplugininterface.h"
#include "shell/taddonlist.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

#include <thread>

using namespace effecttest;

namespace {

const QUuid kEffectEditor{0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD};
const QUuid kTestProcessor{0x7E57A0D0, 0x0001, 0x4C0D, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x18};
constexpr int kComp418Type = 48;

class Services : public FakeServices
{
public:
    HRes CS_iUnk(const QUuid &id, IUnknown **addOn) override
    {
        if (id != kTestProcessor || !processor)
            return E_FAIL;
        *addOn = processor;
        return S_OK;
    }
    IGenericEditorPluginInterface *processor = nullptr;
};

class Processor : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_GT(effects->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
        ASSERT_GT(processors->discover(kalotest::qpath("KALO_TEST_PROCESSOR_FOLDER")), 0);
        effect = addOnOf(*effects, kEffectEditor);
        processor = addOnOf(*processors, kTestProcessor);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(processor, nullptr);
        services.processor = processor;
        EXPECT_EQ(effect->GP_initialize(&api(), &services), S_OK);
        EXPECT_EQ(processor->GP_initialize(&api(), &services), S_OK);
        IMemAPI::TSymbolQuery symbols[] = {
            {"kEffect/kEffectUtility", -1, -1}, {"kEffect/kEffectBypass", -1, -1}, {nullptr, -1, -1}};
        ASSERT_EQ(api().MAPI_translateSymbolicNames(symbols), S_OK);
        utility = symbols[0];
        bypass = symbols[1];
        ASSERT_GE(bypass.element, 0);
    }
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.processor = nullptr;
        effects.reset();
        processors.reset();
        EffectFixture::TearDown();
    }
    int listPosition(const char *name) { return console().MAPI_fxTypeName2Index(name, nullptr); }
    // Puts a processor (or, with a null name, the first effect of the list) into a unit.
    void hold(int unit, const char *name = "COMP418", int utilityValue = 1)
    {
        ASSERT_EQ(set(kEffect, kEffectType, short(unit), name ? listPosition(name) : 0), S_OK);
        ASSERT_EQ(set(utility.element, utility.param, short(unit), utilityValue), S_OK);
    }
    // Opens editor kind `d` of the effect add-on as the shell does, through the record's delegate.
    QWidget *open(int d)
    {
        HRes status = S_OK;
        TGP_Information *info = effect->GP_inforamtion(d, &status);
        if (!info || info->delegate != processor) {
            if (info)
                effect->GP_releaseInformation(info);
            return nullptr;
        }
        EXPECT_EQ(info->subId, d);
        QWidget *w = processor->GP_create(info->instance > 0 ? info->instance : d, &status);
        windows.append(w);
        EXPECT_EQ(processor->GP_extension(w, nullptr)->EX_postInitialize(&api()), S_OK);
        EXPECT_EQ(processor->GP_selectSubId(w, info->subId), S_OK);
        processor->GP_releaseInformation(info);
        return w;
    }
    int savedUnit(QWidget *w)
    {
        QVariant v(-1);
        processor->GP_extension(w, nullptr)->ppd_save(&v);
        return v.toInt();
    }
    // Lets every pending check run: a timer started now fires after the window's 5 ms check.
    void settle()
    {
        bool later = false;
        QTimer::singleShot(50, [&later] { later = true; });
        ASSERT_TRUE(waitFor([&] { return later; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Waits for the deferred delete, which the tests' event processing outside a loop does not run.
    bool closes(const QPointer<QWidget> &w)
    {
        return waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return w.isNull();
        });
    }

    std::unique_ptr<TAddOnList> effects = std::make_unique<TAddOnList>();
    std::unique_ptr<TAddOnList> processors = std::make_unique<TAddOnList>();
    IGenericEditorPluginInterface *effect = nullptr;
    IGenericEditorPluginInterface *processor = nullptr;
    IMemAPI::TSymbolQuery utility;
    IMemAPI::TSymbolQuery bypass;
    int bypassOf(int unit) { return value(bypass.element, bypass.param, short(unit)); }
    Services services;
    QList<QPointer<QWidget>> windows;
};

TEST_F(Processor, RegistersOneEditorPerUnitWithoutMenuEntries)
{
    for (short unit = 0; unit < 8; ++unit) {
        QUuid id;
        int sub = 0;
        ASSERT_EQ(api().MAPI_getAssociatedEditor(114, 10, unit, kComp418Type, id, sub), S_OK) << unit;
        EXPECT_EQ(id, kTestProcessor);
        EXPECT_EQ(sub, unit + 1);
    }
    HRes status = S_OK;
    EXPECT_EQ(processor->GP_editorCount(&status), 8);
    for (int n = 1; n <= 8; ++n) {
        TGP_Information *info = processor->GP_inforamtion(n, &status);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(info->classId, kTestProcessor);
        EXPECT_EQ(*info->title, "COMP418");
        EXPECT_EQ(info->accelerator, nullptr);
        EXPECT_EQ(info->menuPath, nullptr);
        EXPECT_EQ(info->sortKey1, 2100);
        EXPECT_EQ(info->sortKey2, 2100);
        EXPECT_EQ(info->flagWord(), 0x80000000u);
        EXPECT_EQ(info->instance, 0);
        EXPECT_EQ(processor->GP_releaseInformation(info), S_OK);
    }
    for (int n : {0, 9}) {
        EXPECT_EQ(processor->GP_inforamtion(n, &status), nullptr);
        EXPECT_EQ(status, E_FAIL);
        EXPECT_EQ(processor->GP_create(n, &status), nullptr);
        EXPECT_EQ(status, E_FAIL);
    }
    EXPECT_EQ(processor->GP_releaseInformation(nullptr), E_FAIL);
    QWidget foreign;
    EXPECT_EQ(processor->GP_extension(&foreign, &status), nullptr);
    EXPECT_EQ(status, E_UNEXPECTED);
    EXPECT_EQ(processor->GP_selectSubId(&foreign, 1), E_FAIL);
}

// The shell opens editor kind 3 of the effect add-on; unit 3 holds the processor, so the processor's
// window opens, bound to unit 3 (channel 2), its caption extended with the unit.
TEST_F(Processor, AUnitHoldingTheProcessorOpensItsEditorBoundToTheUnit)
{
    hold(2);
    TGP_Information *raw = effect->GP_rawInformation(3, nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->classId, kEffectEditor);
    effect->GP_releaseInformation(raw);

    QPointer<QWidget> w = open(3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "COMP418");
    EXPECT_EQ(w->windowTitle(), "Comp418 [Unit 3] [Locked]");
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(savedUnit(w), 2);
    IGenericEditorPluginInterface *module = nullptr;
    EXPECT_EQ(processor->GP_extension(w, nullptr)->EX_module(&module), S_OK);
    EXPECT_EQ(module, processor);

    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
    ASSERT_FALSE(w.isNull()); // the unit still holds the processor
    auto *button = w->findChild<QAbstractButton *>(QStringLiteral("bypass"));
    ASSERT_NE(button, nullptr);
    const int before = bypassOf(2);
    const int otherUnit = bypassOf(0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NE(bypassOf(2), before);
    EXPECT_EQ(bypassOf(0), otherUnit);
}

TEST_F(Processor, AUnitWithoutTheProcessorKeepsTheEffectEditor)
{
    hold(4, nullptr);
    EXPECT_EQ(open(5), nullptr);
    hold(4, "COMP418S"); // no add-on registered for its type number
    EXPECT_EQ(open(5), nullptr);
}

struct CloseCase
{
    const char *label;
    const char *name; // what the unit then holds; null: an ordinary effect
    int utility;
    bool hidden;
    bool closes;
};

class CloseRule : public Processor, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseRule, ClosesTheWindowWhenTheUnitStopsHoldingItsProcessor)
{
    const CloseCase c = GetParam();
    hold(1);
    QPointer<QWidget> w = open(2);
    ASSERT_NE(w, nullptr);
    w->show();
    settle();
    ASSERT_FALSE(w.isNull());
    if (c.hidden)
        w->hide();
    hold(1, c.name, c.utility);
    if (c.closes) {
        EXPECT_TRUE(closes(w));
    } else {
        settle();
        EXPECT_FALSE(w.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, CloseRule,
    ::testing::Values(CloseCase{"AnOrdinaryEffect", nullptr, 1, false, true},
                      CloseCase{"AnotherProcessor", "COMP418S", 1, false, true},
                      CloseCase{"UtilityOff", "COMP418", 0, false, true},
                      CloseCase{"SameProcessor", "COMP418", 1, false, false},
                      CloseCase{"HiddenWindowStaysOpen", nullptr, 1, true, false}),
    [](const auto &info) { return std::string(info.param.label); });

// A hidden window whose unit took another effect meanwhile checks its unit again when it is shown:
// it closes, and a click that reaches it before it is gone writes nothing into the other effect.
TEST_F(Processor, AHiddenWindowChecksItsUnitWhenShownAgainAndWritesNothing)
{
    hold(1);
    QPointer<QWidget> w = open(2);
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
    w->hide();
    hold(1, nullptr);
    settle();
    ASSERT_FALSE(w.isNull());

    const int before = bypassOf(1);
    w->show();
    auto *button = w->findChild<QAbstractButton *>(QStringLiteral("bypass"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(bypassOf(1), before);
    EXPECT_TRUE(closes(w));
}

TEST_F(Processor, SelectingAUnitRebindsButExtendsTheCaptionOnce)
{
    hold(0);
    QPointer<QWidget> w = open(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Comp418 [Unit 1] [Locked]");
    for (int sub : {0, 9})
        EXPECT_EQ(processor->GP_selectSubId(w, sub), E_FAIL) << sub;
    EXPECT_EQ(savedUnit(w), 0);
    hold(4);
    EXPECT_EQ(processor->GP_selectSubId(w, 5), S_OK);
    EXPECT_EQ(savedUnit(w), 4);
    EXPECT_EQ(w->windowTitle(), "Comp418 [Unit 1] [Locked]");
    // The saved unit comes back without re-binding; a second binding with the same API does nothing.
    const QVariant three(3);
    EXPECT_EQ(processor->GP_extension(w, nullptr)->ppd_load(&three), S_OK);
    EXPECT_EQ(savedUnit(w), 3);
    EXPECT_EQ(processor->GP_extension(w, nullptr)->EX_postInitialize(&api()), S_OK);
}

// A report that arrives on another thread is handed to the GUI thread: nothing of the window is
// touched there. The rule reads the unit that ppd_load gave, which did not move the controls.
TEST_F(Processor, AReportOffTheGuiThreadRunsTheCloseRuleOnTheGuiThread)
{
    hold(1);
    hold(5, nullptr);
    QPointer<QWidget> w = open(2);
    ASSERT_NE(w, nullptr);
    w->show();
    settle();
    ASSERT_FALSE(w.isNull());
    const QVariant five(5);
    ASSERT_EQ(processor->GP_extension(w, nullptr)->ppd_load(&five), S_OK);
    auto *button = w->findChild<COnOffButton *>(QStringLiteral("bypass"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->channel, 1);
    QWidget *target = w.data();
    std::thread worker([target] {
        QMetaObject::invokeMethod(target, "effectTypeChanged", Qt::DirectConnection, Q_ARG(int, 0));
    });
    worker.join();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(closes(w));
}

// A memory API that is of the extension's class but does not offer the extension through the
// interface query.
class WithoutExtension : public TestMemAPI
{
public:
    IMemAPIxtnd *MAPI_xtndInterface(HRes *err = nullptr) override
    {
        if (err)
            *err = E_NOINTERFACE;
        return nullptr;
    }
    HRes MAPI_assignServer(QObject *object, int channel) const override
    {
        ++assignments;
        return TestMemAPI::MAPI_assignServer(object, channel);
    }
    mutable int assignments = 0;
};

TEST_F(Processor, AWindowBindsOnlyToAMemoryAPIThatOffersTheConsoleInterface)
{
    WithoutExtension plain;
    HRes status = S_OK;
    QPointer<QWidget> w = processor->GP_create(1, &status);
    windows.append(w);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(processor->GP_extension(w, nullptr)->EX_postInitialize(&plain), S_OK);
    EXPECT_EQ(plain.assignments, 0);
    settle();
    EXPECT_FALSE(w.isNull()); // unbound: shows the form's defaults and never closes by itself
}

} // namespace
